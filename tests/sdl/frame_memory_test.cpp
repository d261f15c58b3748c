// Drawn frames do not pile up: a long offscreen run keeps its memory flat, because each swap
// waits for the frame before it (the offscreen driver itself never waits).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "core/root_script.hpp"
#include "desktop_fixture.hpp"
#include "frontend/credits_script.hpp"
#include "support/game_fixture.hpp"

namespace ht::testing {
namespace {

/// Resident memory of this process in bytes.
long long residentBytes() {
    long long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%lld %lld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

class FrameMemory : public DesktopTest {};

TEST_F(FrameMemory, ALongOffscreenRunKeepsItsMemoryFlat) {
    registerGameOnce();
    RootScript::ResetClassFields();
    CreditsScript::showCredits = false;
    // One drawing thread of the software renderer falls behind the game at once: without the
    // wait, every frame would stay queued.
    setenv("LP_NUM_THREADS", "1", 1);
    HT_OPEN_OR_SKIP(640, 360);
    engine->loadSceneNow(1);
    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            desktop->pollEvents(*engine);
            engine->step(1.0f / 60);
            desktop->draw(*engine);
            desktop->present();
        }
    };
    frames(150);  // caches, pools and the driver's own buffers warmed up
    long long warm = residentBytes();
    frames(450);
    long long later = residentBytes();
    EXPECT_LT(later - warm, 8ll << 20) << "grew from " << (warm >> 20) << " MB to " << (later >> 20) << " MB";
}

}  // namespace
}  // namespace ht::testing
