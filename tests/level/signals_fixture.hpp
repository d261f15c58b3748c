#pragma once
// The puzzle scene (tests/scenes/signals.json) running in a fresh engine: a crate stack, a
// canister beside a gunman, a switch with its delay and timer, a sliding door, a jump pad, a
// swing door and the exit, with a dispenser and a big crate on the left.

#include <gtest/gtest.h>

#include <string>

#include "core/root_script.hpp"
#include "core/tap_script.hpp"
#include "level/io_script.hpp"
#include "platform/render.hpp"
#include "player/player_script.hpp"
#include "support/scene_test.hpp"

namespace ht::testing {

class SignalsTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        load(fixturePath("signals.json"));
    }
    void load(const std::string& path) { loadScene(path); }
    bool signal(const std::string& path) { return get<IOScript>(path).activated; }
    /// A fight would slow time to a fifth; most tests count frames at full speed.
    void removeGunman() { engine->destroyImmediate(at("Gunman")); }
    /// count friendly bullets striking the node's target in this frame, as pellets would.
    void hit(const std::string& path, int count = 1) {
        TapScript& target = get<TapScript>(path);
        Vec3 aim = target.AimPoint();
        for (int i = 0; i < count; ++i) root().FireBullet(aim + Vec3(0, 2, 0), aim, 1, true, false, &target);
    }
};

}  // namespace ht::testing
