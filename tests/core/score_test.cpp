// Score chains on the rig scene: the pot, the multiplier, banking when the chain's timer runs
// out, the display, achievements, and digit grouping by language.
#include <gtest/gtest.h>

#include <string>

#include "core/number_text.hpp"
#include "core/root_script.hpp"
#include "platform/audio.hpp"
#include "platform/storage.hpp"
#include "platform/ui.hpp"
#include "support/game_fixture.hpp"

namespace ht {
namespace {

using testing::GameTest;

// Each test starts one frame into the rig scene. GiveScore changes the pot, the multiplier and the
// multiplier's label at once, so those can be checked without running a frame, while colours, the
// ticking sound and the banking of a chain that runs out need run().
class ScoreTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        loadRig();
        run(1);
    }
    // The cast is unchecked, so it holds only while the engine under test is built with
    // MemoryAchievements.
    MemoryAchievements& achievements() { return static_cast<MemoryAchievements&>(engine->achievements()); }
    float flashAlpha() { return root().multiplierFlashScreenCanvasGroup->alpha; }
    const std::string& flashText() { return root().multiplierFlashScreenText->text; }
    unsigned getSoundPlays() { return root().multiplierGetSound->playCount(); }
    /// Runs until the running chain has been banked by the display step (the frame after its
    /// timer ran out); returns the frames run.
    int runUntilBanked() {
        int frames = 0;
        // Both conditions are needed: the timer reaches zero one frame before the chain is banked,
        // and the flag stays set until then. With the timer alone the loop would stop a frame
        // early. With no chain running it returns 0.
        while (root().multiplierTimerDoOnce || root().multiplierTimer > 0) {
            run(1);
            if (++frames > 2000) {
                // ADD_FAILURE only records the failure, so the break must end the loop. FAIL()
                // would not compile here, because it returns without a value and this helper
                // returns an int.
                ADD_FAILURE() << "the chain never ended";
                break;
            }
        }
        return frames;
    }
    // The second argument marks a kill: it raises the multiplier by one and fills the timer, while
    // a plain hit adds its points and refills only part of the timer.
    void kill(float points) { root().GiveScore(points, true, {}); }
    void hit(float points) { root().GiveScore(points, false, {}); }
};

TEST_F(ScoreTest, OneKillBanksItsPointsOnceWithoutTheFlash) {
    kill(200);
    EXPECT_EQ(root().score, 0) << "points wait in the pot until the chain ends";
    EXPECT_EQ(root().tempScore, 200);
    EXPECT_EQ(root().multiplierText->text, "x1");
    run(1);
    EXPECT_EQ(root().tempScoreText->color, Rgba::white()) << "a running chain's labels light up";
    int frames = runUntilBanked();
    // One of the 360 frames has already run and the banking frame comes on top, so the count lands
    // close to 360. The tolerance takes up the rounding of the repeated subtraction.
    EXPECT_NEAR(frames, 361, 2) << "a full chain timer lasts 360 frames at normal speed";
    EXPECT_EQ(root().score, 200);
    EXPECT_EQ(root().scoreText->text, "200");
    EXPECT_EQ(root().tempScoreText->text, "0");
    EXPECT_EQ(root().multiplierText->text, "x0");
    EXPECT_EQ(root().tempScoreText->color, (Rgba{1, 1, 1, 0.5f}));
    EXPECT_EQ(flashAlpha(), 0);
    EXPECT_EQ(getSoundPlays(), 0u);
}

