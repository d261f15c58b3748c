// The hero on his feet: the wall top he clings to, the slide he aims and takes, free movement
// with gravity, floor, ceiling and walls, the way he faces, and the end of his frame.

#include <algorithm>
#include <cmath>

#include "camera/camera_script.hpp"
#include "core/dampen.hpp"
#include "core/root_script.hpp"
#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "player/player_script.hpp"

namespace ht {

namespace {

Physics2D& physics() { return Engine::current().physics2d(); }

/// Rails, boards and carriers live on these layers; they take the hero over rather than stop him.
bool attachmentLayer(int layer) { return layer == 16 || layer == 17 || layer == 18; }

float signOf(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }

/// Moves a slide's end past every obstacle that contains probe, in the slide's direction.
float pastObstaclesAt(Vec2 probe, float end, float dir, float clearance, LayerSet layers) {
    // Far more than ever overlap at one point; a fixed buffer keeps aiming free of allocations.
    constexpr int kMaxObstacles = 32;
    Collider2D* obstacles[kMaxObstacles];
    const int count = physics().overlapPointNonAlloc(probe, layers, obstacles, kMaxObstacles);
    for (int i = 0; i < count; ++i) {
        Collider2D::Bounds bounds = obstacles[i]->bounds();
        end = dir > 0 ? std::max(end, bounds.max.x + clearance) : std::min(end, bounds.min.x - clearance);
    }
    return end;
}

}  // namespace

// --- Clinging to a wall -------------------------------------------------------------------------------

void PlayerScript::UpdateTopEdgeOfWall() {
    const Collider2D* wall = wallSlideCollider.get();
    if (!wall || !wallSlideTransform) return;
    Collider2D::Bounds bounds = wall->bounds();
    Vec3 hero = node().position();
    // Just above the wall's top, and over the wall although he hangs beside it.
    Vec2 aboveTop(mathf::clamp(hero.x, bounds.min.x + 0.1f, bounds.max.x - 0.1f), bounds.max.y + 0.03f);
    atTopEdgeOfWall = hero.y > bounds.max.y - 1 && !physics().overlapPoint(aboveTop, layerMaskLevel);
}

// --- Free movement --------------------------------------------------------------------------------------

void PlayerScript::MoveFreely() {
    const float timescale = RootScript::timescale;

    if (!wallSliding) {
        if (!onGround) speed.y -= 0.01f * timescale;
    } else if (wallStickTimer > 0) {
        // A fresh wall contact holds him still for a moment before he slides.
        speed.y = 0;
        wallStickTimer -= timescale;
    } else {
        // Sliding down a wall is slow and never lifts him.
        speed.y = mathf::clamp(speed.y - 0.001f * timescale, -0.2f, 0.0f);
    }

    // A jump about to start must not carry any run-up into the aim.
    if (doJump) targetXSpeed = 0;
    // Braking to a stand is ten times quicker than picking up a run.
    if (onGround) speed.x = Dampen::Damp(targetXSpeed, speed.x, targetXSpeed == 0 ? 0.3f : 0.03f);

    Swing();

    Vec3 pos = node().position() + Vec3(speed.x, speed.y, 0) * timescale;
    if (isStickingToObject) {
        // A carrier puts him where it wants him, whatever his speed says.
        pos = stickPos;
        landOffset = Vec2(0, 0);
    }
    node().setPosition(pos);

    // Every contact is found afresh after the move.
    wallTouchLeft = wallTouchRight = longerGroundCheck = false;
    CheckGround();
    CheckWalls();

    if (onGround) {
        onGroundTimer += timescale;
        wallSliding = false;
    } else {
        onGroundTimer = 0;
        // Wall sliding only begins at the end of a jump; here it can only end.
        if (longerGroundCheck || (!wallTouchLeft && !wallTouchRight)) wallSliding = false;
    }

    if (jumpingDoOnce2) KickCameraAfterMove(node().position().x - prevPos.x);
}

void PlayerScript::CheckGround() {
    // Whether he stood before this check tells a landing from standing on.
    const bool wasOnGround = onGround;
    onGround = false;

    // A board carries him along its own surface; only a ceiling can stop him then.
    if (isSkateboarding) {
        CheckCeiling();
        return;
    }

    Vec3 pos = node().position();
    RayHit2D hit = physics().rayCast(pos.xy(), Vec2(0, -1), playerSize.y + 0.1f, layerMaskLevelDownwardsMovement);
    if (!hit) {
        CheckCeiling();
        return;
    }
    if (attachmentLayer(hit.node->layer())) {
        // Ropes, rails, boards and carriers take him over; they are never ground to stand on.
        AttachByTouch(hit, true);
        return;
    }

    if (hit.distance <= playerSize.y) {
        // Sunk more than halfway: out at once, or easing alone would let him sink through.
        if (hit.distance < playerSize.y / 2) pos = Vec3(hit.point.x, hit.point.y + playerSize.y / 2, pos.z);
        // Resting 0.01 inside his reach keeps float error from lifting him off the floor.
        Vec2 resting = Dampen::Damp(Vec2(hit.point.x, hit.point.y + playerSize.y - 0.01f), pos.xy(), 0.3f);
        node().setPosition(Vec3(resting, pos.z));

        // Only the end of a long move hits the ground hard enough to shake the screen.
        if (speed.y != 0 && jumpTimeTotal > 10) {
            if (CameraScript* camera = cameraScript.get()) {
                camera->Screenshake(mathf::clamp01(std::fabs(speed.y)));
                camera->Kickback(Vec3(speed.x, speed.y, 0));
            }
        }
        speed.y = 0;
        groundTransform = hit.node;
        onFlatGround = hit.normal.y >= 0.99f;
        if (!wasOnGround && !RootScript::InMotorcycleLevel()) {
            if (AudioSource* source = landingAudioSource.get())
                PlayRandomClip(source, LandingClipsForLayer(hit.node->layer()), 0.8f, 1.1f, 0.8f, 1.0f);
        }
        dontCalcuateMomentumWhenLandingOnSkateboard = false;
        onGround = true;
        jumpedFromSkateboard = false;
    }
    // Ground a little below his feet still counts for aiming a slide and ending a wall slide.
    longerGroundCheck = true;
}

void PlayerScript::CheckCeiling() {
    Vec3 pos = node().position();
    RayHit2D hit = physics().rayCast(pos.xy(), Vec2(0, 1), playerSize.y, layerMaskLevel);
    if (!hit) return;
    if (hit.distance < playerSize.y / 2) pos = Vec3(hit.point.x, hit.point.y - playerSize.y / 2, pos.z);
    Vec2 below = Dampen::Damp(Vec2(hit.point.x, hit.point.y - playerSize.y), pos.xy(), 0.3f);
    node().setPosition(Vec3(below, pos.z));
    speed.y = 0;
}

void PlayerScript::CheckWalls() {
    // side: +1 for a wall on his right, −1 on his left.
    auto pushOutOfWall = [this](const RayHit2D& wall, float side) {
        if (wall.distance > playerSize.x) return;  // just beyond his body: a touch, no push
        Vec3 pos = node().position();
        if (wall.distance < playerSize.x / 2) pos.x = wall.point.x - side * playerSize.x / 2;
        pos.x = Dampen::Damp(wall.point.x - side * playerSize.x, pos.x, 0.3f);
        node().setPosition(pos);
        targetXSpeed = 0;
        speed.x = 0;
    };

    const float reach = playerSize.x + 0.1f;
    Vec2 pivot = node().position().xy();
    RayHit2D right = physics().rayCast(pivot, Vec2(1, 0), reach, layerMaskLevelMovement);
    if (right) {
        // A device beside him takes him over rather than stopping him.
        if (attachmentLayer(right.node->layer())) {
            if (!isSwinging) AttachByTouch(right, false);
            return;
        }
        pushOutOfWall(right, 1);
        wallTouchRight = true;
        return;
    }
    RayHit2D left = physics().rayCast(pivot, Vec2(-1, 0), reach, layerMaskLevelMovement);
    if (!left) return;
    if (attachmentLayer(left.node->layer())) {  // as on the right
        if (!isSwinging) AttachByTouch(left, false);
        return;
    }
    pushOutOfWall(left, -1);
    wallTouchLeft = true;
}

void PlayerScript::KickCameraAfterMove(float movedX) {
    // A slide ends without an impact.
    if (!isSliding) {
        if (CameraScript* camera = cameraScript.get()) {
            if (wallSliding) {
                // Recoil from the wall he ran into.
                Vec3 along(signOf(movedX), 0, 0);
                camera->Kickback(along * -0.01f);
                camera->KickbackSoft(along * -0.025f);
            } else {
                // The higher the arc, the harder the landing.
                float height = jumpTrajectoryHighestPoint - jumpTrajectoryLowestPoint;
                camera->Kickback(Vec3(0, height * -0.0025f, 0));
                camera->KickbackSoft(Vec3(0, height * -0.0075f, 0));
            }
        }
    }
    jumpTrajectoryLowestPoint = 999;
    jumpTrajectoryHighestPoint = -999;
    isSliding = false;
    jumpingDoOnce2 = false;
}

// --- Aiming a slide -----------------------------------------------------------------------------------------

void PlayerScript::AnalyseSlide() {
    const Vec3 start = node().position();
    const float dir = fakeVel.x >= 0 ? 1.0f : -1.0f;
    // Low on his body, so that a table he can duck under does not count as a wall.
    const float kneeY = start.y - playerSize.y / 2;

    // As far as the drag reaches, unless a wall comes first.
    float target = start.x + fakeVel.x * 35;
    RayHit2D wall = physics().lineCast(Vec2(start.x, kneeY),
                                       Vec2(start.x + fakeVel.x * 35 + dir * playerSize.x, kneeY), layerMaskLevel);
    slideBlockedByWall_ = static_cast<bool>(wall);
    if (wall) target = wall.point.x - dir * playerSize.x;

    // Along flat floor pieces towards the target; the first gap or slope ends the slide.
    float end = start.x;
    float endY = start.y;
    const float nearX = std::min(start.x, target), farX = std::max(start.x, target);
    while ((target - end) * dir > 0) {
        RayHit2D ground = physics().rayCast(Vec2(end + dir * 0.05f, kneeY), Vec2(0, -1), 0.7f, layerMaskLevel);
        if (!ground || ground.normal != Vec2(0, 1)) break;
        slideGroundTransformList.push_back(ground.node);
        endY = ground.point.y + playerSize.y;
        Collider2D::Bounds bounds = ground.collider->bounds();
        end = mathf::clamp(dir > 0 ? bounds.max.x : bounds.min.x, nearX, farX);
    }

    // He stops with his whole body still on the floor, not hanging over its edge.
    end -= dir * playerSize.x;

    // Where he would stop inside something at body height, he slides on under it and out beyond.
    const float clearance = playerSize.x + 0.2f;
    end = pastObstaclesAt(Vec2(end, start.y), end, dir, clearance, layerMaskLevel);
    end = pastObstaclesAt(Vec2(end - dir * clearance, start.y), end, dir, clearance, layerMaskLevel);

    slidePos = Vec3(end, endY, start.z);
    doSlide = true;
}

void PlayerScript::ConfirmSlide(const RayHit2D& hit, Vec2 dotPos) {
    const Vec3 hero = node().position();
    if (hit.node == groundTransform.get() && slideBlockedByWall_) {
        // A wall cuts the slide short; a jump along the same floor that lands well past it wins.
        bool jumpGoesFurther = (dotPos.x < hero.x && dotPos.x < slidePos.x - 0.5f) ||
                               (dotPos.x > hero.x && dotPos.x > slidePos.x + 0.5f);
        if (jumpGoesFurther) doSlide = false;
        return;
    }
    if (!doSlide) return;

    // The arc comes down on the floor he would slide along: sliding is the better way there.
    for (const Handle<SceneNode>& slideFloor : slideGroundTransformList)
        if (slideFloor == hit.node) return;

    // Anywhere else the slide only stands when the drag hardly aims upwards and a wall ahead
    // would stop the jump anyway.
    const bool slidingRight = slidePos.x > hero.x;
    bool wallAhead = slidingRight ? wallTouchRight : wallTouchLeft;
    if (!wallAhead)
        wallAhead = static_cast<bool>(physics().rayCast(hero.xy(), Vec2(slidingRight ? 1.0f : -1.0f, 0),
                                                        playerSize.x + 1, layerMaskLevelMovement));
    if (!(RootScript::gameplayDrag.y < 0.1f && wallAhead)) doSlide = false;
}

void PlayerScript::UpdateSlideArrow() {
    SceneNode* arrow = slideArrow.get();
    if (!arrow) return;
    RootScript* hub = RootScript::rootInstance.get();
    const bool inputAllowed = !hub || hub->disableInputFrames <= 0;
    if (RootScript::isDraging && doSlide && inputAllowed) {
        Vec3 hero = node().position();
        // Drawn along the floor under his feet, as long as the slide.
        arrow->setPosition(hero - Vec3(0, playerSize.y, 0));
        arrow->setLocalScale(Vec3(slidePos.x - hero.x, 1, 1));
        if (!arrow->activeSelf()) arrow->setActive(true);
        if (RootScript::InMotorcycleLevel()) PointSlideArrowAcrossRoad();
    } else if (arrow->activeSelf()) {
        arrow->setActive(false);
    }
}

// --- Taking the slide -----------------------------------------------------------------------------------------

void PlayerScript::BuildSlideTrajectory() {
    doSlide = false;
    isSliding = true;
    const Vec3 start = node().position();
    const float distance = std::fabs(start.x - slidePos.x);
    const float towards = slidePos.x >= start.x ? 1.0f : -1.0f;
    if (jumpTrajectory.size() < static_cast<size_t>(kAimDotCount)) jumpTrajectory.resize(kAimDotCount);

    // Fast at first, up to 0.9 per point, easing into the end.
    float covered = 0;
    int i = 0;
    while (covered < distance && i < kAimDotCount - 1) {
        float y = mathf::lerp(start.y, slidePos.y, covered / distance);
        jumpTrajectory[static_cast<size_t>(i)] = Vec2(start.x + towards * covered, y);
        covered += mathf::clamp(0.05f + (distance - covered) * 0.15f, 0.0f, 0.9f);
        ++i;
    }
    jumpTrajectory[static_cast<size_t>(i)] = Vec2(slidePos.x, start.y);

    jumpTrajectoryHighestPoint = jumpTrajectoryLowestPoint = start.y;
    finalJumpTrajectoryNr = i;
    jumpTimeTotal = static_cast<float>(i);
}

// --- Facing and animation ------------------------------------------------------------------------------------

void PlayerScript::UpdateFacingAndAnimation() {
    const Vec3 hero = node().position();
    if (hero.x != prevPos.x) targetFaceDir = hero.x < prevPos.x ? -1.0f : 1.0f;
    // On a wall he looks away from it, out to where he will jump.
    if (wallSliding) {
        if (wallTouchRight) targetFaceDir = -1;
        else if (wallTouchLeft) targetFaceDir = 1;
    }
    // Swinging, he faces where his right arm aims.
    if (isSwinging) {
        if (armRAimAmount > 0) targetSwingFaceDir = aimPosR.x > hero.x ? 1.0f : -1.0f;
        targetFaceDir = targetSwingFaceDir;
    }
    faceDir = Dampen::Damp(targetFaceDir, faceDir, 0.3f);

    // On the motorcycle the model sits on the saddle and leans with the bike instead.
    if (RootScript::InMotorcycleLevel()) {
        PoseOnMotorcycle();
        return;
    }

    if (SceneNode* visuals = theVisuals.get()) {
        // The model faces the camera turned 30 degrees towards where he is heading, but lies
        // flat against a wall he clings to.
        const float turn = wallSliding && !jumping ? 0.0f : 30.0f;
        Quat facing = Quat::angleAxis(180 - targetFaceDir * turn, Vec3::up());
        visuals->setLocalRotation(Dampen::Damp(facing, visuals->localRotation(), 0.3f));
    }
    if (Animator* animator = theAnimator.get()) {
        animator->setBool("isSliding", isSliding);
        animator->setBool("jumping", jumping);
        animator->setBool("wallSliding", wallSliding);
        animator->setBool("onGround", onGround || isStickingToObject);
        animator->setBool("isSwinging", isSwinging);
        animator->setBool("railGrinding", isRailGrinding);
        animator->setFloat("FaceDir", faceDir);
    }
}

// --- End of the frame -------------------------------------------------------------------------------------------

void PlayerScript::EndOfStep() {
    // Conveyors and rails renew these every frame they still hold him.
    dontAllowRolling = false;
    isRailGrinding = false;

    // A fast move must never carry him through level geometry between two frames.
    if (isSliding || jumping) return;
    if (physics().lineCast(prevPos.xy(), node().position().xy(), layerMaskLevel)) {
        node().setPosition(prevPos);
        speed *= 0.5f;
    }
}

}  // namespace ht
