// The VidevOdiv clock's digits, read back from the digits' state, and the seven segments.
#include <gtest/gtest.h>

#include "hud/dnum_script.hpp"
#include "hud/timer_script.hpp"
#include "support/game_fixture.hpp"

namespace ht {
namespace {

using testing::GameTest;

// The tests that follow the running clock write RootScript::timer, run a frame so the scripts
// react, and then read the digits, the dots, the elastic value or the sound source. The segment
// test instead sets one digit's fields and calls its drawing method directly. The mode flag and
// the timer are static on RootScript, and the clock is reached through TimerScriptInstance, so the
// rig has to be loaded before clock() is used.
class ClockTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        RootScript::useHealthPoints = false;  // the clock shows only in the VidevOdiv mode
        loadRig();
        run(1);
    }
    TimerScript& clock() { return *TimerScript::TimerScriptInstance.get(); }
};

TEST_F(ClockTest, ShowsMinutesSecondsAndHundredthsWithLeadingZerosDimmed) {
    // A timer of 75.5 is 1 minute, 15 seconds and 50 hundredths, so it reads 01 15 50 and only the
    // first zero is dim. Zeros after the first non-zero digit stay lit, as in 600 seconds. One
    // flag serves both dots, which are dim in the rows below a minute.
    struct Case {
        float timer;
        const char* digits;
        bool dimmed[6];
        bool dotsDimmed;
    } cases[] = {
        {75.5f, "011550", {true, false, false, false, false, false}, false},
        {9.25f, "000925", {true, true, true, false, false, false}, true},
        {600.0f, "100000", {false, false, false, false, false, false}, false},
        {59.99f, "005999", {true, true, false, false, false, false}, true},
    };
    for (const Case& c : cases) {
        RootScript::timer = c.timer;
        run(1);
        ASSERT_TRUE(clock().node().activeInHierarchy());
        dNumScript* digits[] = {clock().n1.get(), clock().n2.get(), clock().n3.get(),
                                clock().n4.get(), clock().n5.get(), clock().n6.get()};
        for (int i = 0; i < 6; ++i) {
            ASSERT_NE(digits[i], nullptr);
            EXPECT_EQ(digits[i]->nr, c.digits[i] - '0') << c.timer << " digit " << i + 1;
            EXPECT_EQ(digits[i]->prevNr, digits[i]->nr) << "drawn";
            // Any alpha below 1 counts as dim here; the exact level of an unlit segment is checked
            // in the next test.
            bool dim = digits[i]->onColor.a < 1;
            EXPECT_EQ(dim, c.dimmed[i]) << c.timer << " digit " << i + 1;
        }
        EXPECT_EQ(clock().dot1->color.a < 1, c.dotsDimmed) << c.timer;
        EXPECT_EQ(clock().dot2->color.a < 1, c.dotsDimmed) << c.timer;
    }
}

TEST_F(ClockTest, ADigitLightsItsSegmentsAndDimsTheOthers) {
    dNumScript& digit = *clock().n4.get();
    digit.nr = 9;
    // A leading zero carries a dimmed onColor, so full white is set to make the lit alpha exactly
    // 1 whatever the timer shows.
    digit.onColor = Rgba::white();
    digit.SetVisual();
    Image* segments[] = {digit.tl.get(), digit.tt.get(), digit.tr.get(), digit.c.get(),
                         digit.bl.get(), digit.br.get(), digit.bb.get()};
    // The order matches segments above: tl, tt, tr, c, bl, br, bb. A nine leaves bl and bb unlit.
    const bool nineLit[] = {true, true, true, true, false, true, false};  // no bottom segment
    for (int i = 0; i < 7; ++i) {
        ASSERT_NE(segments[i], nullptr);
        EXPECT_FLOAT_EQ(segments[i]->color.a, nineLit[i] ? 1.0f : 0.15f) << "segment " << i;
    }
    // Five segments are still lit from the nine, so this also proves that a redraw turns them off.
    digit.nr = 42;  // not a digit: everything unlit
    digit.SetVisual();
    for (Image* s : segments) EXPECT_FLOAT_EQ(s->color.a, 0.15f);
}

TEST_F(ClockTest, TheRegularModeHidesTheClock) {
    // SetUp has already loaded the rig in the clock's mode, so the fields are reset and the rig is
    // loaded again.
    RootScript::ResetClassFields();
    loadRig();
    run(1);
    ASSERT_TRUE(TimerScript::TimerScriptInstance);
    EXPECT_FALSE(TimerScript::TimerScriptInstance->node().activeInHierarchy());
}

TEST_F(ClockTest, ABoopSquashesTheClockAndItSpringsBack) {
    RootScript::timer = 20;
    run(1);
    clock().Boop(2, 0);
    run(1);
    Vec3 squashed = clock().node().localScale();
    EXPECT_LT(squashed.x, squashed.y) << "narrower and taller";
    EXPECT_GT(clock().elasticValue, 0) << "shifted right";
    // The swing below zero lasts only part of the 60 frames, so it is remembered as it happens;
    // the final value alone could not show it.
    bool crossed = false;
    for (int i = 0; i < 60; ++i) {
        run(1);
        crossed = crossed || clock().elasticValue < 0;
    }
    EXPECT_TRUE(crossed) << "it overshoots on the way back";
    EXPECT_NEAR(clock().elasticValue, 0, 0.05f);
}

TEST_F(ClockTest, TheLastSecondsTickWithRisingPitchAndZeroSoundsOnce) {
    AudioSource& sound = *clock().sound.get();
    RootScript::timer = 2.5f;
    run(1);
    EXPECT_EQ(sound.clip, clock().clockSound);
    float firstPitch = sound.pitch;
    RootScript::timer = 1.5f;
    run(1);
    EXPECT_GT(sound.pitch, firstPitch);
    RootScript::timer = 0;
    run(1);
    EXPECT_EQ(sound.clip, clock().deadSound);
    // The clip would stay the same even if it were restarted each frame, so only an advancing play
    // position proves a single start.
    float time = sound.time();
    run(3);
    EXPECT_EQ(sound.clip, clock().deadSound);
    EXPECT_GT(sound.time(), time) << "played once, not restarted every frame";
}

}  // namespace
}  // namespace ht
