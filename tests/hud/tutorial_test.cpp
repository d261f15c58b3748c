// The movement and shooting tutorial in the tutorial level, played from recorded input: the
// order of its lessons, the wall-jump lesson taking over, its end, inverted aiming and thumbs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hud/jump_tutorial_script.hpp"
#include "platform/headless/input_script.hpp"
#include "player/player_script.hpp"
#include "support/game_fixture.hpp"

namespace ht {
namespace {

using testing::GameTest;

/// A tip as it was first shown, with where the hero was.
struct Tip {
    // The localisation key, or the shown text itself when it matches none of the keys shownTerm
    // tries.
    std::string term;
    // Sampled after the step of the first frame in which the tip was seen, so it can lie a little
    // past the point that triggered it.
    float x;
    bool heroJumping;
};

// Loads the tutorial level for each test, feeds it recorded touches frame by frame and reads the
// result back from the live scene. The tests judge the lessons by the text on screen: play drives
// the engine, shownTerm turns the text into a key, and playAndCollectTips records each change of
// key with the hero's state at that moment.
class TutorialTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Scene 0 is the world map and level n is scene n + 1, so scene 1 is level 0, the one
        // level_00.txt solves.
        engine->loadSceneNow(1);
    }
    static std::string solutionPath() { return std::string(HT_TEST_DIR) + "/../content/solutions/level_00.txt"; }
    static std::string inputPath(const char* name) { return std::string(HT_TEST_DIR) + "/inputs/" + name; }

    // Looked up afresh on each call, because some tests run SetUp again and so load the scene
    // anew; null when the node is not there.
    JumpTutorialScript* tutorial() {
        SceneNode* n = engine->find("TutorialCanvas/JumpTutorial");
        return n ? n->getComponent<JumpTutorialScript>() : nullptr;
    }
    // Dereferences the current instance unchecked, so it needs a loaded level with a hero in it.
    PlayerScript& hero() { return *PlayerScript::playerScriptInstance.get(); }

    /// The tip's term, read back from the shown text (lines joined).
    std::string shownTerm() {
        JumpTutorialScript* t = tutorial();
        // An empty result stands for no tutorial or no text component; the collector skips it just
        // like a blank tip.
        if (!t || !t->tutorialText) return "";
        std::string shown = t->tutorialText->text;
        // The shown text may be broken over several lines while the terms are compared as single
        // lines, so each break becomes a space first.
        for (char& c : shown)
            if (c == '\n') c = ' ';
        for (const char* term : {"tut1", "tut2", "tut3", "tut5", "tut6", "tut7"})
            if (engine->localisation().term(term) == shown) return term;
        // Text that matches no listed term comes back as it is, so an unexpected tip appears
        // readably in a failed comparison.
        return shown;
    }

    /// Plays recorded input (a file, or the lines themselves) for that many frames, calling
    /// eachFrame after each.
    void play(const std::string& path, long frames, const std::function<void(long)>& eachFrame = {},
              const std::string& lines = "") {
        InputScript input;
        std::string error;
        // Non-empty lines win and the path is then ignored. A failed load ends only this method,
        // so a caller that must stop as well has to check for it.
        ASSERT_TRUE(lines.empty() ? input.load(path, error) : input.parse(lines, "lines", error)) << error;
        for (long frame = 1; frame <= frames; ++frame) {
            // Input goes in before the step, so a touch recorded for frame n acts in frame n;
            // counting starts at 1 with the first step played.
            input.apply(frame, engine->screen().width(), engine->screen().height(), engine->input());
            // A fixed step keeps the replay independent of real time: 960 frames are 16 seconds of
            // play.
            engine->step(1.0f / 60);
            if (eachFrame) eachFrame(frame);
        }
    }
    /// The tips in the order they first showed (a tip shown again counts again).
    std::vector<Tip> playAndCollectTips(const std::string& path, long frames) {
        std::vector<Tip> tips;
        play(path, frames, [&](long) {
            JumpTutorialScript* t = tutorial();
            // Nothing is collected once the tutorial is done or its node inactive, so text left
            // over afterwards adds no entry.
            if (!t || !t->node().activeInHierarchy() || t->tutorialDone) return;
            std::string term = shownTerm();
            if (term.empty()) return;  // switched on, its first tip still to come
            // Compares with the last entry only: a tip that stays for many frames is stored once,
            // while tut1, tut7, tut1 gives three entries.
            if (tips.empty() || tips.back().term != term)
                tips.push_back({term, hero().node().position().x, hero().jumping});
        });
        return tips;
    }
    static std::vector<std::string> terms(const std::vector<Tip>& tips) {
        std::vector<std::string> out;
        for (const Tip& t : tips) out.push_back(t.term);
        return out;
    }
};

