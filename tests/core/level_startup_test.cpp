// What the hub prepares before a level's first frame.
#include <gtest/gtest.h>

#include "core/root_script.hpp"
#include "frontend/music_handler_script.hpp"
#include "platform/audio.hpp"
#include "platform/storage.hpp"
#include "platform/ui.hpp"
#include "support/game_fixture.hpp"

namespace ht {
namespace {

using testing::GameTest;

class LevelStartTest : public GameTest {
protected:
    // The casts are unchecked and rely on the fixture's engine using the in-memory store and
    // achievements.
    MemoryCloudStore& store() { return static_cast<MemoryCloudStore&>(engine->cloudStore()); }
    MemoryAchievements& achievements() { return static_cast<MemoryAchievements&>(engine->achievements()); }
};

TEST_F(LevelStartTest, BindsTheSceneAndCreatesThePools) {
    loadRig();
    run(1);
    RootScript& hub = root();
    EXPECT_TRUE(RootScript::thePlayer);
    EXPECT_TRUE(hub.mainCamera);
    EXPECT_TRUE(hub.blackFade);
    EXPECT_EQ(hub.blackFade->color, Rgba::black());
    EXPECT_TRUE(hub.slowMotionScreenCorners);
    EXPECT_TRUE(hub.dirLight && hub.charLightL && hub.charLightR);
    EXPECT_TRUE(hub.bulletImpactAudio && hub.bulletWooshAudio && hub.explosionAudio);
    EXPECT_TRUE(hub.muzzleFlash && hub.muzzleFlashAnim && hub.particles5 && hub.deadParticles2);
    EXPECT_TRUE(hub.scoreText && hub.multiplierTimerCircle && hub.multiplierFlashScreenText);
    // The pools are filled at start-up with inactive objects, 20 bullets and 8 missiles, so none
    // may be visible before it is fired.
    ASSERT_EQ(hub.bulletList.size(), 20u);
    ASSERT_EQ(hub.missileList.size(), 8u);
    for (auto& b : hub.bulletList) EXPECT_FALSE(b->activeSelf());
    for (auto& m : hub.missileList) EXPECT_FALSE(m->activeSelf());
    EXPECT_EQ(hub.fireBulletPointTest.size(), 10u);
    EXPECT_FALSE(hub.virtualJoystick->node().activeSelf());
    // The two masks share layers 8, 12, 13 and 16. They differ only in that the first has layer 10
    // where the enemy bullets' mask has layer 9.
    EXPECT_EQ(hub.layerMask.bits(), LayerSet::of({8, 10, 12, 13, 16}).bits());
    EXPECT_EQ(hub.layerMaskEnemyBullet.bits(), LayerSet::of({8, 9, 12, 13, 16}).bits());
    // A complete rig must start without a single log line. Each one found fails the test and shows
    // its text.
    for (const std::string& line : engine->log().lines()) ADD_FAILURE() << "unexpected log line: " << line;
}

TEST_F(LevelStartTest, DifficultyGrowsWithTheBuildIndexAndIsLowInTheTutorial) {
    loadRig();  // build index 1
    run(1);
    // The multiplier is 0.7 plus 0.4 times the build index over 38. Index 1 gives about 0.711 and
    // index 30, below, about 1.016.
    EXPECT_FLOAT_EQ(root().difficultyMultiplier, 0.7f + 1.0f / 38.0f * 0.4f);

    SetUp();
    engine->loadSceneNow(30);
    run(1);
    EXPECT_FLOAT_EQ(root().difficultyMultiplier, 0.7f + 30.0f / 38.0f * 0.4f);
}

TEST_F(LevelStartTest, TheTutorialSetsTheNoDeathRunAndHidesTheScore) {
    engine->loadSceneFileNow(testing::fixturePath("tutorial_rig.json"));
    run(1);
    // The tutorial does not follow the formula, whose result would never be below 0.7.
    EXPECT_FLOAT_EQ(root().difficultyMultiplier, 0.2f);
    EXPECT_TRUE(RootScript::haventDiedSinceFirstLevel);
    EXPECT_FALSE(root().scoreHud->activeSelf());
}

TEST_F(LevelStartTest, ProgressOnlyEverRises) {
    // Stored before the load, because the level's start compares its own index with this value.
    // The highest level is kept, while the last level played is simply overwritten, even by a
    // lower one.
    store().write("levelReached", 9, SyncPolicy::Highest, 0);
    engine->loadSceneNow(7);
    run(1);
    EXPECT_EQ(store().get("levelReached", 0), 9) << "reaching level 7 with 9 stored keeps 9";
    EXPECT_EQ(store().get("lastLvlPlayed", 0), 7);
    engine->loadSceneNow(12);
    run(1);
    EXPECT_EQ(store().get("levelReached", 0), 12);
    EXPECT_GE(store().saveCount(), 2);
}

TEST_F(LevelStartTest, VidevOdivProgressIsKeptApartAndHidesTheScore) {
    // Must be set before the load, since start-up reads it to choose the storage key, the clock
    // and the parts of the HUD to show.
    RootScript::useHealthPoints = false;
    engine->loadSceneNow(5);
    run(1);
    EXPECT_EQ(store().get("levelReachedVidevOdiv", 0), 5);
    // Asks whether the key exists, because reading it with a default of 0 could not tell a missing
    // entry from a stored 0.
    EXPECT_FALSE(store().has("levelReached"));
    EXPECT_FALSE(root().scoreHud->activeSelf());
    EXPECT_FALSE(engine->find("HUD/Canvas/MultiplierFlashScreen")->activeSelf());
    EXPECT_TRUE(root().timerActivated);
    EXPECT_EQ(RootScript::timer, root().levelTimer);
    bool logged = false;
    for (const auto& line : engine->log().lines()) logged = logged || line == "Setting lvlReachedVidevOdiv.Value to: 5";
    EXPECT_TRUE(logged);
}

TEST_F(LevelStartTest, LevelStartRunsTheAchievementCheck) {
    engine->loadSceneNow(26);
    run(1);
    EXPECT_TRUE(achievements().isUnlocked("OldTown"));
    EXPECT_TRUE(achievements().isUnlocked("DistrictNull"));
    EXPECT_FALSE(achievements().isUnlocked("FinishGame"));
}

TEST_F(LevelStartTest, ALevelLoadedDirectlyCreatesOneMusicHandlerThatSurvivesLoads) {
    loadRig();
    run(1);
    ASSERT_TRUE(MusicHandlerScript::instance);
    // The address is kept so that the check after the load can tell the same surviving object from
    // a new one of the same kind.
    MusicHandlerScript* music = MusicHandlerScript::instance.get();
    EXPECT_EQ(music->node().name(), "MusicHandler");
    EXPECT_EQ(music->targetVolume, 1);
    engine->loadSceneNow(3);
    run(1);
    EXPECT_EQ(MusicHandlerScript::instance.get(), music) << "kept across the load, not doubled";
    // The identity check alone would miss a second handler that did not replace the first, so the
    // roots of the persistent scene are counted too.
    int handlers = 0;
    for (int i = 0; i < engine->persistentScene().rootCount(); ++i)
        handlers += engine->persistentScene().root(i)->getComponent<MusicHandlerScript>() != nullptr;
    EXPECT_EQ(handlers, 1);
}

TEST_F(LevelStartTest, ARestartedLevelKeepsTheSong) {
    loadRig();
    run(1);
    MusicHandlerScript& music = *MusicHandlerScript::instance.get();
    music.loopedAtleastOnce = true;  // a level change would now advance the playlist
    int track = music.curTrack;
    // The flag has to be set before the reload, as start-up uses it to tell a restart from a level
    // change and then clears it.
    RootScript::restartedLevel = true;
    engine->reloadActiveScene();
    run(2);
    EXPECT_EQ(music.curTrack, track);
    EXPECT_FALSE(RootScript::restartedLevel) << "cleared at the end of the start-up";

    // The same reload without the flag counts as a level change. The playlist moves on by one
    // track, and the remainder takes it from the last track back to 0.
    engine->reloadActiveScene();
    run(2);
    EXPECT_EQ(music.curTrack, (track + 1) % static_cast<int>(music.musicTracks.size()));
}

TEST_F(LevelStartTest, ANotchFreeScreenSkipsTheSafeAreaTest) {
    loadRig();
    run(1);
    // With no notch the test is switched off as a whole, so even a point close to the corner is
    // accepted.
    EXPECT_TRUE(root().dontCheckForSafeToTouchArea);
    EXPECT_TRUE(root().viewportPosWithinSafeToTouchArea({0.01f, 0.01f}));

    SetUp();
    // Set before the load, because the hub decides at start-up whether it needs the test. On a
    // screen 1280 wide the safe area runs from x = 60 to 1220. Viewport x = 0.01 is about pixel 13
    // and lies outside it, while 0.5 is pixel 640 and lies inside.
    engine->screen().setSafeArea({60, 0, 1160, 720});
    loadRig();
    run(1);
    EXPECT_FALSE(root().dontCheckForSafeToTouchArea);
    EXPECT_FALSE(root().viewportPosWithinSafeToTouchArea({0.01f, 0.5f}));
    EXPECT_TRUE(root().viewportPosWithinSafeToTouchArea({0.5f, 0.5f}));
}

}  // namespace
}  // namespace ht