TEST_F(ScoreTest, AChainOfKillsMultipliesItsPot) {
    // The hit adds points without raising the multiplier: 100 + 200 + 200 = 500 in the pot, times
    // 2 for the two kills, banks 1,000.
    hit(100);
    kill(200);
    kill(200);
    EXPECT_EQ(root().multiplier, 2);
    EXPECT_EQ(root().tempScore, 500);
    runUntilBanked();
    EXPECT_EQ(root().score, 1000);
    EXPECT_EQ(root().scoreText->text, "1,000");
    EXPECT_EQ(flashText(), "x2");
    EXPECT_FLOAT_EQ(flashAlpha(), 0.5f - 0.025f) << "the flash shows at half opacity and starts fading at once";
    EXPECT_EQ(getSoundPlays(), 1u);
    EXPECT_FLOAT_EQ(root().multiplierGetSound->volume, 0.2f * 0.6f + 0.4f);
    float pop = root().scoreText->node().localScale().y;
    EXPECT_GT(pop, 1.4f) << "the banked score pops to 1.7 high and settles from there";
    EXPECT_LT(pop, 1.7f);
    run(10);
    // Ten more frames take 0.475 down to 0.475 - 10 * 0.025 = 0.225. Nine further frames would
    // reach zero, so the exact 0 after another 60 shows that the fade stops there instead of going
    // negative.
    EXPECT_NEAR(flashAlpha(), 0.225f, 1e-5f) << "the flash fades by 0.025 a frame";
    EXPECT_LT(root().scoreText->node().localScale().y, pop);
    run(60);
    EXPECT_EQ(flashAlpha(), 0);
    EXPECT_LE(root().scoreText->node().localScale().y, 1.005f);
}

TEST_F(ScoreTest, HitsWithoutAKillBankNothing) {
    hit(100);
    hit(100);
    // This is read before any frame runs, so nothing has drained yet. The multiplier is still 0
    // without a kill, so the pot of 200 is emptied and banks 200 * 0 = 0.
    EXPECT_FLOAT_EQ(root().multiplierTimer, 2.0f / 3) << "each hit of 100 refills a third of the timer";
    runUntilBanked();
    EXPECT_EQ(root().score, 0);
    EXPECT_EQ(root().tempScore, 0);
    EXPECT_EQ(getSoundPlays(), 0u);
}

TEST_F(ScoreTest, AKillRefillsTheTimerAndHitsNeverOverfillIt) {
    // At a third of the timer per 100 points, two hits of 250 would come to 5/3; the exact 1 shows
    // the cap.
    hit(250);
    hit(250);
    EXPECT_EQ(root().multiplierTimer, 1);
    run(60);
    float left = root().multiplierTimer;
    EXPECT_NEAR(left, 1 - 60.0f / 360, 1e-4f);
    // Sixty frames have left 5/6 of the timer. A kill fills it completely however few points it
    // brings, here only 10.
    kill(10);
    EXPECT_EQ(root().multiplierTimer, 1);
    EXPECT_EQ(root().multiplierTimerCircle->node().localScale().x, 1);
    run(1);
    // The circle is filled from the timer's value before that frame's 1/360 is taken off; filled
    // afterwards it would show 359/360 and fail the comparison.
    EXPECT_FLOAT_EQ(root().multiplierTimerCircle->fillAmount, 1) << "the circle shows the timer";
}

TEST_F(ScoreTest, PointsRoundHalvesToTheEvenNeighbour) {
    struct Case {
        float points, pot;
    } cases[] = {{2.5f, 2}, {3.5f, 4}, {0.5f, 0}, {1.5f, 2}, {2.4f, 2}, {2.6f, 3}, {99.5f, 100}, {100.5f, 100}};
    for (const Case& c : cases) {
        // Ending the chain empties the pot, so each case reads only its own points. The pairs 2.5
        // and 3.5, or 99.5 and 100.5, tell this rounding from rounding halves up: 2.5 gives 2 and
        // 100.5 gives 100, not 3 and 101.
        root().EndScoreMultiplier();
        hit(c.points);
        EXPECT_EQ(root().tempScore, c.pot) << c.points;
    }
    EXPECT_EQ(RoundHalfToEven(-2.5f), -2);
    EXPECT_EQ(RoundHalfToEven(-3.5f), -4);
}

TEST_F(ScoreTest, BeingHurtBanksTheChainAtOnce) {
    kill(100);
    kill(100);
    // Called directly, this banks without waiting for a frame: (100 + 100) * 2 = 400. The frame
    // run below must neither bank the pot a second time nor play the sound.
    root().EndScoreMultiplier();
    EXPECT_EQ(root().score, 400);
    EXPECT_EQ(root().multiplierTimer, 0);
    EXPECT_EQ(flashText(), "x2");
    run(1);
    EXPECT_EQ(getSoundPlays(), 0u) << "only a chain that runs out plays the multiplier sound";
    EXPECT_EQ(root().score, 400);
}

