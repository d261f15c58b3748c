// The hero's procedural body, on top of the model's pose: two chained springs that his movement
// and his shots drive (per-frame step), and the late step that poses the skeleton with them:
// the flip twist, the spine and legs, the lean towards what he aims at, the hand on a wall's
// top, each arm aimed at its gun's target, the left hand on a rope, the kick after a shot and
// the left hand on a two-handed gun. The late step also runs the firing at its fixed points.
#include <cmath>

#include "core/dampen.hpp"
#include "core/root_script.hpp"
#include "platform/engine.hpp"
#include "player/player_script.hpp"

namespace ht {

namespace {

constexpr float kHidden = -99;
/// The springs never stretch further than this (world units).
constexpr float kWobbleLimit = 0.75f;
/// From the lower leg's pivot to the sole of its foot, along the bone.
constexpr float kShinLength = 0.36f;

RootScript* hub() { return RootScript::rootInstance.get(); }

/// Turns a bone about its own vertical axis, on top of its pose.
void turn(SceneNode* bone, float degrees) {
    if (bone && degrees != 0) bone->setRotation(bone->rotation() * Quat::angleAxis(degrees, Vec3::up()));
}

void move(SceneNode* bone, Vec3 by) {
    if (bone) bone->setPosition(bone->position() + by);
}

/// The shortest turn taking direction a onto direction b (both unit length).
Quat fromTo(Vec3 a, Vec3 b) {
    Vec3 axis = Vec3::cross(a, b);
    float angle = std::atan2(axis.length(), Vec3::dot(a, b)) * mathf::kRadToDeg;
    if (axis.lengthSquared() < 1e-12f) return angle > 90 ? Quat::angleAxis(180, Vec3::forward()) : Quat::identity();
    return Quat::angleAxis(angle, axis.normalized());
}

/// Turns a limb bone (which hangs along its −y) by fraction amount so that it points along dir.
void pointAlong(SceneNode* bone, Vec3 dir, float amount) {
    if (!bone || amount <= 0 || dir.lengthSquared() < 1e-10f) return;
    Quat aimed = fromTo(-bone->up(), dir.normalized()) * bone->rotation();
    bone->setRotation(Quat::slerp(bone->rotation(), aimed, mathf::clamp01(amount)));
}

/// Turns a bone towards a world rotation by fraction amount.
void turnTowards(SceneNode* bone, Quat target, float amount) {
    if (bone && amount > 0) bone->setRotation(Quat::slerp(bone->rotation(), target, mathf::clamp01(amount)));
}

/// The direction's x and y in the hero's frame, made unit length in the plane.
Vec2 localDirection(const SceneNode& hero, Vec3 point) {
    Vec3 d = hero.inverseTransformDirection(point - hero.position());
    return Vec2(d.x, d.y).normalized();
}

}  // namespace

// --- Start-up ---------------------------------------------------------------------------------------

void PlayerScript::StoreRestPose() {
    restPose_.clear();
    for (SceneNode* bone : {back1.get(), back2.get(), back3.get(), head.get(), leg1L.get(), leg2L.get(), leg1R.get(),
                            leg2R.get(), arm1L.get(), arm2L.get(), handL.get(), arm1R.get(), arm2R.get(), handR.get()})
        if (bone) restPose_.push_back({bone, bone->localPosition(), bone->localRotation()});
}

// --- The springs (per-frame step) ------------------------------------------------------------------------

void PlayerScript::UpdateBodySprings() {
    const float ts = RootScript::timescale;
    // The body lags behind his movement, slightly ahead of it early in a jump.
    wobblePos += (prevPos - node().position()) * mathf::clamp(jumpValueTotal * 2 - 0.5f, -0.5f, 1.0f);
    wobbleSpeed += Dampen::DampAdd(Vec3(), wobblePos, 0.08f);
    wobbleSpeed *= std::pow(0.8f, ts);
    wobblePos += wobbleSpeed * ts;
    wobbleSpeed2 += Dampen::DampAdd(wobblePos, wobblePos2, 0.3f);
    wobbleSpeed2 *= std::pow(0.8f, ts);
    wobblePos2 += wobbleSpeed2 * ts;
    if (isSwinging) {
        wobblePos = Dampen::Damp(Vec3(), wobblePos, 0.2f);
        wobblePos2 = Dampen::Damp(Vec3(), wobblePos2, 0.2f);
    }
    wobblePos = Vec3::clampMagnitude(wobblePos, kWobbleLimit);
    wobblePos2 = Vec3::clampMagnitude(wobblePos2, kWobbleLimit);
}

// --- The late step ------------------------------------------------------------------------------------------

void PlayerScript::lateUpdate() {
    RootScript* root = hub();
    if (!(root && root->dead)) {
        Fire();
        PoseBody();
        if (doExecuteFireVisualsLateUpdate) ExecuteFireVisualsLateUpdate();
        Shoot();
        Recoil();
        GripTwoHandedGun();
        targetRot = node().rotation();
    }
    fireWasInteractiveTap = false;
}

void PlayerScript::PoseBody() {
    // The model's own pose, which every frame's posing starts from.
    for (const RestPose& rest : restPose_) {
        if (SceneNode* bone = rest.bone.get()) {
            bone->setLocalPosition(rest.position);
            bone->setLocalRotation(rest.rotation);
        }
    }
    const float ts = RootScript::timescale;
    // Flips twist the body most at the apex of the jump.
    if (jumping && !isSliding) flipRot = 1 - 2 * mathf::clamp01(std::fabs(0.5f - jumpValueTotalAdjustedForJumpPeak));
    else flipRot *= std::pow(0.9f, ts);
    // The body twists with how fast the root turns.
    rotDif = Dampen::Damp(Quat::angle(node().rotation(), targetRot), rotDif, 0.1f);

    PoseSpine();
    PoseLegs();
    const bool motorcycle = RootScript::InMotorcycleLevel();
    move(head.get(), wobblePos2 * 0.5f);
    move(back1.get(), wobblePos * 0.1f);
    move(back2.get(), wobblePos * 0.2f);
    move(back3.get(), wobblePos * 0.3f);

    UpdateArmTimers();
    if (!motorcycle) LeanTowardsLookPoint();
    PutHandOnWallTop();
    AimArm(true);
    if (isSwinging) GripRope();
    AimArm(false);
}

void PlayerScript::PoseSpine() {
    const float b = RootScript::InMotorcycleLevel() ? 0.35f : 1.0f;
    turn(head.get(), flipRot * -45 + b * wobblePos.y * -70 + b * rotDif);
    turn(back1.get(), flipRot * 15 + b * wobblePos2.y * -5 + b * rotDif);
    turn(back2.get(), flipRot * 15 + b * wobblePos2.y * -10 + b * rotDif);
    turn(back3.get(), flipRot * 15 + b * wobblePos2.y * -15 + b * rotDif);
}

void PlayerScript::PoseLegs() {
    if (RootScript::InMotorcycleLevel()) return;
    move(leg1L.get(), wobblePos * (0.4f * flipRot));
    move(leg2L.get(), wobblePos * (0.7f * flipRot));
    move(leg1R.get(), wobblePos2 * (-0.4f * flipRot));
    move(leg2R.get(), wobblePos2 * (-0.7f * flipRot));

    // A board asks for each foot for one frame: the sole goes exactly there, the thigh a third.
    auto placeFoot = [](SceneNode* upper, SceneNode* lower, Vec3& request) {
        if (request.x == kHidden) return;
        if (upper && lower) {
            Vec3 sole = lower->position() - lower->up() * kShinLength;
            move(upper, (request - sole) * 0.3f);
            sole = lower->position() - lower->up() * kShinLength;
            move(lower, request - sole);
        }
        request = {kHidden, kHidden, kHidden};
    };
    placeFoot(leg1L.get(), leg2L.get(), footLPos);
    placeFoot(leg1R.get(), leg2R.get(), footRPos);
}

void PlayerScript::LeanTowardsLookPoint() {
    const Vec3 hero = node().position();
    Vec3 p = Vec3::lerp(aimPosL, aimPosR, mathf::clamp01(0.5f - armLAimAmount + armRAimAmount));
    // An aim at his own feet would bow his head down: the look point keeps 2 away.
    if (std::fabs(p.x - hero.x) < 2 && std::fabs(p.y - hero.y) < 2) p += (p - hero).normalized() * 2;
    const Vec3 look = p - Vec3(0, 0, 2);
    SceneNode* headBone = head.get();
    if (!headBone) return;
    Vec3 along = look - headBone->position();
    if (along.lengthSquared() < 1e-8f) return;
    // The face (the bones' +z) turns towards the look point, upright.
    const Quat aim = Quat::lookRotation(along.normalized(), Vec3::up());
    const float m = 1 - 2 * std::fabs(0.5f - jumpValueTotal);
    turnTowards(back1.get(), aim, m * 0.1f * aimAmount);
    turnTowards(back2.get(), aim, m * 0.1f * aimAmount);
    turnTowards(back3.get(), aim, m * 0.2f * aimAmount);
    if (!isSwinging) turnTowards(headBone, aim, aimAmount * 0.4f);
}

void PlayerScript::PutHandOnWallTop() {
    const Collider2D* wall = wallSlideCollider.get();
    if (!atTopEdgeOfWall || jumping || !wallSliding || !wall) return;
    Collider2D::Bounds b = wall->bounds();
    // The hand nearer the wall rests on its top edge, the arm reaching up to it.
    const bool wallOnRight = wallTouchRight;
    SceneNode* shoulder = (wallOnRight ? arm1L : arm1R).get();
    SceneNode* elbow = (wallOnRight ? arm2L : arm2R).get();
    SceneNode* hand = (wallOnRight ? handL : handR).get();
    if (!shoulder || !elbow || !hand) return;
    const Vec3 edge(wallOnRight ? b.min.x : b.max.x, b.max.y, hand->position().z);
    // The model has no clip of its own for the cling: the arm is bent to put the wrist on the
    // edge (its elbow down and away from the wall), or stretched towards it when out of reach.
    // The hand stays at the end of its forearm.
    const Vec3 s = shoulder->position();
    const float upper = Vec3::distance(s, elbow->position());
    const float forearm = Vec3::distance(elbow->position(), hand->position());
    Vec3 toEdge = edge - s;
    const float distance = toEdge.length();
    if (distance < 1e-5f || upper < 1e-5f || forearm < 1e-5f) return;
    const Vec3 along = toEdge / distance;
    const float reach = mathf::clamp(distance, std::fabs(upper - forearm) + 1e-4f, upper + forearm);
    // Law of cosines: how far along the line to the edge the elbow lies, and how far out.
    const float a = (upper * upper - forearm * forearm + reach * reach) / (2 * reach);
    const float out = std::sqrt(std::fmax(upper * upper - a * a, 0.0f));
    Vec3 side = Vec3::cross(along, Vec3::forward());
    if (side.lengthSquared() < 1e-8f) side = Vec3::right();
    side = side.normalized();
    const Vec3 downAndAway(wallOnRight ? -1.0f : 1.0f, -1, 0);
    if (Vec3::dot(side, downAndAway) < 0) side = side * -1.0f;
    pointAlong(shoulder, along * a + side * out, 1);
    pointAlong(elbow, edge - elbow->position(), 1);
}

void PlayerScript::AimArm(bool right) {
    SceneNode* shoulder = (right ? arm1R : arm1L).get();
    SceneNode* elbow = (right ? arm2R : arm2L).get();
    SceneNode* hand = (right ? handR : handL).get();
    const Vec3 aim = right ? aimPosR : aimPosL;
    // A two-handed gun is held up by both arms whenever either aims.
    float amount = right ? (twoHandedWeapon ? std::fmax(armRAimAmount, aimAmount) : armRAimAmount) : armLAimAmount;
    if (!shoulder || amount <= 0) return;
    const Vec2 o = localDirection(node(), aim);
    // Aiming across the body or up brings the arm forward, so that it is seen in front of him.
    const float forward = right ? -0.6f * mathf::clamp01(-o.x) - 0.3f * std::fabs(o.y)
                                : -0.6f * mathf::clamp01(o.x) - 0.3f * std::fabs(o.y);
    pointAlong(shoulder, (aim - shoulder->position()).normalized() + Vec3(0, 0, forward), amount);
    if (elbow) pointAlong(elbow, aim - elbow->position(), amount);
    if (hand) pointAlong(hand, aim - hand->position(), amount);
    // Aiming up, the shoulder comes towards the camera.
    const bool raise = !RootScript::InMotorcycleLevel() && !jumping && (right || !isSwinging);
    if (raise && head) {
        Vec3 s = shoulder->position();
        move(shoulder, (Vec3(s.x, s.y, head->position().z - 0.4f) - s) * (mathf::clamp01(o.y * 1.3f) * amount));
    }
}

void PlayerScript::GripRope() {
    // The left hand holds the rope; the body swings under it.
    armLAimAmount = 1;
    aimPosL = swingPos;
    const float k = swingPos.x - node().position().x + swingSpeed;
    turn(back1.get(), k * -60);
    turn(back2.get(), k * 30);
    turn(back3.get(), k * 30);
    turn(head.get(), k * -10);
    turn(leg1R.get(), k * 130);
    if (SceneNode* leg = leg1R.get()) leg->setLocalPosition(leg->localPosition() + Vec3(k * -0.3f, 0, k * -0.1f));
}

void PlayerScript::Recoil() {
    // The gun kicks up and back, less per round for automatic weapons.
    auto kick = [this](float sinceFire) {
        return (1 - mathf::clamp01(sinceFire / 5)) * (1 - mathf::clamp01(sinceFire / 15)) * 0.7f /
               (targetAutomaticFireRounds + 1);
    };
    auto apply = [this](SceneNode* shoulder, SceneNode* elbow, SceneNode* hand, Vec3 aim, float k) {
        if (k <= 0) return;
        // Up is counter-clockwise for a shot to the right, clockwise for one to the left.
        const float side = aim.x >= node().position().x ? 1.0f : -1.0f;
        SceneNode* bones[] = {shoulder, elbow, hand};
        const float degrees[] = {10, 15, 30};
        for (int i = 0; i < 3; ++i)
            if (bones[i]) bones[i]->setRotation(Quat::angleAxis(side * k * degrees[i], Vec3::forward()) * bones[i]->rotation());
    };
    apply(arm1R.get(), arm2R.get(), handR.get(), aimPosR, fireLeftGun ? 0 : kick(timeSinceFireR));
    apply(arm1L.get(), arm2L.get(), handL.get(), aimPosL, fireLeftGun ? kick(timeSinceFireL) : 0);
}

void PlayerScript::GripTwoHandedGun() {
    if (!twoHandedWeapon) return;
    const bool free = onGround || !(wallSliding || wallTouchRight || isSwinging);
    SceneNode* gun = shotgun.get();
    if (!free || !gun) return;
    // Every two-handed gun hangs from the right hand along its barrel: the left hand takes it
    // a little way down the barrel.
    const Vec3 grip = gun->position() - gun->up() * 0.25f;
    if (SceneNode* s = arm1L.get()) pointAlong(s, grip - s->position() + Vec3(0, 0, -0.1f), 1);
    if (SceneNode* e = arm2L.get()) pointAlong(e, grip - e->position(), 1);
    if (SceneNode* h = handL.get()) {
        pointAlong(h, grip - h->position(), 1);
        h->setPosition(Vec3::lerp(h->position(), grip, 0.8f));
    }
}

}  // namespace ht
