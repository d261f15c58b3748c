#pragma once
// The hub of every level: global game state, the frame clock and slow motion, the fade,
// the death sequence, level start-up and change, and touch input. Its class-wide fields
// outlive scenes and carry the game's state from one scene to the next.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/fields.hpp"
#include "platform/physics2d.hpp"
#include "platform/services.hpp"
#include "platform/storage.hpp"

namespace ht {

/// Room in the list for count more members (growing as the list would by itself).
template <class T>
void KeepRoomAhead(std::vector<T>& list, int count) {
    const size_t needed = list.size() + static_cast<size_t>(count);
    if (needed > list.capacity()) list.reserve(std::max(needed, 2 * list.capacity()));
}

/// Adds a member that has started to one of the level's lists, keeping room for the members
/// made ahead (counted in stillAhead) that have yet to start, so that their joining in play
/// allocates nothing.
template <class T>
void JoinStartedList(std::vector<T>& list, T member, int& stillAhead, bool madeAhead) {
    if (madeAhead && stillAhead > 0) --stillAhead;
    KeepRoomAhead(list, 1 + stillAhead);
    list.push_back(std::move(member));
}

/// Counts one more member made ahead, and makes room for it in the list now.
template <class T>
void CountMadeAhead(std::vector<T>& list, int& stillAhead) {
    stillAhead += 1;
    KeepRoomAhead(list, stillAhead);
}

class Image;
class RectTransform;
class CanvasGroup;
class Label;
class Light;
class Camera;
class AudioSource;
class AudioMixer;
class ParticleSystem;
class Animation;
class EnemyScript;
class CameraScript;
class PlayerScript;
class TapScript;

class RootScript : public Component {
public:
    HT_COMPONENT(RootScript)
    /// The hub's per-frame step runs before every other component's.
    static constexpr int kExecutionOrder = -1000;
    int executionOrder() const override { return kExecutionOrder; }

    // --- Class-wide state (kept across scenes) ----------------------------------------------
    static int bloodEnabled;
    static int sfxVol;    // 0..3
    static int musicVol;  // 0..3
    static bool useHealthPoints;  // true: regular mode; false: the VidevOdiv clock mode
    static float timer;           // VidevOdiv clock, seconds left
    static float health;
    /// Health points within this of 0 count as none: tenths of damage do not add up exactly.
    static constexpr float kHealthEpsilon = 1e-4f;
    /// The smallest damage the hero takes (the wire's tenth of a point); what a hit leaves
    /// below it is float error, not health.
    static constexpr float kSmallestDamageStep = 0.1f;
    static bool haveVisitedWorldScene;
    /// Deaths in the level of build index deathsLevel since it was last entered from elsewhere.
    static int deathsInLevel;
    static int deathsLevel;
    static int lastPlayedLevel;
    static float timescale;          // scaled frame time × 60
    static float timescaleUnscaled;  // unscaled frame time (capped) × 60
    static float referenceTimescale; // the game's speed of time, 0..1
    static int framesRendered;
    static bool slowMotion;
    static bool doDragAimSlowMotion;
    static bool tap;
    static bool interactiveTap;
    static Vec3 tapPos;
    static int engagedEnemies;
    static bool invertDrag;
    static float startFixedDeltaTime;
    static Handle<SceneNode> thePlayer;
    static Handle<RootScript> rootInstance;
    static bool doChangeLevel;
    static bool fadeToBlack;
    static std::shared_ptr<AsyncLoad> levelAsyncLoad;
    // Touch input
    static int touchCount;
    static bool mainTouchActive;
    static TouchSample curTouch;
    static Vec2 touchPos;          // pixels
    static Vec2 touchViewportPos;  // 0..1
    static Vec3 touchWorldPos;
    static float dragDist;
    static bool isDraging;
    static float touchTimer;  // unscaled frames since the main finger went down
    static bool touchDoOnce;
    static Vec2 prevTouchViewportPos;
    static Vec2 startTouchPos;
    static Vec2 deltaTouchPos;
    static float deltaTouchPosMag;
    static float maxDrag;
    static Vec2 gameplayDrag;
    // Shots
    static Vec3 bulletHitPos;
    // Per-game flags
    static bool haventDiedSinceFirstLevel;
    static bool restartedLevel;
    static bool restartedLevelWhenDead;

    /// The running level is a motorcycle stage (false when no level runs).
    static bool InMotorcycleLevel() {
        RootScript* root = rootInstance.get();
        return root && root->motorcycleLevel;
    }
    /// Every class-wide field, by name (the state report lists them).
    static const FieldTable& classFields();
    /// Puts every class-wide field back to its value at program start (tests, new games).
    static void ResetClassFields();
    /// The time, touch and frame state a first try of a level starts from.
    static void ResetFrameState();

