#pragma once
// The level furniture's scene (tests/scenes/objects.json) running in a fresh engine: weapon
// pickups and a breakable wall on the left; a window, barbed wire, a ricochet sign, a frying pan,
// a push object, a carrier, weighted platforms and a counterweight door to the right.

#include <gtest/gtest.h>

#include <string>

#include "core/root_script.hpp"
#include "core/tap_script.hpp"
#include "player/player_script.hpp"
#include "support/scene_test.hpp"

namespace ht::testing {

class ObjectsTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        loadScene(fixturePath("objects.json"));
    }
    /// A friendly bullet from `from` striking the node's target.
    void shoot(const std::string& path, Vec3 from, bool bounced = false) {
        TapScript& target = get<TapScript>(path);
        root().FireBullet(from, target.AimPoint(), 1, true, bounced, &target);
    }
    /// Runs frames until `frames` frames of game time have passed (freeze frames stop the clock).
    void runGameFrames(float frames) {
        float passed = 0;
        for (int guard = 0; passed < frames - 1e-3f && guard < 10000; ++guard) {
            run(1);
            passed += RootScript::timescale;
        }
    }
};

}  // namespace ht::testing
