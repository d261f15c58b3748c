// Achievements: the conditions of each, unlocking once, the toast that shows an unlock, the
// cloud loader that refreshes the world map, and a first run's settings and progress.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "frontend/achievements_check_script.hpp"
#include "frontend/cloud_load_script.hpp"
#include "frontend/saved_progress.hpp"
#include "frontend/world_scene_script.hpp"
#include "hud/achievement_toast.hpp"
#include "platform/file_storage.hpp"
#include "platform/storage.hpp"
#include "support/game_fixture.hpp"

namespace ht {
namespace {

using Unlocked = std::set<std::string>;

// Exercises the unlock rules, the toast and the saved values against an engine that keeps its
// stores in memory. A test writes progress with set(), calls a static check or loads the map
// scene, and then reads the unlocked set, the toast's fields or the log. Unlocks and high values
// stay in the engine's stores, so a case that must start clean builds a new Engine. Tests about
// disk or a first run replace the stores through setStorage and then reach them through the
// engine.
class AchievementTest : public testing::GameTest {
protected:
    // The cast is unchecked, so this works only while the engine still holds its in-memory
    // achievements. After setStorage with a FileAchievements, use engine->achievements() instead.
    MemoryAchievements& achievements() { return static_cast<MemoryAchievements&>(engine->achievements()); }
    CloudStore& store() { return engine->cloudStore(); }
    // Writes with the Highest policy, under which a smaller value never replaces a larger one. A
    // test can therefore raise a key with this but not lower it.
    void set(const std::string& key, int value) { store().write(key, value, SyncPolicy::Highest, 0); }
};

// The cases sit on both sides of each limit: 13 unlocks nothing and 14 the first badge, 25 still
// lacks the second and 26 has it. The flag useHealthPoints picks which of the two sets of names is
// unlocked, never a mix of both.
TEST_F(AchievementTest, TheLevelCheckFollowsLevelModeAndTheFinishedFlag) {
    struct LevelCase {
        int lvl;
        bool useHealthPoints, finishedGame;
        Unlocked expected;
    };
    // The last badge needs two things at once: level 37 without the finished flag lacks it, and so
    // does the finished flag at level 36.
    const LevelCase cases[] = {
        {13, true, true, {}},
        {14, true, false, {"OldTown"}},
        {25, false, false, {"VidevOdivOldTown"}},
        {26, false, false, {"VidevOdivOldTown", "VidevOdivDistrictNull"}},
        {36, true, true, {"OldTown", "DistrictNull"}},  // finished, but not above 36: FinishGame stays locked
        {37, true, false, {"OldTown", "DistrictNull"}},
        {37, true, true, {"OldTown", "DistrictNull", "FinishGame"}},
        {37, false, true, {"VidevOdivOldTown", "VidevOdivDistrictNull", "VidevOdivGame"}},
    };
    for (const LevelCase& c : cases) {
        // Unlocks accumulate in the engine, so each case needs a new one. Otherwise the badge from
        // level 14 would still be in the set when the level 25 case is compared.
        engine = std::make_unique<Engine>();
        AchievementsCheckScript::DoLevelCheck(c.lvl, c.useHealthPoints, c.finishedGame);
        EXPECT_EQ(achievements().unlocked(), c.expected) << "level " << c.lvl << (c.useHealthPoints ? " regular" : " videvodiv")
                                                         << (c.finishedGame ? " finished" : "");
    }
}

TEST_F(AchievementTest, MultiplierAndNoDeathNeedTheirExactConditions) {
    // The neighbours 14, 16, 24 and 26 show that the check wants equality and not a minimum: a
    // multiplier of 40 unlocks neither badge.
    for (int multiplier : {1, 14, 16, 24, 26, 40}) AchievementsCheckScript::DoMultiplierCheck(multiplier);
    // Each call misses one of the two conditions: the right level with the flag off, then the flag
    // on one level too early.
    AchievementsCheckScript::DoNoDeathCheck(37, false);
    AchievementsCheckScript::DoNoDeathCheck(36, true);
    EXPECT_TRUE(achievements().unlocked().empty());
    AchievementsCheckScript::DoMultiplierCheck(15);
    AchievementsCheckScript::DoMultiplierCheck(25);
    AchievementsCheckScript::DoNoDeathCheck(37, true);
    // Comparing the whole set also proves that these three calls unlocked nothing besides their
    // own badges.
    EXPECT_EQ(achievements().unlocked(), (Unlocked{"x15", "x25", "NoDeath"}));
}

TEST_F(AchievementTest, AllStarsNeedsEveryLevelReachedAndThreeStarsOnEachRatedOne) {
    // Levels count from 0, so 37 levels end at 36. The loop below starts at 1 and leaves level 0
    // without a rating.
    const int levels = 37;
    // Gives the same stars to each rated level apart from except, whose key stays unwritten so
    // that the caller can set it separately.
    auto rateAll = [&](int stars, int except) {
        for (int level = 1; level < levels; ++level)
            if (!AchievementsCheckScript::IsStoryLevel(level) && level != except) set("lvlRating" + std::to_string(level), stars);
    };
    // No level is numbered -1, so nothing is left out here.
    rateAll(3, -1);
    set("levelReached", 36);
    // All ratings are complete at this point, which leaves the reached level, 36 instead of 37, as
    // the one thing that can hold the badge back.
    AchievementsCheckScript::DoBadgeChecks(true);
    EXPECT_FALSE(achievements().isUnlocked("AllStars")) << "the last level is not available yet";
    set("levelReached", 37);
    // The stored progress now satisfies the badge, so only the argument for the mode differs from
    // a call that would unlock it.
    AchievementsCheckScript::DoBadgeChecks(false);
    EXPECT_FALSE(achievements().isUnlocked("AllStars")) << "only in the regular mode";

    // A new engine is needed for an empty store: level 20 already holds three stars, and the
    // Highest policy would ignore the two written below.
    engine = std::make_unique<Engine>();
    // Leaves level 20 unrated, so it can first get two stars and then be raised to three.
    rateAll(3, 20);
    set("lvlRating20", 2);
    set("levelReached", 37);
    AchievementsCheckScript::DoBadgeChecks(true);
    EXPECT_FALSE(achievements().isUnlocked("AllStars")) << "level 20 has two stars";
    set("lvlRating20", 3);
    AchievementsCheckScript::DoBadgeChecks(true);
    EXPECT_TRUE(achievements().isUnlocked("AllStars")) << "story levels 11, 23 and 35 are not rated";
    EXPECT_TRUE(achievements().isUnlocked("DistrictNull")) << "the badge set-up runs the level check too";
}

TEST_F(AchievementTest, UnlocksHappenOnceAndStayOnDisk) {
    // The process id keeps test processes that run at the same time out of each other's folder,
    // and the removal below clears what an earlier process with the same id left behind.
    std::string dir = ::testing::TempDir() + "achievements_" + std::to_string(getpid());
    ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
    ASSERT_TRUE(ensureDirectory(dir));
    engine->setStorage(nullptr, nullptr, std::make_unique<FileAchievements>(dir, engine->log()));
    EXPECT_TRUE(AchievementsCheckScript::Unlock("x25"));
    EXPECT_FALSE(AchievementsCheckScript::Unlock("x25"));
    // The second Unlock returned false and must not queue the name again, so the list holds it a
    // single time.
    EXPECT_EQ(engine->achievements().takeNewlyUnlocked(), std::vector<std::string>{"x25"});
    EXPECT_FALSE(AchievementsCheckScript::Unlock("x30")) << "not an achievement of the game";
    EXPECT_FALSE(engine->achievements().isUnlocked("x30"));
    // One line in total means that the repeated unlock logged nothing and only the unknown name
    // did. This has to be an ASSERT because the next check indexes the first line.
    ASSERT_EQ(engine->log().lines().size(), 1u);
    EXPECT_NE(engine->log().lines()[0].find("x30"), std::string::npos);
    // A second store on the same folder knows only what the first wrote to disk, so it stands in
    // for a restart of the game.
    FileAchievements again(dir, engine->log());
    EXPECT_TRUE(again.isUnlocked("x25"));
    // An unlock read back from disk counts as old, so it is not reported as new after a restart.
    EXPECT_FALSE(again.unlock("x25"));
}

TEST_F(AchievementTest, TheToastShowsEachUnlockOnceInOrder) {
    AchievementToast& toast = AchievementToast::Install(*engine);
    SceneNode* panel = toast.node().find("SafeArea/Panel");
    ASSERT_TRUE(panel);
    // Without an unlock in the queue the panel has to stay inactive even after the toast has had
    // frames to run.
    run(2);
    EXPECT_FALSE(panel->activeSelf());
    AchievementsCheckScript::Unlock("x15");
    AchievementsCheckScript::Unlock("x25");
    AchievementsCheckScript::Unlock("x15");  // again: nothing more to show
    // Thirty frames are enough for the panel to slide in completely, which the check of slide
    // below relies on.
    run(30);
    EXPECT_EQ(toast.showing, "x15");
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FLOAT_EQ(toast.slide, 1);
    Label* text = panel->getComponent<Label>("Text");
    ASSERT_TRUE(text);
    EXPECT_NE(text->text.find(AchievementsCheckScript::Title("x15")), std::string::npos);
    RectTransform* rect = panel->getComponent<RectTransform>();
    Rect onScreen = rect->screenRect();
    EXPECT_LE(onScreen.yMax(), static_cast<float>(engine->screen().height())) << "fully inside the top edge";
    // The rectangle starts at the bottom left, so a height of 680 puts its upper edge at y 680.
    // The toast is already showing and must move down within the next frame.
    engine->screen().setSafeArea({0, 0, 1280, 680});  // a notch along the top
    run(1);
    EXPECT_LE(rect->screenRect().yMax(), 680.0f) << "below the notch";
    engine->loadSceneNow(0);  // a scene change does not cut it short
    // About 200 frames after the unlocks the second toast has taken over from the first, and 200
    // frames later both are gone. The repeated x15 would otherwise appear as a third.
    run(170);
    EXPECT_EQ(toast.showing, "x25");
    run(200);
    EXPECT_TRUE(toast.showing.empty());
    EXPECT_FALSE(panel->activeSelf());
    // Install hands back the existing toast, so each scene can call it without putting a second
    // panel on the screen.
    EXPECT_EQ(&AchievementToast::Install(*engine), &toast) << "one toast for the whole run";
}

TEST_F(AchievementTest, TheToastLeavesTheMapsButtonsFree) {
    struct Shape {
        int width, height;
    };
    AchievementToast& toast = AchievementToast::Install(*engine);
    RectTransform* panel = toast.node().find("SafeArea/Panel")->getComponent<RectTransform>();
    // Corners 0 and 2 lie opposite each other, so their difference gives the width and height as
    // drawn.
    auto shown = [](const RectTransform& rect) {
        Vec2 c[4];
        rect.screenCorners(c);
        return Rect{c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
    };
    // An achievement is shown only when it is newly unlocked, so each of the four screen shapes
    // needs a name of its own.
    const char* unlocks[] = {"x15", "x25", "AllStars", "NoDeath"};
    int next = 0;
    for (Shape shape : {Shape{1280, 720}, Shape{844, 390}, Shape{1024, 768}, Shape{2400, 1080}}) {
        SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height));
        engine->screen().setSize(shape.width, shape.height);
        // The safe area is given in pixels, so it has to be set again with each new size.
        engine->screen().setSafeArea({0, 0, static_cast<float>(shape.width), static_cast<float>(shape.height)});
        engine->loadSceneNow(0);
        run(2);
        AchievementsCheckScript::Unlock(unlocks[next++]);
        run(30);
        // The panel must be fully out before it is measured. While still partly off the screen it
        // could clear the buttons without proving anything.
        ASSERT_FLOAT_EQ(toast.slide, 1);
        Rect strip = shown(*panel);
        EXPECT_LE(strip.yMax(), static_cast<float>(shape.height));
        for (const char* path : {"HUD/Canvas/LineTop/MoreButton", "HUD/Canvas/LineTop/CreditsButton",
                                 "HUD/Canvas/LineTop/SettingsButton", "HUD/Canvas/LineTop/Title"}) {
            Rect b = shown(*engine->find(path)->getComponent<RectTransform>());
            // Two rectangles are apart when one ends before the other begins on at least one axis.
            // Touching edges count as apart.
            bool apart = strip.xMax() <= b.x || b.xMax() <= strip.x || strip.yMax() <= b.y || b.yMax() <= strip.y;
            EXPECT_TRUE(apart) << path;
        }
        // Waits until this toast has left, so the next shape's unlock is shown at once and not
        // queued behind it.
        run(300);  // gone again
    }
}

TEST_F(AchievementTest, APlayerWhoseProgressCannotBeSavedIsToldOnScreenOnce) {
    // Reading the process's own memory fails with an I/O error: the file is left alone and
    // nothing is saved over it for the whole run.
    std::string dir = ::testing::TempDir() + "unsaved_" + std::to_string(getpid());
    ASSERT_EQ(std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()), 0);
    ASSERT_EQ(::symlink("/proc/self/mem", (dir + "/progress.json").c_str()), 0);
    auto folder = std::make_shared<StorageFolder>(dir, engine->log());
    engine->setStorage(std::make_unique<MemoryPreferences>(), std::make_unique<FileCloudStore>(folder, nullptr),
                       std::make_unique<MemoryAchievements>());
    // Checks the precondition of the test: the store has noticed the failed read and refuses to
    // save.
    EXPECT_TRUE(engine->cloudStore().savesRefused());
    AchievementToast& toast = AchievementToast::Install(*engine);
    SceneNode* panel = toast.node().find("SafeArea/Panel");
    ASSERT_TRUE(panel);
    // No achievement is unlocked here, so a panel that shows after these frames can only carry the
    // save notice.
    run(30);
    ASSERT_TRUE(panel->activeSelf());
    Label* text = panel->getComponent<Label>("Text");
    ASSERT_TRUE(text);
    EXPECT_NE(text->text.find(engine->localisation().term("mSaveNoticeTitle")), std::string::npos) << text->text;
    EXPECT_NE(text->text.find(engine->localisation().term("mSaveNoticeText")), std::string::npos) << text->text;
    engine->loadSceneNow(0);
    // The first wait lets the notice run out after the scene change. The second shows that the
    // change did not queue it again.
    run(600);
    EXPECT_FALSE(panel->activeSelf());
    run(600);
    EXPECT_FALSE(panel->activeSelf()) << "once in a run";
    AchievementsCheckScript::Unlock("x15");
    run(30);
    EXPECT_EQ(toast.showing, "x15") << "unlocks still show";

