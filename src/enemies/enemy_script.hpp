#pragma once
// The enemy brain shared by every enemy: when it notices the hero, when it engages him, its
// countdown to a shot, its hits and its death. It owns the enemy's on-screen marker (ring,
// radial countdown, a fan of health dots, exclamation marks) and the hub's engagement
// bookkeeping. It never moves a living enemy and never fires: it raises doShoot for one frame
// and the body fires.

#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/engine.hpp"
#include "platform/math.hpp"
#include "platform/physics2d.hpp"

namespace ht {

class AudioSource;
class CapsuleCollider2D;
class Image;
class MeshRenderer;
class RectTransform;
class SceneNode;
class TapScript;

class EnemyScript : public Component {
public:
    HT_COMPONENT(EnemyScript)
    /// The template of the marker drawn over an enemy on the interface (ring, countdown, dots).
    static constexpr const char* kMarkerTemplate = "UI/EnemyHighlighter";
    /// After the targets, so that this frame's tap has been given to the nearest one.
    int executionOrder() const override { return 1; }

    // --- Designer-set ---------------------------------------------------------------------------
    std::vector<std::string> deathAudioClips;
    /// Hit points; lowered by hits, never below 0.
    int health = 1;
    /// The body may patrol only when set.
    bool allowWalking = false;
    /// Level-authoring aid only; the game never reads it.
    bool autoWalkDist = false;
    /// Ends of the patrol range as x offsets from the start position (world units).
    float walkDistR = 0, walkDistL = 0;
    /// 0: unlimited; otherwise an enemy that has not spotted the hero looks only this far (world units).
    float clampDetectDist = 0;
    /// Speed factor of the shoot timer (0 is taken as 1).
    float reactionTimeMultiplier = 1;
    /// Countdown colours for difficulty 1, 2 and 3.
    std::vector<Rgba> difficultyColors;
    /// Shown instead of the single exclamation mark at difficulty 3.
    std::string doubleExclamationMark;

    // --- State ------------------------------------------------------------------------------------
    Handle<AudioSource> deathAudioSource, gunShotSound;
    int maxHealth = 0;
    Handle<SceneNode> thePlayer;
    float playerDist = 0;
    float playerCheckTimer = 0;
    bool playerSpotted = false;
    bool canSeePlayer = false;
    bool canSeePlayerDoOnce = false;
    bool engagedWithPlayer = false;
    /// Frames since the enemy was last engaged or hit.
    float timeSincePlayerSeen = 0;
    LayerSet layerMaskLevel;
    /// 1.5..1 reaction, 1..0 countdown, below 0 the shot, then recoil to −0.5.
    float shootTimer = 1;
    /// Countdown length in frames at difficulty multiplier 1.
    float shootTimerMax = 11;
    /// True during exactly one frame per shot.
    bool doShoot = false;
    bool shootDoOnce = false;
    bool dead = false;
    bool deadDoOnce = false;
    /// Degrees per frame.
    float deadSpinVel = 0;
    /// World units per frame.
    Vec3 deadVel;
    Handle<MeshRenderer> theMeshRenderer;
    Handle<SceneNode> uiHighlighterObj;
    Handle<RectTransform> uiHighlighter, uiOuterCircleTransform, exclamationMark;
    Handle<Image> uiOuterCircle, uiCountdown, exclamationMarkImage;
    Rgba uiCountdownColor = Rgba::white();
    std::vector<Handle<RectTransform>> healthPoints, healthPointsDotHolderRect;
    std::vector<Handle<Image>> healthPointsDotHolder, healthPointsDotImage;
    std::vector<Handle<SceneNode>> healthPointsDot;
    Handle<TapScript> tapScript;
    /// True in the frame in which a hit was taken.
    bool bulletHit = false;
    Handle<CapsuleCollider2D> theCapsuleCollider;
    /// Set every frame by a spawn door while it lets the enemy out.
    bool isDoorSpawning = false;
    /// 0 until the first engagement, then 1, 2 or 3 for good.
    int difficultyLevel = 0;
    /// Pixels.
    Vec2 prevEnemyScreenPos, enemyScreenPos;
    /// Carried by the truck boss: behaves as in an ordinary level.
    bool motorcycleBossSpecial = false;
    /// Inside the active window around the screen.
    bool runLogic = false;
    bool runLogicDoOnce = false;

    void onStart() override;
    /// The marker of a copy made ahead, room for its health dots (its health set first) and
    /// for it in the hub's list.
    void prepareAhead() override;
    void update() override;
    void lateUpdate() override;

private:
    void BindMarker();
    void BuildHealthDots();
    void UpdateActiveWindow();
    void CheckSight();
    bool MayEngage() const;
    void Engage();
    void StartEngagement();
    void ChooseDifficulty();
    void RunShootTimer();
    void Disengage();
    void AnswerTap();
    void TakeHits();
    void PlaceHealthDots();
    void StartDeath();
    void MoveDeadBody();
    void ShowMarker(bool shown);
    bool InMotorcycleLevel() const;

    /// The marker built ahead of a copy's start, not yet in the scene.
    Engine::ReadyTree readyMarker_;
    /// Counted among the hub's enemies made ahead.
    bool madeAhead_ = false;
    /// The health dots after the first, copied ahead from the ready marker's, the next last.
    std::vector<Engine::ReadyTree> readyDots_;
};

}  // namespace ht