TEST_F(TutorialTest, TheRecordedSolutionMeetsTheLessonsInOrderAndEndsOnTheRoof) {
    std::vector<Tip> tips = playAndCollectTips(solutionPath(), 960);
    JumpTutorialScript* t = tutorial();
    ASSERT_NE(t, nullptr);
    // Aim (the aiming tip, then the first tip again), shoot the crate, walk and roll, the walls.
    EXPECT_EQ(terms(tips), (std::vector<std::string>{"tut1", "tut7", "tut1", "tut7", "tut6", "tut5", "tut2", "tut3"}));
    // Stops here on a wrong count, since the entries 4 (tut6, the crate) and 6 (tut2, the walls)
    // are read below.
    ASSERT_EQ(tips.size(), 8u);
    EXPECT_GT(tips[4].x, JumpTutorialScript::kShootX) << "the crate's lesson starts past 13.5";
    EXPECT_FALSE(tips[4].heroJumping);
    EXPECT_GT(tips[6].x, JumpTutorialScript::kWallJumpX);
    EXPECT_LT(tips[6].x, 22.5f) << "the wall-jump lesson starts as he passes 22";
    EXPECT_TRUE(tips[6].heroJumping) << "in the middle of his jump, with the walk lesson still on";
    EXPECT_TRUE(t->walkTutorial) << "the walk lesson never ended: the wall-jump lesson took over";
    EXPECT_TRUE(t->tutorialDone);
    EXPECT_GT(hero().node().position().x, JumpTutorialScript::kEndX) << "landed on the roof after the walls";
    EXPECT_FALSE(t->textHolder->activeSelf()) << "the tip is put away";
    EXPECT_FLOAT_EQ(t->mainCanvasGroup->alpha, 0.15f) << "only the faint drag areas stay";
}

TEST_F(TutorialTest, LandingAfterAWallContactShortOfTheRoofAsksForTheWallAgain) {
    std::vector<Tip> tips = playAndCollectTips(inputPath("tutorial_wall_fall.txt"), 900);
    std::vector<std::string> shown = terms(tips);
    // Guards the end() - 3 in the next check, which looks at the last three tips only and leaves
    // the earlier lessons to the test above.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(shown.end() - 3, shown.end()), (std::vector<std::string>{"tut2", "tut3", "tut2"}));
    EXPECT_LE(hero().node().position().x, JumpTutorialScript::kEndX);
    EXPECT_FALSE(tutorial()->tutorialDone);
}

TEST_F(TutorialTest, ACrateBrokenBeforeTheLessonSkipsIt) {
    // Switched off before the first frame is played, so the tutorial never runs a frame with the
    // crate active.
    engine->find("Crate")->setActive(false);
    // Long enough to reach the walk lesson (tut5), but stopped before the wall-jump tip, which is
    // why the expected list ends there.
    std::vector<Tip> tips = playAndCollectTips(solutionPath(), 560);
    EXPECT_EQ(terms(tips), (std::vector<std::string>{"tut1", "tut7", "tut1", "tut7", "tut5"}));
    EXPECT_FALSE(tutorial()->shootTutorial);
}

