// The pooled pop-ups of points and of time won or lost, on the rig scene's HUD.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/root_script.hpp"
#include "hud/timer_increase_ui_script.hpp"
#include "hud/timer_script.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"
#include "support/game_fixture.hpp"

namespace ht {
namespace {

using testing::GameTest;
using PopUp = TimerIncreaseUIScript;

// Checks the pooled pop-ups through what a trigger leaves in three places: the pop-up's own text,
// colour and position, the static list whose turn moves on with each trigger, and the shared clock
// RootScript::timer. Points rise and fade without touching the clock, a loss is taken from it at
// once, and a gain flies to it and counts on arrival or when its pop-up is reused. A test starts a
// regular or a VidevOdiv level, triggers pop-ups directly or through GiveScore, then runs frames
// until they have gone.
class PopUpTest : public GameTest {
protected:
    /// The VidevOdiv clock is active but stands still (no world map visited), so every change
    /// of it comes from the pop-ups.
    void startVidevOdivLevel() {
        // Set before the scene loads, so the level starts with the clock instead of health points.
        RootScript::useHealthPoints = false;
        loadRig();
        run(1);
        // Set after the first frame, so nothing the level does at its start can overwrite it. The
        // tests reckon from this 10: a gain of 1.5 makes 11.5, a loss of 5 leaves 5.
        RootScript::timer = 10;
    }
    void startRegularLevel() {
        loadRig();
        run(1);
    }
    // The pop-up the next trigger will use. It changes with every trigger, so a test that follows
    // one pop-up takes the reference before triggering.
    PopUp& current() { return *PopUp::TimerIncreaseUIScriptInstance.get(); }
    PopUp& pooled(int i) { return *PopUp::timerInceraseUIList[static_cast<size_t>(i)].get(); }
    static bool active(PopUp& p) { return p.node().activeSelf(); }
    /// Runs until the pop-up has gone (at most limit frames); returns the frames run.
    int runUntilGone(PopUp& p, int limit = 400) {
        int frames = 0;
        // Activity is checked before the step, so a pop-up already hidden gives 0 frames, and one
        // that never hides gives the limit, which the upper bounds in the tests then catch.
        while (active(p) && frames < limit) {
            run(1);
            ++frames;
        }
        return frames;
    }
    void trigger(float value, bool multiplier = false) { current().doTrigger({1, 2, 0}, value, multiplier); }
};

TEST_F(PopUpTest, TheFirstPopUpMakesAPoolOfEightThatStartsHidden) {
    startRegularLevel();
    // A set of addresses, so one pop-up entered in the list twice would leave fewer than eight.
    std::set<PopUp*> distinct;
    SceneNode* parent = pooled(0).node().parent();
    for (int i = 0; i < PopUp::kPoolSize; ++i) {
        ASSERT_TRUE(PopUp::timerInceraseUIList[static_cast<size_t>(i)]) << i;
        distinct.insert(&pooled(i));
        EXPECT_FALSE(active(pooled(i))) << i;
        EXPECT_EQ(pooled(i).node().parent(), parent);
        EXPECT_EQ(pooled(i).theText->color.a, 0);
    }
    EXPECT_EQ(distinct.size(), 8u);
    EXPECT_EQ(&current(), &pooled(0));
    EXPECT_EQ(PopUp::timerInceraseUIListNr, 0);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(parent->child(i)->getComponent<PopUp>() != nullptr, true) << "the copies come first: drawn under the rest";
    // Any log line fails the test, so making the pool has to pass without a warning.
    for (const std::string& line : engine->log().lines()) ADD_FAILURE() << "unexpected log line: " << line;
}

TEST_F(PopUpTest, ANewLevelMakesItsOwnPool) {
    startRegularLevel();
    // After the reload this serves as an address to compare with and is not dereferenced, since
    // the pop-up belongs to the scene that was replaced.
    PopUp* first = &pooled(0);
    trigger(100);
    loadRig();
    run(1);
    ASSERT_TRUE(PopUp::TimerIncreaseUIScriptInstance);
    EXPECT_NE(&current(), first);
    // The trigger in the first level had moved the turn on to the second pop-up, so 0 shows that
    // the new level starts its own count.
    EXPECT_EQ(PopUp::timerInceraseUIListNr, 0);
    for (int i = 0; i < PopUp::kPoolSize; ++i) EXPECT_TRUE(PopUp::timerInceraseUIList[static_cast<size_t>(i)]) << i;
}

TEST_F(PopUpTest, PointsRiseFadeAndTakeTurns) {
    startRegularLevel();
    PopUp& p = current();
    trigger(100);
    EXPECT_EQ(&current(), &pooled(1)) << "the next trigger uses the next pop-up";
    EXPECT_TRUE(active(p));
    EXPECT_EQ(p.theText->text, "100");
    EXPECT_EQ(p.theText->fontSize, 35);
    EXPECT_TRUE(p.justMoveUpwards);

    Camera& camera = *root().mainCamera;
    run(1);
    EXPECT_TRUE(root().timerIncreaseInProgress);
    // The same world point that trigger() passes, projected by the camera, gives the place on
    // screen the pop-up has to stand above.
    Vec3 anchor = camera.worldToScreenPoint({1, 2, 0});
    EXPECT_NEAR(p.theRect->screenPosition().x, anchor.x, 1) << "it stands above its world point";
    float y1 = p.theRect->screenPosition().y;
    EXPECT_GT(y1, anchor.y);
    run(10);
    EXPECT_GT(p.theRect->screenPosition().y, y1) << "and rises";
    EXPECT_EQ(p.theText->color.r, 1);
    EXPECT_EQ(p.theText->color.b, 1) << "points are white";
    EXPECT_GT(p.theText->color.a, 0.9f);
    // The 11 are the 1 + 10 frames already run since the trigger. A pop-up that never went would
    // give 411 and fail the upper bound of 200.
    int frames = 11 + runUntilGone(p);
    EXPECT_GT(frames, 60) << "a pop-up stays for a second before it fades";
    EXPECT_LT(frames, 200);
    EXPECT_EQ(p.timeIncreaseAmount, 0);
    EXPECT_EQ(RootScript::timer, root().levelTimer) << "points never touch the clock";
}

TEST_F(PopUpTest, AGrowingChainShowsItsMultiplierInYellow) {
    startRegularLevel();
    // Each GiveScore call takes the next pop-up, so the text of the first call is in pooled(0) and
    // that of the third in pooled(2).
    root().GiveScore(200, true, {});
    EXPECT_EQ(pooled(0).theText->text, "200") << "the first kill shows no multiplier";
    root().GiveScore(200, true, {});
    root().GiveScore(200, true, {});
    EXPECT_EQ(pooled(2).theText->text, "200\n<color=#F1C51A><size=49>x3</size></color>")
        << "45 + 3 / 20 × 25 = 48.75 shows as 49";
    root().GiveScore(50, false, {});
    EXPECT_EQ(pooled(3).theText->text, "50") << "hits show no multiplier";
    RichText parsed;
    // The colour tag names red, green and blue without an alpha, so the multiplier's run has to
    // take its alpha from the text's own colour. Half alpha makes a run left opaque show up.
    pooled(2).theText->color.a = 0.5f;
    pooled(2).theText->parse(parsed);
    EXPECT_FLOAT_EQ(parsed.runs.back().color.a, 0.5f) << "the yellow multiplier fades with its pop-up";
}

TEST_F(PopUpTest, ZeroPointsShowAsPointsNotAsALoss) {
    startRegularLevel();
    // 0.3 rounds to 0, which lies between a gain and a loss. It has to take the form of points,
    // size 35 without a sign, and not the size 50 of a change of time.
    root().GiveScore(0.3f, false, {});
    EXPECT_EQ(pooled(0).theText->text, "0");
    EXPECT_EQ(pooled(0).theText->fontSize, 35);
    // 2.5 lies midway between two whole numbers: rounding half up would show 3, while 2 is the
    // even neighbour.
    root().GiveScore(2.5f, false, {3, 4, 0});
    EXPECT_EQ(pooled(1).theText->text, "2") << "the pop-up shows the points as the pot rounds them";
    EXPECT_EQ(pooled(1).worldFollowPos, (Vec3{3, 4, 0}));
}

TEST_F(PopUpTest, AGainCountsOnlyWhenItReachesTheClock) {
    startVidevOdivLevel();
    PopUp& p = current();
    trigger(1.5f);
    EXPECT_EQ(p.theText->text, "+<size=90>1.5</size>");
    EXPECT_EQ(p.theText->fontSize, 50);
    EXPECT_FALSE(p.justMoveUpwards);
    EXPECT_EQ(RootScript::timer, 10);
    run(1);
    // Taken one frame after the trigger, as the near end of the flight whose distance to the clock
    // is compared below.
    Vec2 start = p.theRect->anchoredPosition;
    int frames = 0;
    // Written out instead of calling runUntilGone, so the clock is checked before each step. As
    // long as the pop-up is active the clock must read 10, so the gain may arrive no sooner than
    // the frame that hides it.
    while (active(p) && frames < 400) {
        EXPECT_EQ(RootScript::timer, 10) << "not before it arrives, frame " << frames;
        run(1);
        ++frames;
    }
    EXPECT_FALSE(active(p));
    EXPECT_FLOAT_EQ(RootScript::timer, 11.5f);
    EXPECT_EQ(p.timeIncreaseAmount, 0);
    Vec2 end = p.theRect->anchoredPosition;
    EXPECT_LT((end - p.clockAnchoredPos).length(), (start - p.clockAnchoredPos).length()) << "it flew towards the clock";
    // One more frame with the pop-up hidden would show a gain that is added again.
    run(1);
    EXPECT_FLOAT_EQ(RootScript::timer, 11.5f) << "delivered once";
}

TEST_F(PopUpTest, AnEmptyClockWaitsForAGainInFlight) {
    startVidevOdivLevel();
    // With the clock at 0, the gain in flight is all that keeps the hero alive.
    RootScript::timer = 0;
    PopUp& p = current();
    trigger(1.5f);
    // No frame has run since the trigger, so the trigger itself must set this flag. Set later, the
    // first frame would find an empty clock and nothing on its way.
    EXPECT_TRUE(root().timerIncreaseInProgress) << "in flight before its first step";
    int frames = runUntilGone(p);
    EXPECT_LT(frames, 30) << "near the end of the clock the pop-up hurries";
    EXPECT_FALSE(root().dead);
    EXPECT_FLOAT_EQ(RootScript::timer, 1.5f);
    // Nothing is in flight any more, so these frames show that the hero lives on the delivered 1.5
    // alone.
    run(5);
    EXPECT_FALSE(root().dead) << "the gain saved the hero";
}

TEST_F(PopUpTest, NineGainsInARowReuseTheFirstAndDeliverItsGain) {
    startVidevOdivLevel();
    PopUp& first = current();
    for (int i = 0; i < 8; ++i) trigger(1.5f);
    EXPECT_EQ(&current(), &first) << "the pool has come round";
    EXPECT_EQ(RootScript::timer, 10);
    // The ninth trigger lands on a pop-up still carrying 1.5. That amount is paid out first, 10 +
    // 1.5 = 11.5, because the new one would otherwise overwrite it and a gain would be lost.
    trigger(1.5f);
    EXPECT_FLOAT_EQ(RootScript::timer, 11.5f) << "the first pop-up's gain counts at once";
    EXPECT_FLOAT_EQ(first.timeIncreaseAmount, 1.5f) << "and it carries the new one";
    EXPECT_EQ(&current(), &pooled(1));
    // The pop-ups fly at the same time, so waiting for one moves the others on too, and later
    // calls may return 0. In the end the clock reads 10 + 13.5 = 23.5.
    for (int i = 0; i < PopUp::kPoolSize; ++i) runUntilGone(pooled(i));
    EXPECT_FLOAT_EQ(RootScript::timer, 10 + 9 * 1.5f) << "every gain arrives exactly once";
}

TEST_F(PopUpTest, ALossTakesTheTimeAtOnceAndRisesInRed) {
    startVidevOdivLevel();
    PopUp& p = current();
    trigger(-5);
    // Checked with no frame run since the trigger: 10 - 5 = 5 is the trigger's own work, not the
    // animation's.
    EXPECT_FLOAT_EQ(RootScript::timer, 5);
    EXPECT_EQ(p.theText->text, "-<size=90>5</size>");
    EXPECT_EQ(p.theText->fontSize, 50);
    EXPECT_TRUE(p.justMoveUpwards);
    run(1);
    float y1 = p.theRect->anchoredPosition.y;
    run(5);
    EXPECT_GT(p.theRect->anchoredPosition.y, y1);
    EXPECT_EQ(p.theText->color.r, 1);
    EXPECT_EQ(p.theText->color.g, 0);
    EXPECT_EQ(p.theText->color.b, 0);
    EXPECT_GT(p.theText->color.a, 0);
    runUntilGone(p);
    EXPECT_FLOAT_EQ(RootScript::timer, 5) << "a loss is never given back";
}

// A loss jolts the clock the moment it is shown, a gain the moment it reaches the clock: the
// clock squashes one way for a loss and the other for a gain, and tilts either way.
TEST_F(PopUpTest, ALossShownAndAGainArrivedJoltTheClockOppositeWays) {
    struct Case {
        const char* name;
        float value;
        // Multiplied with the first shift below, so one check serves both cases: a loss that
        // shifts the clock by -0.02 gives -0.02 × -1 = 0.02, which is above 0.01.
        float squash;  // the sign of the clock's first shift
    };
    const Case cases[] = {{"a loss", -5, -1}, {"a gain", 1.5f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loads the scene afresh for each case, so the second starts from a clock at rest and back
        // at 10.
        startVidevOdivLevel();
        TimerScript& clock = *TimerScript::TimerScriptInstance.get();
        PopUp& p = current();
        const float before = RootScript::timer;
        trigger(c.value);
        float firstShift = 0, tilt = 0;
        // Goes on after the pop-up has hidden until a shift is seen, since a gain reaches the
        // clock as its pop-up goes and the jolt may show a frame later. The 400 frames end the
        // loop if no jolt comes.
        for (int frames = 0; frames < 400 && (active(p) || firstShift == 0); ++frames) {
            run(1);
            if (c.value > 0 && RootScript::timer == before) {
                EXPECT_EQ(clock.elasticValue, 0) << "still on its way, frame " << frames;
            }
            // Keeps the first shift that is not zero, so later swings cannot change the sign being
            // compared.
            if (firstShift == 0) firstShift = clock.elasticValue;
            // The tilt may go either way, so its greatest size counts and not its sign.
            tilt = std::fmax(tilt, std::fabs(clock.elasticValue2));
        }
        EXPECT_GT(firstShift * c.squash, 0.01f);
        EXPECT_GT(tilt, 0.05f);
    }
}

TEST_F(PopUpTest, ALossNeverTakesTheClockBelowZero) {
    startVidevOdivLevel();
    // 3 - 5 would be -2; the clock has to stop at 0.
    RootScript::timer = 3;
    trigger(-5);
    EXPECT_EQ(RootScript::timer, 0);
}

TEST_F(PopUpTest, ALossOverAnUndeliveredGainDeliversTheGainButNotTheLoss) {
    startVidevOdivLevel();
    PopUp& first = current();
    // Takes the clock from 10 to 5 and leaves the first pop-up holding a negative amount, the one
    // the ninth trigger will find there.
    trigger(-5);  // the first pop-up carries a loss
    for (int i = 0; i < 7; ++i) trigger(1.5f);
    EXPECT_FLOAT_EQ(RootScript::timer, 5);
    // If reuse paid out a loss as it does a gain, the clock would fall from 5 to 0 here.
    trigger(1.5f);  // reuses the loss pop-up
    EXPECT_FLOAT_EQ(RootScript::timer, 5) << "the loss was taken once already";
    EXPECT_FLOAT_EQ(first.timeIncreaseAmount, 1.5f);
}

TEST_F(PopUpTest, APopUpTriggeredInAFreezeFrameWaitsToBeSeen) {
    startRegularLevel();
    root().FreezeFrame(10);
    run(2);
    // Makes sure that time really stands still before the trigger; otherwise the pop-up could grow
    // at once and the test would prove nothing.
    ASSERT_EQ(RootScript::timescale, 0);
    PopUp& p = current();
    trigger(100);
    run(3);
    EXPECT_TRUE(active(p)) << "it has not grown yet, so it has not faded either";
    // Counted from after the three frozen frames, so more than 60 means the freeze used up none of
    // the time the pop-up is shown.
    int frames = runUntilGone(p);
    EXPECT_GT(frames, 60);
}

TEST_F(PopUpTest, ALevelChangeHurriesThePopUps) {
    startVidevOdivLevel();
    PopUp& p = current();
    trigger(1.5f);
    // Lets the flight begin at its usual pace before the level change is announced.
    run(2);
    RootScript::doChangeLevel = true;
    int frames = runUntilGone(p);
    EXPECT_LT(frames, 40);
    EXPECT_FLOAT_EQ(RootScript::timer, 11.5f) << "the gain still counts";
}

TEST_F(PopUpTest, PointsScoredHighUpStayOnScreenBelowTheScoreAndHealthAndStack) {
    startRegularLevel();
    const float w = static_cast<float>(engine->screen().width()), h = static_cast<float>(engine->screen().height());
    // Takes two opposite corners and sorts them by minimum and absolute difference, so the result
    // does not depend on which of the two is the lower left.
    auto box = [](const RectTransform& r) {
        Vec2 c[4];
        r.screenCorners(c);
        return Rect{std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y), std::fabs(c[2].x - c[0].x), std::fabs(c[2].y - c[0].y)};
    };
    // Measures the text as drawn, its size times the node's scale around its screen position,
    // because the RectTransform's own rectangle need not match the text.
    auto textBox = [](PopUp& p) {
        Vec2 half = p.textSize * (p.node().localScale().x * 0.5f);
        Vec2 c = p.theRect->screenPosition();
        return Rect{c.x - half.x, c.y - half.y, 2 * half.x, 2 * half.y};
    };
    // Two boxes are apart when one ends before the other begins on either axis. Half a pixel of
    // overlap is let through: a box ending at 100.5 is still apart from one starting at 100.
    auto apart = [](const Rect& a, const Rect& b) {
        return a.xMax() <= b.x + 0.5f || b.xMax() <= a.x + 0.5f || a.yMax() <= b.y + 0.5f || b.yMax() <= a.y + 0.5f;
    };
    Camera& camera = *root().mainCamera.get();
    // Kills at the top corners and the top middle of the view, in quick succession.
    for (float x : {0.95f, 0.97f, 0.03f, 0.5f, 0.52f}) {
        // Gives the depth of the world's origin from the camera, which screenToWorldPoint needs to
        // place the kill in the plane of play.
        Vec3 near = camera.worldToScreenPoint({0, 0, 0});
        // 1.02 puts the kill 2 % of the height above the top edge, so without correction its
        // pop-up would leave the screen.
        Vec3 high = camera.screenToWorldPoint({x * w, h * 1.02f, near.z});
        current().doTrigger(high, 250, true);
        run(4);
    }
    // The first pop-up is now 5 × 4 + 30 = 50 frames old and the last 34, within the second a
    // pop-up stays, so all five should still be shown.
    run(30);
    const Rect score = box(*engine->find("HUD/Canvas/SafeArea/Score")->getComponent<RectTransform>());
    const Rect health = box(*engine->find("HUD/Canvas/SafeArea/Health")->getComponent<RectTransform>());
    std::vector<PopUp*> shown;
    for (int i = 0; i < PopUp::kPoolSize; ++i)
        if (active(pooled(i))) shown.push_back(&pooled(i));
    ASSERT_EQ(shown.size(), 5u);
    for (size_t i = 0; i < shown.size(); ++i) {
        Rect t = textBox(*shown[i]);
        EXPECT_GE(t.x, -0.5f) << i;
        EXPECT_LE(t.xMax(), w + 0.5f) << i;
        EXPECT_LE(t.yMax(), h + 0.5f) << i << " stays below the top edge";
        EXPECT_TRUE(apart(t, score)) << i << " leaves the score free";
        EXPECT_TRUE(apart(t, health)) << i << " leaves the health free";
        // Starting at i + 1 compares each pair once, 10 pairs for five pop-ups, and never a box
        // with itself.
        for (size_t j = i + 1; j < shown.size(); ++j) EXPECT_TRUE(apart(t, textBox(*shown[j]))) << i << " and " << j;
    }
}

}  // namespace
}  // namespace ht
