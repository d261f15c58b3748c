// The world map: first run, badges and stars, modes, dragging, flicks and taps, the hidden
// unlock, the way back from a level, the back key, the settings menu and the credits.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "core/root_script.hpp"
#include "frontend/credits_script.hpp"
#include "frontend/saved_progress.hpp"
#include "frontend/settings_script.hpp"
#include "frontend/trigger_click_on_escape_script.hpp"
#include "frontend/world_scene_script.hpp"
#include "platform/audio.hpp"
#include "platform/headless/input_script.hpp"
#include "platform/render.hpp"
#include "platform/storage.hpp"
#include "platform/ui.hpp"
#include "support/game_fixture.hpp"

namespace ht {
namespace {

// Drives the world map the way a player would: a test writes progress and static settings, opens
// scene 0, feeds touches, keys or a recorded input file frame by frame, and reads the camera,
// icons, panels and stores. Values the map takes in when it opens, such as the last level played,
// must be set before openMap(). Icons stand 5 units apart, so a camera x of 35 means level 7. Both
// progress and the last played level are stored one higher than the level's number on the map.
class WorldMapTest : public testing::GameTest {
protected:
    // Both flags are static and outlive the engine. A test that ended with a menu open would
    // otherwise leave the next map ignoring taps or the back key.
    void SetUp() override {
        GameTest::SetUp();
        WorldSceneScript::disableLevelSelect = false;
        TriggerClickOnEscapeScript::anyBackButtonEnabled = false;
    }
    // Highest never lowers a value, so progress set through this can only grow within one test.
    void set(const std::string& key, int value) { engine->cloudStore().write(key, value, SyncPolicy::Highest, 0); }
    // Loads a new map scene, so nodes and components fetched before this call must be fetched
    // again.
    void openMap(int frames = 1) {
        engine->loadSceneNow(0);
        run(frames);
    }
    WorldSceneScript& map() { return *WorldSceneScript::instance.get(); }
    // Looked up by name on each call, which keeps it valid after the map is opened again.
    float cameraX() { return engine->find("Main Camera")->position().x; }
    SceneNode& icon(int level) { return *map().lvl[static_cast<size_t>(level)].get(); }
    std::string iconText(int level) { return icon(level).getComponent<TextMesh>("Txt")->text; }
    bool starsShown(int level) { return icon(level).find("Star1")->activeSelf(); }
    bool topScoreShown() { return engine->find("HUD/Canvas/LineBottom/TopScore")->activeSelf(); }
    /// Plays a recorded input file from tests/inputs, then frames more without input.
    void play(const std::string& name, int frames, float* minX = nullptr, float* maxX = nullptr) {
        // The helper counts its frames from 1 on each call, so a second call replays a recording
        // from its beginning.
        InputScript input;
        std::string error;
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(input.load(std::string(HT_TEST_DIR) + "/inputs/" + name, error)) << error;
        for (int frame = 1; frame <= frames; ++frame) {
            // Input is applied before the step so that the map sees it in the same frame.
            input.apply(frame, engine->screen().width(), engine->screen().height(), engine->input());
            engine->step(1.0f / 60);
            // The extremes are taken after every frame, so a brief overshoot in the middle of a
            // flick is caught as well as the final position.
            if (minX) *minX = std::min(*minX, cameraX());
            if (maxX) *maxX = std::max(*maxX, cameraX());
        }
    }
    /// One press and release at a viewport point, then frames to settle.
    void tap(Vec2 viewport, int settle = 1) {
        // Viewport positions run from 0 to 1, so a tap at 0.5, 0.5 hits the centre on any screen
        // size.
        Vec2 px{viewport.x * static_cast<float>(engine->screen().width()), viewport.y * static_cast<float>(engine->screen().height())};
        // The press and the release go into separate frames, each holding a single phase.
        for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Ended}) {
            engine->input().clearFrame();
            engine->input().addTouch({0, phase, px});
            engine->step(1.0f / 60);
        }
        // Without this the release would still be in the input during the settling frames and
        // could count again.
        engine->input().clearFrame();
        run(settle);
    }
    /// Taps the middle of an interface node, as a finger would.
    void tapNode(const std::string& path, int settle = 1) {
        SceneNode* n = engine->find(path);
        ASSERT_TRUE(n) << path;
        // screenPosition is in pixels, while tap() takes fractions and multiplies by the screen
        // size again.
        Vec2 p = n->getComponent<RectTransform>()->screenPosition();
        tap({p.x / static_cast<float>(engine->screen().width()), p.y / static_cast<float>(engine->screen().height())}, settle);
    }
    SettingsScript& settings() { return *engine->find("HUD/Canvas/Settings")->getComponent<SettingsScript>(); }
};

TEST_F(WorldMapTest, AFirstRunShowsOnlyLevelZeroWithTheCameraThereAndNoTopScore) {
    openMap(30);
    EXPECT_EQ(map().nrOfLevels, 37);
    // An ASSERT, because the loop below indexes the icons up to 36.
    ASSERT_EQ(map().lvl.size(), 37u);
    EXPECT_FLOAT_EQ(cameraX(), 0);
    EXPECT_EQ(map().saveProgressLevelReached, 0);
    EXPECT_EQ(iconText(0), "Start");
    // Level 0 is left out: it is open from the start, has a word instead of a number and is
    // enlarged under the camera.
    for (int level = 1; level < 37; ++level) {
        EXPECT_FLOAT_EQ(icon(level).position().x, 5.0f * static_cast<float>(level)) << "one icon every 5 units";
        EXPECT_EQ(iconText(level), "") << level;
        EXPECT_EQ(icon(level).localScale(), Vec3(0.6f, 0.6f, 0.4f)) << "unreached icons are small, level " << level;
        EXPECT_FALSE(starsShown(level));
    }
    EXPECT_FALSE(topScoreShown()) << "level 0 tells the story: no score";
    // The tolerance allows for a scale that has only come very close to its final 2 after 30
    // frames.
    EXPECT_NEAR(icon(0).localScale().x, 2, 1e-4) << "the icon under the camera is the largest";
}