TEST_F(TutorialTest, TheInvertedAimingNoteAndTheTipLeaveTheHeroInView) {
    struct Shape {
        int width, height;
    };
    for (Shape shape : {Shape{1280, 720}, Shape{1024, 768}, Shape{844, 390}}) {
        SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height));
        engine->screen().setSize(shape.width, shape.height);
        engine->screen().setSafeArea({0, 0, static_cast<float>(shape.width), static_cast<float>(shape.height)});
        // Starts each shape from a freshly loaded level, not from where the previous pass left the
        // hero.
        SetUp();
        // Set after the level is loaded but before its first played frame, so every frame of the
        // run aims inverted.
        RootScript::invertDrag = true;
        // Each line holds frame, finger, phase, and x and y as fractions of the screen: three
        // taps, each released one frame after it began.
        const std::string introTaps = "100 0 began 0.5 0.6\n101 0 ended 0.5 0.6\n140 0 began 0.5 0.6\n"
                                      "141 0 ended 0.5 0.6\n180 0 began 0.5 0.6\n181 0 ended 0.5 0.6\n";
        play("", 400, {}, introTaps);
        JumpTutorialScript* t = tutorial();
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(t->extraInfo->activeInHierarchy());
        Camera& camera = *root().mainCamera.get();
        const Vec3 feet = hero().node().position();
        for (const char* path : {"TutorialCanvas/JumpTutorial/TextBackground", "TutorialCanvas/JumpTutorial/TextBackground/ExtraInfo"}) {
            Vec2 c[4];
            engine->find(path)->getComponent<RectTransform>()->screenCorners(c);
            for (float up : {0.0f, 0.9f, 1.8f}) {  // feet, middle, head
                Vec3 p = camera.worldToScreenPoint(feet + Vec3(0, up, 0));
                // Corners 0 and 2 are opposite ones, enough for an upright rectangle; a point
                // exactly on the edge counts as outside.
                bool inside = p.x > c[0].x && p.x < c[2].x && p.y > c[0].y && p.y < c[2].y;
                EXPECT_FALSE(inside) << path << " covers the hero " << up << " above his feet";
            }
        }
    }
}

TEST_F(TutorialTest, InvertedAimingAddsItsLineAndTurnsTheThumbsGesture) {
    for (bool inverted : {false, true}) {
        SCOPED_TRACE(inverted);
        SetUp();
        RootScript::invertDrag = inverted;
        // Taps through the companion's introduction, then the thumbs show for a while.
        const std::string introTaps = "100 0 began 0.5 0.6\n101 0 ended 0.5 0.6\n140 0 began 0.5 0.6\n"
                                      "141 0 ended 0.5 0.6\n180 0 began 0.5 0.6\n181 0 ended 0.5 0.6\n";
        // The extremes start beyond any real value, so the first sampled frame replaces them; if
        // the thumb never showed, the alpha and position checks below would fail.
        float leftAlpha = 0, rightAlpha = 0, lowestY = 1e9f, highestY = -1e9f;
        play("", 560, [&](long frame) {
            SceneNode* thumb = engine->find("TutorialCanvas/JumpTutorial/ThumbLeft");
            SceneNode* right = engine->find("TutorialCanvas/JumpTutorial/Thumb");
            // Samples only from frame 240, well after the last tap ends in frame 181, and only
            // while the left thumb is active.
            if (frame < 240 || !thumb->activeInHierarchy()) return;
            leftAlpha = std::max(leftAlpha, thumb->getComponent<Image>()->color.a);
            rightAlpha = std::max(rightAlpha, right->getComponent<Image>()->color.a);
            float y = thumb->getComponent<RectTransform>()->anchoredPosition.y;
            lowestY = std::min(lowestY, y);
            highestY = std::max(highestY, y);
        }, introTaps);
        JumpTutorialScript* t = tutorial();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->extraInfo->activeSelf(), inverted);
        EXPECT_EQ(t->extraInfoText->text, engine->localisation().term("tut0"));
        EXPECT_FLOAT_EQ(t->animController->getFloat("Invert Jump"), inverted ? 1.0f : -1.0f);
        EXPECT_TRUE(t->animController->getBool("ShowHands")) << "after the start delay";
        EXPECT_FALSE(t->animController->getBool("Use Right Hand")) << "the left thumb near the start";
        EXPECT_GT(leftAlpha, 0.9f);
        EXPECT_FLOAT_EQ(rightAlpha, 0);
        const float restY = 200;  // where the thumb rests in the overlay's layout
        // With the rest at 200, the inverted gesture must dip below 150 and the normal one rise
        // above 250.
        if (inverted) EXPECT_LT(lowestY, restY - 50) << "the inverted aim drags down, away from the jump";
        else EXPECT_GT(highestY, restY + 50) << "the aim drags up, towards the jump";
    }
}

}  // namespace
}  // namespace ht
