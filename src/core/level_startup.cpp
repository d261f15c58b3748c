// The hub's preparation of a level, before its first frame: music, progress, scene
// bindings, pools, difficulty and the per-level state.
#include "camera/camera_script.hpp"
#include "core/root_script.hpp"
#include "core/scene_bindings.hpp"
#include "core/show_the_way.hpp"
#include "frontend/achievements_check_script.hpp"
#include "frontend/credits_script.hpp"
#include "frontend/music_handler_script.hpp"
#include "hud/jump_tutorial_script.hpp"
#include "platform/animation.hpp"
#include "platform/audio.hpp"
#include "platform/particles.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"
#include "player/ghost_run_script.hpp"

namespace ht {

// Runs once per level from the hub's onStart. The order matters: the music handler must exist
// before ChooseMusic, the score node before BindScoreDisplay, and restartedLevel may be cleared
// only after ChooseMusic has read it. Class-wide fields survive a scene change, so those that
// steer a single level are set again here.
void RootScript::PrepareLevel() {
    Engine& engine = Engine::current();
    Scene& scene = engine.activeScene();

    // The music's handler draws its first track from the level's random numbers; when the map's
    // handler plays on, the level takes that draw all the same, so a level's numbers run the same
    // whether it was loaded alone or reached from the map.
    if (!MusicHandlerScript::instance)
        engine.instantiate("MusicHandler").setName("MusicHandler");
    else
        engine.random().value();

    // Reached levels are kept apart for the two modes and under Highest, whereas the last level
    // played goes under Latest, since replaying an early level must be able to lower it.
    lvlReached = SyncedInt("levelReached", SyncPolicy::Highest, 0);
    lvlReachedVidevOdiv = SyncedInt("levelReachedVidevOdiv", SyncPolicy::Highest, 0);
    lastLvlPlayedSave = SyncedInt("lastLvlPlayed", SyncPolicy::Latest, 0);

    // These four flags are class-wide and still hold what the previous level left. With
    // fadeToBlack still true the new level would fade out instead of in, and doChangeLevel would
    // then ask for another scene change.
    doChangeLevel = false;
    fadeToBlack = false;
    slowMotion = false;
    doDragAimSlowMotion = false;

    Rect safe = engine.screen().safeArea();
    // True only when the safe area covers the whole screen. On a 2400 by 1080 screen, a safe area
    // starting at x = 100 makes it false, and so does one that ends short of the right or top
    // edge.
    dontCheckForSafeToTouchArea = safe.xMax() >= ScreenWidth() && safe.yMax() >= ScreenHeight() && safe.x <= 0 &&
                                  safe.y <= 0;

    CreditsScript::showCredits = false;

    // Must come before restartedLevel is cleared at the end, as a restart keeps the song that is
    // playing.
    ChooseMusic();

    SceneNode& hub = node();
    bulletImpactAudioTransform = RequireNode(hub.find("BulletImpactAudio"), "the hub's BulletImpactAudio");
    bulletImpactAudio = RequireComponent<AudioSource>(bulletImpactAudioTransform.get(), "impact sound");
    bulletWooshAudioTransform = RequireNode(hub.find("BulletWooshAudio"), "the hub's BulletWooshAudio");
    bulletWooshAudio = RequireComponent<AudioSource>(bulletWooshAudioTransform.get(), "fly-by sound");
    explosionAudioTransform = RequireNode(hub.find("ExplosionAudio"), "the hub's ExplosionAudio");
    explosionAudio = RequireComponent<AudioSource>(explosionAudioTransform.get(), "explosion sound");
    scoreHud = RequireNode(scene.find("HUD/Canvas/SafeArea/Score"), "HUD/Canvas/SafeArea/Score");

    lastPlayedLevel = scene.buildIndex();
    // The death count belongs to one level and survives its restarts: two deaths in level 4 still
    // count as 2 when level 4 loads again, and drop to 0 when level 5 loads.
    if (deathsLevel != lastPlayedLevel) {
        deathsLevel = lastPlayedLevel;
        deathsInLevel = 0;
        ShowTheWay::Reset();
    }
    ShowTheWay::ended = false;  // a new try, or the demonstration starting
    if (ShowTheWay::active) ShowTheWay::LevelStarted();
    lastLvlPlayedSave.setValue(lastPlayedLevel);

    if (useHealthPoints) {
        BindScoreDisplay();
        EndScoreMultiplier();
        if (CanvasGroup* flash = multiplierFlashScreenCanvasGroup.get()) flash->alpha = 0;
        if (lvlReached.value() < lastPlayedLevel) lvlReached.setValue(lastPlayedLevel);
    } else {
        if (SceneNode* s = scoreHud.get()) s->setActive(false);
        if (SceneNode* flash = scene.find("HUD/Canvas/MultiplierFlashScreen")) flash->setActive(false);
        if (lvlReachedVidevOdiv.value() < lastPlayedLevel) {
            lvlReachedVidevOdiv.setValue(lastPlayedLevel);
            engine.log().info("Setting lvlReachedVidevOdiv.Value to: " + std::to_string(lvlReachedVidevOdiv.value()));
        }
    }

    engine.cloudStore().save();
    AchievementsCheckScript::DoLevelCheck(lastPlayedLevel, useHealthPoints, false);

    int sceneCount = engine.sceneCountInBuild() > 0 ? engine.sceneCountInBuild() : 1;
    // Grows with the build index from 0.7 towards 1.1: level 10 of 20 scenes gives 0.7 + 0.5 * 0.4
    // = 0.9. The count above is at least 1, which keeps the division defined.
    difficultyMultiplier = 0.7f + static_cast<float>(lastPlayedLevel) / static_cast<float>(sceneCount) * 0.4f;
    // Comes after the general formula because the tutorial's fixed 0.2 replaces it, and after
    // BindScoreDisplay because the score node is hidden again.
    if (isTutorial) {
        haventDiedSinceFirstLevel = true;
        difficultyMultiplier = 0.2f;
        if (SceneNode* s = scoreHud.get()) s->setActive(false);
    }

    // The two masks differ in one layer only: 10 is in the first, 9 in the second.
    layerMask = LayerSet::of({8, 10, 12, 13, 16});
    layerMaskEnemyBullet = LayerSet::of({8, 9, 12, 13, 16});

    thePlayer = RequireNode(scene.find("Player"), "Player");
    SceneNode* cameraNode = RequireNode(scene.find("Main Camera"), "Main Camera");
    mainCamera = RequireComponent<Camera>(cameraNode, "main camera");
    cameraScript = cameraNode ? cameraNode->getComponent<CameraScript>() : nullptr;
    slowMotionScreenCorners = RequireComponent<Image>(
        RequireNode(scene.find("HUD/Canvas/SlowMotionScreenCorners"), "HUD/Canvas/SlowMotionScreenCorners"),
        "slow-motion overlay");
    uiCanvasTransform = RequireNode(scene.find("HUD/Canvas"), "HUD/Canvas");
    SceneNode* canvas = uiCanvasTransform.get();
    blackFade = RequireComponent<Image>(canvas ? RequireNode(canvas->find("BlackFade"), "HUD/Canvas/BlackFade") : nullptr,
                                        "fade image");
    // Starts fully black. update leaves the fade alone for the first frames, then
    // UpdateFadeAndClock lowers the alpha by 0.025 per frame, so the picture is clear after about
    // 40 more frames at 60 per second.
    if (Image* fade = blackFade.get()) fade->color = Rgba::black();

    if (canvas) {
        virtualJoystick = RequireComponent<RectTransform>(RequireNode(canvas->find("VirtualJoystick"), "HUD/Canvas/VirtualJoystick"), "joystick ring");
        virtualJoystickCancel = RequireComponent<RectTransform>(RequireNode(canvas->find("VirtualJoystickCancel"), "HUD/Canvas/VirtualJoystickCancel"), "joystick start marker");
        virtualJoystickStick = RequireComponent<RectTransform>(RequireNode(canvas->find("Stick"), "HUD/Canvas/Stick"), "joystick knob");
    }
    SetVirtualJoystickVisible(false);
    if (RectTransform* ring = virtualJoystick.get()) {
        virtualJoystickImage = ring->node().getComponent<Image>();
        if (Image* image = virtualJoystickImage.get()) virtualJoystickStartSprite = image->sprite;
    }

    fireBulletPointTest.assign(10, nullptr);

    CreatePools();

    // The tutorial's overlay starts hidden; its tips are laid out now rather than as it appears.
    for (int i = 0; i < scene.rootCount(); ++i)
        if (JumpTutorialScript* tutorial = scene.root(i)->getComponentInChildren<JumpTutorialScript>()) tutorial->PrepareTips();

    // Binds a light and remembers its colour and intensity as the values RestoreLights returns to.
    // When the light is missing, the start values keep what they had and RestoreLights skips it.
    auto bindLight = [&](const char* path, Handle<Light>& light, Rgba& startColor, float& startIntensity) {
        light = RequireComponent<Light>(RequireNode(scene.find(path), path), "level light");
        if (Light* l = light.get()) {
            startColor = l->color;
            startIntensity = l->intensity;
        }
    };
    bindLight("World1Settings/DirLight", dirLight, dirLightStartColor, dirLightStartIntensity);
    bindLight("World1Settings/CharLightL", charLightL, charLightLStartColor, charLightLStartIntensity);
    bindLight("World1Settings/CharLightR", charLightR, charLightRStartColor, charLightRStartIntensity);
    const RenderSettings& rs = engine.renderSettings();
    startFogColor = rs.fogColor;
    startAmbientSkyColor = rs.ambientSkyColor;
    startAmbientEquatorColor = rs.ambientEquatorColor;
    startAmbientGroundColor = rs.ambientGroundColor;

    BindEffects();

    timerActivated = !useHealthPoints;
    // The clock is class-wide and would otherwise carry on from the previous level's remaining
    // time.
    timer = levelTimer;
    if (timerActivated && !node().getComponent<GhostRunScript>()) node().addComponent<GhostRunScript>();

    // Both draws come from the same random sequence as the music draw at the top; adding, removing
    // or reordering a draw shifts the later numbers of the level.
    enemyEngagementsSinceMediumDifficultyType = engine.random().range(0, 3);
    enemyEngagementsSinceHardDifficultyType = engine.random().range(0, 2);

    // Restarts the wait before the fade and the clock, which update holds back until five unpaused
    // frames have passed.
    framesRendered = 0;
    restartedLevel = false;
    restartedLevelWhenDead = false;
}

// The first matching kind wins, so a tutorial that is also a story level gets song 0. A restarted
// level skips the choice and lets the song go on. Without a handler nothing happens.
void RootScript::ChooseMusic() {
    MusicHandlerScript* music = MusicHandlerScript::instance.get();
    if (!music) return;
    if (!restartedLevel) {
        if (isTutorial) music->PlaySong(0);
        else if (motorcycleLevel) music->PlayMotorcycleSong();
        else if (isStoryLevel) music->PlayStoryMusic();
        else music->NextSong(false);
    }
    // Set on a restart too, because ChangeLevel may have turned the target down to 0.
    music->targetVolume = 1;
}

// Called only with health points on, and after PrepareLevel has bound scoreHud. Without that node
// it returns early and leaves the handles as they were.
void RootScript::BindScoreDisplay() {
    SceneNode* score = scoreHud.get();
    if (!score) return;
    scoreHudCanvasGroup = score->getComponent<CanvasGroup>();
    scoreText = RequireComponent<Label>(RequireNode(score->find("ScoreText"), "Score/ScoreText"), "banked score");
    tempScoreText = RequireComponent<Label>(RequireNode(score->find("TempScoreText"), "Score/TempScoreText"), "chain pot");
    multiplierText = RequireComponent<Label>(RequireNode(score->find("MultiplierText"), "Score/MultiplierText"), "multiplier");
    SceneNode* circle = RequireNode(score->find("MultiplierTimerCircle"), "Score/MultiplierTimerCircle");
    multiplierTimerCircle = RequireComponent<Image>(circle, "chain timer");
    multiplierGetSound = RequireComponent<AudioSource>(score, "multiplier sound");
    scoreMultiplierSound = RequireComponent<AudioSource>(circle, "chain tick sound");
    Scene& scene = Engine::current().activeScene();
    SceneNode* flash = RequireNode(scene.find("HUD/Canvas/MultiplierFlashScreen"), "HUD/Canvas/MultiplierFlashScreen");
    multiplierFlashScreenCanvasGroup = RequireComponent<CanvasGroup>(flash, "multiplier flash");
    multiplierFlashScreenText = RequireComponent<Label>(
        RequireNode(scene.find("HUD/Canvas/MultiplierFlashScreen/Text"), "HUD/Canvas/MultiplierFlashScreen/Text"),
        "multiplier flash text");
}

// Creates the projectiles up front and switches them off, so a shot can reuse a node instead of
// creating one. Both lists are emptied first and both running numbers return to 0, which keeps
// list and number in step.
void RootScript::CreatePools() {
    Engine& engine = Engine::current();
    bulletList.clear();
    missileList.clear();
    for (int i = 0; i < 20; ++i) {
        SceneNode& bullet = engine.instantiate("Bullet");
        bullet.setActive(false);
        bulletList.emplace_back(&bullet);
    }
    for (int i = 0; i < 8; ++i) {
        SceneNode& missile = engine.instantiate("Missile");
        missile.setActive(false);
        missileList.emplace_back(&missile);
    }
    bulletNr = 0;
    missileNr = 0;
}

void RootScript::BindEffects() {
    SceneNode& hub = node();
    auto emitter = [&](const char* name) -> ParticleSystem* {
        return RequireComponent<ParticleSystem>(RequireNode(hub.find(name), std::string("the hub's ") + name), "effect emitter");
    };
    sparkParticle = emitter("SparkParticle");
    sparkParticle2 = emitter("SparkParticle2");
    explosionParticle1 = emitter("ExplosionParticle1");
    explosionParticle2 = emitter("ExplosionParticle2");
    explosionParticle3 = emitter("ExplosionParticle3");
    explosionParticle4 = emitter("ExplosionParticle4");
    explosionParticle5 = emitter("ExplosionParticle5");
    bloodParticles = emitter("BloodParticle");
    bloodParticlesSmall = emitter("BloodParticleSmall");
    deadParticles = emitter("DeadParticle");
    deadParticles2 = emitter("DeadParticle2");

    muzzleFlash = RequireNode(Engine::current().activeScene().find("Root/MuzzleFlash"), "Root/MuzzleFlash");
    SceneNode* flash = muzzleFlash.get();
    if (!flash) return;
    muzzleFlashAnim = RequireComponent<Animation>(flash, "muzzle flash animation");
    Handle<ParticleSystem>* slots[] = {&particles1, &particles2, &particles3, &particles4, &particles5};
    for (int i = 0; i < 5; ++i) {
        // Children are numbered from 1 and the slots from 0: i = 0 binds Particle1 to particles1,
        // i = 4 binds Particle5 to particles5. The order of the slots array must therefore follow
        // the names.
        std::string name = "Particle" + std::to_string(i + 1);
        *slots[i] = RequireComponent<ParticleSystem>(RequireNode(flash->find(name), "Root/MuzzleFlash/" + name), "muzzle flash emitter");
    }
}

}  // namespace ht