TEST_F(WorldMapTest, CompletedLevelsShowTheirNumbersAndStarsStoryLevelsNone) {
    set("levelReached", 13);  // level 12 is the furthest reached
    set("lvlRating1", 2);
    set("lvlRating5", 3);
    set("topScoreLvl1", 1234567);
    // The stored number is one above the level, so 2 means level 1, whose icon stands at x 5.
    RootScript::lastPlayedLevel = 2;  // back from level 1
    openMap();
    EXPECT_EQ(map().saveProgressLevelReached, 12);
    EXPECT_EQ(iconText(1), "1");
    EXPECT_EQ(iconText(12), "12");
    // Shows the offset of one: a stored 13 opens level 12, not level 13.
    EXPECT_EQ(iconText(13), "") << "the next one is not reached yet";
    ASSERT_TRUE(starsShown(1));
    // A rating lights the stars from the left. Two stars leave the third one black, while level 5
    // with three has its third star white.
    const Rgba white = Rgba::white(), black{0, 0, 0, 1};
    EXPECT_EQ(map().lvlStar1[1]->color, white);
    EXPECT_EQ(map().lvlStar2[1]->color, white);
    EXPECT_EQ(map().lvlStar3[1]->color, black);
    EXPECT_EQ(map().lvlStar3[5]->color, white);
    EXPECT_FALSE(starsShown(11)) << "story levels are not rated";
    EXPECT_TRUE(icon(11).find("StoryMark")->activeSelf());
    EXPECT_FALSE(icon(12).find("StoryMark")->activeSelf());
    EXPECT_FLOAT_EQ(cameraX(), 5) << "the camera starts on the level just played";
    EXPECT_TRUE(topScoreShown());
    // Level 1 is under the camera, so its own top score is the one shown, with commas between the
    // thousands.
    EXPECT_EQ(engine->find("HUD/Canvas/LineBottom/TopScore/Score")->getComponent<Label>()->text, "1,234,567");
}

TEST_F(WorldMapTest, TheClockModeHidesStarsAndScoreAndFollowsItsOwnProgress) {
    set("levelReached", 20);
    set("levelReachedVidevOdiv", 4);
    set("lvlRating2", 3);
    // Level 2 is the one with a rating, so the map opens in the regular mode with stars and a
    // score that the switch can then hide.
    RootScript::lastPlayedLevel = 3;
    openMap();
    ASSERT_TRUE(starsShown(2));
    ASSERT_TRUE(topScoreShown());
    map().ActivateGameModeVidevOdiv(false);
    EXPECT_FALSE(RootScript::useHealthPoints);
    EXPECT_EQ(engine->preferences().getInt("gameMode", -1), 1);
    // The stored 4 of this mode gives level 3. The regular mode's 20 would have given 19.
    EXPECT_EQ(map().saveProgressLevelReached, 3);
    for (int level = 1; level < 37; ++level) EXPECT_FALSE(starsShown(level)) << level;
    EXPECT_EQ(iconText(3), "3");
    EXPECT_EQ(iconText(4), "") << "levelReachedVidevOdiv decides";
    EXPECT_FALSE(topScoreShown());
    EXPECT_NE(engine->find("HUD/Canvas/LineBottom/SafeArea/GameMode/Text")->getComponent<Label>()->text.find("VidevOdiv"),
              std::string::npos);
    // The fog moves to the new colour gradually, so it is compared only after many frames.
    run(400);
    Rgba fog = engine->renderSettings().fogColor;
    EXPECT_NEAR(fog.r, 1, 0.02);
    EXPECT_NEAR(fog.g, 0.4, 0.02) << "the map turns red";
    // Going back restores the regular mode's own progress: the stored 20 shows numbers up to 19,
    // and the stars return.
    map().ActivateGameModeRegular(false);
    EXPECT_TRUE(starsShown(2));
    EXPECT_EQ(iconText(19), "19");
}

TEST_F(WorldMapTest, TheBarsKeepTheirPartsApartOnEveryShapeOfScreen) {
    struct Shape {
        int width, height;
    };
    for (Shape shape : {Shape{1280, 720}, Shape{2340, 1080}, Shape{1024, 768}, Shape{720, 1280}, Shape{640, 360}}) {
        SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height));
        // The size is set before the map is opened, so the bars are laid out for this shape from
        // their first frame.
        engine->screen().setSize(shape.width, shape.height);
        openMap(2);
        // The shown rectangle of a part: its corners as drawn.
        auto shown = [&](const std::string& path) {
            Vec2 c[4];
            engine->find(path)->getComponent<RectTransform>()->screenCorners(c);
            return Rect{c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
        };
        // The half pixel of slack accepts neighbours that touch or overlap slightly through
        // rounding.
        auto apart = [](const Rect& a, const Rect& b) {
            return a.x + a.width <= b.x + 0.5f || b.x + b.width <= a.x + 0.5f || a.y + a.height <= b.y + 0.5f ||
                   b.y + b.height <= a.y + 0.5f;
        };
        // Parts are compared only within their own bar, so an overlap between the top and the
        // bottom bar would not show here.
        const std::vector<std::vector<std::string>> rows = {
            {"HUD/Canvas/LineTop/MoreButton", "HUD/Canvas/LineTop/CreditsButton", "HUD/Canvas/LineTop/SettingsButton"},
            {"HUD/Canvas/LineBottom/SafeArea/GameMode", "HUD/Canvas/LineBottom/SafeArea/ReturnToStart",
             "HUD/Canvas/LineBottom/TopScore"}};
        for (const std::vector<std::string>& row : rows)
            for (size_t a = 0; a < row.size(); ++a) {
                Rect r = shown(row[a]);
                EXPECT_GE(r.x, -0.5f) << row[a] << " is on the screen";
                EXPECT_LE(r.x + r.width, static_cast<float>(shape.width) + 0.5f) << row[a] << " is on the screen";
                // Starting at a + 1 compares each pair once and never a part with itself.
                for (size_t b = a + 1; b < row.size(); ++b) EXPECT_TRUE(apart(r, shown(row[b]))) << row[a] << " and " << row[b];
            }
    }
}

