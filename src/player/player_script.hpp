#pragma once
// The hero's controller: his whole state, the aimed move and its flight, ground and wall
// movement, the two arms and their guns, and damage. One per level, on the hero's root node.
//
// Traversal devices attach and carry him by writing his public fields; shootable objects make
// him shoot by writing doFire and fireToPos; the camera, enemies and interface read his state.
// All per-frame quantities are per 1/60 s frame and scaled by RootScript::timescale unless a
// comment says unscaled.

#include <string>
#include <vector>

#include "platform/animation.hpp"
#include "platform/physics2d.hpp"
#include "platform/scene_node.hpp"

namespace ht {

class Camera;
class CameraScript;
class Image;
class AudioSource;
class TapScript;

class PlayerScript : public Component {
public:
    HT_COMPONENT(PlayerScript)
    /// After the targets and devices: whether this frame's tap was claimed by a target is known
    /// only once every target has looked at it, and devices' one-frame flags are then set.
    static constexpr int kExecutionOrder = 100;
    int executionOrder() const override { return kExecutionOrder; }

    // --- Class-wide ---------------------------------------------------------------------------
    /// The level's hero, set on creation.
    static Handle<PlayerScript> playerScriptInstance;
    /// Aim origin: the hero's position plus 0.2 up, refreshed every frame.
    static Vec3 firePos;
    /// Rounds left in the current special weapon.
    static int ammo;

    // --- Shots ----------------------------------------------------------------------------------
    /// Where the visible shot starts (the active gun's muzzle).
    Vec3 firePosVisual;
    Handle<Camera> mainCamera;
    Handle<CameraScript> cameraScript;

    // --- Health display -------------------------------------------------------------------------
    Handle<SceneNode> healthUI;
    Handle<Image> hp1, hp2, hp3;
    Handle<Image> hp1Holder, hp2Holder, hp3Holder;

    // --- The aimed move ---------------------------------------------------------------------------
    static constexpr int kAimDotCount = 50;
    std::vector<Handle<SceneNode>> aimDots;
    std::vector<Vec2> jumpTrajectory;
    float jumpTrajectoryHighestPoint = -999;
    int jumpTrajectoryHighestPointNr = 0;
    float jumpTrajectoryLowestPoint = 999;
    int finalJumpTrajectoryNr = 0;
    Handle<SceneNode> aimDotsHolder;
    /// A touch is down with input allowed; its release is still to be handled.
    bool aimDoOnce = false;
    Handle<SceneNode> slideArrow;
    LayerSet layerMaskLevel, layerMaskLevelMinusNormalLevel, layerMaskLevelMovement,
        layerMaskLevelDownwardsMovement, layerMaskShoot, layerMaskShootInvertCheck;
    RayHit2D aimRayRes;
    bool doSlide = false;
    bool isSliding = false;
    Vec3 slidePos;
    /// No slide can be aimed while set; conveyors set it every frame.
    bool dontAllowRolling = false;
    /// Where the last jump or slide started: the respawn point after a fall.
    Vec3 lastJumpedFromPos;
    bool doJump = false;
    bool jumping = false;
    bool jumpDirRight = false;
    bool jumpingDoOnce = false;
    bool jumpingDoOnce2 = false;
    /// Progress 0..1 between trajectory points curJumpPoint − 1 and curJumpPoint.
    float jumpValue = 0;
    /// Progress 0..1 of the whole move.
    float jumpValueTotal = 0;
    /// Segments of the move; 1 when a flight was cut short.
    float jumpTimeTotal = 0;
    /// 0..0.5 rising to the apex, 0.5..1 falling from it.
    float jumpValueTotalAdjustedForJumpPeak = 0;
    int curJumpPoint = 0;
    /// Path length of the aimed arc (world units).
    float jumpDistance = 0;
    /// Added to the flight so that the hero ends beside a wall or on top of a surface.
    Vec2 landOffset;
    Handle<SceneNode> landTransform;
    Handle<Collider2D> landCollider;
    Vec3 landPos, landNormal;
    Vec3 landTransformReferencePos;
    /// Half width and half height of the body, from the pivot at its centre (world units).
    Vec2 playerSize{0.37f, 0.76f};

    // --- Free movement ------------------------------------------------------------------------------
    /// Velocity in world units per frame whenever the hero is not on a trajectory.
    Vec2 speed;
    float targetXSpeed = 0;
    bool wallSliding = false;
    /// Frames left of a wall cling.
    float wallStickTimer = 0;
    bool wallTouchLeft = false, wallTouchRight = false;
    bool onGround = false;
    bool onFlatGround = false;
    /// Ground within half height + 0.1 below the pivot.
    bool longerGroundCheck = false;
    Handle<SceneNode> groundTransform;
    Handle<SceneNode> wallSlideTransform;
    Handle<Collider2D> wallSlideCollider;
    float onGroundTimer = 0;