TEST_F(ScoreTest, AChainStartedRightAfterAHurtShowsItsStart) {
    kill(100);
    run(1);
    root().EndScoreMultiplier();  // the hero is hurt ...
    // The old chain ends and a new one begins before the display step has run in between, so that
    // step must still treat the new chain as a fresh start. Each chain has one kill, so they bank
    // 100 * 1 and another 100 * 1.
    kill(100);                    // ... and a kill lands in the same frame
    EXPECT_GT(root().scoreText->node().localScale().y, 1.6f) << "the banked score pops";
    run(1);
    EXPECT_TRUE(root().scoreMultiplierSound->isPlaying()) << "the new chain ticks";
    EXPECT_EQ(root().multiplierText->color, Rgba::white());
    EXPECT_EQ(root().tempScoreText->color, Rgba::white());
    EXPECT_EQ(root().score, 100);
    runUntilBanked();
    EXPECT_EQ(root().score, 200);
}

TEST_F(ScoreTest, NoFlashOnceTheLevelIsCompleteOrTheHeroIsDead) {
    kill(100);
    kill(100);
    root().levelCompleted = true;
    root().EndScoreMultiplier();
    EXPECT_EQ(flashAlpha(), 0);
    // The flag is reset so that the second half tests zero health alone. Each half banks 200 * 2 =
    // 400, and the total of 800 shows that both conditions hold back the flash but not the points.
    root().levelCompleted = false;
    kill(100);
    kill(100);
    RootScript::health = 0;
    root().EndScoreMultiplier();
    EXPECT_EQ(flashAlpha(), 0);
    EXPECT_EQ(root().score, 800) << "the points count all the same";
}

TEST_F(ScoreTest, FifteenAndTwentyFiveKillsInOneChainUnlockTheirAchievementsOnce) {
    // No frame runs between the kills, so the timer cannot run out and split the chain. The
    // request count is checked besides the unlocked state because a repeated request would leave
    // that state unchanged.
    for (int i = 0; i < 14; ++i) kill(100);
    EXPECT_FALSE(achievements().isUnlocked("x15"));
    kill(100);
    EXPECT_TRUE(achievements().isUnlocked("x15"));
    EXPECT_EQ(achievements().requestCount(), 1);
    kill(100);
    EXPECT_EQ(achievements().requestCount(), 1) << "the 16th kill does not unlock it again";
    // Nine more kills take the chain from 16 to exactly 25.
    for (int i = 16; i < 25; ++i) kill(100);
    EXPECT_TRUE(achievements().isUnlocked("x25"));
    EXPECT_EQ(achievements().requestCount(), 2);
    kill(100);
    EXPECT_EQ(achievements().requestCount(), 2);
    EXPECT_EQ(achievements().unlocked().size(), 2u);
}

TEST_F(ScoreTest, TheTickingRisesAsTheChainRunsOut) {
    kill(100);
    for (int i = 0; i < 5; ++i) kill(100);  // multiplier 6: the volume's cap
    run(1);
    AudioSource& tick = *root().scoreMultiplierSound;
    EXPECT_TRUE(tick.isPlaying());
    EXPECT_FLOAT_EQ(tick.volume, 0) << "silent while more than half the timer is left";
    // With the timer full the pitch is 1 + 0.3.
    EXPECT_FLOAT_EQ(tick.pitch, 1.3f);
    run(250);
    // The step sets volume and pitch first and then takes 1/360 off the timer, so that amount is
    // added back. After 251 frames t is about 110/360 = 0.306, which gives a volume near 0.39 and
    // a pitch near 0.61.
    float t = root().multiplierTimer + 1.0f / 360;  // the value the step read
    EXPECT_NEAR(tick.volume, 1 - 2 * t, 1e-4f);
    EXPECT_NEAR(tick.pitch, t + 0.3f, 1e-4f);
    runUntilBanked();
    EXPECT_FALSE(tick.isPlaying());
}