TEST_F(WorldMapTest, TheBarsKeepTheirTitleAndButtonsOutOfANotch) {
    struct Notch {
        float left, right;
    };
    const int width = 2400, height = 1080;
    // The notch is given as a fraction of the width: 0.05 of 2400 takes 120 pixels from one side,
    // and 0.04 takes 96 from each.
    for (Notch notch : {Notch{0.05f, 0}, Notch{0, 0.05f}, Notch{0.04f, 0.04f}}) {
        SCOPED_TRACE(std::to_string(notch.left) + " " + std::to_string(notch.right));
        engine->screen().setSize(width, height);
        engine->screen().setSafeAreaInsets(notch.left, 0, notch.right, 0);
        openMap(2);
        // With a notch of 0.05 on the right the safe part ends at 0.95 * 2400 = 2280.
        const float safeLeft = notch.left * width, safeRight = (1 - notch.right) * width;
        for (const char* path : {"HUD/Canvas/LineTop/Title", "HUD/Canvas/LineTop/SettingsButton", "HUD/Canvas/LineTop/CreditsButton",
                                 "HUD/Canvas/LineTop/MoreButton", "HUD/Canvas/LineBottom/SafeArea/GameMode",
                                 "HUD/Canvas/LineBottom/TopScore"}) {
            Vec2 c[4];
            engine->find(path)->getComponent<RectTransform>()->screenCorners(c);
            // Corner 0 carries the left edge and corner 2 the right edge, so one comparison for
            // each side is enough.
            EXPECT_GE(c[0].x, safeLeft - 0.5f) << path;
            EXPECT_LE(c[2].x, safeRight + 0.5f) << path;
        }
        // The bars themselves still reach under the notch.
        Vec2 bar[4];
        engine->find("HUD/Canvas/LineTop/Bar")->getComponent<RectTransform>()->screenCorners(bar);
        EXPECT_NEAR(bar[0].x, 0, 0.5f);
        EXPECT_NEAR(bar[2].x, width, 0.5f);
    }
}

TEST_F(WorldMapTest, EachWorldHasItsColours) {
    set("levelReached", 37);
    struct WorldCase {
        int lastPlayedLevel, world;
    };
    // The numbers stand for levels 2, 15 and 29, one in each world.
    for (WorldCase c : {WorldCase{3, 0}, WorldCase{16, 1}, WorldCase{30, 2}}) {
        RootScript::lastPlayedLevel = c.lastPlayedLevel;
        // Ten seconds of frames give the fog time to settle on the world's colour before it is
        // compared.
        openMap(600);
        const Rgba want = map().worldFogColor[static_cast<size_t>(c.world)];
        Rgba fog = engine->renderSettings().fogColor;
        EXPECT_NEAR(fog.r, want.r, 0.01) << "world " << c.world;
        EXPECT_NEAR(fog.b, want.b, 0.01) << "world " << c.world;
    }
}

TEST_F(WorldMapTest, AFlickNeverLeavesTheRow) {
    set("levelReached", 37);
    struct FlickCase {
        int lastPlayedLevel;
        const char* input;
        float settlesAt;
    };
    // The row runs from x 0 to 5 * 36 = 180. The first two cases flick outwards from its ends and
    // must come back to them. The third starts at level 18, x 90, where -1 means that no exact
    // resting place is expected.
    for (FlickCase c : {FlickCase{37, "map_flick_left.txt", 180}, FlickCase{1, "map_flick_right.txt", 0},
                        FlickCase{19, "map_flick_left.txt", -1}}) {
        RootScript::lastPlayedLevel = c.lastPlayedLevel;
        openMap();
        // The bounds start inverted, so the first frame sets both.
        float minX = 1e9f, maxX = -1e9f;
        play(c.input, 400, &minX, &maxX);
        EXPECT_GE(minX, 0) << c.input;
        EXPECT_LE(maxX, 180) << c.input;
        EXPECT_FALSE(RootScript::doChangeLevel) << "a flick is no tap";
        float x = cameraX();
        // The nearest multiple of 5 is the nearest icon, so this holds wherever the flick ends.
        EXPECT_NEAR(x, 5 * std::round(x / 5), 0.05) << "it snaps to an icon";
        if (c.settlesAt >= 0) EXPECT_NEAR(x, c.settlesAt, 0.05);
        else EXPECT_GT(x, 95) << "the flick carried the camera on to later levels";
    }
}

