// The seconds left on the puzzle scene's door timer (eight seconds from the switch), shown in
// seven-segment digits on the door's lintel.
#include <gtest/gtest.h>

#include <string>

#include "hud/dnum_script.hpp"
#include "level/countdown_digits_script.hpp"
#include "level/countdown_timer_script.hpp"
#include "signals_fixture.hpp"

namespace ht {
namespace {

// Drives the puzzle scene by frames and reads the digits back from the segment renderers, not from
// the script's own number alone, so a right count drawn wrongly still fails.
class CountdownDigitsTest : public testing::SignalsTest {
protected:
    void SetUp() override {
        SignalsTest::SetUp();
        removeGunman();
        run(10);
        // The cases below equate frames run with counts of the timer, which only holds while game
        // time passes at full speed.
        ASSERT_FLOAT_EQ(RootScript::timescale, 1);
    }
    CountdownDigitsScript& digits() { return get<CountdownDigitsScript>("DoorClock"); }
    /// Whether the segment is drawn, and in `lit`.
    bool litIn(const std::string& digit, const char* name, Rgba lit) {
        MeshRenderer& segment = get<MeshRenderer>("DoorClock/" + digit + "/" + name);
        return segment.enabled() && same(segment.color, lit);
    }
    static bool same(Rgba a, Rgba b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
    /// The digit the seven segments of Tens or Ones show in `lit`, or −1 when they show none.
    int shownDigit(const std::string& digit, Rgba lit) {
        // The order has to match the segment index that dNumScript::SegmentLit takes, since
        // position i here is handed to it as that index.
        static const char* const kNames[7] = {"tl", "tt", "tr", "c", "bl", "br", "bb"};
        for (int d = 0; d <= 9; ++d) {
            bool match = true;
            // All seven must agree, unlit ones included, or an 8 would pass for a 0. A segment
            // drawn in another colour counts as unlit, so −1 means blank or wrongly coloured.
            for (int i = 0; i < 7 && match; ++i)
                match = litIn(digit, kNames[i], lit) == dNumScript::SegmentLit(d, i);
            if (match) return d;
        }
        return -1;
    }
    void startTheClock() {
        get<IOScript>("Switch").activated = true;
        run(1);
    }
};

TEST_F(CountdownDigitsTest, IdleThePlateIsBlank) {
    EXPECT_EQ(digits().shownSeconds, 0);
    for (const char* name : {"tl", "tt", "tr", "c", "bl", "br", "bb"}) {
        EXPECT_FALSE(get<MeshRenderer>(std::string("DoorClock/Ones/") + name).enabled()) << name;
        EXPECT_FALSE(get<MeshRenderer>(std::string("DoorClock/Tens/") + name).enabled()) << name;
    }
}

TEST_F(CountdownDigitsTest, TheSecondsLeftCountDownAndTurnToTheWarningAtTheEnd) {
    struct Case {
        int framesAfterStart;  ///< frames run since the switch (the count is 480 frames)
        int seconds;           ///< shown
        bool warning;
    };
    startTheClock();
    int ran = 1;
    // Roughly, 480 − 61 leaves 419 counts, which round up to 7 seconds; 480 − 350 leaves 130,
    // shown as 3; 480 − 370 leaves 110, shown as 2 in the warning colour.
    for (Case c : {Case{1, 8, false}, Case{61, 7, false}, Case{350, 3, false}, Case{370, 2, true},
                   Case{425, 1, true}, Case{485, 0, false}}) {
        SCOPED_TRACE("frame " + std::to_string(c.framesAfterStart));
        run(c.framesAfterStart - ran);
        ran = c.framesAfterStart;
        EXPECT_EQ(digits().shownSeconds, c.seconds) << "count " << get<CountdownTimerScript>("DoorTimer").timer;
        const Rgba lit = c.warning ? digits().warnColor : digits().onColor;
        // At zero the plate goes blank; it does not show the figure 0.
        EXPECT_EQ(shownDigit("Ones", lit), c.seconds > 0 ? c.seconds : -1);
        EXPECT_EQ(shownDigit("Tens", lit), -1) << "under ten seconds the tens stay blank";
    }
}

TEST_F(CountdownDigitsTest, TenSecondsOrMoreUseBothDigits) {
    get<CountdownTimerScript>("DoorTimer").countdownTime = 754;  // twelve and a bit seconds
    startTheClock();
    // 754 / 60 is about 12.6, rounded up to 13: a 1 in Tens and a 3 in Ones.
    EXPECT_EQ(digits().shownSeconds, 13) << "a second that has begun still shows";
    EXPECT_EQ(shownDigit("Tens", digits().onColor), 1);
    EXPECT_EQ(shownDigit("Ones", digits().onColor), 3);
}

// The argument is in counts, sixty to a second: 60 is exactly one second, 61 already begins a
// second one, and 1e6 would be 16667 without the limit of two digits.
TEST(CountdownDigitsSeconds, WholeSecondsLeftRoundUpAndStopAtNinetyNine) {
    EXPECT_EQ(CountdownDigitsScript::SecondsLeft(0), 0);
    EXPECT_EQ(CountdownDigitsScript::SecondsLeft(-3), 0);
    EXPECT_EQ(CountdownDigitsScript::SecondsLeft(0.5f), 1);
    EXPECT_EQ(CountdownDigitsScript::SecondsLeft(60), 1);
    EXPECT_EQ(CountdownDigitsScript::SecondsLeft(61), 2);
    EXPECT_EQ(CountdownDigitsScript::SecondsLeft(1e6f), 99);
}

}  // namespace
}  // namespace ht
