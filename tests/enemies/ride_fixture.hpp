#pragma once
// The riding rig: the hero on his motorcycle on a road between barriers, nothing streaming yet.
// Tests place obstacles, bombs, riders and the truck on it.

#include <gtest/gtest.h>

#include <string>

#include "core/root_script.hpp"
#include "enemies/motorcycle_level_move_script.hpp"
#include "platform/physics3d.hpp"
#include "player/player_script.hpp"
#include "support/game_fixture.hpp"

namespace ht::testing {

class RideTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        MotorcycleLevelMoveScript::moveSpeed = 1;
        engine->loadSceneFileNow(fixturePath("ride_rig.json"));
        run(2);  // the hero sets the stage speed at his start
    }
    SceneNode& place(const std::string& name, Vec3 at) {
        return engine->instantiate(name, at, Quat::identity());
    }
    MotorcycleLevelMoveScript& mover(SceneNode& n) { return *n.getComponent<MotorcycleLevelMoveScript>(); }
    SceneNode& hero() { return *RootScript::thePlayer.get(); }
    /// Frames until the node is past depth z or switched off, at most limit.
    int runUntilBehind(SceneNode& n, float z, int limit = 2000) {
        int frames = 0;
        while (frames < limit && n.activeSelf() && n.position().z >= z) {
            run(1);
            ++frames;
        }
        return frames;
    }
};

}  // namespace ht::testing