TEST_F(WorldMapTest, AShortSlowDragCountsAsATapAndStartsTheLevelUnderTheCamera) {
    openMap();
    play("map_slow_tap.txt", 52);
    EXPECT_TRUE(RootScript::doChangeLevel);
    ASSERT_TRUE(RootScript::levelAsyncLoad);
    // The map is scene 0, so level n has build index n + 1 and level 0 loads scene 1.
    EXPECT_EQ(RootScript::levelAsyncLoad->buildIndex(), 1);
    const std::vector<std::string>& log = engine->log().lines();
    EXPECT_NE(std::find(log.begin(), log.end(), "Started loading level 1"), log.end());
    // The load has begun by now, but the map has to stay until the fade is done. Switching earlier
    // would let the player see the change.
    run(30);
    EXPECT_GT(engine->find("HUD/BlackfadeCanvas/Blackfade")->getComponent<Image>()->color.a, 0.5f) << "fading to black";
    EXPECT_EQ(engine->activeScene().buildIndex(), 0) << "not before the screen is black";
    run(60);
    EXPECT_EQ(engine->activeScene().buildIndex(), 1) << "the loaded level replaces the map";
}

TEST_F(WorldMapTest, TapsAtTheSidesStepToTheNeighboursAndUnreachedLevelsDoNotStart) {
    set("levelReached", 3);
    openMap();
    // A stored 3 makes level 2 the furthest one reached, and its icon stands at 10.
    EXPECT_NEAR(cameraX(), 10, 0.01) << "the map opens on the furthest level reached";
    // A tap on the right side moves by one icon, even to a level that is not open yet.
    tap({0.8f, 0.5f}, 60);
    EXPECT_NEAR(cameraX(), 15, 0.01) << "the next level";
    // A tap in the middle would start the level under the camera, here level 3, which needs a
    // stored 4.
    tap({0.5f, 0.5f}, 5);
    EXPECT_FALSE(RootScript::doChangeLevel) << "level 3 is not reached";
    // Each tap gets 60 frames so that the camera has arrived before the next one: 15, then 10,
    // then 5.
    tap({0.1f, 0.5f}, 60);
    tap({0.1f, 0.5f}, 60);
    EXPECT_NEAR(cameraX(), 5, 0.01) << "the previous level, twice";
    tap({0.5f, 0.5f}, 5);
    ASSERT_TRUE(RootScript::doChangeLevel);
    // Level 1 under the camera loads scene 2.
    EXPECT_EQ(RootScript::levelAsyncLoad->buildIndex(), 2);
}

TEST_F(WorldMapTest, TheHiddenUnlockNeedsTenCalls) {
    openMap();
    // The save counter belongs to the in-memory store, which this test has not replaced, so the
    // cast holds.
    auto& store = static_cast<MemoryCloudStore&>(engine->cloudStore());
    const int savesBefore = store.saveCount();
    // Only the calls are counted here. The next test reaches the same method through taps on the
    // title.
    for (int call = 1; call <= 9; ++call) map().UnlockAllLevels();
    EXPECT_EQ(SyncedInt("levelReached", SyncPolicy::Highest).value(), 0);
    EXPECT_EQ(iconText(1), "") << "nine calls change nothing";
    EXPECT_EQ(store.saveCount(), savesBefore);
    map().UnlockAllLevels();
    EXPECT_GT(store.saveCount(), savesBefore) << "saved at once: the levels stay open after a restart";
    EXPECT_EQ(SyncedInt("levelReached", SyncPolicy::Highest).value(), 37);
    EXPECT_EQ(SyncedInt("levelReachedVidevOdiv", SyncPolicy::Highest).value(), 37);
    EXPECT_EQ(iconText(36), "36");
    // The tenth call moves the counter far away from ten instead of setting it back to 0.
    EXPECT_EQ(map().nrOfUnlockAllLevelsCheatTaps, 999);
}

TEST_F(WorldMapTest, TheHiddenUnlockSitsOnTheTitle) {
    openMap();
    Vec2 title = engine->find("HUD/Canvas/LineTop/Title")->getComponent<RectTransform>()->screenPosition();
    // Turns the title's pixel position into the fractions that tap() expects.
    Vec2 at{title.x / static_cast<float>(engine->screen().width()), title.y / static_cast<float>(engine->screen().height())};
    for (int i = 0; i < 9; ++i) tap(at);
    // The counter confirms that each tap reached the title once, neither missed nor counted twice.
    EXPECT_EQ(map().nrOfUnlockAllLevelsCheatTaps, 9);
    EXPECT_EQ(iconText(5), "");
    tap(at);
    EXPECT_EQ(iconText(5), "5");
    EXPECT_FLOAT_EQ(cameraX(), 0) << "taps on the bar never move the map";
}

TEST_F(WorldMapTest, ReturningFromALevelPutsTheCameraOnItsIcon) {
    set("levelReached", 20);
    RootScript::lastPlayedLevel = 8;  // level 7
    openMap(10);
    // The stored 8 means level 7, and 7 * 5 = 35.
    EXPECT_FLOAT_EQ(cameraX(), 35);
    EXPECT_EQ(map().lvlCheck, 7);
}

TEST_F(WorldMapTest, TheBackKeyQuitsOnlyWhenNoBackButtonTakesIt) {
    openMap(2);
    settings().ShowSettings();
    // The settings have to be open before the key is pressed, so that their close button is there
    // to take it.
    run(20);
    engine->input().pressBackKey();
    run(1);
    EXPECT_FALSE(engine->application().quitRequested()) << "the settings' close button takes the back key";
    EXPECT_FALSE(settings().doShow);
    // The panel folds away over several frames. Once it is inactive its close button no longer
    // takes the key, and the second press reaches the map.
    run(40);
    EXPECT_FALSE(engine->find("HUD/Canvas/Settings")->activeSelf());
    engine->input().pressBackKey();
    run(1);
    EXPECT_TRUE(engine->application().quitRequested());
}

