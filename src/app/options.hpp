#pragma once
// The command line of the hangtime executable.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ht {

struct Options {
    bool help = false;
    bool headless = false;
    /// A build index ("3") or a scene file path; empty: the world map.
    std::string scene;
    long frames = -1;  // -1: run until the window closes (headless: required)
    std::string inputFile;
    std::string reportFile;
    /// Windowed runs write each frame's time here, a line a frame.
    std::string frameTimesFile;
    std::string screenshotFile;
    /// Windowed runs write the player's input here (the input file format, with time steps).
    std::string recordFile;
    std::vector<std::string> watch;
    std::uint64_t seed = 1;
    bool videvOdiv = false;
    std::string dataDir;
    /// The sync folder named on the command line (empty: forget the remembered one).
    std::optional<std::string> syncDir;
    int width = 1280, height = 720;
    bool sizeGiven = false;  // --size was on the command line
    /// --fullscreen or --windowed for this run, over what the window was left as last time.
    enum class WindowMode { Remembered, Fullscreen, Windowed };
    WindowMode windowMode = WindowMode::Remembered;
    /// Draw the whole level from far away into this PNG and exit.
    std::string overviewFile;
    /// A simulated notch: the safe area's insets from the left, bottom, right and top edges,
    /// in viewport units (fractions of the screen).
    bool hasSafeArea = false;
    float safeLeft = 0, safeBottom = 0, safeRight = 0, safeTop = 0;
    /// The world's pixels per screen pixel (--render-scale); 0: picked by the screen's size.
    float renderScale = 0;
};

/// Fills options from argv; false with an error message on a bad command line.
bool parseOptions(int argc, char** argv, Options& options, std::string& error);
std::string helpText();

}  // namespace ht
