// The hero's side of the traversal devices, in the order his frame meets them: the push of a
// ridden board aimed and executed, the board lost at a wall in flight, attaching where a jump
// ends, getting back on a board after a rail, attaching by touch, and swinging. The devices
// themselves (src/level) write where he is held; he never calls them.
#include <cmath>

#include "core/dampen.hpp"
#include "core/root_script.hpp"
#include "level/skateboard_script.hpp"
#include "platform/engine.hpp"
#include "player/player_script.hpp"

namespace ht {

namespace {

/// A landing point further than this from the device it aimed at no longer attaches to it.
constexpr float kAttachReach = 1.5f;
/// Hanging: the body keeps this far below the point 0.15 under the grip.
constexpr float kHangDistance = 0.5f;
constexpr float kGripDrop = 0.15f;
/// Where a jump onto a rope leaves him below the aimed point.
constexpr float kRopeLandOffsetY = -0.65f;

bool attachmentLayer(int layer) { return layer == 16 || layer == 17 || layer == 18; }

/// Distance from a point to a box's bounds (0 inside).
float distanceToBounds(Vec2 p, const Collider2D::Bounds& b) {
    Vec2 nearest{mathf::clamp(p.x, b.min.x, b.max.x), mathf::clamp(p.y, b.min.y, b.max.y)};
    return Vec2::distance(p, nearest);
}

}  // namespace

float PlayerScript::LastSegmentSpeedX() const {
    // The move's last full segment: the speed he arrives with, per frame of flight.
    const int last = finalJumpTrajectoryNr;
    return (jumpTrajectory[static_cast<size_t>(std::max(last - 1, 0))] -
            jumpTrajectory[static_cast<size_t>(std::max(last - 2, 0))]).x;
}

// --- The push of a ridden board ---------------------------------------------------------------------

void PlayerScript::AimSkateboardPush() {
    const Vec3 hero = node().position();
    // A low, flat drag towards ground close by pushes the board instead of jumping off it.
    const bool push = isSkateboarding && aimRayRes && aimRayRes.point.y > hero.y - 1 && RootScript::gameplayDrag.y < 0.07f &&
                      std::fabs(aimRayRes.point.x - hero.x) < 5;
    doPushFromSkateboard = push;
    if (!push) return;
    doJump = false;
    if (SceneNode* arrow = slideArrow.get()) {
        arrow->setPosition(hero - Vec3(0, playerSize.y, 0));
        arrow->setLocalScale({RootScript::gameplayDrag.x * 10, 1, 1});
        if (!arrow->activeSelf()) arrow->setActive(true);
    }
}

void PlayerScript::ExecuteSkateboardPush() {
    if (!doPushFromSkateboard) return;
    auto* board = dynamic_cast<SkateboardScript*>(lastUsedSkateboardScript.get());
    SceneNode* arrow = slideArrow.get();
    if (board && arrow) board->speed.x = arrow->localScale().x * 0.08f;
    doPushFromSkateboard = false;
}

// --- Flight and landing ---------------------------------------------------------------------------------

void PlayerScript::LoseBoardAtWall() {
    if (!(specialCaseJumpingFromGrindRailWithSkateboard && wallSliding)) return;
    isSkateboarding = jumpedFromSkateboard = isStickingToObject = false;
    stickTransform = nullptr;
}

bool PlayerScript::LandingDeviceAtHand(Vec2 landingPoint) const {
    // Only the device this very aim found, still there and still within reach, takes him.
    const SceneNode* target = landTransform.get();
    if (!target || !target->activeInHierarchy()) return false;
    const Vec2 moved = (target->position() - landTransformReferencePos).xy();
    const Vec2 arrival = landingPoint + moved;
    if (const Collider2D* collider = landCollider.get()) {
        if (!collider->isActiveAndEnabled()) return false;
        return distanceToBounds(arrival, collider->bounds()) <= kAttachReach;
    }
    return Vec2::distance(arrival, target->position().xy()) <= kAttachReach * 2;
}

void PlayerScript::AttachAtEndOfFlight() {
    SceneNode* target = landTransform.get();
    if (!target || !attachmentLayer(target->layer())) return;
    const int last = finalJumpTrajectoryNr;
    const Vec2 L = jumpTrajectory[static_cast<size_t>(last)];
    if (!LandingDeviceAtHand(L)) return;
    const float v = LastSegmentSpeedX();
    if (target->compareTag("Swing")) {
        isSwinging = true;
        swingTransform = target;
        swingPos = Vec3(L, 0);
        speed = {v, 0};
        // He hangs below the point he aimed at, never clinging to the rope as to a wall.
        landOffset = {0, kRopeLandOffsetY};
        landsOnWall_ = false;
    } else if (target->compareTag("PlayerStickTo") || target->compareTag("Skateboard")) {
        isStickingToObject = true;
        stickTransform = target;
        stickPos = Vec3(L, 0);
        speed = {v, 0};
    }
}

bool PlayerScript::BackOnBoardAfterGrind() {
    if (!specialCaseJumpingFromGrindRailWithSkateboard || wallSliding) return false;
    const float v = LastSegmentSpeedX();
    speed = {v / 2, 0};
    isStickingToObject = true;
    stickTransform = lastUsedSkateboard;
    jumpedFromSkateboard = false;
    if (auto* board = dynamic_cast<SkateboardScript*>(lastUsedSkateboardScript.get())) board->isGrinding = false;
    dontCalcuateMomentumWhenLandingOnSkateboard = false;
    return true;
}

// --- Attaching by touch -------------------------------------------------------------------------------

void PlayerScript::AttachByTouch(const RayHit2D& hit, bool groundRay) {
    SceneNode* device = hit.node;
    if (!device) return;
    // While he swings, a table or rail he brushes would carry him off with the rope still holding
    // him: only a board is mounted then.
    if (!isSwinging && device->compareTag("Swing")) {
        isSwinging = true;
        swingTransform = device;
        swingPos = Vec3(hit.point, 0);
    } else if (!isSwinging && !isStickingToObject && device->compareTag("PlayerStickTo") && std::fabs(speed.x) > 0.05f) {
        isStickingToObject = true;
        stickTransform = device;
        landPos = stickPos = Vec3(hit.point, 0);
        speed.x *= 2;
    }
    // A board is only ever mounted from above.
    if (!groundRay || isStickingToObject || !device->compareTag("Skateboard")) return;
    isStickingToObject = true;
    stickTransform = device;
    landPos = stickPos = Vec3(hit.point, 0);
    if (!dontCalcuateMomentumWhenLandingOnSkateboard) {
        if (jumpTimeTotal >= 3)
            speed = {LastSegmentSpeedX(), 0};
        else
            speed.y = 0;
    }
    jumpedFromSkateboard = false;
    dontCalcuateMomentumWhenLandingOnSkateboard = false;
}

// --- Swinging -------------------------------------------------------------------------------------------

void PlayerScript::Swing() {
    if (!isSwinging) {
        if (isSwingingDoOnce) {
            node().setRotation(Quat::identity());
            targetRot = Quat::identity();
            isSwingingDoOnce = false;
        }
        return;
    }
    isSwingingDoOnce = true;
    const float ts = RootScript::timescale;

    // Held at arm's length under the grip, the rest of his speed swings him like a pendulum.
    Vec3 hero = node().position();
    Vec2 d = (swingPos - hero - Vec3(0, kGripDrop, 0)).xy();
    float reach = d.length();
    if (reach >= kHangDistance) {
        hero += Vec3(d.normalized() * (reach - kHangDistance), 0);
        node().setPosition(hero);
        speed.y = Dampen::Damp(0.0f, speed.y, reach - kHangDistance);
    }
    speed.x += Dampen::DampAdd(swingPos.x, hero.x, 0.05f);
    speed.x *= std::pow(0.99f, ts);

    targetRot = Quat::angleAxis((swingPos.x - hero.x) * -90 + swingSpeed * 140, Vec3::forward());
    node().setRotation(Dampen::Damp(targetRot, node().rotation(), 0.4f));
}

}  // namespace ht