    // --- Designer-set fields ------------------------------------------------------------------
    ResourceRef normalAudioMixerSnapshot, pausedAudioMixerSnapshot, levelCompleteAudioMixerSnapshot,
        hurtAudioMixerSnapshot, mainMenuAudioMixerSnapshot;
    float levelTimer = 15;
    std::string theAudioMixer = "Master";
    int theme = 0;
    bool isStoryLevel = false;
    bool isTutorial = false;
    bool motorcycleLevel = false;
    float slowMotionFadeInSpeed = 0.2f, slowMotionFadeOutSpeed = 0.4f, slowMotionTarget = 0.2f;
    Rgba deathColor{0.8773585f, 0.308085f, 0.2193396f, 1};
    std::string virtualJoystickDragNoActionSprite;
    std::vector<std::string> genericBulletImpactAudioClips;
    float topScoreReference = 15000;

    // --- Level state --------------------------------------------------------------------------
    bool levelCompleted = false;
    bool paused = false;
    bool pausedDoOnce = false;
    bool timerIncreaseInProgress = false;
    bool timerActivated = false;
    /// The VidevOdiv clock counted this frame (the frames a best run keeps), and by how many
    /// seconds.
    bool clockRanThisFrame = false;
    float clockSecondsThisFrame = 0;
    bool dead = false;
    bool deadDoOnce = false;
    float deadTimer = 0;
    float deathFadeValue = 0;
    bool showDeadMenuDoOnce = false;
    Handle<EnemyScript> engagedEnemyLeft, engagedEnemyRight;
    /// Every enemy of the level, in the order they started.
    std::vector<Handle<EnemyScript>> enemyList;
    /// Enemies made ahead of their start (waiting in a wave, behind a door) not yet in the list.
    int enemiesAhead = 0;
    float freezeFrameTimer = 0;
    bool playerHasJumped = false;
    bool skipFrameTimescaleAdjustment = false;
    float disableInputFrames = 0;
    float playerForceSlideDir = 0;
    int mainTouchFingerID = -1;
    bool dontCheckForSafeToTouchArea = false;
    float difficultyMultiplier = 1;
    LayerSet layerMask, layerMaskEnemyBullet;
    int enemyEngagementsSinceMediumDifficultyType = 0;
    int enemyEngagementsSinceHardDifficultyType = 0;
    SyncedInt lvlReached, lvlReachedVidevOdiv, lastLvlPlayedSave;
    // Score: banked (a whole number), the running chain's pot and multiplier (its kills), and
    // the chain's timer, 0..1, where 1 lasts 360 scaled frames.
    float score = 0, tempScore = 0, multiplier = 0, multiplierTimer = 0;
    /// The running chain's start has been shown (ticking started, labels lit).
    bool multiplierTimerDoOnce = false;
    /// Set each frame by enemies that want the score display dimmed; cleared after use.
    bool dimScoreHud = false;

    // --- Bound at start-up ----------------------------------------------------------------------
    Handle<Image> slowMotionScreenCorners, blackFade, virtualJoystickImage;
    Handle<SceneNode> uiCanvasTransform;
    Handle<RectTransform> virtualJoystick, virtualJoystickCancel, virtualJoystickStick;
    std::string virtualJoystickStartSprite;
    Handle<Light> dirLight, charLightL, charLightR;
    Rgba dirLightStartColor, charLightLStartColor, charLightRStartColor;
    float dirLightStartIntensity = 1, charLightLStartIntensity = 1, charLightRStartIntensity = 1;
    Rgba startFogColor, startAmbientSkyColor, startAmbientEquatorColor, startAmbientGroundColor;
    Handle<Camera> mainCamera;
    Handle<CameraScript> cameraScript;
    Handle<SceneNode> bulletImpactAudioTransform, bulletWooshAudioTransform, explosionAudioTransform;
    Handle<AudioSource> bulletImpactAudio, bulletWooshAudio, explosionAudio;
    Handle<SceneNode> scoreHud;
    Handle<CanvasGroup> scoreHudCanvasGroup, multiplierFlashScreenCanvasGroup;
    Handle<Label> scoreText, tempScoreText, multiplierText, multiplierFlashScreenText;
    Handle<Image> multiplierTimerCircle;
    Handle<AudioSource> multiplierGetSound, scoreMultiplierSound;
    std::vector<Collider2D*> fireBulletPointTest;
    std::vector<Handle<SceneNode>> bulletList, missileList;
    /// Every shootable target of the level, in registration order; entries of destroyed
    /// targets stay and test empty.
    std::vector<Handle<TapScript>> allTapScripts;
    /// Targets made ahead of their start not yet in the list.
    int tapScriptsAhead = 0;
    int bulletNr = 0, missileNr = 0;
    Handle<ParticleSystem> sparkParticle, sparkParticle2, particles1, particles2, particles3, particles4, particles5;
    Handle<ParticleSystem> explosionParticle1, explosionParticle2, explosionParticle3, explosionParticle4,
        explosionParticle5;
    Handle<ParticleSystem> bloodParticles, bloodParticlesSmall, deadParticles, deadParticles2;
    Handle<SceneNode> muzzleFlash;
    Handle<Animation> muzzleFlashAnim;

