// The level-complete screen: counting, stars, the taps, and what it saves.
#include <gtest/gtest.h>

#include "frontend/saved_progress.hpp"
#include "hud/level_complete_script.hpp"
#include "platform/storage.hpp"
#include "support/game_fixture.hpp"

namespace ht {
namespace {

using testing::GameTest;

// Drives the level-complete screen frame by frame through a loaded rig and checks what it shows
// and saves. A test completes the level with a chosen score, runs a number of frames and then
// reads the screen, the saved values or the static flags on RootScript. The expected values hang
// on the screen's frame timer, so each frame run, including the one inside a tap, counts towards
// the next check.
class LevelCompleteTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        loadRig();  // build index 1: level 0
        run(10);
    }
    // Looked up afresh on each call, because several tests load the scene again and a kept
    // reference could outlive its screen.
    LevelCompleteScript& screen() { return *LevelCompleteScript::instance.get(); }
    void complete(float score) {
        root().score = score;
        RootScript::completeLevel();
    }
    /// Taps the screen (its button) and runs the frame.
    void tap() {
        // Calls the handler directly, so no pointer position or hit test is involved.
        screen().doTap();
        run(1);
    }
};

TEST_F(LevelCompleteTest, ShowingItStopsTheWorldAndCountsTheScoreUpAfterASecond) {
    EXPECT_FALSE(screen().node().activeSelf()) << "hidden at start";
    complete(9000);
    run(1);
    EXPECT_TRUE(root().levelCompleted);
    EXPECT_TRUE(root().paused);
    EXPECT_FLOAT_EQ(engine->time().timeScale(), 0);
    EXPECT_TRUE(screen().background->activeSelf());
    // This brings the total to 60 frames, the end of the opening hold. Another 90 frames give half
    // of 9000, so an even count ends near frame 240 and the check at 250 has a little room.
    run(59);
    EXPECT_EQ(screen().scoreText->text, "0");
    run(90);  // half way through the count
    EXPECT_EQ(screen().scoreText->text, "4,500");
    run(100);
    EXPECT_EQ(screen().scoreText->text, "9,000");
}

TEST_F(LevelCompleteTest, StarsFollowTheRatingCurveAndAreSavedAtTheReveal) {
    // The reference is 15000 in the hub's template: 85 % of it, 12750, earns all three stars.
    struct Case {
        float score;
        int stars;
    } cases[] = {{0, 0}, {1300, 1}, {1200, 0}, {4300, 2}, {12800, 3}, {30000, 3}};
    for (const Case& c : cases) {
        // Starts every case afresh. The case of 1200 expects a stored rating of 0 right after 1300
        // stored 1, which would fail if the earlier save survived, since a worse run keeps the
        // better rating.
        SetUp();
        complete(c.score);
        run(302);
        // The rating can hold a fraction, and the cast drops it: 2.9 would count as two stars.
        EXPECT_EQ(static_cast<int>(screen().rating), c.stars) << c.score;
        EXPECT_EQ(saved::LvlRating(0).value(), c.stars) << c.score;
        EXPECT_EQ(saved::TopScoreLvl(0).value(), static_cast<int>(c.score)) << c.score;
        EXPECT_EQ(saved::LevelReached().value(), 2) << "the next level is open";
        EXPECT_EQ(screen().star3Fill->color.a, c.stars == 3 ? 1.0f : 0.0f) << c.score;
    }
}

TEST_F(LevelCompleteTest, AWorseRunKeepsTheStoredRatingAndTopScore) {
    saved::LvlRating(0).setValue(3);
    saved::TopScoreLvl(0).setValue(20000);
    complete(1300);
    run(302);
    EXPECT_EQ(saved::LvlRating(0).value(), 3);
    EXPECT_EQ(saved::TopScoreLvl(0).value(), 20000);
}

TEST_F(LevelCompleteTest, ATapSkipsTheCountAndASecondTapAfterTheRevealLeaves) {
    complete(4300);
    run(30);
    tap();  // before frame 60: ignored
    EXPECT_LT(screen().timer, 60);
    run(69);
    tap();  // frame 100: the count jumps to its end
    // The tap moves the timer and not just the text, so the reveal and the saving still happen
    // through the normal frame update.
    EXPECT_FLOAT_EQ(screen().timer, 300);
    run(1);
    EXPECT_EQ(screen().scoreText->text, "4,300");
    EXPECT_EQ(screen().doOnceNr, 2) << "revealed and saved";
    tap();  // within the first second after the reveal: ignored
    EXPECT_FALSE(RootScript::doChangeLevel);
    run(60);
    tap();
    EXPECT_TRUE(RootScript::doChangeLevel) << "on to the next level";
    EXPECT_TRUE(RootScript::levelAsyncLoad) << "the next scene loads";
}

TEST_F(LevelCompleteTest, TheLastLevelWithoutADeathSinceTheFirstUnlocksNoDeath) {
    for (bool died : {true, false}) {
        SetUp();
        engine->loadSceneNow(37);
        run(10);
        // Set after the scene has loaded and run, so that nothing in the loading can overwrite it
        // before the level is completed.
        RootScript::haventDiedSinceFirstLevel = !died;
        complete(1000);
        run(302);
        EXPECT_EQ(engine->achievements().isUnlocked("NoDeath"), !died) << died;
    }
}

