// The hero as a whole: start-up bindings, the order of his frame, taps, weapons, damage in both
// game modes and the forced jump of level scripts. Aiming and flight are in player_jump.cpp,
// ground and walls in player_ground.cpp, shooting in player_shooting.cpp.
#include "player/player_script.hpp"

#include <string>

#include "camera/camera_script.hpp"
#include "core/dampen.hpp"
#include "core/root_script.hpp"
#include "core/scene_bindings.hpp"
#include "core/tap_script.hpp"
#include "hud/health_ui_script.hpp"
#include "hud/hud_weapon_script.hpp"
#include "hud/reaction_zumbo_script.hpp"
#include "hud/timer_increase_ui_script.hpp"
#include "platform/audio.hpp"
#include "platform/particles.hpp"
#include "platform/physics3d.hpp"
#include "platform/render.hpp"
#include "platform/text_room.hpp"
#include "platform/ui.hpp"

namespace ht {

// Set in onCreate, so it refers to the hero most recently created.
Handle<PlayerScript> PlayerScript::playerScriptInstance;
// Taken once per step, 0.2 above where the hero stood before that step's flight or free movement,
// so readers later in the same step see the start of the move and not its end.
Vec3 PlayerScript::firePos;
// Static, so the count belongs to no single hero object. ChangeWeapon sets it for weapons 2 to 5
// and leaves it alone for weapon 1.
int PlayerScript::ammo = 0;

// Built on the first call and kept for the rest of the program, so the returned reference stays
// valid. Node and component handles, the layer sets and the trajectory points are not listed;
// onStart and the aiming code fill those in.
const FieldTable& PlayerScript::fields() {
    static const FieldTable table = {
        HT_FIELD(PlayerScript, jumpAudio),
        HT_FIELD(PlayerScript, landingAudioGeneric),
        HT_FIELD(PlayerScript, landingAudioWood),
        HT_FIELD(PlayerScript, landingAudioFence),
        HT_FIELD(PlayerScript, weaponSounds),
        HT_FIELD(PlayerScript, allowPlayerInput),
        HT_FIELD(PlayerScript, allowPlayerInputCoolDown),
        HT_FIELD(PlayerScript, weapon),
        HT_FIELD(PlayerScript, speed),
        HT_FIELD(PlayerScript, targetXSpeed),
        HT_FIELD(PlayerScript, onGround),
        HT_FIELD(PlayerScript, onFlatGround),
        HT_FIELD(PlayerScript, longerGroundCheck),
        HT_FIELD(PlayerScript, onGroundTimer),
        HT_FIELD(PlayerScript, wallSliding),
        HT_FIELD(PlayerScript, wallStickTimer),
        HT_FIELD(PlayerScript, wallTouchLeft),
        HT_FIELD(PlayerScript, wallTouchRight),
        HT_FIELD(PlayerScript, atTopEdgeOfWall),
        HT_FIELD(PlayerScript, aimDoOnce),
        HT_FIELD(PlayerScript, doJump),
        HT_FIELD(PlayerScript, doSlide),
        HT_FIELD(PlayerScript, isSliding),
        HT_FIELD(PlayerScript, motorcycleAngle),
        HT_FIELD(PlayerScript, motorcycleJumpProjectorMultiplierValue),
        HT_FIELD(PlayerScript, slidePos),
        HT_FIELD(PlayerScript, jumping),
        HT_FIELD(PlayerScript, jumpValue),
        HT_FIELD(PlayerScript, jumpValueTotal),
        HT_FIELD(PlayerScript, jumpTimeTotal),
        HT_FIELD(PlayerScript, jumpValueTotalAdjustedForJumpPeak),
        HT_FIELD(PlayerScript, curJumpPoint),
        HT_FIELD(PlayerScript, finalJumpTrajectoryNr),
        HT_FIELD(PlayerScript, jumpDistance),
        HT_FIELD(PlayerScript, jumpArchXClampPos),
        HT_FIELD(PlayerScript, landOffset),
        HT_FIELD(PlayerScript, landPos),
        HT_FIELD(PlayerScript, landNormal),
        HT_FIELD(PlayerScript, fakeVel),
        HT_FIELD(PlayerScript, lastJumpedFromPos),
        HT_FIELD(PlayerScript, playerSize),
        HT_FIELD(PlayerScript, faceDir),
        HT_FIELD(PlayerScript, targetFaceDir),
        HT_FIELD(PlayerScript, jumpDirRight),
        HT_FIELD(PlayerScript, jumpingDownards),
        HT_FIELD(PlayerScript, twoHandedWeapon),
        HT_FIELD(PlayerScript, fireSpread),
        HT_FIELD(PlayerScript, weaponFireDelay),
        HT_FIELD(PlayerScript, targetAutomaticFireRounds),
        HT_FIELD(PlayerScript, automaticFireRounds),
        HT_FIELD(PlayerScript, doFire),
        HT_FIELD(PlayerScript, fireToPos),
        HT_FIELD(PlayerScript, tappedThisFrame),
        HT_FIELD(PlayerScript, heartBeatTimer),
        HT_FIELD(PlayerScript, returnToNormalAudioMixerSnapShotAfterHurtTimer),
        HT_FIELD(PlayerScript, isSwinging),
        HT_FIELD(PlayerScript, isStickingToObject),
        HT_FIELD(PlayerScript, isSkateboarding),
        HT_FIELD(PlayerScript, swingPos),
        HT_FIELD(PlayerScript, swingSpeed),
        HT_FIELD(PlayerScript, targetSwingFaceDir),
        HT_FIELD(PlayerScript, stickPos),
        HT_FIELD(PlayerScript, isRailGrinding),
        HT_FIELD(PlayerScript, jumpedFromSkateboard),
        HT_FIELD(PlayerScript, dontCalcuateMomentumWhenLandingOnSkateboard),
        HT_FIELD(PlayerScript, specialCaseJumpingFromGrindRailWithSkateboard),
        HT_FIELD(PlayerScript, doPushFromSkateboard),
        HT_FIELD(PlayerScript, footLPos),
        HT_FIELD(PlayerScript, footRPos),
        HT_FIELD(PlayerScript, wobblePos),
        HT_FIELD(PlayerScript, wobblePos2),
        HT_FIELD(PlayerScript, flipRot),
        HT_FIELD(PlayerScript, rotDif),
    };
    return table;
}

namespace {

// Measured down from the height of startPos, not from the last jump-off point: a hero who starts
// at y = 10 is brought back once he is below -140.
constexpr int kRespawnDepth = 150;

// Can be null, so callers test the result before using it.
RootScript* hub() { return RootScript::rootInstance.get(); }

}  // namespace

// --- Start-up ------------------------------------------------------------------------------------

void PlayerScript::onCreate() { playerScriptInstance = this; }

void PlayerScript::onStart() {
    // Has to come first: the lines below use the shoot sound, the slide arrow and the holder of
    // the aim dots that it looks up.
    BindNodes();
    if (AudioSource* sound = shootAudio.get()) reserveForLongest(sound->clip, weaponSounds);
    // Far more floor pieces than one slide's reach ever crosses.
    slideGroundTransformList.reserve(64);

    // Layers 12 and 14 are the ones with their own landing sounds, wood and fence. Movement adds
    // 16 and 18 to this set, so these two block the hero's path without counting as level in
    // checks that use the plain set.
    layerMaskLevel = LayerSet::of({8, 12, 14});
    layerMaskLevelMinusNormalLevel = LayerSet::of({12});
    layerMaskLevelMovement = LayerSet::of({8, 12, 14, 16, 18});
    // Layer 17 is in this set alone. SimulateArc picks it only while the simulated velocity points
    // down, so an arc passes up through such a piece and can still land on it when falling.
    layerMaskLevelDownwardsMovement = LayerSet::of({8, 12, 14, 16, 17, 18});
    // The set below is this one without layer 12.
    layerMaskShoot = LayerSet::of({8, 10, 12, 13});
    layerMaskShootInvertCheck = LayerSet::of({8, 10, 13});
    aimRayRes = RayHit2D();
    // Half extents, not full size: ComputeLandOffset sets the pivot 0.76 above a floor or 0.37 off
    // a wall. A landing on a floor at y = 2 therefore ends with the pivot at 2.76.
    playerSize = {0.37f, 0.76f};

    CreateAimDots();
    if (SceneNode* arrow = slideArrow.get()) arrow->setActive(false);

    Vec3 here = node().position();
    startPos = {here.x, here.y};
    // Until a first move off solid ground is made, a fall brings him back to his start. The depth
    // is dropped to 0.
    lastJumpedFromPos = prevPos = {startPos.x, startPos.y, 0};

    tapScript = node().getComponent<TapScript>();
    theVisuals = RequireChild(&node(), "MainCharacter");
    if (SceneNode* visuals = theVisuals.get()) theAnimator = visuals->getComponentInChildren<Animator>();
    // Positive is right: Aim derives faceDir from the horizontal drag, clamped to -1 to 1.
    faceDir = targetFaceDir = 1;

    if (SceneNode* visuals = theVisuals.get()) {
        // Paths are relative to MainCharacter and must match the bone hierarchy of the model. Head
        // and arms hang below the third back bone, the legs directly below Center.
        const std::string center = "Armature/Center/";
        const std::string spine = center + "Back1/Back2/Back3/";
        back1 = RequireChild(visuals, center + "Back1");
        back2 = RequireChild(visuals, center + "Back1/Back2");
        back3 = RequireChild(visuals, center + "Back1/Back2/Back3");
        head = RequireChild(visuals, spine + "Neck/Head");
        leg1L = RequireChild(visuals, center + "Leg1_L");
        leg2L = RequireChild(visuals, center + "Leg1_L/Leg2_L");
        leg1R = RequireChild(visuals, center + "Leg1_R");
        leg2R = RequireChild(visuals, center + "Leg1_R/Leg2_R");
        arm1L = RequireChild(visuals, spine + "Arm1_L");
        arm2L = RequireChild(visuals, spine + "Arm1_L/Arm2_L");
        handL = RequireChild(visuals, spine + "Arm1_L/Arm2_L/Hand_L");
        arm1R = RequireChild(visuals, spine + "Arm1_R");
        arm2R = RequireChild(visuals, spine + "Arm1_R/Arm2_R");
        handR = RequireChild(visuals, spine + "Arm1_R/Arm2_R/Hand_R");
    }
    StoreRestPose();
    // Only the pistol and the uzi have a left-hand model. The other weapons exist once, under the
    // right hand, and ChangeWeapon uses that one model for both sides.
    pistolL = RequireChild(handL.get(), "PistolL");
    uziL = RequireChild(handL.get(), "UziL");
    pistolR = RequireChild(handR.get(), "PistolR");
    uziR = RequireChild(handR.get(), "UziR");
    shotgun = RequireChild(handR.get(), "Shotgun");
    assaultRifle = RequireChild(handR.get(), "AssaultRifle");
    bazooka = RequireChild(handR.get(), "Bazooka");

    // Needs the models bound above, because it switches all of them off and then the pistols on.
    ChangeWeapon(1);

    // Comes after the visuals, the animator and the motorcycle sounds are bound, since it plays
    // the riding animation, starts both sounds and turns the armature.
    if (RootScript::InMotorcycleLevel()) StartRiding();
}

void PlayerScript::BindNodes() {
    SceneNode& self = node();
    shootAudio = componentOf<AudioSource>(RequireChild(&self, "ShootAudio"));
    jumpAudioSource = componentOf<AudioSource>(RequireChild(&self, "JumpAudio"));
    landingAudioSource = componentOf<AudioSource>(RequireChild(&self, "LandingAudio"));
    // Outside the riding stages these two handles stay empty, which is why the motorcycle code
    // tests them before use.
    if (RootScript::InMotorcycleLevel()) {
        motorcycleAudioBreak = componentOf<AudioSource>(RequireChild(&self, "MotorcycleAudioBreak"));
        motorcycleAudioGeneral = componentOf<AudioSource>(RequireChild(&self, "MotorcycleAudioGeneral"));
    }
    heartBeat = componentOf<AudioSource>(RequireChild(&self, "Heart Beat Sound"));

    healthUI = RequireInScene("HUD/Canvas/SafeArea/Health");
    if (SceneNode* health = healthUI.get()) {
        SceneNode* holders[] = {RequireChild(health, "PointHolder1"), RequireChild(health, "PointHolder2"),
                                RequireChild(health, "PointHolder3")};
        hp1Holder = componentOf<Image>(holders[0]);
        hp2Holder = componentOf<Image>(holders[1]);
        hp3Holder = componentOf<Image>(holders[2]);
        hp1 = componentOf<Image>(RequireChild(holders[0], "Point"));
        hp2 = componentOf<Image>(RequireChild(holders[1], "Point"));
        hp3 = componentOf<Image>(RequireChild(holders[2], "Point"));
    }
    // Has to follow the lookups above: it writes through hp1 to hp3 and healthUI and skips those
    // that are empty.
    SetHealthUI();

    blackbars = RequireInScene("HUD/Canvas/Blackbars");
    // UpdateInputGate touches the bars only when allowPlayerInput changes, so their state at the
    // start is set here.
    if (SceneNode* bars = blackbars.get()) bars->setActive(false);
    SceneNode* cameraNode = RequireInScene("Main Camera");
    mainCamera = componentOf<Camera>(cameraNode);
    cameraScript = componentOf<CameraScript>(cameraNode);
    theCollider = self.getComponent<CapsuleCollider2D>();

    aimDotsHolder = RequireInScene("HUD/AimDots");
    slideArrow = RequireInScene("HUD/SlideArrow");
}

void PlayerScript::CreateAimDots() {
    // Both lists get their full length before the early return below. Other methods index them up
    // to kAimDotCount without a size check, and DotHidden counts an empty entry as hidden.
    aimDots.assign(kAimDotCount, nullptr);
    jumpTrajectory.assign(kAimDotCount, Vec2());
    SceneNode* holder = aimDotsHolder.get();
    SceneNode* first = holder ? RequireChild(holder, "Dot") : nullptr;
    if (!first) return;
    // The dot placed in the scene serves as number 0 and as the template for the copies.
    aimDots[0] = first;
    Engine& engine = Engine::current();
    for (int i = 1; i < kAimDotCount; ++i) {
        SceneNode& copy = engine.instantiate(*first, holder);
        copy.setName("Dot" + std::to_string(i));
        // None of these coordinates is the -99 that marks a hidden dot, so DotHidden reports a
        // fresh copy as visible until SimulateArc or HideDot moves it.
        copy.setPosition({static_cast<float>(i), 0, 0});
        aimDots[static_cast<size_t>(i)] = &copy;
    }
    // Aim shows the holder while a drag is going on, and HandleRelease hides it again.
    holder->setActive(false);
}

// --- The frame -----------------------------------------------------------------------------------

void PlayerScript::update() {
    RootScript* root = hub();
    // Death stops the whole step, including facing, animation and EndOfStep below. Without a root
    // object the hero keeps running.
    if (root && root->dead) return;

    if (RootScript::framesRendered >= 2) {
        // Comes before prevPos is stored, so the jump back to the respawn point does not count as
        // movement. The motorcycle code takes its speed from the distance to prevPos and would
        // otherwise see one huge step.
        RespawnAfterFall();
        prevPos = node().position();
        firePos = prevPos + Vec3(0, 0.2f, 0);
        UpdateHeartbeat();
        ReturnFromHurtMix();
        TakeEnemyBulletHits();
        UpdateInputGate();
        // Aim reads atTopEdgeOfWall to decide whether a drag into the wall may climb over it, so
        // the flag is refreshed first.
        UpdateTopEdgeOfWall();
        // Losing input in mid-drag counts as a release, just like lifting the finger, and a move
        // already aimed is carried out. TriggerForceJump relies on this. HandleRelease does
        // nothing unless aimDoOnce is set, so it is harmless to call on idle steps.
        if (allowPlayerInput && RootScript::mainTouchActive) Aim();
        else HandleRelease();
        UpdateInputCoolDownAndTaps();

        if (jumping) Fly();
        if (RootScript::InMotorcycleLevel()) LeanMotorcycle();
        // Tested afresh and not as an else of the flight: Fly may have just cleared jumping, and
        // then he lands and moves freely within the same step. Fly sets jumpingDoOnce and Land
        // clears it, so Land runs once per flight.
        if (!jumping) {
            if (jumpingDoOnce) Land();
            MoveFreely();
        }
        UpdateBodySprings();
    }

    UpdateFacingAndAnimation();
    EndOfStep();
}

void PlayerScript::RespawnAfterFall() {
    Vec3 here = node().position();
    if (!(startPos.y - kRespawnDepth > here.y)) return;
    // Otherwise the speed gathered in the fall would carry on from the respawn point.
    speed = {0, 0};
    node().setPosition(lastJumpedFromPos);
    if (CameraScript* camera = cameraScript.get()) {
        // The camera goes 20 back along z. Its position, fakePos and both focus values are all set
        // together, so none of them keeps the place of the fall.
        Vec3 snapped = lastJumpedFromPos - Vec3::forward() * 20;
        camera->node().setPosition(snapped);
        camera->fakePos = snapped;
        camera->focusPos = camera->focusPosSmoothed = {lastJumpedFromPos.x, lastJumpedFromPos.y};
    }
}

void PlayerScript::UpdateHeartbeat() {
    // Two timers work together: heartBeatTimer is how long the heartbeat goes on after a hit,
    // heartBeatTimer2 the wait until the next beat. HurtPlayer sets both, and a hit that leaves
    // health at 3 or more gives a length of 0 and so no beat.
    if (heartBeatTimer <= 0) return;
    heartBeatTimer -= RootScript::timescale;
    heartBeatTimer2 -= RootScript::timescale;
    if (heartBeatTimer2 > 0) return;
    // With health 1 the hit sets the timer to 320, so r starts near 0.67: pitch about 0.97, volume
    // about 0.83 and roughly 30 units to the next beat. As r falls towards 0, pitch and volume
    // drop to 0.7 and 0.5 and the wait grows to about 57.
    float h = RootScript::health;
    float r = mathf::clamp01(heartBeatTimer / 480);
    if (AudioSource* beat = heartBeat.get()) {
        beat->pitch = h / 3 * 0.3f + 0.6f + r * 0.4f;
        beat->volume = r * 0.5f + 0.5f;
        beat->play();
    }
    // Faster at low health and just after the hit, slower as it fades.
    heartBeatTimer2 = (1 - h / 3) * 10 + 10 + (1 - heartBeatTimer / 480) * 40;
}

void PlayerScript::ReturnFromHurtMix() {
    // The flag remembers that the hurt mix is on, so the way back is started once and not on each
    // idle step. Another hit during the wait sets the timer to 30 again and so prolongs the hurt
    // mix.
    if (returnToNormalAudioMixerSnapShotAfterHurtTimer > 0) {
        returnToNormalAudioMixerSnapShotAfterHurtDoOnce = true;
        returnToNormalAudioMixerSnapShotAfterHurtTimer -= RootScript::timescaleUnscaled;
    } else if (returnToNormalAudioMixerSnapShotAfterHurtDoOnce) {
        if (RootScript* root = hub()) Engine::current().transitionTo(root->normalAudioMixerSnapshot, 0.6f);
        returnToNormalAudioMixerSnapShotAfterHurtDoOnce = false;
    }
}

void PlayerScript::TakeEnemyBulletHits() {
    TapScript* target = tapScript.get();
    if (!target || !target->bulletHit) return;
    bool blast = target->hitByExplosion;
    // HurtPlayer divides by 10 when health points are used, so 10 costs a whole point and a
    // blast's 5 half a point. In the timed mode the figures are seconds, 5 or 3.
    float cost = RootScript::useHealthPoints ? (blast ? 5.0f : 10.0f) : (blast ? 3.0f : 5.0f);
    HurtPlayer(cost, 40, 1.5f, target->incomingBulletDir);
    // The flag would otherwise hurt him again on the next step. Being a single flag, it makes
    // several bullets that arrive between two steps cost one hit.
    target->bulletHit = false;
}

void PlayerScript::UpdateInputGate() {
    // allowPlayerInputDoOnce holds the state last acted on, so the code below runs only when the
    // permission changes.
    if (allowPlayerInput == allowPlayerInputDoOnce) return;
    if (allowPlayerInput) {
        // Taps are refused until this has run down, so a tap made just as control returns does not
        // fire a shot.
        allowPlayerInputCoolDown = 30;
        if (SceneNode* bars = blackbars.get()) bars->setActive(false);
        allowPlayerInputDoOnce = true;
    } else {
        autoFireRoundsR = autoFireRoundsL = 0;
        if (SceneNode* bars = blackbars.get()) bars->setActive(true);
        allowPlayerInputDoOnce = false;
    }
}

void PlayerScript::UpdateInputCoolDownAndTaps() {
    if (allowPlayerInputCoolDown > 0) allowPlayerInputCoolDown -= RootScript::timescaleUnscaled;
    bool accepted = false;
    if (RootScript::tap) {
        // A tap during the cool-down is dropped, not kept for later. If burst rounds are still
        // left, the step goes on below as it would without a tap.
        tappedThisFrame = allowPlayerInputCoolDown <= 0;
        accepted = tappedThisFrame;
    } else {
        tappedThisFrame = false;
    }
    if (accepted) {
        if (!allowPlayerInput) return;
        // Loads the burst: 4 rounds for weapon 4, 0 for weapons 1, 3 and 5. An accepted tap with
        // weapon 2 does not load its burst here.
        if (weapon != 2) automaticFireRounds = targetAutomaticFireRounds;
    } else if (!(automaticFireRounds > 0 && allowPlayerInput)) {
        return;
    }
    if (RootScript::interactiveTap) {
        // The tapped target asks for the shot itself.
        fireWasInteractiveTap = true;
    } else {
        // Burst rounds after the first go where the last tap went.
        fireToPos = CalculateFireToPos(RootScript::tapPos, 0);
        doFire = true;
    }
}

// --- Weapons -------------------------------------------------------------------------------------

void PlayerScript::ChangeWeapon(int weaponNr) {
    weapon = weaponNr;
    // Sounds are stored from index 0 and weapons numbered from 1. A number without a sound keeps
    // the previous clip.
    if (AudioSource* sound = shootAudio.get(); sound && weaponNr >= 1 && weaponNr <= static_cast<int>(weaponSounds.size()))
        sound->clip = weaponSounds[static_cast<size_t>(weaponNr - 1)];

    // All models go off first, so the old weapon cannot stay visible beside the new one, and an
    // unknown number leaves his hands empty.
    for (SceneNode* model : {pistolL.get(), pistolR.get(), uziL.get(), uziR.get(), shotgun.get(), assaultRifle.get(),
                             bazooka.get()})
        if (model) model->setActive(false);
    twoHandedWeapon = false;
    // A burst begun with the old weapon must not go on with the new one.
    automaticFireRounds = autoFireRoundsR = autoFireRoundsL = 0;

    // One weapon's settings: the models for each hand, the ammunition it comes with, and the burst
    // length, spread and delay copied to the firing fields below. A two-handed weapon names the
    // same model twice.
    struct Row {
        SceneNode* right;
        SceneNode* left;
        int rounds;  // −1: unchanged
        float burst, spread, delay;
        bool twoHanded;
    };
    Row row{};
    switch (weaponNr) {
        case 1: row = {pistolR.get(), pistolL.get(), -1, 0, 0, 1, false}; break;
        case 2: row = {uziR.get(), uziL.get(), 60, 3, 1.5f, 3, false}; break;
        case 3: row = {shotgun.get(), shotgun.get(), 20, 0, 0, 5, true}; break;
        case 4: row = {assaultRifle.get(), assaultRifle.get(), 80, 4, 1.5f, 1.5f, true}; break;
        case 5: row = {bazooka.get(), bazooka.get(), 8, 0, 0, 30, true}; break;
        default:
            // An unknown number equips nothing and keeps the previous muzzles.
            if (HudWeaponScript* display = HudWeaponScript::instance.get()) display->doPrepare(ammo, weaponNr);
            return;
    }
    if (row.right) row.right->setActive(true);
    if (row.left) row.left->setActive(true);
    // The count is replaced, not added to: taking weapon 4 with 10 rounds left gives 80, not 90.
    if (row.rounds >= 0) ammo = row.rounds;
    targetAutomaticFireRounds = row.burst;
    fireSpread = row.spread;
    weaponFireDelay = row.delay;
    twoHandedWeapon = row.twoHanded;
    if (HudWeaponScript* display = HudWeaponScript::instance.get()) {
        // Weapon 1 brings no ammunition count of its own, so the display is hidden for it.
        if (weaponNr == 1) display->doHide();
        else display->doPrepare(ammo, weaponNr);
    }
    // Each model carries its own FirePos child. For a two-handed weapon both lookups find the same
    // one. If either model is missing, both muzzles stay as they were.
    if (row.right && row.left) {
        firePosR = row.right->find("FirePos");
        firePosL = row.left->find("FirePos");
    }
}

// --- Damage ----------------------------------------------------------------------------------------

void PlayerScript::SetHealthUI() {
    if (!RootScript::useHealthPoints) {
        if (SceneNode* health = healthUI.get()) health->setActive(false);
        return;
    }
    // Each image shows one point, filled from hp1 upwards. Health 1.5 gives hp1 = 1, hp2 = 0.5 and
    // hp3 = clamp01(-0.5) = 0.
    float h = RootScript::health;
    // Half points show half filled.
    if (Image* p = hp3.get()) p->fillAmount = mathf::clamp01(h - 2);
    if (Image* p = hp2.get()) p->fillAmount = mathf::clamp01(h - 1);
    if (Image* p = hp1.get()) p->fillAmount = mathf::clamp01(h);
}

void PlayerScript::HurtPlayer(float timeDecreaseInSec, float freezeFrameAmount, float screenshakeAmount, Vec3 bloodDir) {
    Engine& engine = Engine::current();
    Random& random = engine.random();
    RootScript* root = hub();

    if (RootScript::useHealthPoints) {
        // The same argument means seconds in the timed mode and tenths of a point here: 10 takes
        // one point, 5 takes half.
        RootScript::health -= timeDecreaseInSec / 10;
        // The wire's tenths leave 1e-7 rather than 0: no crumb of a point is left to play on with.
        if (RootScript::health < RootScript::kSmallestDamageStep - RootScript::kHealthEpsilon) RootScript::health = 0;
        // Comes after health has been cut to 0, so the images never show a leftover fraction.
        SetHealthUI();
        if (HealthUIScript* display = HealthUIScript::HealthUIScriptInstance.get()) {
            // Drawn in separate statements ahead of the call because C++ does not fix the order in
            // which arguments are evaluated; this way the random numbers are used up in the same
            // order everywhere.
            float a = random.range(0.35f, 0.6f), b = random.range(0.7f, 1.2f);
            display->Boop(-a, b * (random.value() > 0.5f ? -1.0f : 1.0f));
        }
        if (root) root->EndScoreMultiplier();
    } else {
        // The pop-up takes the time off the clock and shows it; without pop-ups it comes off here.
        if (TimerIncreaseUIScript* popUp = TimerIncreaseUIScript::TimerIncreaseUIScriptInstance.get())
            popUp->doTrigger(node().position(), -timeDecreaseInSec, false);
        else
            RootScript::timer -= timeDecreaseInSec;
    }

    if (root) engine.transitionTo(root->hurtAudioMixerSnapshot, 0.3f);
    // Must go with the transition above: ReturnFromHurtMix goes back to the normal mix only after
    // this timer has been set and has run out.
    returnToNormalAudioMixerSnapShotAfterHurtTimer = 30;
    ReactionZumboScript::wowFactor = 0;  // a hit spoils the stunt

    float health = RootScript::health;
    // Zero makes the first beat sound at the next heartbeat update instead of waiting out an old
    // interval. The length below grows with the damage: 160 at health 2, 320 at 1, 480 at 0.
    heartBeatTimer2 = 0;
    heartBeatTimer = (1 - mathf::clamp01(health / 3)) * 480;

    // Each hit darkens the scene further, starting from its current colours.
    float t = mathf::clamp01(1 - health / 3);
    // Because each blend starts from the present colour, hits multiply: at health 2 a third is
    // blended in, at health 1 two thirds of what remains, which leaves 2/9 of the original colour.
    // Fog and equator move towards the death colour, sky and ground towards black.
    RenderSettings& rs = engine.renderSettings();
    Rgba death = root ? root->deathColor : Rgba::black();
    rs.fogColor = Rgba::lerp(rs.fogColor, death, t);
    rs.ambientSkyColor = Rgba::lerp(rs.ambientSkyColor, Rgba::black(), t);
    rs.ambientEquatorColor = Rgba::lerp(rs.ambientEquatorColor, death, t);
    rs.ambientGroundColor = Rgba::lerp(rs.ambientGroundColor, Rgba::black(), t);

    if (root) root->FreezeFrame(freezeFrameAmount);
    if (CameraScript* camera = CameraScript::cameraScriptInstance.get()) camera->Screenshake(screenshakeAmount);

    // In the timed mode the particles are left out with 10 seconds or less on the clock, unless a
    // time increase is in progress.
    bool showBlood = RootScript::useHealthPoints || RootScript::timer > 10 || (root && root->timerIncreaseInProgress);
    if (!showBlood || !root) return;
    Vec3 here = node().position();
    // Blood draws from the looks' own numbers: the blood setting never changes how a level plays.
    Random& blood = Engine::current().effectsRandom();
    auto spray = [&](ParticleSystem* emitter, Vec3 dir, int minCount, int maxCount) {
        if (!emitter) return;
        emitter->node().setPosition(here);
        // A zero vector gives no direction to face, so the emitter then keeps the one it had.
        if (dir.length() > 0) emitter->node().setForward(dir);
        emitter->emit(blood.range(minCount, maxCount), blood);
    };
    // The two emitters are weighted in opposite ways: the main one sends most of its particles
    // against bloodDir, the small one most of them along it.
    if (RootScript::bloodEnabled == 1) {
        spray(root->bloodParticles.get(), -bloodDir, 20, 24);
        spray(root->bloodParticles.get(), bloodDir, 2, 4);
        spray(root->bloodParticlesSmall.get(), -bloodDir, 1, 2);
        spray(root->bloodParticlesSmall.get(), bloodDir, 8, 11);
    }
    if (ParticleSystem* dust = root->deadParticles2.get()) {
        dust->node().setPosition(here);
        // This count comes from the general random source and is drawn whatever the blood setting
        // is, so switching blood on or off does not shift the numbers drawn afterwards.
        dust->emit(random.range(15, 24));
    }
}

// --- Level scripts -----------------------------------------------------------------------------------

void PlayerScript::TriggerForceJump(SceneNode* targetLandTransform) {
    // Nothing moves yet. With this flag and doJump set and input taken away, the next update goes
    // to HandleRelease, which starts the flight through ExecuteMove. The path comes from the aim
    // dots visible at that time, as none are laid here.
    aimDoOnce = true;
    // UpdateInputGate answers this by showing the black bars and ending any running burst. Input
    // stays off until something sets it again.
    allowPlayerInput = false;
    doJump = true;
    landTransform = targetLandTransform;
    landCollider = nullptr;
    // Without a target, the hero's own position stands in for the landing point.
    landPos = targetLandTransform ? targetLandTransform->position() : node().position();
    landNormal = {0, 1, 0};
    // Fly shifts the path by how far the target has moved from this point, so the shift starts at
    // zero. If the target has moved 2 to the right when two thirds of the jump are done, the blend
    // is 0.5 and he is shifted by 1.
    landTransformReferencePos = landPos;
}

// --- Shared helpers ------------------------------------------------------------------------------------

void PlayerScript::PlayRandomClip(AudioSource* source, const std::vector<std::string>& clips, float pitchMin,
                                  float pitchMax, float volumeMin, float volumeMax) {
    // Returns before any random number is drawn, so a missing source or an empty list leaves the
    // sequence untouched.
    if (!source || clips.empty()) return;
    Random& random = Engine::current().random();
    // The upper bound is the last valid index; the list is known not to be empty, so it cannot be
    // -1.
    source->clip = clips[static_cast<size_t>(random.range(0, static_cast<int>(clips.size()) - 1))];
    source->pitch = random.range(pitchMin, pitchMax);
    source->volume = random.range(volumeMin, volumeMax);
    source->play();
}

// Land passes the layer of the object he came down on. The result refers to a member list, so it
// is valid only as long as the hero exists.
const std::vector<std::string>& PlayerScript::LandingClipsForLayer(int layer) const {
    if (layer == 12) return landingAudioWood;
    if (layer == 14) return landingAudioFence;
    return landingAudioGeneric;
}

}  // namespace ht
