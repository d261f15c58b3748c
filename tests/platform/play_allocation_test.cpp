// Frames of play allocate nothing once a level runs: aiming with the dots coming and going,
// the release and the flight, taps on targets and the shots they bring, streaks taken from
// and given back to their pool, nodes switched on and off.
#include <gtest/gtest.h>

#include <cmath>

#include "level/practice_target_script.hpp"
#include "platform/render.hpp"
#include "player/player_script.hpp"
#include "support/allocation_count.hpp"
#include "support/game_fixture.hpp"

namespace ht::testing {
namespace {

class PlayAllocations : public GameTest {
protected:
    void finger(TouchPhase phase, Vec2 pixels) {
        engine->input().clearFrame();
        engine->input().addTouch({0, phase, pixels});
        run(1);
    }
    void idle(int frames) {
        for (int i = 0; i < frames; ++i) {
            engine->input().clearFrame();
            run(1);
        }
    }
    /// A drag whose pull swings between a hop and a long jump, released; then the flight.
    void aimAndJump(float side) {
        finger(TouchPhase::Began, {640, 360});
        for (int f = 0; f < 50; ++f) {
            float reach = 0.06f + 0.14f * (0.5f - 0.5f * std::cos(static_cast<float>(f) * 0.25f));
            finger(TouchPhase::Moved, {(0.5f + side * reach) * 1280, (0.5f - reach * 1.2f) * 720});
        }
        finger(TouchPhase::Ended, {(0.5f + side * 0.1f) * 1280, 0.38f * 720});
        if (hero().jumping) ++jumps;
        idle(90);
    }
    void tap(const char* target) {
        SceneNode* node = engine->find(target);
        ASSERT_NE(node, nullptr) << target;
        SceneNode* cameraNode = engine->find("Main Camera");
        ASSERT_NE(cameraNode, nullptr);
        Vec3 p = cameraNode->getComponent<Camera>()->worldToScreenPoint(node->position());
        finger(TouchPhase::Began, {p.x, p.y});
        finger(TouchPhase::Ended, {p.x, p.y});
        idle(18);
    }
    PlayerScript& hero() { return *PlayerScript::playerScriptInstance.get(); }
    int jumps = 0;
    void round(float side) {
        aimAndJump(side);
        for (const char* t : {"TargetNear", "TargetBig", "TargetSensor", "TargetBehindPillar"}) tap(t);
    }
};

TEST_F(PlayAllocations, RoundsOfAimingJumpingAndShootingAllocateNothing) {
    // The placeholder level: practice targets at every height, a moving platform, walls.
    engine->loadSceneFileNow(std::string(HT_TEST_DIR) + "/scenes/placeholder_level.json");
    idle(60);
    round(-1);  // the first round: whatever a level makes on first use is made here
    round(1);
    startCountingAllocations();
    for (int i = 0; i < 3; ++i) {
        round(-1);
        round(1);
    }
    EXPECT_EQ(stopCountingAllocations(), 0) << "allocations in six rounds of play";
    // The rounds did what they say: the hero jumped and the taps were shot.
    EXPECT_GT(engine->find("TargetNear")->getComponent<PracticeTargetScript>()->hitsTaken, 0);
    EXPECT_EQ(jumps, 8);
}

}  // namespace
}  // namespace ht::testing
