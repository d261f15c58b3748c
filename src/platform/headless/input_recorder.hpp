#pragma once
// Writes what the player does, frame by frame, as an input file (the format InputScript
// reads), with each frame's time step, so a game played in the window replays exactly in a
// headless run. Touches and the mouse are written in viewport units; the live input is
// rounded to the values the file will give back, so the recorded game and its replay see the
// same numbers to the bit.

#include <cstdio>
#include <string>
#include <vector>

#include "platform/services.hpp"

namespace ht {

class InputRecorder {
public:
    InputRecorder() = default;
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;
    ~InputRecorder();

    /// Creates or truncates the file; false with "path: what" in error.
    bool open(const std::string& path, const std::string& header, std::string& error);
    /// Records the frame's input (rounding it in place) and its time step in seconds.
    void record(long frame, float seconds, int screenWidth, int screenHeight, Input& input);
    /// Flushes and closes; false with a message when the file could not be written whole.
    bool close(std::string& error);

private:
    struct Finger {
        int id;
        Vec2 viewport;
    };
    std::FILE* file_ = nullptr;
    std::string path_;
    float lastSeconds_ = -1;
    bool mouseHeld_ = false;
    Vec2 mouseViewport_;
    bool mouseWritten_ = false;
    std::vector<Finger> down_;  // where each finger was last written
    std::vector<TouchSample> rounded_;
};

}  // namespace ht
