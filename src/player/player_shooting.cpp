// The hero's shooting, in the order of his late step (player_body.cpp runs it): the uzis'
// bursts per hand, the arms chosen for the shot and its effects (recoil, camera kick, light
// flash), the arms watching engaged enemies, their timers and lowering; once the body is
// posed, the muzzle flash and the shot itself from the firing gun's muzzle. Taps become fire
// requests in the per-frame step (player_script.cpp); targets write their own requests.
#include <cmath>

#include "camera/camera_script.hpp"
#include "core/dampen.hpp"
#include "core/root_script.hpp"
#include "core/tap_script.hpp"
#include "enemies/enemy_script.hpp"
#include "hud/hud_weapon_script.hpp"
#include "hud/speechbubble.hpp"
#include "platform/audio.hpp"
#include "platform/physics3d.hpp"
#include "platform/render.hpp"
#include "player/player_script.hpp"

namespace ht {

namespace {

constexpr int kPistols = 1, kUzis = 2, kShotgun = 3, kBazooka = 5;
constexpr float kAimRayLength = 30;

RootScript* hub() { return RootScript::rootInstance.get(); }
Vec2 xy(Vec3 v) { return {v.x, v.y}; }

}  // namespace

Vec3 PlayerScript::CalculateFireToPos(Vec3 tPos, float extraSpread) {
    Engine& engine = Engine::current();
    Vec3 d = (tPos - firePos).normalized();
    Vec3 r;
    bool hit = false;
    if (RootScript::InMotorcycleLevel()) {
        if (RayHit3D h = engine.physics3d().rayCast({firePos, d}, kAimRayLength, layerMaskShoot)) {
            r = h.point;
            hit = true;
        }
    } else {
        // Spread in degrees, clockwise, shrinking to nothing while four or more burst rounds remain.
        float bursts = automaticFireRounds + autoFireRoundsL + autoFireRoundsR;
        float spread = engine.random().range(-fireSpread, fireSpread) * (1 - mathf::clamp01(bursts * 0.25f));
        float theta = (90 - std::atan2(d.y, d.x) * mathf::kRadToDeg + extraSpread + spread) * mathf::kDegToRad;
        d = {std::sin(theta), std::cos(theta), d.z};
        if (RayHit2D h = engine.physics2d().rayCast(xy(firePos), xy(d), kAimRayLength, layerMaskShoot)) {
            r = Vec3(h.point, 0);
            hit = true;
        }
    }
    if (!hit) r = firePos + d * kAimRayLength;
    // Just past the surface, so that the bullet reaches it.
    return r + d * 0.01f;
}

// --- Firing (the first step of the late step, player_body.cpp) -------------------------------------

void PlayerScript::Fire() {
    if (!allowPlayerInput) tappedThisFrame = false;
    if (weapon == kUzis) FireUzis();
    else if (doFire) ExecuteFireVisuals(fireToPos, false);
    splitAimTimer = mathf::clamp01(splitAimTimer - RootScript::timescale);
    WatchEngagedEnemies();
}

void PlayerScript::FireUzis() {
    const bool clinging = wallSliding && !jumping;
    if (tappedThisFrame) {
        // The hand with fewer rounds left takes the tap's burst; on a tie the side of the target.
        bool left = autoFireRoundsL < autoFireRoundsR || (autoFireRoundsL == autoFireRoundsR && fireToPos.x > node().position().x);
        if (left) {
            autoFireRoundsL = targetAutomaticFireRounds;
            aimPosL = fireToPos;
        } else {
            autoFireRoundsR = targetAutomaticFireRounds;
            aimPosR = fireToPos;
        }
        // On a wall or a rope only the hand away from the wall (or free of the rope) shoots.
        if (clinging || isSwinging) {
            if (clinging && wallTouchLeft && autoFireRoundsR > 0) {
                autoFireRoundsL = autoFireRoundsR;
                aimPosL = aimPosR;
                autoFireRoundsR = 0;
            } else if ((isSwinging || wallTouchRight) && autoFireRoundsL > 0) {
                autoFireRoundsR = autoFireRoundsL;
                aimPosR = aimPosL;
                autoFireRoundsL = 0;
            }
        }
    }
    if ((autoFireRoundsR > 0 && timeSinceFireR > weaponFireDelay) || (autoFireRoundsL > 0 && timeSinceFireL > weaponFireDelay))
        doFire = true;
    if (!doFire) return;

    const bool right = autoFireRoundsR > 0, left = autoFireRoundsL > 0;
    if (right && left) fireLeftGun = !fireLeftGun;
    else if (right) fireLeftGun = false;
    else if (left) fireLeftGun = true;
    Vec3 aim;
    if (fireLeftGun) {
        autoFireRoundsL = mathf::clamp(autoFireRoundsL - 1, 0.0f, 10.0f);
        armLAimAmount = 1;
        timeSinceFireL = 0;
        aim = aimPosL;
    } else {
        autoFireRoundsR = mathf::clamp(autoFireRoundsR - 1, 0.0f, 10.0f);
        armRAimAmount = 1;
        timeSinceFireR = 0;
        aim = aimPosR;
    }
    fireToPos = CalculateFireToPos(aim, 0);
    ExecuteFireVisuals(fireToPos, true);
}

void PlayerScript::WatchEngagedEnemies() {
    RootScript* root = hub();
    if (!root) return;
    auto watch = [this](EnemyScript* enemy, float sinceFire, float rounds, Vec3& aimPos, float& armAmount) {
        if (!enemy || sinceFire <= 30 || rounds > 0) return;
        aimPos = enemy->node().position();
        armAmount = mathf::clamp01(armAmount + Dampen::DampAdd(1.0f, armAmount, 0.05f) + RootScript::timescale * 0.025f);
        aimAmount = mathf::clamp01(aimAmount + Dampen::DampAdd(1.0f, aimAmount, 0.05f) + RootScript::timescale * 0.05f);
        splitAimTimer = 120;
    };
    // His left hand serves the right of the screen.
    watch(root->engagedEnemyRight.get(), timeSinceFireL, autoFireRoundsL, aimPosL, armLAimAmount);
    watch(root->engagedEnemyLeft.get(), timeSinceFireR, autoFireRoundsR, aimPosR, armRAimAmount);
}

void PlayerScript::ExecuteFireVisuals(Vec3 theAimPos, bool doNotFigureOutWhichArmToUse) {
    const float x0 = node().position().x;
    const bool clinging = wallSliding && !jumping;
    if ((armLAimAmount <= 0 && armRAimAmount <= 0) ||
        (timeSinceFireR < 60 && aimPosR.x <= x0 && theAimPos.x > x0) ||
        (timeSinceFireL < 60 && aimPosL.x > x0 && theAimPos.x <= x0))
        splitAimTimer = 120;
    if (clinging) splitAimTimer = 0;

    if (!doNotFigureOutWhichArmToUse) {
        const bool aimRight = theAimPos.x > x0;
        const bool split = splitAimTimer > 0;
        bool leftTakes = !twoHandedWeapon && !isSwinging && (clinging ? wallTouchLeft : (aimRight || !split));
        if (leftTakes) {
            if (timeSinceFireL > weaponFireDelay) {
                armLAimAmount = 1;
                timeSinceFireL = 0;
                aimPosL = theAimPos;
            } else {
                doFire = false;
            }
        }
        bool rightTakes = twoHandedWeapon || isSwinging || (clinging ? wallTouchRight : (!aimRight || !split));
        if (rightTakes) {
            if (timeSinceFireR > weaponFireDelay) {
                armRAimAmount = 1;
                timeSinceFireR = 0;
                doFire = true;
                aimPosR = theAimPos;
            } else {
                doFire = false;
            }
        }
    }

    // A speech bubble waiting for a tap takes the tap: no arm comes up.
    Speechbubble* bubble = Speechbubble::instance.get();
    if (bubble && bubble->active && bubble->tapToCont) {
        armLAimAmount = armRAimAmount = 0;
        doFire = false;
    }
    if (!doFire) return;

    automaticFireRounds = mathf::clamp(automaticFireRounds - 1, 0.0f, 10.0f);
    aimAmount = 1;

    if (!doNotFigureOutWhichArmToUse) {
        if (armLAimAmount > 0 && armRAimAmount > 0 && (aimPosL.x > x0) == (aimPosR.x > x0)) fireLeftGun = !fireLeftGun;
        else if (timeSinceFireR <= 0) fireLeftGun = false;
        else if (timeSinceFireL <= 0) fireLeftGun = true;
        RootScript* root = hub();
        if (root) {
            bool enemyRight = static_cast<bool>(root->engagedEnemyRight), enemyLeft = static_cast<bool>(root->engagedEnemyLeft);
            if (enemyRight && !enemyLeft && armLAimAmount > 0) fireLeftGun = true;
            else if (enemyLeft && !enemyRight && armRAimAmount > 0) fireLeftGun = false;
        }
        if (isSwinging || twoHandedWeapon) fireLeftGun = false;
    }

    // Recoil jolts the body springs and kicks the camera.
    Vec3 d = (theAimPos - firePos).normalized();
    if (weapon == kShotgun) d *= 3;
    wobbleSpeed -= d * 0.0125f;
    wobbleSpeed2 += d * 0.025f;
    wobblePos -= d * 0.05f;
    wobblePos2 -= d * 0.1f;
    if (CameraScript* camera = CameraScript::cameraScriptInstance.get())
        camera->Kickback(-d * Engine::current().random().range(0.025f, 0.075f));

    // The shot lights the scene; the hub brings the lights back.
    if (RootScript* root = hub()) {
        if (Light* sun = root->dirLight.get()) {
            sun->color = Rgba::white();
            sun->intensity *= 1.2f;
        }
        if (Light* side = (fireLeftGun ? root->charLightR : root->charLightL).get()) {
            side->color = Rgba::white();
            side->intensity *= 10;
        }
    }
    doExecuteFireVisualsLateUpdate = true;
    executeFireVisualsLateUpdateFirePos = theAimPos;
}

void PlayerScript::UpdateArmTimers() {
    RootScript* root = hub();
    const float f = RootScript::timescale;
    auto tick = [f](float& sinceFire, float& amount, bool enemyOnItsSide) {
        if (sinceFire < 80) sinceFire += f;
        else if (!enemyOnItsSide) amount = mathf::clamp01(amount * std::pow(0.9f, f) - 0.01f * f);
    };
    tick(timeSinceFireR, armRAimAmount, root && root->engagedEnemyLeft);
    tick(timeSinceFireL, armLAimAmount, root && root->engagedEnemyRight);
    aimAmount = mathf::clamp01(armRAimAmount + armLAimAmount);
    const bool clinging = wallSliding && !jumping;
    if ((clinging && wallTouchRight) || twoHandedWeapon) armLAimAmount = 0;
    if (clinging && wallTouchLeft && !twoHandedWeapon) armRAimAmount = 0;
    if (isSliding) {
        float k = std::pow(0.9f, f);
        armLAimAmount *= k;
        armRAimAmount *= k;
        aimAmount *= k;
    }
}

void PlayerScript::ExecuteFireVisualsLateUpdate() {
    SceneNode* muzzle = (fireLeftGun ? firePosL : firePosR).get();
    firePosVisual = muzzle ? muzzle->position() : firePos;
    Vec3 d = (executeFireVisualsLateUpdateFirePos - firePosVisual).normalized();
    bool turned = false;
    if (fireWasInteractiveTap && !fireAtEngagedEnemy) {
        // A gun poking into the tapped object flashes back out of it.
        Physics2D& physics = Engine::current().physics2d();
        turned = physics.overlapPoint(xy(firePosVisual), layerMaskShootInvertCheck) != nullptr ||
                 static_cast<bool>(physics.lineCast(xy(node().position()), xy(firePosVisual + d * 0.8f), layerMaskShootInvertCheck));
    }
    if (RootScript* root = hub()) root->FireMuzzleFlash(firePosVisual, turned ? -d : d);
    doExecuteFireVisualsLateUpdate = false;
}

void PlayerScript::Shoot() {
    if (!doFire) return;
    RootScript* root = hub();
    Random& random = Engine::current().random();
    if (AudioSource* sound = shootAudio.get()) {
        sound->pitch = random.range(0.9f, 1.1f);
        sound->volume = random.range(0.8f, 1.0f);
        sound->play();
    }
    // A gun inside or behind geometry fires from its surface, so no bullet starts in a wall.
    Vec3 from = node().position();
    if (isSliding) from.y -= playerSize.y / 2;
    if (RayHit2D hit = Engine::current().physics2d().lineCast(xy(from), xy(firePosVisual), layerMaskShoot)) {
        firePosVisual = fireToPos = Vec3(hit.point, 0);
        // The rocket's blast stays on the hero's side of the wall.
        if (weapon == kBazooka) fireToPos += (node().position() - fireToPos).normalized() * 0.05f;
    }
    if (root) {
        root->FireBullet(firePosVisual, fireToPos, 1, true, false, fireAtEngagedEnemy.get());
        if (weapon == kShotgun)
            for (int i = 0; i < 4; ++i)
                root->FireBullet(firePosVisual, CalculateFireToPos(fireToPos, -15 + 7.5f * static_cast<float>(i)), 1, true, false);
    }
    if (weapon != kPistols) {
        ammo -= 1;
        if (HudWeaponScript* display = HudWeaponScript::instance.get()) display->hideBullet(ammo);
        if (ammo < 1) ChangeWeapon(kPistols);
    }
    doFire = false;
    fireAtEngagedEnemy = nullptr;
}

}  // namespace ht
