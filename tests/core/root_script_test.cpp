// The hub's time model, death sequence, fade and change of level, played on the rig scene.
#include <gtest/gtest.h>

#include "core/root_script.hpp"
#include "enemies/motorcycle_level_move_script.hpp"
#include "frontend/music_handler_script.hpp"
#include "hud/pause_menu_script.hpp"
#include "platform/audio.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"
#include "player/player_script.hpp"
#include "support/game_fixture.hpp"

namespace ht {
namespace {

using testing::GameTest;

class HubTest : public GameTest {
protected:
    // Opacity of the black overlay: 1 is a black screen, 0 a fully visible level.
    float fade() { return root().blackFade->color.a; }
    /// Runs until the level has faded in completely.
    void runUntilVisible() {
        // The frame count is tested as well, so that an alpha of 0 during the first frames is not
        // taken for a finished fade. The limit of 200 turns a stuck fade into a failure instead of
        // an endless loop.
        for (int i = 0; i < 200 && (RootScript::framesRendered < 5 || fade() > 0); ++i) run(1);
        ASSERT_EQ(fade(), 0);
    }
    // Starts the mode that plays against the clock. The two statics are set before the load
    // because start-up reads them; the jump belongs to the hub, which exists only once the scene
    // is loaded.
    void startVidevOdivLevel() {
        RootScript::useHealthPoints = false;
        RootScript::haveVisitedWorldScene = true;
        loadRig();
        run(1);
        root().playerHasJumped = true;
    }
    PauseMenuScript& menu() { return *PauseMenuScript::pauseMenuScriptInstance.get(); }
};

TEST_F(HubTest, TheFirstFiveFramesStayBlackThenTheLevelFadesIn) {
    startVidevOdivLevel();
    // The helper has already run one frame, so this completes the five black ones. The sixth takes
    // 0.025 off the overlay's alpha.
    run(4);
    EXPECT_EQ(fade(), 1);
    EXPECT_EQ(RootScript::timer, 15);
    run(1);  // the sixth frame
    EXPECT_FLOAT_EQ(fade(), 0.975f);
    EXPECT_EQ(RootScript::timer, 15) << "no clock while the screen is partly black";
    runUntilVisible();
    EXPECT_EQ(RootScript::timer, 15) << "the clock starts in the frame after the fade ends";
    run(1);
    EXPECT_NEAR(RootScript::timer, 15 - 1.0f / 60, 1e-5f);
}

// One combination of conditions and whether the clock should run. `regularMode` goes into
// RootScript::useHealthPoints, so true means play with health points and without a clock.
struct ClockCase {
    const char* name;
    bool regularMode, jumped, motorcycle, paused, inputAllowed, visitedWorldMap;
    bool runs;
};

TEST_F(HubTest, TheClockRunsOnlyWhenEveryConditionHolds) {
    // The first row lets the clock run. The others change one condition at a time, except the
    // motorcycle row, which shows that such a level makes up for the missing jump.
    const ClockCase cases[] = {
        {"all conditions", false, true, false, false, true, true, true},
        {"regular mode", true, true, false, false, true, true, false},
        {"before the first jump", false, false, false, false, true, true, false},
        {"motorcycle level without a jump", false, false, true, false, true, true, true},
        {"paused", false, true, false, true, true, true, false},
        {"hero's input disabled", false, true, false, false, false, true, false},
        {"level started without the world map", false, true, false, false, true, false, false},
    };
    for (const ClockCase& c : cases) {
        SetUp();
        RootScript::useHealthPoints = c.regularMode;
        RootScript::haveVisitedWorldScene = c.visitedWorldMap;
        loadRig();
        run(1);
        runUntilVisible();
        // These conditions are set only after the fade. A partly black screen stops the clock by
        // itself and would hide which condition is at work.
        root().playerHasJumped = c.jumped;
        root().motorcycleLevel = c.motorcycle;
        root().paused = c.paused;
        PlayerScript::playerScriptInstance->allowPlayerInput = c.inputAllowed;
        RootScript::timer = 10;
        run(30);
        if (c.runs) EXPECT_LT(RootScript::timer, 10) << c.name;
        else EXPECT_EQ(RootScript::timer, 10) << c.name;
        TearDown();
    }
}

TEST_F(HubTest, TheClockStaysWithinZeroAndTheMaximum) {
    startVidevOdivLevel();
    runUntilVisible();
    RootScript::timer = 7000;
    run(1);
    EXPECT_EQ(RootScript::timer, 5999);
    // Less than one frame's 1/60 second, so plain subtraction would end near -0.016. The clock
    // must stop at 0 instead.
    RootScript::timer = 0.001f;
    run(1);
    EXPECT_EQ(RootScript::timer, 0);
}

TEST_F(HubTest, SlowMotionRunsTheClockSlower) {
    startVidevOdivLevel();
    runUntilVisible();
    RootScript::timer = 10;
    for (int i = 0; i < 120; ++i) {
        // The number of engaged enemies counts for one frame only, so it has to be set again
        // before each of them.
        RootScript::engagedEnemies = 1;
        run(1);
    }
    // Time settles near a fifth of its speed: far less than two seconds went by.
    EXPECT_GT(RootScript::timer, 10 - 1.0f);
    // At a fifth of normal speed 120 frames take about 0.4 seconds off the clock, plus a little
    // more while time is still slowing down. That explains the limit of one second above.
    EXPECT_NEAR(RootScript::referenceTimescale, 0.2f, 0.01f);
}

struct SlowMotionCase {
    const char* name;
    int engagedEnemies;
    bool aiming;
    float fadeIn, fadeOut, target;
};

TEST_F(HubTest, SlowMotionParametersFollowTheCase) {
    // The last row has both causes at once and expects the values of aiming, so aiming takes
    // precedence over engaged enemies.
    const SlowMotionCase cases[] = {
        {"enemies engaged", 2, false, 0.2f, 0.4f, 0.2f},
        {"aiming", 0, true, 0.3f, 0.8f, 0.05f},
        {"aiming while enemies are engaged", 1, true, 0.3f, 0.8f, 0.05f},
    };
    for (const SlowMotionCase& c : cases) {
        SetUp();
        loadRig();
        run(10);
        RootScript::doDragAimSlowMotion = c.aiming;
        for (int i = 0; i < 90; ++i) {
            RootScript::engagedEnemies = c.engagedEnemies;
            run(1);
        }
        EXPECT_TRUE(RootScript::slowMotion) << c.name;
        EXPECT_EQ(root().slowMotionFadeInSpeed, c.fadeIn) << c.name;
        EXPECT_EQ(root().slowMotionFadeOutSpeed, c.fadeOut) << c.name;
        EXPECT_NEAR(RootScript::referenceTimescale, c.target, 0.002f) << c.name;
        EXPECT_NEAR(engine->time().timeScale(), RootScript::referenceTimescale, 1e-6f) << c.name;
        EXPECT_GT(root().slowMotionScreenCorners->color.a, 0.5f) << c.name << ": the overlay shows";

        // Release: the parameters stay, time comes back at the last fade-out speed.
        RootScript::doDragAimSlowMotion = false;
        // Read before the releasing frame, since the check below works out from it what a single
        // frame should give.
        float before = RootScript::referenceTimescale;
        run(1);
        EXPECT_FALSE(RootScript::slowMotion);
        EXPECT_EQ(root().slowMotionFadeOutSpeed, c.fadeOut) << c.name;
        // One frame closes 1 - exp(-fadeOut) of the distance back to 1. After engaged enemies,
        // with a speed of 0.4, time goes from 0.2 to about 0.2 + 0.8 * 0.33 = 0.46.
        EXPECT_NEAR(RootScript::referenceTimescale, before + (1 - before) * (1 - std::exp(-c.fadeOut)), 1e-4f) << c.name;
        TearDown();
    }
}

TEST_F(HubTest, FreezeFramesAddUpAndAreCappedAtTen) {
    loadRig();
    run(10);
    root().FreezeFrame(4);
    root().FreezeFrame(4);
    EXPECT_EQ(root().freezeFrameTimer, 8);
    // 8 + 20 would be 28, so this request runs into the limit of 10.
    root().FreezeFrame(20);
    EXPECT_EQ(root().freezeFrameTimer, 10);
    // Emptied first so that exactly four frames are requested. Running 20 frames then shows both
    // the freeze and that time starts again after it.
    root().freezeFrameTimer = 0;
    root().FreezeFrame(4);
    int frozen = 0;
    for (int i = 0; i < 20; ++i) {
        run(1);
        if (RootScript::referenceTimescale == 0) ++frozen;
    }
    EXPECT_EQ(frozen, 4);
}

TEST_F(HubTest, AnEmptyClockWaitsForARunningPopUp) {
    startVidevOdivLevel();
    runUntilVisible();
    RootScript::timer = 0;
    // The flag holds off death for one frame. The hub tests for death before it clears the flag,
    // so the first frame spares the hero and the second, with the clock still at 0, does not.
    root().timerIncreaseInProgress = true;  // a pop-up ran in the previous frame
    run(1);
    EXPECT_FALSE(root().dead);
    EXPECT_FALSE(root().timerIncreaseInProgress) << "cleared after the death test";
    run(1);
    EXPECT_TRUE(root().dead);
    EXPECT_EQ(RootScript::referenceTimescale, 0);
    run(1);
    EXPECT_EQ(engine->time().timeScale(), 0) << "the world stops";
}

TEST_F(HubTest, DeathDarkensTheWorldAndLightsOnlyTheFighters) {
    loadRig();
    run(10);
    // Set to true so that the check below can see death clear it.
    RootScript::haventDiedSinceFirstLevel = true;
    RootScript::health = 0;
    run(1);
    ASSERT_TRUE(root().dead);
    // Each mask holds a single layer bit: 9 for the main light and 10 for the left character
    // light. Whatever is on other layers gets no light from these two.
    EXPECT_EQ(root().dirLight->cullingMask, 1 << 9);
    EXPECT_EQ(root().dirLight->intensity, 2);
    EXPECT_EQ(root().charLightL->cullingMask, 1 << 10);
    EXPECT_FALSE(RootScript::haventDiedSinceFirstLevel);
    Animator& animator = *PlayerScript::playerScriptInstance->theAnimator.get();
    EXPECT_TRUE(animator.getBool("Dead"));
    EXPECT_EQ(animator.currentState(), "Dead");
    // Death stops the world's time, so an animator running on scaled time would freeze at the
    // start of the death animation.
    EXPECT_EQ(animator.updateMode, AnimationUpdate::UnscaledTime);
    // The colours must reach their death values although scaled time stands still.
    run(120);
    Rgba fog = engine->renderSettings().fogColor;
    EXPECT_NEAR(fog.r, root().deathColor.r, 1e-3f);
    EXPECT_NEAR(engine->renderSettings().ambientSkyColor.g, 0, 1e-3f);
}

TEST_F(HubTest, TheDeathMenuOpensByItselfAfter180Frames) {
    loadRig();
    run(10);
    RootScript::health = 0;
    // Counted from the frame in which the hero dies: after 180 frames the menu is still closed,
    // and the 181st opens it.
    run(180);
    EXPECT_FALSE(PauseMenuScript::showPauseMenu);
    run(1);
    EXPECT_TRUE(PauseMenuScript::showPauseMenu);
    EXPECT_TRUE(root().paused);
    run(60);
    EXPECT_FALSE(menu().node().find("PauseMenu/Play")->activeSelf()) << "no resume after death";
}

TEST_F(HubTest, ATapOpensTheDeathMenuAfter90Frames) {
    loadRig();
    run(10);
    RootScript::health = 0;
    run(50);
    // Set by hand before the frame. A tap is cleared when its frame ends, so this early one cannot
    // be saved up, and a second has to be set later.
    RootScript::tap = true;  // too early: ignored
    run(1);
    EXPECT_FALSE(PauseMenuScript::showPauseMenu);
    run(40);  // 91 dead frames
    RootScript::tap = true;
    run(1);
    EXPECT_TRUE(PauseMenuScript::showPauseMenu);
}

TEST_F(HubTest, ChangeLevelFadesOutAndActivatesTheLoadedScene) {
    loadRig();
    run(60);
    // LoadLevel starts loading in the background. ChangeLevel then starts the fade, and the new
    // scene becomes active once the screen is black, so the test waits up to 120 frames for it.
    RootScript::LoadLevel(2);
    RootScript::ChangeLevel();
    EXPECT_TRUE(RootScript::fadeToBlack);
    EXPECT_EQ(engine->backgroundLoadingPriority(), LoadPriority::High);
    for (int i = 0; i < 120 && engine->activeScene().buildIndex() != 2; ++i) run(1);
    EXPECT_EQ(engine->activeScene().buildIndex(), 2);
    const auto& log = engine->log().lines();
    std::vector<std::string> expected = {"Started loading level 2", "Do Change Level", "Ready to change level"};
    // Keeps only the three expected lines, in the order they were logged. Other messages do not
    // matter, but a missing, repeated or misplaced one makes the lists differ.
    std::vector<std::string> ours;
    for (const auto& line : log)
        for (const auto& e : expected)
            if (line == e) ours.push_back(line);
    EXPECT_EQ(ours, expected);
    run(1);
    EXPECT_FALSE(RootScript::fadeToBlack) << "the new level resets the fade";
    EXPECT_EQ(RootScript::lastPlayedLevel, 2);
}

TEST_F(HubTest, DyingDuringTheFadeToTheNextLevelGoesToTheWorldMap) {
    loadRig();
    run(60);
    RootScript::LoadLevel(2);
    RootScript::ChangeLevel();
    // Five frames into the fade, level 2 has been requested but is not yet active. Death at this
    // point must lead to scene 0 instead.
    run(5);
    RootScript::health = 0;
    for (int i = 0; i < 120 && engine->activeScene().buildIndex() == 1; ++i) run(1);
    EXPECT_EQ(engine->activeScene().buildIndex(), 0);
}

TEST_F(HubTest, ALoadThatNeverReachesActivationLeavesTheScreenBlack) {
    loadRig();
    run(60);
    // The fade runs to full black, but without a loaded level there is nothing to activate, so
    // scene 1 stays active behind the black screen.
    RootScript::ChangeLevel();  // no level was loaded
    run(100);
    EXPECT_EQ(fade(), 1);
    EXPECT_EQ(engine->activeScene().buildIndex(), 1);
}

TEST_F(HubTest, TheBackKeyPausesAndTimeStops) {
    loadRig();
    run(60);
    engine->input().pressBackKey();
    run(1);
    // Removes the key press by hand, so that the following frames do not see it again and close
    // the menu.
    engine->input().clearFrame();
    EXPECT_TRUE(root().paused);
    // Paused frames do not count as rendered, so this number must stay the same over the next ten.
    // The unscaled factor stays at 1 throughout, which lets the menu open.
    int frames = RootScript::framesRendered;
    run(10);
    EXPECT_EQ(RootScript::framesRendered, frames);
    EXPECT_EQ(RootScript::timescale, 0);
    EXPECT_EQ(engine->time().timeScale(), 0);
    EXPECT_EQ(RootScript::timescaleUnscaled, 1);
    EXPECT_EQ(menu().transitionValue, 1) << "the menu opens on unscaled time";
    engine->input().pressBackKey();
    run(1);
    engine->input().clearFrame();
    EXPECT_FALSE(root().paused);
}

TEST_F(HubTest, SuspendOpensTheMenuExceptWhenDead) {
    loadRig();
    run(20);
    engine->notifySuspend(true);
    run(1);
    EXPECT_TRUE(root().paused);
    EXPECT_TRUE(PauseMenuScript::showPauseMenu);

    // The second half needs a living hub again. Here the hero dies before the suspend arrives, and
    // the pause menu must stay closed.
    SetUp();
    loadRig();
    run(20);
    RootScript::health = 0;
    run(2);
    engine->notifySuspend(true);
    run(1);
    EXPECT_FALSE(PauseMenuScript::showPauseMenu);
}

TEST_F(HubTest, LosingFocusPausesAndRegainingItKeepsThePreviousFrameFactorsForOneFrame) {
    loadRig();
    run(20);
    engine->notifyFocus(false);
    engine->step(1.0f / 60);
    EXPECT_TRUE(root().paused) << "the fight does not go on unseen";
    // Resumes while the focus is still lost, so that regaining it can be tested on a running game.
    PauseMenuScript::pauseMenuScriptInstance->Play();
    engine->step(1.0f / 60);
    ASSERT_FALSE(root().paused);
    engine->notifyFocus(true);
    // Five seconds would be a factor of 300. The first frame after the focus returns keeps the
    // previous factor of 1, and the next long frame is measured again but limited by the engine's
    // maximum frame time.
    engine->step(5.0f);  // the long gap of a lost focus
    EXPECT_EQ(RootScript::timescaleUnscaled, 1);
    engine->step(5.0f);
    EXPECT_FLOAT_EQ(RootScript::timescaleUnscaled, engine->time().maximumDeltaTime() * 60) << "capped";
}

TEST_F(HubTest, VolumeStepsGiveTheirLevels) {
    loadRig();
    // Steps 1 to 3 follow 20 * step / 3 - 20 decibels: -13.3, -6.7 and 0. Step 0 would give -20 by
    // that rule but is set to -80 instead.
    const float expected[] = {-80, -13.333333f, -6.6666667f, 0};
    AudioMixer& master = engine->mixer("Master");
    for (int step = 0; step < 4; ++step) {
        RootScript::sfxVol = step;
        // Runs opposite to the effects volume, so the two settings differ at every step and a
        // mix-up of the channels would show.
        RootScript::musicVol = 3 - step;
        RootScript::SetSFXVolume();
        RootScript::SetMusicVolume();
        EXPECT_NEAR(master.getFloat("SFXVolume"), expected[step], 1e-4f) << step;
        EXPECT_NEAR(master.getFloat("MusicVolume"), expected[3 - step], 1e-4f) << step;
    }
}

TEST_F(HubTest, SoundEffectsDropInPitchInSlowMotion) {
    loadRig();
    run(10);
    RootScript::doDragAimSlowMotion = true;
    run(60);
    // Aiming slows time to about 0.05, but the pitch goes down only to 0.3.
    EXPECT_NEAR(engine->mixer("Master").getFloat("SFXPitch"), 0.3f, 1e-4f);
}

TEST_F(HubTest, LightsAndColoursComeBackToTheirStartValues) {
    loadRig();
    run(10);
    Light& light = *root().dirLight.get();
    Rgba start = light.color;
    // Disturbs the light and the fog from outside. The hub has recorded the start values by now
    // and must bring the colours back to them, and it must bring the intensity down from 50 to 20
    // or less.
    light.color = {1, 0, 0, 1};
    light.intensity = 50;
    engine->renderSettings().fogColor = {1, 0, 0, 1};
    run(60);
    EXPECT_NEAR(light.color.g, start.g, 1e-3f);
    EXPECT_LE(light.intensity, 20);
    EXPECT_NEAR(engine->renderSettings().fogColor.b, root().startFogColor.b, 1e-3f);
}

TEST_F(HubTest, MotorcycleLevelsTurnTheCharacterLights) {
    loadRig();
    run(10);
    root().motorcycleLevel = true;
    MotorcycleLevelMoveScript::moveSpeed = 0.75f;
    Quat before = root().charLightL->node().rotation();
    run(1);
    // The lights turn by 20 degrees per unit of speed in each frame: 0.75 * 20 = 15 degrees.
    EXPECT_NEAR(Quat::angle(before, root().charLightL->node().rotation()), 0.75f * 20, 0.05f);
    // The speed is static and outlives the scene, so it is put back for the tests that follow.
    MotorcycleLevelMoveScript::moveSpeed = 0;
}

TEST_F(HubTest, TapsLastExactlyOneFrame) {
    loadRig();
    run(10);
    // Both kinds of tap are set before the frame, which can use them, and both must be gone when
    // it ends.
    RootScript::tap = RootScript::interactiveTap = true;
    run(1);
    EXPECT_FALSE(RootScript::tap);
    EXPECT_FALSE(RootScript::interactiveTap);
}

}  // namespace
}  // namespace ht