TEST_F(LevelCompleteTest, TheVidevOdivModeGoesStraightOn) {
    RootScript::useHealthPoints = false;
    complete(5000);
    run(1);
    EXPECT_FALSE(screen().node().activeSelf());
    EXPECT_TRUE(RootScript::doChangeLevel);
}

TEST_F(LevelCompleteTest, ALevelWithoutAReferenceScoreRatesAnyScoreFullyInsteadOfDividingByZero) {
    // With a plain float division, 0 / 0 would give NaN and 10 / 0 infinity; the expected results
    // are 0 and the full 3.
    screen().adjustedTopReferenceScore = 0;  // a level whose reference score was left at 0
    EXPECT_FLOAT_EQ(screen().RatingFor(0), 0);
    EXPECT_FLOAT_EQ(screen().RatingFor(10), 3);
}

TEST_F(LevelCompleteTest, TheScoreStandsBesideItsHeadingInEitherDirectionOfWriting) {
    // Where a label's text is drawn across: its box, its width and its alignment.
    auto span = [&](const char* path, float& left, float& right) {
        SceneNode* n = screen().node().find(path);
        ASSERT_NE(n, nullptr) << path;
        const Label* label = n->getComponent<Label>();
        Rect box = n->getComponent<RectTransform>()->screenRect();
        float width = label->preferredSize().x;
        // The column scales the spare width: 0 is left, 1 centre, 2 right. A text 80 wide in a box
        // 200 wide at x = 100 starts at 100, 160 or 220.
        left = box.x + (box.width - width) * 0.5f * static_cast<float>(TextAnchor::column(label->alignment));
        right = left + width;
    };
    for (const char* code : {"en", "he"}) {
        SCOPED_TRACE(code);
        // Static fields outlive a scene load, so they are reset before the second language. The
        // language is set before the rig loads, so the labels start out in it.
        RootScript::ResetClassFields();
        engine->localisation().setLanguageCode(code);
        loadRig();
        run(10);
        complete(1248);
        run(300);
        float headerLeft = 0, headerRight = 0, scoreLeft = 0, scoreRight = 0;
        span("ScoreHeader", headerLeft, headerRight);
        span("Score", scoreLeft, scoreRight);
        const bool rtl = std::string(code) == "he";
        // Measures from the heading's trailing edge to the number's leading edge in reading order.
        // A negative gap means that they overlap or stand in the wrong order.
        const float gap = rtl ? headerLeft - scoreRight : scoreLeft - headerRight;
        EXPECT_GT(gap, 0) << "the heading comes first in reading order";
        EXPECT_LT(gap, 80) << "and the number right after it";
    }
}

TEST_F(LevelCompleteTest, TheTapHintShowsOnlyOnceATapMovesOn) {
    complete(9000);
    SceneNode* hint = screen().node().find("TapHint");
    ASSERT_NE(hint, nullptr);
    struct Sample {
        // Frames must ascend, as the loop below only runs forwards. The samples at 359 and 362
        // bracket the moment, a second after the reveal at about 300, when taps begin to count.
        float frame;
        bool shown;
    } samples[] = {{1, false}, {59, false}, {150, false}, {299, false}, {330, false}, {359, false}, {362, true}, {420, true}};
    float frame = 0;
    for (const Sample& sample : samples) {
        while (screen().timer < sample.frame) run(1);
        frame = screen().timer;
        EXPECT_EQ(hint->activeInHierarchy(), sample.shown) << "frame " << frame;
    }
    // Being active is not enough, since a label with zero alpha would pass the checks above
    // unseen.
    EXPECT_GT(hint->getComponent<Label>()->color.a, 0.5f) << "faded in";
    tap();
    EXPECT_TRUE(RootScript::doChangeLevel) << "and a tap then does move on";
}

TEST_F(LevelCompleteTest, ThePanelShowsWholeOnEveryShapeOfScreen) {
    struct Shape {
        int width, height;
    } shapes[] = {{1280, 720}, {844, 390}, {720, 1280}, {1024, 768}, {2400, 1080}};
    complete(5000);
    run(30);
    for (Shape shape : shapes) {
        engine->screen().setSize(shape.width, shape.height);
        // The safe area is set along with the size, so the one from the previous shape can't
        // linger.
        engine->screen().setSafeArea({0, 0, static_cast<float>(shape.width), static_cast<float>(shape.height)});
        // Gives the layout time to settle before the corners are read.
        run(60);
        Vec2 c[4];
        screen().node().getComponent<RectTransform>()->screenCorners(c);
        for (Vec2 p : c)
            EXPECT_TRUE(p.x >= 0 && p.x <= static_cast<float>(shape.width) && p.y >= 0 && p.y <= static_cast<float>(shape.height))
                << shape.width << "x" << shape.height << ": a corner at (" << p.x << ", " << p.y << ")";
    }
}

}  // namespace
}  // namespace ht
