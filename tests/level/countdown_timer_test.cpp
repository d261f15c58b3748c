// The countdown in both modes, on a switch signal of its own in the plain rig.
#include <gtest/gtest.h>

#include "level/countdown_timer_script.hpp"
#include "level/io_script.hpp"
#include "support/game_fixture.hpp"

namespace ht {
namespace {

// Feeds one countdown from a switch signal and watches the IOScript on the countdown's own node go
// on and off. Set-up wires the switch in and asks for 60 frames; a test then flips the switch or
// names a node to stand on, steps frames and compares timer and output. The first two tests keep
// the default mode, where the output waits for a full count; the third sets activateStraightAway,
// where it is on during the count.
class CountdownTest : public testing::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        loadRig();
        run(10);
        ASSERT_FLOAT_EQ(RootScript::timescale, 1);
        input = &engine->createNode("Switch").addComponent<IOScript>();
        SceneNode& node = engine->createNode("Countdown");
        output = &node.addComponent<IOScript>();
        countdown = &node.addComponent<CountdownTimerScript>();
        countdown->inputScript = input;
        countdown->countdownTime = 60;
    }
    /// Runs frames; the number of them with the output on.
    int runCountingOn(int frames) {
        int on = 0;
        for (int i = 0; i < frames; ++i) {
            run(1);
            on += output->activated ? 1 : 0;
        }
        return on;
    }
    IOScript* input = nullptr;
    IOScript* output = nullptr;
    CountdownTimerScript* countdown = nullptr;
};

TEST_F(CountdownTest, DelayModeReleasedEarlyNeverTurnsOn) {
    input->activated = true;
    EXPECT_EQ(runCountingOn(50), 0);
    EXPECT_NEAR(countdown->timer, 50, 1);
    input->activated = false;
    EXPECT_EQ(runCountingOn(120), 0);
    EXPECT_FLOAT_EQ(countdown->timer, 0);
}

TEST_F(CountdownTest, DelayModeFullCountHoldsSixtyFramesThenRunsDownToZero) {
    input->activated = true;
    int frames = 0;
    // The cap of 100 ends the loop if the output never comes on, and the upper bound below then
    // fails.
    while (!output->activated && frames < 100) {
        run(1);
        ++frames;
    }
    EXPECT_GE(frames, 60) << "the input was held for the whole count";
    EXPECT_LE(frames, 61);
    input->activated = false;  // released at once
    for (int i = 0; i < 59; ++i) {
        run(1);
        ASSERT_FLOAT_EQ(countdown->timer, 60) << "held, frame " << i;
        ASSERT_TRUE(output->activated);
    }
    // With the 59 held frames these make 62 since the release, two past the hold, so about 58 are
    // left and the next 70 frames empty the count.
    run(3);
    EXPECT_LT(countdown->timer, 60) << "the hold is over";
    EXPECT_TRUE(output->activated) << "on until the count is empty";
    int stillOn = runCountingOn(70);
    EXPECT_GE(stillOn, 55);
    EXPECT_FALSE(output->activated);
    EXPECT_FLOAT_EQ(countdown->timer, 0);
}

TEST_F(CountdownTest, TimerModeRestartsOnEveryToggleAndSwitchesItsInputOffAtTheEnd) {
    countdown->activateStraightAway = true;
    countdown->countdownTime = 100;
    input->activated = true;
    run(1);
    EXPECT_TRUE(output->activated) << "on at once";
    run(50);
    EXPECT_NEAR(countdown->timer, 50, 1);
    input->activated = false;  // the player switches it off during the count
    run(1);
    EXPECT_TRUE(input->activated) << "the switch shows on again";
    EXPECT_NEAR(countdown->timer, 99, 1) << "a full count again";
    EXPECT_EQ(runCountingOn(90), 90);
    // Ninety frames fit into the 99 left; fifteen more make 105 and pass the end.
    run(15);
    EXPECT_FALSE(output->activated);
    EXPECT_FALSE(input->activated) << "the end of the count turns the switch off";
    EXPECT_EQ(runCountingOn(30), 0) << "and it stays off";
}

TEST_F(CountdownTest, StandingOnTheNodeCountsAndSteppingOffHoldsThirtyFrames) {
    countdown->inputScript = nullptr;
    SceneNode* floor = engine->find("Floor");
    ASSERT_NE(floor, nullptr);
    countdown->countdownWhenStandingOn = floor;
    run(20);
    EXPECT_NEAR(countdown->timer, 20, 1) << "the hero stands on the floor";
    // The hero stays where he is: naming another node is what counts as stepping off.
    countdown->countdownWhenStandingOn = engine->find("WallL");
    run(29);
    EXPECT_NEAR(countdown->timer, 20, 1.5f) << "held after stepping off";
    // 29 and 10 make 39 frames, nine past the hold, so 20 has fallen to about 11.
    run(10);
    EXPECT_LT(countdown->timer, 19);
}

}  // namespace
}  // namespace ht