    // Each language has the notice.
    for (const char* language : {"English", "German", "Russian", "Hebrew"}) {
        SCOPED_TRACE(language);
        // An ASSERT, because after a failed switch the term checks would look at the previous
        // language again and pass.
        ASSERT_TRUE(engine->localisation().setCurrentLanguage(language));
        EXPECT_TRUE(engine->localisation().hasTerm("mSaveNoticeTitle"));
        EXPECT_TRUE(engine->localisation().hasTerm("mSaveNoticeText"));
    }
}

TEST_F(AchievementTest, TheCloudLoaderRefreshesTheWorldMapOnlyOnSuccess) {
    // Scene 0 brings both the map and its cloud loader, and the loader must be registered before
    // the store's notifications below mean anything.
    engine->loadSceneNow(0);
    run(1);
    ASSERT_TRUE(WorldSceneScript::instance);
    ASSERT_TRUE(CloudLoadScript::initializationCheck);
    EXPECT_TRUE(achievements().unlocked().empty());
    set("levelReached", 30);  // progress merged from another computer
    // The new level is already in the store, so the missing badges show that a failed load does
    // not even look at it.
    store().notifyLoadComplete(false);
    EXPECT_TRUE(achievements().unlocked().empty()) << "a failed load refreshes nothing";
    store().notifyLoadComplete(true);
    // A reached level of 30 is past 14 and 26 but short of 37, which gives exactly these two
    // badges.
    EXPECT_EQ(achievements().unlocked(), (Unlocked{"OldTown", "DistrictNull"}));

    // A second loader finds the first one registered and removes its own node within a frame.
    SceneNode& second = engine->createNode("SecondLoader");
    second.addComponent<CloudLoadScript>();
    run(1);
    EXPECT_EQ(engine->find("SecondLoader"), nullptr) << "one loader listens at a time";
    int before = achievements().requestCount();
    store().notifyLoadComplete(true);
    // At level 30 one badge set-up makes two requests, and they are counted even though both
    // badges are already unlocked. Two listening loaders would have added four.
    EXPECT_EQ(achievements().requestCount(), before + 2) << "the badges were set up once, not twice";
}

