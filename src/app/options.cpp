/*
 * Turns the command line into an Options value and holds the help text that describes it.
 * parseOptions walks the arguments once, checks each value as it meets it with the small strict
 * parsers above it, and after the loop refuses combinations that cannot work together. The first
 * problem ends the parsing with false and one message in error. Whether a scene exists or an input
 * file can be read is left to the code that loads it.
 */
#include "app/options.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>

#include "platform/headless/input_script.hpp"
#include "platform/plain_file.hpp"
#include "platform/scene_file.hpp"

namespace ht {

namespace {

/// A whole number written with digits only (no sign, no spaces, nothing after it) within
/// min..max. Text beyond the range is refused, never clamped.
bool parseWhole(const std::string& text, unsigned long long min, unsigned long long max, unsigned long long& out) {
    // The digit test comes first because strtoull itself would skip leading spaces and accept a
    // sign, turning "-1" into a huge number. Twenty characters are enough for the largest 64-bit
    // value, 18446744073709551615.
    if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise refuse a good number.
    errno = 0;
    out = std::strtoull(text.c_str(), nullptr, 10);
    // The range test alone would miss an overflow when max is the largest 64-bit value, as for
    // --seed: 99999999999999999999 comes back as exactly that maximum, and only errno tells. Note
    // that out is written even when the answer is false.
    return errno != ERANGE && out >= min && out <= max;
}

/// "L,B,R,T": four decimal fractions, each 0 to 0.45, written with digits and one optional point.
/// A plain decimal such as 0.05 or 1, from min to max.
bool parseDecimal(const std::string& part, float min, float max, float& out) {
    // Allowing only digits and points keeps out signs, exponents, "nan" and "inf", which strtof
    // would accept. Comparing the first and last point refuses "1.2.3"; ".5" and "1." pass, but a
    // lone point has no digits.
    if (part.empty() || part.size() > 12 || part.find_first_not_of("0123456789.") != std::string::npos ||
        part.find('.') != part.rfind('.') || part == ".")
        return false;
    out = std::strtof(part.c_str(), nullptr);
    return out >= min && out <= max;
}

// Splits at the first three commas and gives the last part all the rest. For "0.05,0,0,0" the
// parts start at 0, 5, 7 and 9. Too few numbers fail on the missing comma; a fifth leaves a comma
// inside the last part, which parseDecimal refuses.
bool parseInsets(const std::string& text, float (&out)[4]) {
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        size_t end = i < 3 ? text.find(',', start) : text.size();
        if (end == std::string::npos) return false;
        if (!parseDecimal(text.substr(start, end - start), 0, 0.45f, out[i])) return false;
        start = end + 1;
    }
    return start == text.size() + 1;
}

bool isFolder(const std::string& path) {
    struct stat info {};
    // False for a path that does not exist, so an output file still to be created passes. stat
    // follows symbolic links, so a link to a folder counts as a folder.
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

// The two file size limits come from the constants that name them, but the other ranges and
// defaults are typed into the text and must be changed together with parseOptions and Options.
std::string helpText() {
    return "Usage: hangtime [options]\n"
           "With no options, opens a window on the world map.\n"
           "\n"
           "  --help              print this help and exit\n"
           "  --headless          run without window or sound: fixed 1/60 s frames, deterministic\n"
           "  --scene N|FILE      start the scene with build index N, or a scene file (a plain\n"
           "                      file of at most " + sizeText(kMaxSceneFileBytes) + ")\n"
           "  --frames F          stop after F frames (required with --headless)\n"
           "  --input FILE        play recorded touches: lines '<frame> <finger> <phase> <x> <y>'\n"
           "                      (phase began|moved|stationary|ended|cancelled, x and y in\n"
           "                      viewport units 0..1 from the bottom-left), '<frame> key back',\n"
           "                      '<frame> mouse held|up <x> <y>', '<frame> step <seconds>' (the\n"
           "                      time step from that frame on); '#' starts a comment; a plain\n"
           "                      file of at most " + sizeText(InputScript::kMaxFileBytes) + "\n"
           "  --record FILE       write what the player does in the window, with each frame's\n"
           "                      time step, as an input file that replays exactly headless\n"
           "  --overview FILE     draw the whole scene from far away into a PNG, with the\n"
           "                      hero's start, exit, enemies, zones and wiring marked (2400 pixels\n"
           "                      wide unless --size is given; needs no display)\n"
           "  --report FILE       write the state after the last frame as JSON\n"
           "  --frame-times FILE  windowed: write each frame's time as a line 'frame ms step_ms'\n"
           "                      (the GPU waited for at each frame, so a line is the whole cost)\n"
           "  --watch PATH        add a node (by scene path) to the report; may be repeated\n"
           "  --seed S            seed of the random numbers (default 1)\n"
           "  --mode MODE         regular (default) or videvodiv: the mode a scene started\n"
           "                      directly plays in\n"
           "  --screenshot FILE   save the last frame as PNG (windowed runs)\n"
           "  --size WxH          screen size in pixels, 16 to 16384 each (default 1280x720, or\n"
           "                      the size the window was left at)\n"
           "  --fullscreen        open fullscreen this once (the window otherwise opens as it was\n"
           "                      left: fullscreen or windowed, its size, its display)\n"
           "  --windowed          open in a window this once\n"
           "  --render-scale S    draw the world at S of the screen's pixels along each side,\n"
           "                      0.25 to 1, the interface at all of them (default: all up to\n"
           "                      1920x1080's pixels, as many as that on a larger screen)\n"
           "  --safe-area L,B,R,T simulate a notch: the safe area's insets from the left, bottom,\n"
           "                      right and top edges in viewport units, 0 to 0.45 each\n"
           "  --data-dir DIR      where settings and progress are kept\n"
           "  --sync-dir DIR      also keep progress in DIR (a synchronised folder), merged with\n"
           "                      this computer's copy; remembered for later runs, \"\" forgets it\n"
           "\n"
           "Exit codes: 0 success, 1 no display or other runtime failure, 2 bad command line or\n"
           "bad content (the message names the file, the node and the field).\n";
}

// Writes into o as it goes, so after a false return o may be half filled and should not be used. A
// repeated option overwrites its earlier value, except --watch, which adds to a list.
bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument by advancing the loop's own i, so the loop does not read it
        // again as an option. Whatever follows is taken, even text that starts with dashes.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        // A file or folder named by an empty value would be read or written as nothing at all.
        auto fileName = [&](std::string& out) {
            if (!value(out)) return false;
            if (out.empty()) {
                error = arg + " needs a file name, not an empty one";
                return false;
            }
            return true;
        };
        // The limits given here also appear in the message, so a refusal names the range that was
        // really checked.
        auto number = [&](unsigned long long& out, unsigned long long min, unsigned long long max) {
            std::string text;
            if (!value(text)) return false;
            if (!parseWhole(text, min, max, out)) {
                error = arg + " expects a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
                        ", got \"" + text + "\"";
                return false;
            }
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this, so a bad option elsewhere on the line is still an error.
            o.help = true;
        } else if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--scene") {
            if (!fileName(o.scene)) return false;
            bool isIndex = !o.scene.empty() && o.scene.find_first_not_of("0123456789") == std::string::npos;
            unsigned long long index = 0;
            // The number is only checked and then dropped; o.scene stays text, which
            // loadStartScene converts again.
            if (isIndex && !parseWhole(o.scene, 0, INT_MAX, index)) {
                error = "--scene: no scene with build index " + o.scene;
                return false;
            }
        } else if (arg == "--frames") {
            unsigned long long frames = 0;
            // Zero is accepted and runs no frame at all. The upper limit keeps the cast to long
            // from going negative, which would look like the -1 that stands for no limit given.
            if (!number(frames, 0, LONG_MAX)) return false;
            o.frames = static_cast<long>(frames);
        } else if (arg == "--input") {
            if (!fileName(o.inputFile)) return false;
            if (isFolder(o.inputFile)) {
                error = "--input: " + o.inputFile + " is a folder, not an input file";
                return false;
            }
        } else if (arg == "--report" || arg == "--screenshot" || arg == "--record" || arg == "--overview" ||
                   arg == "--frame-times") {
            // Picks the field the shared checks below fill. The last arm takes whatever is left,
            // so an option added to the condition above needs an arm of its own or it would
            // overwrite the screenshot's name.
            std::string& file = arg == "--report"     ? o.reportFile
                                : arg == "--record"   ? o.recordFile
                                : arg == "--overview" ? o.overviewFile
                                : arg == "--frame-times" ? o.frameTimesFile
                                                         : o.screenshotFile;
            if (!fileName(file)) return false;
            if (isFolder(file)) {
                error = arg + ": " + file + " is a folder, not a file to write";
                return false;
            }
        } else if (arg == "--watch") {
            std::string path;
            if (!value(path)) return false;
            o.watch.push_back(path);
        } else if (arg == "--seed") {
            unsigned long long seed = 0;
            if (!number(seed, 0, UINT64_MAX)) return false;
            o.seed = static_cast<std::uint64_t>(seed);
        } else if (arg == "--mode") {
            std::string mode;
            if (!value(mode)) return false;
            if (mode == "regular") o.videvOdiv = false;
            else if (mode == "videvodiv") o.videvOdiv = true;
            else {
                error = "--mode expects regular or videvodiv, got \"" + mode + "\"";
                return false;
            }
        } else if (arg == "--fullscreen") {
            o.windowMode = Options::WindowMode::Fullscreen;
        } else if (arg == "--windowed") {
            o.windowMode = Options::WindowMode::Windowed;
        } else if (arg == "--size") {
            std::string size;
            if (!value(size)) return false;
            // Splits at the first x: "1280x720" gives 1280 and 720. In "1280x720x2" the second x
            // stays in the right part, where parseWhole refuses it.
            size_t x = size.find('x');
            unsigned long long w = 0, h = 0;
            if (x == std::string::npos || !parseWhole(size.substr(0, x), 16, 16384, w) ||
                !parseWhole(size.substr(x + 1), 16, 16384, h)) {
                error = "--size expects WxH such as 1280x720, each 16 to 16384, got \"" + size + "\"";
                return false;
            }
            o.width = static_cast<int>(w);
            o.height = static_cast<int>(h);
            // Lets runOverview tell a requested 1280x720 from the same default, which it replaces
            // with its own picture size.
            o.sizeGiven = true;
        } else if (arg == "--safe-area") {
            std::string text;
            if (!value(text)) return false;
            // Parsed into a local array so that a refused text leaves the insets in o untouched.
            float insets[4];
            if (!parseInsets(text, insets)) {
                error = "--safe-area expects L,B,R,T such as 0.05,0,0,0, each 0 to 0.45, got \"" + text.substr(0, 60) + "\"";
                return false;
            }
            o.hasSafeArea = true;
            o.safeLeft = insets[0];
            o.safeBottom = insets[1];
            o.safeRight = insets[2];
            o.safeTop = insets[3];
        } else if (arg == "--render-scale") {
            std::string text;
            if (!value(text)) return false;
            // The lower limit also keeps 0 free to mean that no scale was given.
            if (!parseDecimal(text, 0.25f, 1, o.renderScale)) {
                error = "--render-scale expects a number from 0.25 to 1 such as 0.75, got \"" + text.substr(0, 60) + "\"";
                return false;
            }
        } else if (arg == "--data-dir") {
            if (!fileName(o.dataDir)) return false;
        } else if (arg == "--sync-dir") {
            std::string dir;
            // Uses value rather than fileName because an empty text has a meaning here.
            if (!value(dir)) return false;
            o.syncDir = dir;
        } else {
            error = "unknown option \"" + arg + "\"";
            return false;
        }
    }
    // Checked after the loop because the options may come in any order. A negative count means
    // --frames was absent; with --help the count is not needed.
    if (o.headless && o.frames < 0 && !o.help) {
        error = "--headless needs --frames F";
        return false;
    }
    if (o.headless && !o.overviewFile.empty()) {
        error = "--overview draws a picture and cannot be headless";
        return false;
    }
    if (o.headless && !o.frameTimesFile.empty()) {
        error = "--frame-times times windowed frames; a headless run draws none";
        return false;
    }
    if (o.headless && !o.recordFile.empty()) {
        error = "--record records play in the window; a headless run replays a recording with --input";
        return false;
    }
    return true;
}

}  // namespace ht
