// Windowed runs: the desktop backend opens the window, draws, plays and reads input.
#include <cstdio>

#include "app/run.hpp"

namespace ht {

int runWindowed(const Options&) {
    std::fprintf(stderr, "hangtime: this build has no desktop backend yet; use --headless\n");
    return 1;
}

}  // namespace ht