    // --- Input ----------------------------------------------------------------------------------------
    /// Whether touch input moves and fires the hero (cut-scenes, speech and doors turn it off).
    bool allowPlayerInput = true;
    /// Unscaled frames during which taps are ignored after input is given back.
    float allowPlayerInputCoolDown = 0;
    Vec2 startPos;
    Handle<TapScript> tapScript;
    Handle<Animator> theAnimator;
    /// "MainCharacter": the hero's visible model, turned to face left or right.
    Handle<SceneNode> theVisuals;
    Vec3 prevPos;

    // --- Body -------------------------------------------------------------------------------------------
    Vec3 wobblePos, wobbleSpeed, wobblePos2, wobbleSpeed2;
    Quat targetRot;
    Handle<SceneNode> head, back1, back2, back3, leg1L, leg2L, leg1R, leg2R, arm1R, arm2R, handR, handL, arm1L,
        arm2L;

    // --- Weapons ------------------------------------------------------------------------------------------
    /// 1 pistols, 2 uzis, 3 shotgun, 4 assault rifle, 5 bazooka.
    int weapon = 0;
    Handle<SceneNode> pistolL, pistolR, uziL, uziR, shotgun, assaultRifle, bazooka;
    Handle<SceneNode> firePosR, firePosL;
    float flipRot = 0;
    float rotDif = 0;
    float faceDir = 1;
    float targetFaceDir = 1;
    float targetSwingFaceDir = 0;
    /// The move's apex is less than 0.5 above its start: the path tilt is reduced to a tenth.
    bool jumpingDownards = false;
    Vec3 aimPosL, aimPosR;
    float aimAmount = 0;
    bool doExecuteFireVisualsLateUpdate = false;
    Vec3 executeFireVisualsLateUpdateFirePos;
    float armRAimAmount = 0, armLAimAmount = 0;
    /// Frames since each arm last fired, counted up to 80 (at 80 from the start: neither has fired).
    float timeSinceFireR = 80, timeSinceFireL = 80;
    float splitAimTimer = 0;
    bool fireLeftGun = false;
    /// Target of the pending shot; shootable objects write it with doFire.
    Vec3 fireToPos;
    bool doFire = false;
    Handle<TapScript> fireAtEngagedEnemy;
    float targetAutomaticFireRounds = 0;
    float automaticFireRounds = 0, autoFireRoundsR = 0, autoFireRoundsL = 0;
    /// Degrees either side.
    float fireSpread = 0;
    /// Frames an arm waits between shots.
    float weaponFireDelay = 1;
    bool twoHandedWeapon = false;

    // --- Attachments (written by ropes, rails, boards and carriers) -------------------------------------------
    bool isSwinging = false;
    Handle<SceneNode> swingTransform;
    Vec3 swingPos;
    float swingSpeed = 0;
    bool isSwingingDoOnce = false;
    bool isStickingToObject = false;
    Handle<SceneNode> stickTransform;
    Vec3 stickPos;
    /// Foot placement a board requests this frame, or (−99, −99, −99) for none.
    Vec3 footLPos{-99, -99, -99}, footRPos{-99, -99, -99};
    /// Grinding a rail this frame; rails set it every frame.
    bool isRailGrinding = false;
    bool isSkateboarding = false;
    bool jumpedFromSkateboard = false;
    Handle<SceneNode> lastUsedSkateboard;
    Handle<Component> lastUsedSkateboardScript;
    bool dontCalcuateMomentumWhenLandingOnSkateboard = false;
    bool specialCaseJumpingFromGrindRailWithSkateboard = false;
    bool doPushFromSkateboard = false;
    bool tappedThisFrame = false;
    /// The aim's initial velocity, then the simulated velocity at the arc's end (units per step).
    Vec2 fakeVel;
    /// Degrees.
    float motorcycleAngle = 0;
    bool allowPlayerInputDoOnce = false;
    Handle<SceneNode> blackbars;

    // --- Sound ----------------------------------------------------------------------------------------------
    Handle<AudioSource> shootAudio, jumpAudioSource, landingAudioSource;
    std::vector<std::string> jumpAudio, landingAudioGeneric, landingAudioWood, landingAudioFence;
    /// Shot sound of weapon n at index n − 1.
    std::vector<std::string> weaponSounds;
    Handle<AudioSource> heartBeat;
    float heartBeatTimer = 0, heartBeatTimer2 = 0;
    Handle<AudioSource> motorcycleAudioBreak, motorcycleAudioGeneral;

    std::vector<Handle<SceneNode>> slideGroundTransformList;
    /// Clinging to the top edge of a wall with free space above it.
    bool atTopEdgeOfWall = false;
    /// x beyond which the drawn arc may not pass, or −999 for none.
    float jumpArchXClampPos = -999;
    float returnToNormalAudioMixerSnapShotAfterHurtTimer = 0;
    bool returnToNormalAudioMixerSnapShotAfterHurtDoOnce = false;
    Handle<CapsuleCollider2D> theCollider;
    float motorcycleJumpProjectorMultiplierValue = 1;
    bool fireWasInteractiveTap = false;