TEST_F(ScoreTest, TheDisplaySwellsWithARunningChainAndSettlesAfter) {
    kill(100);
    EXPECT_EQ(root().scoreHud->localScale().x, 1.2f);
    // 300 frames stay inside the 360 of a full timer, so the size is still read during the chain.
    run(300);
    EXPECT_GT(root().scoreHud->localScale().x, 1.2f) << "towards 1.1 + 0.15 as the timer runs out";
    runUntilBanked();
    run(120);
    EXPECT_NEAR(root().scoreHud->localScale().x, 0.82f, 0.005f);
}

TEST_F(ScoreTest, EnemiesInTheCornerDimTheDisplay) {
    CanvasGroup& group = *root().scoreHudCanvasGroup;
    for (int i = 0; i < 60; ++i) {
        // The flag is cleared after use, so it must be raised again before every frame to keep the
        // display dimmed.
        root().dimScoreHud = true;
        run(1);
    }
    EXPECT_NEAR(group.alpha, 0.1f, 0.01f);
    EXPECT_FALSE(root().dimScoreHud) << "cleared after use";
    run(3);
    // Three frames bring 0.1 back to 0.1 + 3 * 0.1 = 0.4. Twenty more would overshoot, so the
    // exact 1 shows that the alpha stops there.
    EXPECT_NEAR(group.alpha, 0.4f, 0.02f) << "comes back by 0.1 a frame";
    run(20);
    EXPECT_EQ(group.alpha, 1);
}

// An enemy's marker dims the display exactly when the display would hide it: wherever the
// display sits, on a desktop's screen or a phone's.
TEST_F(ScoreTest, AnEnemysMarkerDimsTheDisplayExactlyWhenItWouldBeHiddenUnderIt) {
    struct Case {
        const char* name;
        Vec2 at;  // fractions of the display's shown box (0..1 inside), or of the screen
        bool ofScreen;
        bool dims;
    };
    const Case cases[] = {
        {"right under the display", {0.5f, 0.5f}, false, true},
        {"its ring over the display's lower edge", {0.5f, -0.2f}, false, true},
        {"its ring over the display's left edge", {-0.1f, 0.5f}, false, true},
        {"well below the display", {0.5f, -1.5f}, false, false},
        {"low on the right of the screen", {0.9f, 0.15f}, true, false},
        {"top left of the screen", {0.1f, 0.9f}, true, false},
    };
    SceneNode* canvas = root().uiCanvasTransform.get();
    ASSERT_NE(canvas, nullptr);
    RectTransform& marker = *engine->instantiate("UI/EnemyHighlighter", canvas).getComponent<RectTransform>();
    const RectTransform& display = *root().scoreHud->getComponent<RectTransform>();
    for (Vec2 size : {Vec2(1280, 720), Vec2(844, 390)}) {
        engine->screen().setSize(static_cast<int>(size.x), static_cast<int>(size.y));
        run(120);  // the display settles at its resting size
        // The corners are read after the resize and the settling, since the box differs with each
        // screen. Index 0 serves as the lower left corner and index 2 as the upper right.
        Vec2 corners[4];
        display.screenCorners(corners);
        const Vec2 low = corners[0], high = corners[2];
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(static_cast<int>(size.x)));
            // Fractions outside 0..1 fall outside the box: a y of -0.2 lies a fifth of the
            // display's height below its lower edge. Screen fractions scale by the screen size, so
            // (0.9, 0.15) on 1280 by 720 is (1152, 108).
            marker.anchoredPosition = c.ofScreen ? Vec2(c.at.x * size.x, c.at.y * size.y)
                                                 : Vec2(low.x + c.at.x * (high.x - low.x), low.y + c.at.y * (high.y - low.y));
            EXPECT_EQ(root().ScoreDisplayHides(marker), c.dims);
        }
    }
}