TEST_F(WorldMapTest, TheFrameRateButtonStepsThroughItsCapsAndKeepsTheChoice) {
    openMap();
    tapNode("HUD/Canvas/LineTop/SettingsButton", 30);
    ASSERT_TRUE(settings().doShow);
    // The map is not opened again in this test, so the reference stays valid through all the taps.
    Label& text = *engine->find("HUD/Canvas/Settings/Background/FrameRate/Text")->getComponent<Label>();
    Localisation& loc = engine->localisation();
    EXPECT_NE(text.text.find(loc.term("mFrameRate60")), std::string::npos) << "60 a second until chosen otherwise";
    // The stored number is the cap itself, with 0 for none. From the default of 60 the button goes
    // to 30, then to no cap, then back to 60.
    const struct {
        int stored;
        const char* shown;
    } steps[] = {{30, "mFrameRate30"}, {0, "mFrameRateNone"}, {60, "mFrameRate60"}};
    for (const auto& step : steps) {
        tapNode("HUD/Canvas/Settings/Background/FrameRate");
        EXPECT_EQ(engine->preferences().getInt("frameRateCap", -1), step.stored);
        EXPECT_NE(text.text.find(loc.term(step.shown)), std::string::npos) << text.text;
    }
    // A value the game never stores (a hand-edited file) counts as the default.
    for (int stored : {45, -1, 1000}) EXPECT_EQ(saved::FrameRateCap(stored), 60) << stored;
}

TEST_F(WorldMapTest, TheMoreButtonAsksForItsWebPageAndRunsNothing) {
    openMap();
    map().MoreZumboButton();
    ASSERT_EQ(engine->application().openedUrls().size(), 1u);
    // Finding the prefix at position 0, with the search limited to that position, means that the
    // address starts with it.
    EXPECT_EQ(engine->application().openedUrls()[0].rfind("https://", 0), 0u);
    EXPECT_EQ(engine->log().lines().back(), "Opening the web page " + engine->application().openedUrls()[0]);
}

TEST_F(WorldMapTest, TheMenusWorkByTouch) {
    set("levelReached", 5);
    // A stored 5 opens the map on level 4, x 20, which the check below uses to show that the
    // camera did not move.
    openMap();
    tapNode("HUD/Canvas/LineBottom/SafeArea/GameMode");
    EXPECT_TRUE(engine->find("HUD/Canvas/SafeArea/GameModeMenu")->activeSelf());
    EXPECT_TRUE(engine->find("HUD/Canvas/SafeArea/GameModeMenu/Menu/Regular/Checkbox/Check")->activeSelf());
    EXPECT_FALSE(engine->find("HUD/Canvas/SafeArea/GameModeMenu/Menu/VidevOdiv/Checkbox/Check")->activeSelf());
    // At this height and side an open map would step to x 25, so a camera still at 20 shows that
    // the menu took the tap.
    tap({0.8f, 0.35f}, 10);  // beside the menu's panel, on the darkened map
    EXPECT_FLOAT_EQ(cameraX(), 20) << "the menu holds the map";
    EXPECT_FALSE(engine->find("HUD/Canvas/SafeArea/GameModeMenu")->activeSelf()) << "a tap beside it closes the menu";
    tapNode("HUD/Canvas/LineBottom/SafeArea/GameMode");
    // Choosing a mode also closes the menu, and the map must accept taps again afterwards.
    tapNode("HUD/Canvas/SafeArea/GameModeMenu/Menu/VidevOdiv");
    EXPECT_FALSE(RootScript::useHealthPoints);
    EXPECT_FALSE(engine->find("HUD/Canvas/SafeArea/GameModeMenu")->activeSelf());
    EXPECT_FALSE(WorldSceneScript::disableLevelSelect);

    // Gives the panel 30 frames to unfold, so that its buttons are in place when they are tapped.
    tapNode("HUD/Canvas/LineTop/SettingsButton", 30);
    ASSERT_TRUE(settings().doShow);
    tapNode("HUD/Canvas/Settings/Background/Sound");
    // The volume starts at its highest step, 3, and one tap wraps it round to 0.
    EXPECT_EQ(RootScript::sfxVol, 0);
    tapNode("HUD/Canvas/Settings/Background/Music");
    EXPECT_EQ(RootScript::musicVol, 0);
    tapNode("HUD/Canvas/Settings/Background/Blood");
    EXPECT_EQ(RootScript::bloodEnabled, 0);
    tapNode("HUD/Canvas/Settings/Background/InvertControls");
    EXPECT_FALSE(RootScript::invertDrag);
    tapNode("HUD/Canvas/Settings/Background/Language");
    EXPECT_EQ(engine->localisation().currentLanguage(), "German");
    tapNode("HUD/Canvas/Settings/Background/Close", 30);
    EXPECT_FALSE(settings().doShow);
    EXPECT_FALSE(engine->find("HUD/Canvas/Settings")->activeSelf());

    tapNode("HUD/Canvas/LineTop/MoreButton");
    EXPECT_EQ(engine->application().openedUrls().size(), 1u);
    tapNode("HUD/Canvas/LineTop/CreditsButton", 20);
    EXPECT_TRUE(CreditsScript::showCredits);
    tapNode("HUD/Canvas/Credits/CreditsPanel/Close", 20);
    EXPECT_FALSE(CreditsScript::showCredits);
    // The camera needs time to travel from level 4 to the start, so the position is read after 90
    // frames.
    tapNode("HUD/Canvas/LineBottom/SafeArea/ReturnToStart", 90);
    EXPECT_FLOAT_EQ(cameraX(), 0) << "back to the first level";
}

