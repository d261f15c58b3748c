#include "app/options.hpp"

#include <cstdio>
#include <cstdlib>

namespace ht {

std::string helpText() {
    return "Usage: hangtime [options]\n"
           "With no options, opens a window on the world map.\n"
           "\n"
           "  --help              print this help and exit\n"
           "  --headless          run without window or sound: fixed 1/60 s frames, deterministic\n"
           "  --scene N|FILE      start the scene with build index N, or a scene file\n"
           "  --frames F          stop after F frames (required with --headless)\n"
           "  --input FILE        play recorded touches: lines '<frame> <finger> <phase> <x> <y>'\n"
           "                      (phase began|moved|stationary|ended|cancelled, x and y in\n"
           "                      viewport units 0..1 from the bottom-left), '<frame> key back';\n"
           "                      '#' starts a comment\n"
           "  --report FILE       write the state after the last frame as JSON\n"
           "  --watch PATH        add a node (by scene path) to the report; may be repeated\n"
           "  --seed S            seed of the random numbers (default 1)\n"
           "  --mode MODE         regular (default) or videvodiv: the mode a scene started\n"
           "                      directly plays in\n"
           "  --screenshot FILE   save the last frame as PNG (windowed runs)\n"
           "  --size WxH          screen size in pixels (default 1280x720)\n"
           "  --data-dir DIR      where settings and progress are kept\n"
           "  --sync-dir DIR      also keep progress in DIR (a synchronised folder), merged with\n"
           "                      this computer's copy; remembered for later runs, \"\" forgets it\n"
           "\n"
           "Exit codes: 0 success, 1 no display or other runtime failure, 2 bad command line or\n"
           "bad content (the message names the file, the node and the field).\n";
}

bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        auto number = [&](long& out, long min) {
            std::string text;
            if (!value(text)) return false;
            char* end = nullptr;
            out = std::strtol(text.c_str(), &end, 10);
            if (text.empty() || *end != '\0' || out < min) {
                error = arg + " expects a whole number of at least " + std::to_string(min) + ", got \"" + text + "\"";
                return false;
            }
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--scene") {
            if (!value(o.scene)) return false;
        } else if (arg == "--frames") {
            if (!number(o.frames, 0)) return false;
        } else if (arg == "--input") {
            if (!value(o.inputFile)) return false;
        } else if (arg == "--report") {
            if (!value(o.reportFile)) return false;
        } else if (arg == "--screenshot") {
            if (!value(o.screenshotFile)) return false;
        } else if (arg == "--watch") {
            std::string path;
            if (!value(path)) return false;
            o.watch.push_back(path);
        } else if (arg == "--seed") {
            long seed = 0;
            if (!number(seed, 0)) return false;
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
        } else if (arg == "--size") {
            std::string size;
            if (!value(size)) return false;
            int w = 0, h = 0;
            char x = 0;
            if (std::sscanf(size.c_str(), "%d%c%d", &w, &x, &h) != 3 || x != 'x' || w < 16 || h < 16) {
                error = "--size expects WxH such as 1280x720, got \"" + size + "\"";
                return false;
            }
            o.width = w;
            o.height = h;
        } else if (arg == "--data-dir") {
            if (!value(o.dataDir)) return false;
        } else if (arg == "--sync-dir") {
            std::string dir;
            if (!value(dir)) return false;
            o.syncDir = dir;
        } else {
            error = "unknown option \"" + arg + "\"";
            return false;
        }
    }
    if (o.headless && o.frames < 0 && !o.help) {
        error = "--headless needs --frames F";
        return false;
    }
    return true;
}

}  // namespace ht
