// Recorded touches played on the hero scene, frame by frame, for faults that only show over a
// whole run: where he respawns, slides that aim at nothing, flights off walls.
#include <gtest/gtest.h>

#include <string>

#include "core/root_script.hpp"
#include "platform/headless/input_script.hpp"
#include "player/player_script.hpp"
#include "support/game_fixture.hpp"

namespace ht {
namespace {

using testing::GameTest;

// The hero scene's main floor spans x −12..30 with its top at 0; the pit lies between 30 and 36.
constexpr float kFloorTop = 0;

class HeroReplayTest : public GameTest {
protected:
    /// Loads the hero scene (the hero moved to startX if given) and the recorded touches.
    void start(const std::string& inputName, float startX = 0) {
        engine->loadSceneFileNow(testing::fixturePath("hero.json"));
        if (startX != 0) engine->find("Player")->setPosition({startX, 0.76f, 0});
        std::string error;
        ASSERT_TRUE(input.load(std::string(HT_TEST_DIR) + "/inputs/" + inputName, error)) << error;
    }
    /// Plays frames up to and including frame (numbered from 1, as the runner numbers them).
    void playTo(long frame) {
        while (frame_ < frame) {
            ++frame_;
            input.apply(frame_, engine->screen().width(), engine->screen().height(), engine->input());
            engine->step(1.0f / 60.0f);
        }
    }
    PlayerScript& hero() { return *PlayerScript::playerScriptInstance.get(); }
    Vec3 heroPos() { return hero().node().position(); }

    InputScript input;
    long frame_ = 0;
};

TEST_F(HeroReplayTest, AJumpOffAPitWallIntoThePitRespawnsHimWhereHeCanActAgain) {
    start("respawn_loop.txt");
    int respawns = 0;
    for (long f = 1; f <= 1800; ++f) {
        float before = heroPos().y;
        playTo(f);
        if (heroPos().y > before + 1) ++respawns;
    }
    EXPECT_LE(respawns, 1) << "respawned over and over";
    EXPECT_TRUE(hero().onGround) << "standing after the respawn";
    EXPECT_GE(hero().lastJumpedFromPos.y, kFloorTop + hero().playerSize.y - 0.05f)
        << "the respawn point lies on a floor, not on the wall he clung to below it";
}

TEST_F(HeroReplayTest, ASlideWhoseArcMeetsNothingKeepsHimOnTheFloor) {
    // At x = 29 a low drag to the right slides him to the pit's edge; the arc falls into the pit.
    start("pit2.txt", 29);
    for (long f = 1; f <= 140; ++f) {
        playTo(f);
        if (f >= 100 && heroPos().x < 30) {
            EXPECT_GE(heroPos().y, kFloorTop + hero().playerSize.y - 0.05f) << "pushed into the floor at frame " << f;
            EXPECT_GT(hero().speed.y, -0.05f) << "the arc's fall carried into the slide's end at frame " << f;
        }
    }
}

TEST_F(HeroReplayTest, AFlightOffAWallIsNoWallClingAndFacesTheWayHeFlies) {
    // Up the steps, cling at the top edge of the high floor, then climb over it to the right.
    start("climb_backwards.txt");
    playTo(607);
    ASSERT_TRUE(hero().jumping) << "the climb has begun";
    int flightFrames = 0;
    for (long f = 608; f <= 660 && hero().jumping; ++f) {
        float x = heroPos().x;
        playTo(f);
        ++flightFrames;
        EXPECT_FALSE(hero().wallSliding) << "frame " << f;
        if (heroPos().x > x + 1e-3f) {
            EXPECT_EQ(hero().targetFaceDir, 1) << "facing backwards at frame " << f;
        }
    }
    EXPECT_GT(flightFrames, 5);
}

}  // namespace
}  // namespace ht
