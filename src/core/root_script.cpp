/*
 * Runs the game's hub: frame by frame it advances the fade and the clock, settles the time scale,
 * tests for death, reads the touch input and then either plays the death sequence or lets lights
 * and colours return to their level values. The steps pass their results on through fields: the
 * slow-motion decision feeds referenceTimescale, a freeze or a death overrides it, and ApplyTime
 * hands it to the engine. Much of the state is class-wide, so it outlives a scene and is partly
 * set again by onCreate and PrepareLevel. LoadLevel and ChangeLevel work as a pair, joined by the
 * fade.
 */
#include "core/root_script.hpp"

#include "camera/camera_script.hpp"
#include "core/dampen.hpp"
#include "core/show_the_way.hpp"
#include "enemies/enemy_script.hpp"
#include "enemies/motorcycle_level_move_script.hpp"
#include "frontend/music_handler_script.hpp"
#include "hud/level_complete_script.hpp"
#include "hud/pause_menu_script.hpp"
#include "platform/animation.hpp"
#include "platform/audio.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"
#include "player/player_script.hpp"

namespace ht {

// --- Class-wide state ------------------------------------------------------------------------------

int RootScript::bloodEnabled = 0;
int RootScript::sfxVol = 0;
int RootScript::musicVol = 0;
bool RootScript::useHealthPoints = true;
float RootScript::timer = 30;
float RootScript::health = 3;
bool RootScript::haveVisitedWorldScene = false;
int RootScript::deathsInLevel = 0;
int RootScript::deathsLevel = -1;
int RootScript::lastPlayedLevel = 0;
float RootScript::timescale = 1;
float RootScript::timescaleUnscaled = 1;
// The time scale the hub wants the engine to run at, 0 to 1. timescale and timescaleUnscaled are
// something else: frame factors, 1 for a frame of 1/60 second.
float RootScript::referenceTimescale = 1;
int RootScript::framesRendered = 0;
bool RootScript::slowMotion = false;
bool RootScript::doDragAimSlowMotion = false;
bool RootScript::tap = false;
bool RootScript::interactiveTap = false;
Vec3 RootScript::tapPos;
int RootScript::engagedEnemies = 0;
bool RootScript::invertDrag = false;
float RootScript::startFixedDeltaTime = 0.08f;
Handle<SceneNode> RootScript::thePlayer;
Handle<RootScript> RootScript::rootInstance;
bool RootScript::doChangeLevel = false;
bool RootScript::fadeToBlack = false;
std::shared_ptr<AsyncLoad> RootScript::levelAsyncLoad;
int RootScript::touchCount = 0;
bool RootScript::mainTouchActive = false;
TouchSample RootScript::curTouch;
Vec2 RootScript::touchPos;
Vec2 RootScript::touchViewportPos;
Vec3 RootScript::touchWorldPos;
float RootScript::dragDist = 0;
bool RootScript::isDraging = false;
float RootScript::touchTimer = 0;
bool RootScript::touchDoOnce = false;
Vec2 RootScript::prevTouchViewportPos;
Vec2 RootScript::startTouchPos;
Vec2 RootScript::deltaTouchPos;
float RootScript::deltaTouchPosMag = 0;
float RootScript::maxDrag = 0.2f;
Vec2 RootScript::gameplayDrag;
Vec3 RootScript::bulletHitPos;
bool RootScript::haventDiedSinceFirstLevel = false;
bool RootScript::restartedLevel = false;
bool RootScript::restartedLevelWhenDead = false;

// Puts the class-wide fields back to the values of their definitions above, without needing a
// scene or an instance. The numbers are repeated by hand, so a new or changed default has to be
// entered in both places.
void RootScript::ResetClassFields() {
    ShowTheWay::Reset();
    deathsInLevel = 0;
    deathsLevel = -1;
    bloodEnabled = 0;
    sfxVol = musicVol = 0;
    useHealthPoints = true;
    timer = 30;
    health = 3;
    haveVisitedWorldScene = false;
    lastPlayedLevel = 0;
    ResetFrameState();
    invertDrag = false;
    startFixedDeltaTime = 0.08f;
    thePlayer.reset();
    rootInstance.reset();
    doChangeLevel = fadeToBlack = false;
    levelAsyncLoad.reset();
    maxDrag = 0.2f;
    haventDiedSinceFirstLevel = restartedLevel = restartedLevelWhenDead = false;
}

// The part that describes the running frame: factors, slow motion, taps, touch and drag. Settings,
// health, the clock and level progress are left to ResetClassFields.
void RootScript::ResetFrameState() {
    timescale = timescaleUnscaled = referenceTimescale = 1;
    framesRendered = 0;
    slowMotion = doDragAimSlowMotion = false;
    tap = interactiveTap = false;
    tapPos = {};
    engagedEnemies = 0;
    touchCount = 0;
    mainTouchActive = false;
    curTouch = {};
    touchPos = touchViewportPos = {};
    touchWorldPos = {};
    dragDist = 0;
    isDraging = touchDoOnce = false;
    touchTimer = 0;
    prevTouchViewportPos = startTouchPos = deltaTouchPos = gameplayDrag = {};
    deltaTouchPosMag = 0;
    bulletHitPos = {};
}

// The table is built on the first call and shared from then on. Four class-wide fields have no
// entry and stay unseen by its readers: deathsInLevel, deathsLevel, levelAsyncLoad and curTouch.
const FieldTable& RootScript::classFields() {
    static const FieldTable table = {
        HT_STATIC_FIELD(RootScript, bloodEnabled),
        HT_STATIC_FIELD(RootScript, sfxVol),
        HT_STATIC_FIELD(RootScript, musicVol),
        HT_STATIC_FIELD(RootScript, useHealthPoints),
        HT_STATIC_FIELD(RootScript, timer),
        HT_STATIC_FIELD(RootScript, health),
        HT_STATIC_FIELD(RootScript, haveVisitedWorldScene),
        HT_STATIC_FIELD(RootScript, lastPlayedLevel),
        HT_STATIC_FIELD(RootScript, timescale),
        HT_STATIC_FIELD(RootScript, timescaleUnscaled),
        HT_STATIC_FIELD(RootScript, referenceTimescale),
        HT_STATIC_FIELD(RootScript, framesRendered),
        HT_STATIC_FIELD(RootScript, slowMotion),
        HT_STATIC_FIELD(RootScript, doDragAimSlowMotion),
        HT_STATIC_FIELD(RootScript, tap),
        HT_STATIC_FIELD(RootScript, interactiveTap),
        HT_STATIC_FIELD(RootScript, tapPos),
        HT_STATIC_FIELD(RootScript, engagedEnemies),
        HT_STATIC_FIELD(RootScript, invertDrag),
        HT_STATIC_FIELD(RootScript, startFixedDeltaTime),
        HT_STATIC_FIELD(RootScript, thePlayer),
        HT_STATIC_FIELD(RootScript, rootInstance),
        HT_STATIC_FIELD(RootScript, doChangeLevel),
        HT_STATIC_FIELD(RootScript, fadeToBlack),
        HT_STATIC_FIELD(RootScript, touchCount),
        HT_STATIC_FIELD(RootScript, mainTouchActive),
        HT_STATIC_FIELD(RootScript, touchPos),
        HT_STATIC_FIELD(RootScript, touchViewportPos),
        HT_STATIC_FIELD(RootScript, touchWorldPos),
        HT_STATIC_FIELD(RootScript, dragDist),
        HT_STATIC_FIELD(RootScript, isDraging),
        HT_STATIC_FIELD(RootScript, touchTimer),
        HT_STATIC_FIELD(RootScript, touchDoOnce),
        HT_STATIC_FIELD(RootScript, prevTouchViewportPos),
        HT_STATIC_FIELD(RootScript, startTouchPos),
        HT_STATIC_FIELD(RootScript, deltaTouchPos),
        HT_STATIC_FIELD(RootScript, deltaTouchPosMag),
        HT_STATIC_FIELD(RootScript, maxDrag),
        HT_STATIC_FIELD(RootScript, gameplayDrag),
        HT_STATIC_FIELD(RootScript, bulletHitPos),
        HT_STATIC_FIELD(RootScript, haventDiedSinceFirstLevel),
        HT_STATIC_FIELD(RootScript, restartedLevel),
        HT_STATIC_FIELD(RootScript, restartedLevelWhenDead),
    };
    return table;
}

const FieldTable& RootScript::fields() {
    static const FieldTable table = {
        HT_FIELD(RootScript, normalAudioMixerSnapshot),
        HT_FIELD(RootScript, pausedAudioMixerSnapshot),
        HT_FIELD(RootScript, levelCompleteAudioMixerSnapshot),
        HT_FIELD(RootScript, hurtAudioMixerSnapshot),
        HT_FIELD(RootScript, mainMenuAudioMixerSnapshot),
        HT_FIELD(RootScript, levelTimer),
        HT_FIELD(RootScript, theAudioMixer),
        HT_FIELD(RootScript, theme),
        HT_FIELD(RootScript, isStoryLevel),
        HT_FIELD(RootScript, isTutorial),
        HT_FIELD(RootScript, motorcycleLevel),
        HT_FIELD(RootScript, deathColor),
        HT_FIELD(RootScript, virtualJoystickDragNoActionSprite),
        HT_FIELD(RootScript, genericBulletImpactAudioClips),
        HT_FIELD(RootScript, topScoreReference),
        // Level state, readable in reports (a scene may preset it, as a test fixture does).
        HT_FIELD(RootScript, levelCompleted),
        HT_FIELD(RootScript, paused),
        HT_FIELD(RootScript, timerIncreaseInProgress),
        HT_FIELD(RootScript, timerActivated),
        HT_FIELD(RootScript, dead),
        HT_FIELD(RootScript, deadTimer),
        HT_FIELD(RootScript, deathFadeValue),
        HT_FIELD(RootScript, showDeadMenuDoOnce),
        HT_FIELD(RootScript, freezeFrameTimer),
        HT_FIELD(RootScript, playerHasJumped),
        HT_FIELD(RootScript, slowMotionFadeInSpeed),
        HT_FIELD(RootScript, slowMotionFadeOutSpeed),
        HT_FIELD(RootScript, slowMotionTarget),
        HT_FIELD(RootScript, disableInputFrames),
        HT_FIELD(RootScript, mainTouchFingerID),
        HT_FIELD(RootScript, difficultyMultiplier),
        HT_FIELD(RootScript, score),
        HT_FIELD(RootScript, tempScore),
        HT_FIELD(RootScript, multiplier),
        HT_FIELD(RootScript, multiplierTimer),
        HT_FIELD(RootScript, multiplierTimerDoOnce),
    };
    return table;
}

// --- Operations ---------------------------------------------------------------------------------------

void RootScript::FreezeFrame(float nrOfFrames) {
    // Freezes add up but are capped at 10 frames: 7 left plus 5 gives 10. UpdateTimeScale counts
    // them down in unscaled frames, since scaled time stands still meanwhile.
    freezeFrameTimer = mathf::clamp(freezeFrameTimer + nrOfFrames, 0, 10);
}

float RootScript::VolumeStepToDecibels(int step) {
    // Steps 1, 2 and 3 give about -13.3, -6.7 and 0 dB. The formula would leave step 0 audible at
    // -20 dB, hence its own value of -80.
    return step == 0 ? -80.0f : static_cast<float>(step) / 3.0f * 20.0f - 20.0f;
}

void RootScript::SetSFXVolume() {
    Engine::current().mixer("Master").setFloat("SFXVolume", VolumeStepToDecibels(sfxVol));
}

void RootScript::SetMusicVolume() {
    Engine::current().mixer("Master").setFloat("MusicVolume", VolumeStepToDecibels(musicVol));
}

// Loads in the background at low priority while the current level goes on. The scene is held back
// until UpdateFadeAndClock has the screen fully black. Keeping the handle in levelAsyncLoad is
// what lets that step find it.
void RootScript::LoadLevel(int lvlNr) {
    Engine& engine = Engine::current();
    engine.setBackgroundLoadingPriority(LoadPriority::Low);
    levelAsyncLoad = engine.loadSceneAsync(lvlNr);
    levelAsyncLoad->allowSceneActivation = false;
    engine.log().info("Started loading level " + std::to_string(lvlNr));
}

// Only asks for the change; UpdateFadeAndClock carries it out once the screen is black. Unless the
// hero is dead, LoadLevel must have been called before, as otherwise there is nothing to activate
// and the screen stays black.
void RootScript::ChangeLevel() {
    Engine& engine = Engine::current();
    engine.setBackgroundLoadingPriority(LoadPriority::High);
    doChangeLevel = true;
    fadeToBlack = true;
    if (MusicHandlerScript* music = MusicHandlerScript::instance.get())
        if (music->loopedAtleastOnce) music->targetVolume = 0;
    engine.log().info("Do Change Level");
}

// Can be called without a hub. With health points and a screen in the scene, the screen takes
// over, and this method neither sets levelCompleted nor changes the level itself.
void RootScript::completeLevel() {
    RootScript* root = rootInstance.get();
    if (root && root->levelCompleted) return;
    Engine::current().log().info("Level complete");
    LevelCompleteScript* screen = LevelCompleteScript::instance.get();
    if (useHealthPoints && screen) {
        screen->ShowLevelCompleteScreen();
        return;
    }
    // Straight on: the VidevOdiv mode, or a scene without the screen.
    if (root) {
        root->levelCompleted = true;
        root->EndScoreMultiplier();
    }
    ChangeLevel();
}

AudioMixer* RootScript::Mixer() const {
    Engine& engine = Engine::current();
    return engine.hasMixer(theAudioMixer) ? &engine.mixer(theAudioMixer) : nullptr;
}

float RootScript::ScreenWidth() const { return static_cast<float>(Engine::current().screen().width()); }
float RootScript::ScreenHeight() const { return static_cast<float>(Engine::current().screen().height()); }

// --- Lifecycle ----------------------------------------------------------------------------------------

void RootScript::onCreate() {
    // The last level may have ended paused, frozen or slowed, with a time scale down to 0, so
    // normal speed is put back first.
    Engine& engine = Engine::current();
    startFixedDeltaTime = 0.08f;
    referenceTimescale = 1;
    engine.time().setTimeScale(1);
    engine.time().setFixedDeltaTime(0.08f * engine.time().timeScale());
    // Frame factors count in sixtieths of a second: 1/60 s gives 1, 1/30 s gives 2. Speeds given
    // per frame are multiplied by them.
    timescale = engine.time().deltaTime() * 60;
    timescaleUnscaled = engine.time().unscaledDeltaTime() * 60;
    rootInstance = this;
    engine.screen().neverSleep = true;
    engine.screen().targetFrameRate = 60;
    engine.screen().multiTouchSimulatesMouse = false;
}

// Left to onStart so that WorldSettingsScript has applied the theme in its onCreate; PrepareLevel
// records those colours as the ones to return to.
void RootScript::onStart() { PrepareLevel(); }

// The steps depend on their order: the count of engaged enemies decides slow motion,
// UpdateTimeScale moves the scale accordingly, TestDeath may force it to 0, and only then does
// ApplyTime pass it to the engine. While paused, the fade still runs but the steps from
// ReleaseEngagedEnemies on are skipped.
void RootScript::update() {
    Engine& engine = Engine::current();
    ShowTheWay::ApplyFrame(engine);  // before anything reads this frame's input
    if (engine.input().backKeyDown())
        if (PauseMenuScript* menu = PauseMenuScript::pauseMenuScriptInstance.get()) menu->TogglePause();

    // Cleared here because the clock branch is not reached in each frame; readers then see 0
    // seconds instead of an old value.
    clockRanThisFrame = false;
    clockSecondsThisFrame = 0;
    if (framesRendered >= 5) UpdateFadeAndClock();

    if (paused) {
        UpdatePaused();
        // Enemies keep counting themselves while the game is paused; the count is per frame.
        engagedEnemies = 0;
        return;
    }
    pausedDoOnce = false;
    engine.renderSettings().worldStill = false;
    framesRendered += 1;

    ReleaseEngagedEnemies();
    DecideSlowMotion();
    UpdateTimeScale();
    TestDeath();
    UpdateSlowMotionOverlay();
    ApplyTime();
    ComputeFrameFactors();
    UpdateTouchInput();
    if (dead) {
        RunDeathSequence();
    } else {
        RestoreLights();
        if (useHealthPoints) UpdateScoreDisplay();
    }
    // Enemies add themselves again before the next decision, so one that stops counting itself
    // drops out without signing off.
    engagedEnemies = 0;
}

void RootScript::lateUpdate() {
    // A tap holds for exactly one frame: every component's update has seen it by now.
    tap = false;
    interactiveTap = false;
}

void RootScript::onApplicationFocus(bool focused) {
    // On a desktop the window loses the focus when the player turns to another one: the
    // fight must not go on unseen.
    if (!focused) {
        if (PauseMenuScript* menu = PauseMenuScript::pauseMenuScriptInstance.get()) menu->ForcePause();
    } else {
        skipFrameTimescaleAdjustment = true;
    }
}

void RootScript::onApplicationSuspend(bool suspended) {
    if (suspended) {
        if (PauseMenuScript* menu = PauseMenuScript::pauseMenuScriptInstance.get()) menu->ForcePause();
    } else {
        skipFrameTimescaleAdjustment = true;
    }
}

// --- The frame, step by step ----------------------------------------------------------------------------

void RootScript::UpdateFadeAndClock() {
    // Three states exclude one another: fading to black, fading in, and a clear picture. The level
    // clock belongs to the third, so it stands still during both fades.
    Image* fade = blackFade.get();
    float opacity = fade ? fade->color.a : 0;
    if (fadeToBlack) {
        if (opacity < 1) {
            // Unscaled, so the fade also runs in a pause or after a death. From clear to black
            // takes about 34 frames at 60 per second.
            opacity = mathf::clamp01(opacity + 0.03f * timescaleUnscaled);
            if (fade) fade->color = {0, 0, 0, opacity};
        }
        if (opacity >= 1 && doChangeLevel) {
            Engine& engine = Engine::current();
            if (dead) {
                engine.loadScene(0);
            } else if (levelAsyncLoad && levelAsyncLoad->progress() >= 0.9f && !levelAsyncLoad->allowSceneActivation) {
                // Reached once per load: the test needs activation to be still held back, and the
                // next line releases it.
                engine.log().info("Ready to change level");
                levelAsyncLoad->allowSceneActivation = true;
            }
        }
    } else if (opacity > 0) {
        opacity = mathf::clamp01(opacity - 0.025f * timescaleUnscaled);
        if (fade) fade->color = {fade->color.r, fade->color.g, fade->color.b, opacity};
    } else {
        PlayerScript* player = PlayerScript::playerScriptInstance.get();
        bool heroAcceptsInput = player && player->allowPlayerInput;
        if (timerActivated && !paused && heroAcceptsInput && (playerHasJumped || motorcycleLevel) &&
            haveVisitedWorldScene) {
            // timescale / 60 is scaled time in seconds, so slow motion slows the clock too: at a
            // scale of 0.2 a frame of 1/60 s takes off about 0.0033 s.
            timer = mathf::clamp(timer - timescale / 60.0f, 0, 5999);
            clockRanThisFrame = true;
            clockSecondsThisFrame = timescale / 60.0f;
        }
    }
}

void RootScript::UpdatePaused() {
    Engine& engine = Engine::current();
    if (!pausedDoOnce) {
        pausedDoOnce = true;
        SetVirtualJoystickVisible(false);
    }
    engine.time().setTimeScale(0);
    engine.time().setFixedDeltaTime(0);
    engine.renderSettings().worldStill = true;  // nothing in the world moves until the game goes on
    timescale = 0;
    // Goes on during the pause for what must still move, such as the fade. The upper limit keeps
    // one very long frame from counting in full.
    timescaleUnscaled =
        mathf::clamp(engine.time().unscaledDeltaTime(), 0, engine.time().maximumDeltaTime()) * 60.0f;
}

void RootScript::ReleaseEngagedEnemies() {
    auto release = [](Handle<EnemyScript>& side) {
        EnemyScript* e = side.get();
        if (e && (!e->engagedWithPlayer || e->dead)) side.reset();
    };
    release(engagedEnemyLeft);
    release(engagedEnemyRight);
}

void RootScript::DecideSlowMotion() {
    if (engagedEnemies >= 1 || doDragAimSlowMotion) {
        slowMotion = true;
        if (doDragAimSlowMotion) {
            // Aiming wins over a fight: time almost stops while the player chooses a jump.
            slowMotionFadeInSpeed = 0.3f;
            slowMotionFadeOutSpeed = 0.8f;
            slowMotionTarget = 0.05f;
        } else {
            slowMotionFadeInSpeed = 0.2f;
            slowMotionFadeOutSpeed = 0.4f;
            slowMotionTarget = 0.2f;
        }
    } else {
        // The parameters stay, so the release uses the last case's fade-out speed.
        slowMotion = false;
    }
}

void RootScript::UpdateTimeScale() {
    // Damped with the unscaled factor, as a scaled one would shrink with the time scale and hold
    // back the return to normal. From 1 towards 0.2 at speed 0.2, the first frame covers 1 -
    // e^-0.2, about 18 percent, and gives 0.855.
    if (slowMotion)
        referenceTimescale = Dampen::DampUnscaled(slowMotionTarget, referenceTimescale, slowMotionFadeInSpeed);
    else
        referenceTimescale = Dampen::DampUnscaled(1.0f, referenceTimescale, slowMotionFadeOutSpeed);

    // Sound effects drop in pitch with time but stay between 0.3 and 1: a scale of 0.5 gives 0.55,
    // 0.2 gives 0.3, and from about 0.91 up the pitch is normal.
    if (AudioMixer* mixer = Mixer()) mixer->setFloat("SFXPitch", mathf::clamp(referenceTimescale * 1.1f, 0.3f, 1));

    if (freezeFrameTimer > 0) {
        // Overrides the damped value for this frame. After the freeze the damping starts from 0,
        // so time picks up gradually instead of jumping back.
        referenceTimescale = 0;
        freezeFrameTimer -= timescaleUnscaled;
    }
}

void RootScript::TestDeath() {
    bool outOfHealth = useHealthPoints && health <= kHealthEpsilon;
    // A pop-up still carrying a time gain to the clock may save the hero.
    bool outOfTime = !useHealthPoints && timer <= 0 && !timerIncreaseInProgress;
    if (outOfHealth || outOfTime) {
        referenceTimescale = 0;
        dead = true;
    }
    // The pop-up has to raise this again in each frame in which it wants to hold off the death.
    timerIncreaseInProgress = false;
}

void RootScript::UpdateSlowMotionOverlay() {
    Image* overlay = slowMotionScreenCorners.get();
    if (!overlay) return;
    float target = slowMotion ? 1 - referenceTimescale : 0;
    overlay->color.a = Dampen::DampUnscaled(target, overlay->color.a, 0.3f);
}

void RootScript::ApplyTime() {
    Time& time = Engine::current().time();
    time.setTimeScale(referenceTimescale);
    // The physics step shrinks along with time, from 0.08 s to 0.016 s at a scale of 0.2, so the
    // number of steps per real second stays the same and slow motion stays smooth.
    time.setFixedDeltaTime(startFixedDeltaTime * time.timeScale());
}

void RootScript::ComputeFrameFactors() {
    if (skipFrameTimescaleAdjustment) {
        // The long gap of a lost focus or a suspension must not enter any motion.
        skipFrameTimescaleAdjustment = false;
        return;
    }
    Time& time = Engine::current().time();
    timescale = time.deltaTime() * 60.0f;
    timescaleUnscaled = mathf::clamp(time.unscaledDeltaTime(), 0, time.maximumDeltaTime()) * 60.0f;
}

void RootScript::RunDeathSequence() {
    // The block runs once per death; the code below it runs in each dead frame and builds on
    // colours that RestoreLights no longer pulls back.
    if (!deadDoOnce) {
        deadDoOnce = true;
        // Only the hero and the enemies stay lit while the world goes dark and red.
        if (Light* light = dirLight.get()) {
            light->cullingMask = 1 << 9;
            light->node().setRotation(Quat::identity());
            light->intensity = 2;
            light->color = Rgba::white();
        }
        if (Light* light = charLightL.get()) light->cullingMask = 1 << 10;
        if (Light* light = charLightR.get()) light->cullingMask = 1 << 10;
        if (PlayerScript* player = PlayerScript::playerScriptInstance.get()) {
            if (Animator* animator = player->theAnimator.get()) {
                // The time scale is 0 by now, so an animation on scaled time would not move.
                animator->updateMode = AnimationUpdate::UnscaledTime;
                animator->setBool("Dead", true);
                animator->play("Dead");
            }
            if (SceneNode* visuals = player->theVisuals.get()) visuals->setLocalRotation(Quat::euler(0, 180, 0));
        }
        if (SceneNode* hero = thePlayer.get()) hero->setRotation(Quat::identity());
        // A death in a demonstration is not the player's: it counts for nothing.
        if (ShowTheWay::active) {
            ShowTheWay::Reset();  // the death menu follows as always
        } else {
            haventDiedSinceFirstLevel = false;
            ++deathsInLevel;
        }
        if (useHealthPoints)
            if (CanvasGroup* flash = multiplierFlashScreenCanvasGroup.get()) flash->alpha = 0;
    }

    deadTimer += timescaleUnscaled;
    // At 60 frames per second a tap opens the menu after 1.5 seconds, and without one it opens by
    // itself after 3.
    if (deadTimer > 90 && (tap || deadTimer > 180) && !showDeadMenuDoOnce) {
        showDeadMenuDoOnce = true;
        if (PauseMenuScript* menu = PauseMenuScript::pauseMenuScriptInstance.get())
            menu->ShowDeathScreen();
        else
            paused = true;  // no menu in this scene: the world stays stopped all the same
    }

    deathFadeValue = mathf::clamp01(deathFadeValue + timescaleUnscaled / 120.0f);
    float v = deathFadeValue;
    RenderSettings& rs = Engine::current().renderSettings();
    // Each step blends from the colour already reached, not from the starting one, so the change
    // runs faster than v alone suggests and ends exactly on the target at v = 1.
    rs.fogColor = Rgba::lerp(rs.fogColor, deathColor, v);
    rs.ambientSkyColor = Rgba::lerp(rs.ambientSkyColor, Rgba::black(), v);
    rs.ambientEquatorColor = Rgba::lerp(rs.ambientEquatorColor, deathColor, v);
    rs.ambientGroundColor = Rgba::lerp(rs.ambientGroundColor, Rgba::black(), v);
}

void RootScript::RestoreLights() {
    if (motorcycleLevel) {
        // Example: a moveSpeed of 0.5 at a factor of 1 turns the lights by 10 degrees in one
        // frame.
        float degrees = MotorcycleLevelMoveScript::moveSpeed * 20.0f * timescale;
        for (Light* light : {charLightL.get(), charLightR.get()})
            if (light) light->node().setRotation(Quat::angleAxis(degrees, Vec3::right()) * light->node().rotation());
    }
    auto restore = [](Light* light, Rgba startColor, float startIntensity) {
        if (!light) return;
        // Pulls whatever a flash has changed back to the values PrepareLevel recorded, by about 26
        // percent of the remaining distance per frame at normal speed. Damp uses the scaled
        // factor, so the return slows down with time.
        light->color = Dampen::Damp(startColor, light->color, 0.3f);
        light->intensity = mathf::clamp(Dampen::Damp(startIntensity, light->intensity, 0.3f), 0, 20);
    };
    restore(dirLight.get(), dirLightStartColor, dirLightStartIntensity);
    restore(charLightL.get(), charLightLStartColor, charLightLStartIntensity);
    restore(charLightR.get(), charLightRStartColor, charLightRStartIntensity);
    RenderSettings& rs = Engine::current().renderSettings();
    // Other code may overwrite these settings for a moment, but they drift back from the next
    // frame on; a lasting change also needs the start values altered.
    rs.fogColor = Dampen::Damp(startFogColor, rs.fogColor, 0.3f);
    rs.ambientSkyColor = Dampen::Damp(startAmbientSkyColor, rs.ambientSkyColor, 0.3f);
    rs.ambientEquatorColor = Dampen::Damp(startAmbientEquatorColor, rs.ambientEquatorColor, 0.3f);
    rs.ambientGroundColor = Dampen::Damp(startAmbientGroundColor, rs.ambientGroundColor, 0.3f);
}

}  // namespace ht