TEST_F(WorldMapTest, OnlyAPlainWebAddressServesAsTheMorePage) {
    // The list covers two schemes other than a web address, an address with a space and one with a
    // quotation mark. In the last, the backslash before the mark makes it part of the JSON string,
    // so the file still parses and the address itself is what gets refused.
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "https://example.org/a b", "https://x.org/\\\"; rm -rf ~"}) {
        std::string path = ::testing::TempDir() + "more_url.json";
        // The temporary stream is destroyed at the end of this statement, which closes the file
        // before it is loaded below. Each round overwrites the same file.
        std::ofstream(path) << R"({"format": 1, "nodes": [{"name": "WorldMap", "components": [{"type": "WorldSceneScript", "moreGamesUrl": ")"
                            << url << R"("}]}]})";
        // Only a ContentError counts as a refusal, and its text has to name the field so that the
        // author of a scene can find it.
        try {
            engine->loadSceneFileNow(path);
            ADD_FAILURE() << url << " was accepted";
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find("moreGamesUrl"), std::string::npos) << e.what();
        }
    }
}

// --- Settings ------------------------------------------------------------------------------------

TEST_F(WorldMapTest, TheSoundButtonCyclesThroughFourStepsAndKeepsEach) {
    openMap();
    settings().ToggleSFXVolume();
    EXPECT_EQ(RootScript::sfxVol, 3) << "toggles only work while the menu is open";
    settings().ShowSettings();
    run(1);
    // The button goes upwards and wraps: from 3 the first press gives 0, then 1, 2 and 3 again.
    const int expected[] = {0, 1, 2, 3};
    for (int step : expected) {
        settings().ToggleSFXVolume();
        EXPECT_EQ(RootScript::sfxVol, step);
        EXPECT_EQ(engine->preferences().getInt("sfxVol", -1), step);
        // The mixer has to follow at once, through the same conversion from steps to decibels that
        // the game uses.
        EXPECT_FLOAT_EQ(engine->mixer("Master").getFloat("SFXVolume"), RootScript::VolumeStepToDecibels(step));
        // Bars up to the step are opaque and the rest are dimmed: at step 2 the first two have
        // alpha 1 and the third 0.2.
        for (int bar = 1; bar <= 3; ++bar)
            EXPECT_FLOAT_EQ(settings().sfxBar[static_cast<size_t>(bar - 1)]->color.a, step >= bar ? 1.0f : 0.2f) << step;
    }
    settings().ToggleMusicVolume();
    EXPECT_EQ(RootScript::musicVol, 0);
    // Step 0 means silence, which the mixer gets as -80 decibels.
    EXPECT_FLOAT_EQ(engine->mixer("Master").getFloat("MusicVolume"), -80);
}

TEST_F(WorldMapTest, BloodAndInvertedAimingToggleAtOnceAndAreKept) {
    openMap();
    settings().ShowSettings();
    run(1);
    settings().ToggleBlood();
    settings().ToggleInvertControls();
    EXPECT_EQ(RootScript::bloodEnabled, 0);
    EXPECT_FALSE(RootScript::invertDrag);
    EXPECT_FALSE(engine->find("HUD/Canvas/Settings/Background/Blood/Tick/Check")->activeSelf());
    EXPECT_FALSE(engine->find("HUD/Canvas/Settings/Background/InvertControls/Tick/Check")->activeSelf());
    // Counted after the toggles, so the difference below belongs to closing the menu alone and
    // must be exactly one save.
    int saves = static_cast<MemoryPreferences&>(engine->preferences()).saveCount();
    settings().CloseSettings();
    EXPECT_EQ(static_cast<MemoryPreferences&>(engine->preferences()).saveCount(), saves + 1) << "closing flushes";
    openMap();  // the next visit reads them back
    EXPECT_EQ(RootScript::bloodEnabled, 0);
    EXPECT_FALSE(RootScript::invertDrag);
}

