#pragma once
// Recorded touches for headless runs. One sample per line:
//   <frame> <finger> <phase> <x> <y>    phase: began, moved, stationary, ended, cancelled;
//                                       x, y in viewport units (0..1 from the bottom-left,
//                                       -1000..1000 accepted); finger 0..2147483647
//   <frame> key back                    the back key goes down in that frame
//   <frame> mouse <held|up> <x> <y>     the mouse's primary button and pointer from that
//                                       frame on (x, y as for touches)
//   <frame> step <seconds>              that frame and the later ones last this long, until
//                                       the next step line (0 < seconds <= 1); without one,
//                                       frames last 1/60 s
//   # a comment (also after a line's fields)
// Frames count from 1. A finger that is down keeps its last position in later frames, as a
// stationary touch, until a line changes it; after ended or cancelled it is gone.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/services.hpp"

namespace ht {

class InputScript {
public:
    /// The most an input file may hold: an hour's recording from the window is a few MiB.
    static constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;

    /// Reads a file; on a bad line returns false and sets error to "file:line: what".
    bool load(const std::string& path, std::string& error);
    /// Reads text (the file name is only used in messages).
    bool parse(const std::string& text, const std::string& name, std::string& error);

    /// Fills the input of a frame (viewport units become pixels of a screen of the given size).
    /// The mouse is set only when the file has mouse lines, so a live mouse is left alone.
    void apply(long frame, int screenWidth, int screenHeight, Input& input);
    /// How long the frame lasts (s): the last step line at or before it, else fallback.
    float frameSeconds(long frame, float fallback) const;
    /// The file has step lines: its frames carry their own time steps.
    bool hasTimeSteps() const { return !steps_.empty(); }
    /// The frame of the file's last touch, key or mouse line (0 for a file without any).
    long lastFrame() const { return events_.empty() ? 0 : events_.back().frame; }

private:
    enum class Kind { Touch, BackKey, Mouse };
    struct Event {
        long frame;
        Kind kind;
        int finger;
        TouchPhase phase;
        bool mouseHeld;
        Vec2 viewport;
    };
    struct Step {
        long frame;
        float seconds;
    };
    struct DownFinger {
        int finger;
        Vec2 viewport;
    };
    std::vector<Event> events_;  // sorted by frame, file order within a frame
    size_t next_ = 0;
    std::vector<DownFinger> down_;  // in the order the fingers went down
    std::vector<TouchSample> frameTouches_;
    std::vector<int> reported_;  // the fingers with a line in the frame being applied
    std::vector<Step> steps_;  // sorted by frame
    bool usesMouse_ = false;
    bool mouseHeld_ = false;
    Vec2 mouseViewport_;
};

}  // namespace ht