TEST_F(ScoreTest, TheMultiplierIsSetApartInFrenchAndGerman) {
    const struct {
        const char* code;
        const char* text;
    } cases[] = {{"en", "x2"}, {"de", "x 2"}, {"fr", "x 2"}, {"fr-CA", "x2"}, {"es", "x2"}};
    for (const auto& c : cases) {
        engine->localisation().setLanguageCode(c.code);
        // Ending the previous language's chain restarts the count, so two kills give 2 again;
        // without it the second case would show 4. The language is set before the kills because
        // GiveScore writes the label. The code must match exactly: "fr" gets the space, "fr-CA"
        // does not.
        root().EndScoreMultiplier();
        kill(10);
        kill(10);
        EXPECT_EQ(root().multiplierText->text, c.text) << c.code;
    }
}

// Derives from GameTest directly, because ScoreTest's SetUp would load the rig scene first.
class TutorialScoreTest : public GameTest {};

TEST_F(TutorialScoreTest, TheTickingStaysQuietInTheTutorial) {
    engine->loadSceneFileNow(testing::fixturePath("tutorial_rig.json"));
    run(1);
    root().GiveScore(100, true, {});
    run(5);
    EXPECT_FALSE(root().scoreMultiplierSound->isPlaying());
    // The flag shows that a chain is running, so the silence does not come from a missing chain.
    EXPECT_TRUE(root().multiplierTimerDoOnce);
}

// --- Digit grouping -----------------------------------------------------------------------------

class DigitGroupingTest : public GameTest {};

TEST_F(DigitGroupingTest, GroupsDigitsByTheLanguageCode) {
    // Codes are matched whole, not by prefix: "de" groups with dots, but "de-DE" falls back to
    // commas. In Spanish four digits stay together and grouping starts at five. The large values
    // are what a float can hold: 1e12f is stored as 999,999,995,904, and that is the text
    // expected.
    const struct {
        const char* code;
        float nr;
        const char* text;
    } cases[] = {
        {"en", 0, "0"},
        {"en", 999, "999"},
        {"en", 1234, "1,234"},
        {"en", 123456, "123,456"},
        {"en", 1234567, "1,234,567"},
        {"en", 1000000, "1,000,000"},  // never "1e+06"
        {"en", 16777216, "16,777,216"},
        {"en", 1234567936, "1,234,567,936"},  // ten digits: three separators
        {"en", 1e12f, "999,999,995,904"},
        {"en", -1234567, "-1,234,567"},
        {"en", 1234.5f, "1,234.5"},
        {"ja", 1234, "1,234"},
        {"", 1234, "1,234"},
        {"de", 1234, "1.234"},
        {"de", 1234567, "1.234.567"},
        {"pt-BR", 1234, "1.234"},
        {"nl", 12345, "12.345"},
        {"it", 123456, "123.456"},
        {"tr", 1234567, "1.234.567"},
        {"fr", 1234, "1 234"},
        {"fr-CA", 1234567, "1 234 567"},
        {"fr-FR", 999, "999"},
        {"ru", 1234567, "1234567"},
        {"es", 1234, "1234"},
        {"es", 12345, "12 345"},
        {"es", 1234567, "1 234 567"},
        {"pt", 1234, "1,234"},
        {"de-DE", 1234, "1,234"},
    };
    for (const auto& c : cases) {
        // addCommasToNumber takes only the number, so the language must be set on the engine
        // before the call.
        engine->localisation().setLanguageCode(c.code);
        EXPECT_EQ(RootScript::addCommasToNumber(c.nr), c.text) << c.code << " " << c.nr;
    }
}

TEST(NumberText, ShortestFormWithoutExponents) {
    // Negative zero loses its sign, 0.1f is not spelled out to the digits the float really holds,
    // and large or small values are written in full instead of with an exponent.
    const struct {
        float nr;
        const char* text;
    } cases[] = {{0, "0"},       {-0.0f, "0"},        {1, "1"},       {1.5f, "1.5"},
                 {0.1f, "0.1"},  {1e6f, "1000000"},  {-2, "-2"},     {48.75f, "48.75"},
                 {1e-3f, "0.001"}, {3e9f, "3000000000"}};
    for (const auto& c : cases) EXPECT_EQ(ShortestNumberText(c.nr), c.text) << c.nr;
}

}  // namespace
}  // namespace ht