TEST_F(WorldMapTest, TheLanguageSwitchUpdatesTheMenuTheModeTextAndTheStartLabelAtOnce) {
    openMap(2);
    Localisation& loc = engine->localisation();
    // These three references are kept through all the switches, so the texts have to change in
    // place without the map being opened again.
    Label& langText = *engine->find("HUD/Canvas/Settings/Background/Language/Text")->getComponent<Label>();
    Label& modeText = *engine->find("HUD/Canvas/LineBottom/SafeArea/GameMode/Text")->getComponent<Label>();
    TextMesh& start = *icon(0).getComponent<TextMesh>("Txt");
    EXPECT_EQ(langText.text, "<size=18>Language</size>\nEnglish");
    settings().ShowSettings();
    struct Step {
        const char* language;
        const char* langName;
        const char* modeWord;
        const char* startLabel;
        float startSize;
        int alignment;
    };
    // The order of the rows is the order in which the button goes through the languages, starting
    // from English and ending there. The Russian start label uses a smaller size, 140 instead of
    // 170.
    const Step steps[] = {
        {"German", "Deutsch", "Spielmodus", "Start", 170, TextAnchor::MiddleLeft},
        {"Russian", "Русский", "Режим игры", "Старт", 140, TextAnchor::MiddleLeft},
        {"Hebrew", "תירבע", "קחשמ בצמ", "לחתה", 170, TextAnchor::MiddleRight},  // drawn in visual order
        {"English", "English", "Game mode", "Start", 170, TextAnchor::MiddleLeft},
    };
    for (const Step& s : steps) {
        // Nothing runs between the switch and the text checks, which proves that the labels change
        // within the call itself.
        settings().ToggleLanguage();
        EXPECT_EQ(loc.currentLanguage(), s.language);
        EXPECT_NE(langText.text.find(s.langName), std::string::npos) << s.language << ": " << langText.text;
        EXPECT_NE(modeText.text.find(s.modeWord), std::string::npos) << s.language << ": " << modeText.text;
        EXPECT_EQ(modeText.alignment, s.alignment) << s.language;
        EXPECT_EQ(start.text, s.startLabel) << s.language;
        EXPECT_EQ(start.fontSize, s.startSize) << s.language;
        // Tick boxes move to the other end of their rows in a right-to-left language.
        run(1);
        RectTransform& tick = *engine->find("HUD/Canvas/Settings/Background/Blood/Tick")->getComponent<RectTransform>();
        // Right alignment occurs only in the Hebrew row, so it serves as the sign of a
        // right-to-left language.
        const bool rtl = s.alignment == TextAnchor::MiddleRight;
        // The anchor moves from the left end of the row to the right one, and the offset changes
        // its sign with it. The box thus stays 16 units inside the row on either side.
        EXPECT_FLOAT_EQ(tick.anchorMin.x, rtl ? 1.0f : 0.0f) << s.language;
        EXPECT_FLOAT_EQ(tick.anchoredPosition.x, rtl ? -16.0f : 16.0f) << s.language;
    }
}

TEST_F(WorldMapTest, TheSettingsPanelUnfoldsAndFoldsAway) {
    openMap();
    SceneNode& panel = *engine->find("HUD/Canvas/Settings/Background");
    EXPECT_FALSE(engine->find("HUD/Canvas/Settings")->activeSelf());
    settings().ShowSettings();
    // The map is blocked as soon as the menu is asked for, before the panel has unfolded.
    EXPECT_TRUE(WorldSceneScript::disableLevelSelect);
    run(60);
    EXPECT_FLOAT_EQ(settings().appearAmount, 1);
    EXPECT_FLOAT_EQ(panel.localScale().y, 1);
    // With the map active, this tap would move the camera to x 5.
    tap({0.8f, 0.5f}, 30);
    EXPECT_FLOAT_EQ(cameraX(), 0) << "the map ignores taps while the menu is open";
    settings().CloseSettings();
    // The map is released at once on closing, while the panel itself still needs frames to fold
    // away.
    EXPECT_FALSE(WorldSceneScript::disableLevelSelect);
    settings().ToggleBlood();
    EXPECT_EQ(RootScript::bloodEnabled, 1) << "toggles are ignored while the panel closes";
    run(30);
    EXPECT_FALSE(engine->find("HUD/Canvas/Settings")->activeSelf());
}

// --- Credits ---------------------------------------------------------------------------------------

TEST_F(WorldMapTest, AfterTheLastLevelTheCreditsCoverTheMapUntilTheyEnd) {
    // Set before the map opens, because the credits must already cover it in the first frame.
    // Opened by their button they start later, from a visible map.
    CreditsScript::showCredits = true;
    openMap();
    SceneNode& panel = *engine->find("HUD/Canvas/Credits/CreditsPanel");
    CreditsScript& credits = *panel.getComponent<CreditsScript>();
    EXPECT_EQ(panel.getComponent<Image>("Background")->color, (Rgba{0, 0, 0, 1})) << "opaque black at once";
    EXPECT_FLOAT_EQ(credits.fadeValue, 1);
    EXPECT_TRUE(WorldSceneScript::disableLevelSelect);
    RectTransform& text = *panel.getComponent<RectTransform>("ScrollText");
    run(100);
    float scrolled = text.anchoredPosition.y;
    EXPECT_GT(scrolled, 50);
    // A finger held still stops the scroll; moving it up scrubs forward.
    Vec2 finger{640, 300};
    // The press goes in as a frame of its own, so the following frames have a starting point to
    // measure movement from.
    engine->input().addTouch({0, TouchPhase::Began, finger});
    run(1);
    for (int i = 0; i < 10; ++i) {
        engine->input().clearFrame();
        engine->input().addTouch({0, TouchPhase::Stationary, finger});
        engine->step(1.0f / 60);
    }
    // The slack covers the little that the text may still roll around the moment of the touch.
    EXPECT_NEAR(text.anchoredPosition.y, scrolled, 1.5f);
    for (int i = 0; i < 10; ++i) {
        finger.y += 36;
        engine->input().clearFrame();
        engine->input().addTouch({0, TouchPhase::Moved, finger});
        engine->step(1.0f / 60);
    }
    // The text moves 600 units for a drag over 720 pixels, so 36 pixels give 30 units, and ten
    // such frames 300.
    EXPECT_NEAR(text.anchoredPosition.y, scrolled + 10 * 600 * 36 / 720.0f, 3);
    // The finger travels 40 * 200 = 8000 pixels down, about 6667 units, far beyond the distance
    // scrolled so far. Only a limit at the start can leave the text at 0.
    for (int i = 0; i < 40; ++i) {
        finger.y -= 200;
        engine->input().clearFrame();
        engine->input().addTouch({0, TouchPhase::Moved, finger});
        engine->step(1.0f / 60);
    }
    EXPECT_FLOAT_EQ(text.anchoredPosition.y, 0) << "scrolling back stops at the start";
    // Lifts the finger from the input, since a touch left there would keep holding the text.
    engine->input().clearFrame();
    // One minute of frames is enough for the rest of the text to roll past and close the credits.
    run(60 * 60);
    EXPECT_FALSE(CreditsScript::showCredits) << "the end of the text closes them";
    EXPECT_FALSE(WorldSceneScript::disableLevelSelect);
    EXPECT_FALSE(engine->find("HUD/Canvas/Credits")->activeSelf());
}