    // --- Operations -------------------------------------------------------------------------------
    /// Stops time for nrOfFrames more unscaled frames, at most 10 in all.
    void FreezeFrame(float nrOfFrames);
    /// Sets the mixer "Master"'s "SFXVolume" (or "MusicVolume") from the volume step.
    static void SetSFXVolume();
    static void SetMusicVolume();
    /// The mixer level in dB of a volume step 0..3.
    static float VolumeStepToDecibels(int step);
    /// Starts the background load of a scene; it waits for ChangeLevel to activate.
    static void LoadLevel(int lvlNr);
    /// Fades to black and then lets the loaded scene replace this one.
    static void ChangeLevel();
    /// The level is won (the exit door's call, after it started the next level's load): the
    /// level-complete screen in the regular mode, or straight on to the next level in the
    /// VidevOdiv mode and in scenes without that screen.
    /// Records the level as complete (levelCompleted) and banks the running chain either way.
    static void completeLevel();
    /// Resolves one shot at once from the muzzle to the aimed point and shows its streak. A named
    /// target is hit without any collision test. The rocket weapon's friendly shots fire a missile.
    void FireBullet(Vec3 from, Vec3 to, float strength, bool friendly, bool isBouncedBullet,
                    TapScript* ignoreCollisionIfTapScriptDefined = nullptr);
    /// Blast effects, and hits on every target within 3 world units (both sides alike).
    void Explode(Vec3 pos);
    /// The shared muzzle flash at pos, pointing along dir.
    void FireMuzzleFlash(Vec3 pos, Vec3 dir);
    /// Sparks along the shot (dir) and along the surface normal (surfaceDir).
    void EmitSpark(Vec3 pos, Vec3 dir, Vec3 surfaceDir);
    /// Banks the running chain: score += pot × multiplier (rounded, halves to even), and the
    /// chain starts afresh. A multiplier above 1 flashes on screen unless the level is complete
    /// or the hero is dead. Called when the chain's timer runs out, at start-up, when the hero
    /// is hurt and when the level-complete screen opens.
    void EndScoreMultiplier();
    /// Points into the chain's pot: a hit (refills the timer by amount / 300) or a kill
    /// (increaseMultiplier: the multiplier grows by one and the timer is full again; x15 and
    /// x25 unlock their achievements). pos (world units) is where the points pop up.
    void GiveScore(float amount, bool increaseMultiplier, Vec3 pos);
    /// True when the score display, as shown, covers part of an enemy's marker: the display
    /// then dims so that it hides no one.
    bool ScoreDisplayHides(const RectTransform& marker) const;
    /// A number as the player reads it, digits grouped by the current language code:
    /// "1,234,567" ("en"), "1.234" ("de"), "1 234" ("fr"), "1234" ("ru"; "es" up to 4 digits).
    static std::string addCommasToNumber(float nr);

    /// True when a viewport position (0..1) may start a touch: not in the 5 % border strip,
    /// except the upper right strip while a speech bubble shows its continue button.
    bool viewportPosWithinSafeToTouchArea(Vec2 pos) const;
    bool pixelPosWithinSafeToTouchArea(Vec2 pos) const;
    /// This frame's touch with that finger id, or an empty touch with id −1.
    TouchSample GetTouchByFingerID(int id) const;

    // --- Lifecycle ------------------------------------------------------------------------------
    void onCreate() override;
    void onStart() override;
    void update() override;
    void lateUpdate() override;
    void onApplicationFocus(bool focused) override;
    void onApplicationSuspend(bool suspended) override;

private:
    void PrepareLevel();
    void UpdateFadeAndClock();
    void UpdatePaused();
    void ReleaseEngagedEnemies();
    void DecideSlowMotion();
    void UpdateTimeScale();
    void TestDeath();
    void UpdateSlowMotionOverlay();
    void ApplyTime();
    void ComputeFrameFactors();
    void UpdateTouchInput();
    void RunDeathSequence();
    void RestoreLights();
    void UpdateScoreDisplay();
    void SetVirtualJoystickVisible(bool visible);
    void PlaceVirtualJoystick(Vec2 aimDirection);
    void ChooseMusic();
    void BindScoreDisplay();
    void BindEffects();
    void CreatePools();
    /// The next pooled streak or missile, in turn, whether or not it is still in use.
    SceneNode* GetNextBullet();
    SceneNode* GetNextMissile();
    AudioMixer* Mixer() const;
    float ScreenWidth() const;
    float ScreenHeight() const;
};

}  // namespace ht