TEST_F(AchievementTest, AFirstRunHasTheDefaultSettingsAndOnlyLevelZero) {
    std::string dir = ::testing::TempDir() + "first_run_" + std::to_string(getpid());
    ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
    ASSERT_TRUE(ensureDirectory(dir));
    engine->setStorage(std::make_unique<FilePreferences>(dir, engine->log()),
                       std::make_unique<FileCloudStore>(dir, engine->log()),
                       std::make_unique<FileAchievements>(dir, engine->log()));
    // These are statics that outlive the engine, so they are set away from the defaults first.
    // Otherwise values left by another test could pass for defaults read from the new store.
    RootScript::bloodEnabled = 0;
    RootScript::sfxVol = RootScript::musicVol = 1;
    RootScript::useHealthPoints = RootScript::invertDrag = false;
    engine->loadSceneNow(0);
    run(1);
    EXPECT_EQ(RootScript::bloodEnabled, 1);
    EXPECT_EQ(RootScript::sfxVol, 3);
    EXPECT_EQ(RootScript::musicVol, 3);
    EXPECT_TRUE(RootScript::useHealthPoints) << "regular mode";
    EXPECT_TRUE(RootScript::invertDrag);
    SyncedInt levelReached("levelReached", SyncPolicy::Highest, 0);
    EXPECT_EQ(levelReached.value(), 0) << "level n is available when n <= value - 1; level 0 always";
    EXPECT_EQ(SyncedInt("lvlRating1", SyncPolicy::Highest, 0).value(), 0) << "no stars";
    EXPECT_TRUE(engine->achievements().takeNewlyUnlocked().empty());
    // A second object on the same folder sees only what is on disk. The fallback of -1 tells a key
    // that was never written from a stored 0.
    FilePreferences written(dir, engine->log());
    EXPECT_EQ(written.getInt("gameMode", -1), 0) << "the map writes the mode it starts in, at once";
    // An exact match for each line also catches warnings about the missing files, which a first
    // run must not produce.
    for (const std::string& line : engine->log().lines())
        EXPECT_EQ(line, "lvlReachedVidevOdiv.Value: 0     lvlReached.Value: 0") << "only the map's progress line";
}

}  // namespace
}  // namespace ht