    // --- Operations -----------------------------------------------------------------------------------------------
    /// Jumps along the arc the caller laid out in the aim dots onto targetLandTransform, input off.
    void TriggerForceJump(SceneNode* targetLandTransform);
    /// Equips weapon 1..5 (models, muzzles, rounds, fire rates, ammunition display).
    void ChangeWeapon(int weaponNr);
    /// Shows the health points, or hides them in the clock mode.
    void SetHealthUI();
    /// timeDecreaseInSec: clock seconds in the clock mode, tenths of a health point otherwise.
    void HurtPlayer(float timeDecreaseInSec, float freezeFrameAmount, float screenshakeAmount, Vec3 bloodDir);
    /// The point a shot aimed at tPos hits (extraSpread in degrees, clockwise), just past the surface.
    Vec3 CalculateFireToPos(Vec3 tPos, float extraSpread);
    /// Picks the arms for a shot at theAimPos and plays its recoil, kick and flash; may drop the shot.
    void ExecuteFireVisuals(Vec3 theAimPos, bool doNotFigureOutWhichArmToUse);
    /// The muzzle flash of the shot of this frame, once the arms are posed.
    void ExecuteFireVisualsLateUpdate();

    // --- Lifecycle --------------------------------------------------------------------------------------------------
    void onCreate() override;
    void onStart() override;
    void update() override;
    void lateUpdate() override;

private:
    // Start-up and the frame (player_script.cpp).
    void BindNodes();
    void CreateAimDots();
    void RespawnAfterFall();
    void UpdateHeartbeat();
    void ReturnFromHurtMix();
    void TakeEnemyBulletHits();
    void UpdateInputGate();
    void UpdateInputCoolDownAndTaps();
    void PlayRandomClip(AudioSource* source, const std::vector<std::string>& clips, float pitchMin, float pitchMax,
                        float volumeMin, float volumeMax);
    const std::vector<std::string>& LandingClipsForLayer(int layer) const;

    // Aiming and flight (player_jump.cpp).
    void Aim();
    void SimulateArc();
    void RecordLanding(int dot, const RayHit2D& hit);
    void SizeAimDots();
    void ClampDrawnArc();
    void HandleRelease();
    void ExecuteMove();
    void BuildJumpTrajectory();
    void ComputeLandOffset();
    void Fly();
    void Land();
    bool DotHidden(int i) const;
    void HideDot(int i);

    // Shooting (player_shooting.cpp).
    void Fire();
    void FireUzis();
    void WatchEngagedEnemies();
    void UpdateArmTimers();
    void Shoot();

    // Traversal devices (player_traversal.cpp).
    /// x of the move's second-to-last trajectory segment.
    float LastSegmentSpeedX() const;
    void AimSkateboardPush();
    void ExecuteSkateboardPush();
    void LoseBoardAtWall();
    /// Whether the device the aim found is still there and within reach of where he arrives.
    bool LandingDeviceAtHand(Vec2 landingPoint) const;
    void AttachAtEndOfFlight();
    /// Puts him back on the board he left a rail with; false when that does not apply.
    bool BackOnBoardAfterGrind();
    void AttachByTouch(const RayHit2D& hit, bool groundRay);
    void Swing();

    // The body (player_body.cpp).
    void StoreRestPose();
    void UpdateBodySprings();
    void PoseBody();
    void PoseSpine();
    void PoseLegs();
    void LeanTowardsLookPoint();
    void PutHandOnWallTop();
    void AimArm(bool right);
    void GripRope();
    void Recoil();
    void GripTwoHandedGun();

    // Ground, walls and slides (player_ground.cpp).
    void UpdateTopEdgeOfWall();
    void AnalyseSlide();
    void ConfirmSlide(const RayHit2D& hit, Vec2 dotPos);
    void UpdateSlideArrow();
    void BuildSlideTrajectory();
    void MoveFreely();
    void CheckGround();
    void CheckCeiling();
    void CheckWalls();
    void KickCameraAfterMove(float movedX);
    void UpdateFacingAndAnimation();
    void EndOfStep();

    void TakeSlideFloorAsLanding();

    // Riding the motorcycle (player_motorcycle.cpp).
    void StartRiding();
    void ProjectAimIntoRoad();
    void PointSlideArrowAcrossRoad();
    void LeanMotorcycle();
    void PoseOnMotorcycle();

    bool slideBlockedByWall_ = false;
    /// The bones' local transforms in the model's pose, which every frame's posing starts from.
    struct RestPose {
        Handle<SceneNode> bone;
        Vec3 position;
        Quat rotation;
    };
    std::vector<RestPose> restPose_;
    /// The move under way ends against a wall, where he clings once he arrives.
    bool landsOnWall_ = false;
};

}  // namespace ht