TEST_F(WorldMapTest, AHeldMouseButtonStopsTheCreditsAndAMovedOneScrubsThem) {
    openMap();
    RectTransform& text = *engine->find("HUD/Canvas/Credits/CreditsPanel/ScrollText")->getComponent<RectTransform>();
    // Opens the credits by their button, then holds the button still from frame 60 to 400.
    play("credits_mouse_hold.txt", 70);
    ASSERT_TRUE(CreditsScript::showCredits);
    const float held = text.anchoredPosition.y;
    EXPECT_GT(held, 10) << "they scrolled until the button went down";
    // play() would start the recording again at frame 1 and open the credits anew, so the file is
    // loaded here and continued from frame 71.
    InputScript input;
    std::string error;
    ASSERT_TRUE(input.load(std::string(HT_TEST_DIR) + "/inputs/credits_mouse_hold.txt", error)) << error;
    for (int frame = 71; frame <= 400; ++frame) {
        input.apply(frame, engine->screen().width(), engine->screen().height(), engine->input());
        engine->step(1.0f / 60);
    }
    EXPECT_NEAR(text.anchoredPosition.y, held, 1.5f) << "held still, the mouse stops them";
    // Continues from where the recording left the pointer. A jump to another place would count as
    // movement and spoil the sum below.
    Vec2 pointer = engine->input().mousePosition();
    for (int i = 0; i < 10; ++i) {
        pointer.y += 36;
        engine->input().setMouse(true, pointer);
        engine->step(1.0f / 60);
    }
    // The mouse scrubs at the same rate as a finger: ten moves of 36 pixels add 300 units.
    EXPECT_NEAR(text.anchoredPosition.y, held + 10 * 600 * 36 / 720.0f, 3) << "moved up, it scrubs forward";
    engine->input().setMouse(false, pointer);
    run(60);
    // Rolling has to resume from the scrubbed position, by more than 20 units within a second.
    EXPECT_GT(text.anchoredPosition.y, held + 10 * 600 * 36 / 720.0f + 20) << "let go, they roll on";
}

TEST_F(WorldMapTest, TheCreditsCloseAsTheirLastLineLeavesTheScreen) {
    for (const char* code : {"en", "de", "ru", "he"}) {
        SCOPED_TRACE(code);
        // Runs the set-up again for each language, so that none of them starts from the map and
        // settings the previous one left.
        SetUp();
        // Set before the map opens, because the length of the text and with it the end of the
        // credits depend on the language.
        engine->localisation().setLanguageCode(code);
        openMap();
        engine->find("HUD/Canvas/LineTop/CreditsButton")->getComponent<Button>()->click();
        RectTransform& text = *engine->find("HUD/Canvas/Credits/CreditsPanel/ScrollText")->getComponent<RectTransform>();
        const Label& label = *text.node().getComponent<Label>();
        int frames = 0;
        // The limit of 7200 frames, two minutes, keeps the test from running forever if the
        // credits never close.
        while (CreditsScript::showCredits && frames < 60 * 120) {
            run(1);
            ++frames;
        }
        ASSERT_FALSE(CreditsScript::showCredits) << "they end by themselves";
        RichText laidOut;
        // layOut fills laidOut and returns the scale it chose. The height has to be measured at
        // that scaled size to match what is drawn.
        TextFit fit = label.layOut(laidOut);
        const float textHeight = measuredTextSize(laidOut, static_cast<float>(label.fontSize) * fit.scale, label.lineSpacing, 1).y;
        // anchoredPosition.y is where the top of the text stands, so taking off its height gives
        // the lower edge of the last line.
        const float lastLineBottom = text.anchoredPosition.y - textHeight;  // above the panel's bottom
        const float panelTop = text.parentRect().height;
        // The two checks together frame the moment of closing: not before the last line has passed
        // the top, within one unit, and not more than 60 units later.
        EXPECT_GE(lastLineBottom, panelTop - 1) << "the last line has left the screen";
        EXPECT_LE(lastLineBottom, panelTop + 60) << "and the screen was empty for a second at most";
    }
}

TEST_F(WorldMapTest, TheCreditsButtonShowsThemAndTheBackKeyClosesThem) {
    openMap();
    EXPECT_FALSE(engine->find("HUD/Canvas/Credits")->activeSelf());
    engine->find("HUD/Canvas/LineTop/CreditsButton")->getComponent<Button>()->click();
    EXPECT_TRUE(CreditsScript::showCredits);
    // Gives the credits time to come up, since the key should reach their close button and not the
    // map.
    run(20);
    EXPECT_TRUE(WorldSceneScript::disableLevelSelect);
    engine->input().pressBackKey();
    run(1);
    EXPECT_FALSE(CreditsScript::showCredits);
    // The map also listens for this key and would quit, so the credits have to use it up in the
    // same frame.
    EXPECT_FALSE(engine->application().quitRequested());
    // The map is checked for taps again only after the credits have had time to fade out.
    run(20);
    EXPECT_FALSE(WorldSceneScript::disableLevelSelect);
}

}  // namespace
}  // namespace ht