namespace ht {
namespace {

TEST_F(AchievementTest, EveryKeptValueHasItsKeyPolicyAndDefault) {
    struct HandleCase {
        SyncedInt handle;
        const char* key;
        SyncPolicy policy;
    };
    const HandleCase cases[] = {
        {saved::LevelReached(), "levelReached", SyncPolicy::Highest},
        {saved::LevelReachedVidevOdiv(), "levelReachedVidevOdiv", SyncPolicy::Highest},
        {saved::LastLvlPlayed(), "lastLvlPlayed", SyncPolicy::Latest},
        {saved::LvlRating(12), "lvlRating12", SyncPolicy::Highest},
        {saved::TopScoreLvl(0), "topScoreLvl0", SyncPolicy::Highest},
    };
    for (const HandleCase& c : cases) {
        EXPECT_EQ(c.handle.key(), c.key);
        EXPECT_EQ(c.handle.policy(), c.policy) << c.key;
        // The table is const and setValue changes the store through the handle, so the test works
        // on a copy.
        SyncedInt handle = c.handle;
        // Writing 5 and then 2 separates the policies: Latest ends at 2, while Highest keeps 5.
        handle.setValue(5);
        handle.setValue(2);
        EXPECT_EQ(handle.value(), c.policy == SyncPolicy::Latest ? 2 : 5) << c.key;
    }
    saved::FinishedGame().setValue(true);
    saved::FinishedGame().setValue(false);
    EXPECT_TRUE(saved::FinishedGame().value()) << "true over false";
    // The other mode has its own flag, which the writes above leave untouched.
    EXPECT_FALSE(saved::FinishedGameVidevOdiv().value());

    const saved::PreferenceKey prefs[] = {saved::kBloodEnabled, saved::kSfxVol, saved::kMusicVol, saved::kGameMode,
                                          saved::kInvertDrag};
    const int defaults[] = {1, 3, 3, 0, 1};
    for (size_t i = 0; i < std::size(prefs); ++i) EXPECT_EQ(saved::ReadPreference(prefs[i]), defaults[i]) << prefs[i].key;
    // The volume has steps 0 to 3, so 7 cannot come from the menu. Reading does not clamp it.
    engine->preferences().setInt("sfxVol", 7);
    EXPECT_EQ(saved::ReadPreference(saved::kSfxVol), 7) << "a value out of its range is used unchanged";
}

}  // namespace
}  // namespace ht
