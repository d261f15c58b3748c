// The hero's aimed moves. While the finger is down the drag becomes the start velocity of a
// simulated arc, drawn as up to 50 dots and cast against the level segment by segment; where
// it first meets the level is the landing. On release the visible dots become his trajectory
// and he is carried along it kinematically, following a landing target that moves and ending
// beside walls or on top of floors. Slides and forced jumps run through the same flight.
#include <cmath>

#include "camera/camera_script.hpp"
#include "core/dampen.hpp"
#include "core/root_script.hpp"
#include "platform/audio.hpp"
#include "platform/physics2d.hpp"
#include "player/player_script.hpp"

namespace ht {

namespace {

constexpr float kHidden = -99;
constexpr int kSimulationSteps = 100;
constexpr float kLandingDotScale = 0.4f;
constexpr float kBlockedDotScale = 0.05f;

RootScript* hub() { return RootScript::rootInstance.get(); }

Vec2 xy(Vec3 v) { return {v.x, v.y}; }

/// Rounds to the nearest whole number, halves to the even neighbour.
float roundHalfEven(float v) { return std::nearbyint(v); }

}  // namespace

bool PlayerScript::DotHidden(int i) const {
    SceneNode* dot = aimDots[static_cast<size_t>(i)].get();
    if (!dot) return true;
    Vec3 p = dot->position();
    return p.x == kHidden || p.y == kHidden || p.z == kHidden;
}

void PlayerScript::HideDot(int i) {
    if (SceneNode* dot = aimDots[static_cast<size_t>(i)].get()) dot->setPosition({kHidden, kHidden, kHidden});
}

// --- Aiming --------------------------------------------------------------------------------------

void PlayerScript::Aim() {
    aimDoOnce = true;

    bool canJump = jumping ? isSliding  // a slide can be turned into a jump; a jump cannot
                           : (onGround || longerGroundCheck || wallSliding || isSwinging || isStickingToObject ||
                              isSliding);
    doJump = RootScript::isDraging && canJump;

    // A finger held still for half a second slows time before it even counts as a drag.
    if (RootScript::isDraging || RootScript::touchTimer >= 30) RootScript::doDragAimSlowMotion = true;

    if (RootScript::isDraging) {
        fakeVel = RootScript::gameplayDrag;
        if (wallSliding && !jumping) {
            // Clinging to a wall, a drag into it keeps only its vertical part, except at the
            // top edge of the wall when aiming level or up (to climb over).
            bool climbing = atTopEdgeOfWall && fakeVel.y >= 0;
            if (!climbing && ((wallTouchRight && fakeVel.x > 0) || (wallTouchLeft && fakeVel.x < 0))) fakeVel.x = 0;
        }
        jumpDistance = 0;
        fakeVel.x *= 1.05f;

        if (Animator* animator = theAnimator.get()) animator->setFloat("JumpCharge", mathf::clamp01(RootScript::gameplayDrag.y * 3.8f));

        if (!wallSliding && !jumping) {
            faceDir = mathf::clamp(fakeVel.x * 6, -1.0f, 1.0f);
            if (SceneNode* visuals = theVisuals.get(); visuals && !RootScript::InMotorcycleLevel())
                visuals->setLocalRotation(Quat::angleAxis(180 - 30 * faceDir, Vec3::up()));
        }

        doSlide = false;
        slideGroundTransformList.clear();
        float lowAim = RootScript::InMotorcycleLevel() ? 0.12f : 0.17f;
        if ((onGround || longerGroundCheck || isSliding) && onFlatGround && fakeVel.y < lowAim && !dontAllowRolling)
            AnalyseSlide();

        // Every aiming frame finds its landing afresh: one from an earlier frame or an earlier
        // move may be gone or may have moved on.
        landTransform = nullptr;
        landCollider = nullptr;
        if (doSlide) TakeSlideFloorAsLanding();
        SimulateArc();
        AimSkateboardPush();
        SizeAimDots();
        ClampDrawnArc();
        if (RootScript::InMotorcycleLevel()) ProjectAimIntoRoad();
    }
    // A board's push shows its own arrow.
    if (!doPushFromSkateboard) UpdateSlideArrow();
    if (SceneNode* holder = aimDotsHolder.get()) holder->setActive(RootScript::isDraging);
}

void PlayerScript::SimulateArc() {
    Physics2D& physics = Engine::current().physics2d();
    jumpArchXClampPos = -999;
    Vec2 start = xy(node().position());
    Vec2 point = start;
    int d = 0;
    for (int s = 0; s < kSimulationSteps; ++s) {
        point += fakeVel;
        fakeVel.x *= 0.99f;
        fakeVel.y -= 0.01f;
        jumpDistance += fakeVel.length();

        if (s == 0 && physics.overlapPoint(start, layerMaskLevelMovement)) {
            // Stuck in geometry: no jump (a slide aimed in the same frame still goes).
            doJump = doSlide;
            for (int i = 0; i < kAimDotCount; ++i) HideDot(i);
            return;
        }

        if (d >= kAimDotCount || s % 2 != 0) continue;
        SceneNode* dot = aimDots[static_cast<size_t>(d)].get();
        if (!dot) return;
        dot->setPosition(Vec3(point, 0));
        dot->setLocalScale(Vec3::one());
        if (d >= 1) {
            Vec2 from = xy(aimDots[static_cast<size_t>(d - 1)]->position());
            Vec2 segment = point - from;
            LayerSet layers = fakeVel.y < 0 ? layerMaskLevelDownwardsMovement : layerMaskLevelMovement;
            aimRayRes = physics.rayCast(from, segment, segment.length(), layers);
            if (aimRayRes) {
                RecordLanding(d, aimRayRes);
                return;
            }
        }
        d += 1;
    }
}

void PlayerScript::RecordLanding(int d, const RayHit2D& hit) {
    SceneNode* dot = aimDots[static_cast<size_t>(d)].get();
    dot->setPosition(Vec3(hit.point, 0));
    dot->setLocalScale(Vec3::one() * kLandingDotScale);

    // A floor under an overhang: the drawn arc may not pass the overhang's edge.
    if (hit.normal == Vec2(0, 1)) {
        if (Collider2D* over = Engine::current().physics2d().overlapPoint(hit.point + Vec2(0, 0.75f), layerMaskLevel)) {
            Collider2D::Bounds b = over->bounds();
            jumpArchXClampPos = fakeVel.x > 0 ? b.min.x - playerSize.x : b.max.x + playerSize.x;
        }
    }

    ConfirmSlide(hit, xy(dot->position()));

    if (doJump) {
        Vec3 hero = node().position();
        if (CameraScript* camera = cameraScript.get())
            camera->focusPos = xy(hero) + (xy(dot->position()) - xy(hero)) * 0.85f;
        if (!doSlide) {
            landTransform = hit.node;
            landCollider = hit.collider;
            landPos = Vec3(hit.point, 0);
            landNormal = Vec3(hit.normal, 0);
            if (SceneNode* target = landTransform.get()) landTransformReferencePos = target->position();
        } else {
            TakeSlideFloorAsLanding();
        }
    }

    for (int i = d + 1; i < kAimDotCount; ++i) HideDot(i);
}

void PlayerScript::TakeSlideFloorAsLanding() {
    SceneNode* ground = slideGroundTransformList.empty() ? nullptr : slideGroundTransformList.back().get();
    landTransform = ground;
    landCollider = ground ? ground->getComponent<Collider2D>() : nullptr;
    landPos = slidePos;
    landNormal = {0, 1, 0};
    if (ground) landTransformReferencePos = ground->position();
}

void PlayerScript::SizeAimDots() {
    float t = static_cast<float>(Engine::current().time().unscaledTime());
    for (int i = 0; i < kAimDotCount; ++i) {
        if (DotHidden(i)) continue;
        // The landing dot keeps its own size.
        if (!doSlide && DotHidden(std::min(i + 1, kAimDotCount - 1))) continue;
        float scale = doJump && !doSlide ? 0.15f + 0.05f * std::sin(-0.8f * static_cast<float>(i) + 4 * t) : kBlockedDotScale;
        aimDots[static_cast<size_t>(i)]->setLocalScale(Vec3::one() * scale);
    }
}

void PlayerScript::ClampDrawnArc() {
    if (jumpArchXClampPos == -999 || doSlide) return;
    for (int i = 0; i < kAimDotCount; ++i) {
        if (DotHidden(i)) continue;
        SceneNode* dot = aimDots[static_cast<size_t>(i)].get();
        Vec3 p = dot->position();
        bool beyond = fakeVel.x > 0 ? p.x > jumpArchXClampPos : p.x < jumpArchXClampPos;
        if (beyond) dot->setPosition({jumpArchXClampPos, p.y, p.z});
    }
}

// --- Release ------------------------------------------------------------------------------------------

void PlayerScript::HandleRelease() {
    if (!aimDoOnce) return;
    RootScript::doDragAimSlowMotion = false;
    ExecuteSkateboardPush();
    if (doJump) ExecuteMove();
    if (Animator* animator = theAnimator.get()) animator->setFloat("JumpCharge", 0);
    if (SceneNode* holder = aimDotsHolder.get()) holder->setActive(false);
    if (SceneNode* arrow = slideArrow.get()) arrow->setActive(false);
    aimDoOnce = false;
}

void PlayerScript::ExecuteMove() {
    // Only a move off solid ground is a place to come back to after a fall: a wall, a rope or a
    // carrier in mid-air is no place to stand and act again.
    const bool offSolidGround = (onGround || isSliding) && !wallSliding && !isSwinging && !isStickingToObject;
    const bool wasWallSliding = wallSliding;
    landsOnWall_ = false;
    isSwinging = false;
    isSliding = false;
    isStickingToObject = false;
    if (isSkateboarding) {
        isSkateboarding = false;
        jumpedFromSkateboard = true;
    }

    bool slide = doSlide;
    if (slide) BuildSlideTrajectory();
    else BuildJumpTrajectory();

    ComputeLandOffset();
    SceneNode* target = landTransform.get();
    if (target && target->compareTag("PlayerStickTo")) landOffset.y = playerSize.y;
    if (jumpedFromSkateboard) landOffset.y += 0.25f;

    jumpValue = jumpValueTotal = jumpValueTotalAdjustedForJumpPeak = 0;
    curJumpPoint = 0;

    Vec3 hero = node().position();
    SceneNode* lastDot = aimDots[static_cast<size_t>(mathf::clampInt(finalJumpTrajectoryNr, 0, kAimDotCount - 1))].get();
    jumpDirRight = lastDot && hero.x < lastDot->position().x;

    // A move of one segment or less does not fly.
    jumping = jumpTimeTotal > 1;
    // Leaving a wall ends the cling; where the flight ends decides whether he clings again. A
    // move that does not fly leaves him where he was.
    if (jumping) {
        wallSliding = false;
    } else {
        wallSliding = wasWallSliding || landsOnWall_;
        landsOnWall_ = false;
    }
    if (jumping)
        if (RootScript* root = hub()) root->playerHasJumped = true;
    jumpingDownards = jumpTrajectoryHighestPoint < hero.y + 0.5f;

    if (!(slide && RootScript::InMotorcycleLevel())) PlayRandomClip(jumpAudioSource.get(), jumpAudio, 0.9f, 1.15f, 0.4f, 0.9f);

    if (offSolidGround) lastJumpedFromPos = hero;
    doJump = false;
}

void PlayerScript::BuildJumpTrajectory() {
    onGround = longerGroundCheck = false;
    Vec2 hero = xy(node().position());
    for (int i = 0; i < kAimDotCount; ++i) {
        if (DotHidden(i)) continue;
        Vec2 p = i == 0 ? hero : xy(aimDots[static_cast<size_t>(i)]->position());
        jumpTrajectory[static_cast<size_t>(i)] = p;
        if (p.y > jumpTrajectoryHighestPoint) {
            jumpTrajectoryHighestPoint = p.y;
            jumpTrajectoryHighestPointNr = i;
        }
        if (p.y < jumpTrajectoryLowestPoint) jumpTrajectoryLowestPoint = p.y;
        finalJumpTrajectoryNr = i;
        jumpTimeTotal = static_cast<float>(i);
    }
}

void PlayerScript::ComputeLandOffset() {
    landOffset = {0, 0};
    int last = finalJumpTrajectoryNr;
    Vec2 e = jumpTrajectory[static_cast<size_t>(last)];
    Vec2 p = jumpTrajectory[static_cast<size_t>(std::max(last - 1, 0))];
    Vec2 u = (e - p).normalized();
    RayHit2D hit = Engine::current().physics2d().lineCast(e - u * 0.2f, e + u * 0.2f, layerMaskLevelMovement);
    if (!hit) return;
    Vec2 n = hit.normal;
    if (std::fabs(roundHalfEven(10 * n.x) / 10) == 1) {
        // A wall: the move ends clinging to it, half a width off its face.
        landOffset.x += roundHalfEven(n.x) * playerSize.x;
        landsOnWall_ = true;
        wallSlideTransform = hit.node;
        wallSlideCollider = hit.collider;
    } else {
        // A floor puts the pivot half a height above it, a ceiling half a height below.
        landOffset.y += roundHalfEven(n.y) * playerSize.y;
    }
}

// --- Flight ---------------------------------------------------------------------------------------------

void PlayerScript::Fly() {
    if (isSliding) {
        onGround = longerGroundCheck = true;
    } else if (!jumpingDoOnce) {
        onGround = longerGroundCheck = false;
    }
    jumpingDoOnce = true;

    int last = finalJumpTrajectoryNr;
    jumpValue += (RootScript::InMotorcycleLevel() ? 0.5f : 0.35f) * RootScript::timescale;
    if (jumpValue > 1) {
        if (curJumpPoint < last) {
            curJumpPoint += 1;
            jumpValue -= 1;
        } else {
            jumping = false;
            jumpValue = 1;
            if (!isSliding) AttachAtEndOfFlight();
        }
    }

    Vec3 hero = node().position();
    const Vec2 lastPoint = jumpTrajectory[static_cast<size_t>(last)];
    if (!(isSliding && RootScript::isDraging))
        if (CameraScript* camera = cameraScript.get()) camera->focusPos = xy(hero) + (lastPoint - xy(hero)) * 0.85f;

    float k = jumpValue + static_cast<float>(curJumpPoint) - 1;
    jumpValueTotal = last > 0 ? k / static_cast<float>(last) : 1;

    float highest = jumpTrajectoryHighestPoint;
    bool flips = !jumpingDownards && jumpTimeTotal >= 16 && highest - lastPoint.y >= 2;
    float flip = flips ? mathf::clamp01(jumpValueTotal * 1.1f - 0.1f) : 0;

    // The offset and the target's movement blend in over the last two thirds of a jump.
    float w = isSliding ? 1 : mathf::clamp01(jumpValueTotal * 1.5f - 0.5f);
    Vec3 moved;
    if (SceneNode* target = landTransform.get()) moved = target->position() - landTransformReferencePos;
    Vec3 c = (Vec3(landOffset, 0) + moved) * w;

    float first = jumpTrajectory[0].y;
    float a = k < static_cast<float>(jumpTrajectoryHighestPointNr)
                  ? (1 - (highest - hero.y + c.y) / (highest - first)) * 0.5f
                  : 0.5f - (highest - hero.y + c.y) / (lastPoint.y - highest) * 0.5f;
    // Undefined when the apex is the first or the last point.
    jumpValueTotalAdjustedForJumpPeak = std::isfinite(a) ? mathf::clamp01(a) : 0;
    if (Animator* animator = theAnimator.get())
        animator->setFloat("JumpTime", isSliding ? jumpValueTotal : jumpValueTotalAdjustedForJumpPeak);

    Vec2 from = jumpTrajectory[static_cast<size_t>(std::max(curJumpPoint - 1, 0))];
    Vec2 to = jumpTrajectory[static_cast<size_t>(curJumpPoint)];
    Vec3 placed = Vec3(Vec2::lerp(from, to, jumpValue), 0) + c;
    node().setPosition(placed);
    stickPos = placed;

    if (isSliding) {
        // On the motorcycle a slide leans the bike instead (LeanMotorcycle).
        if (!RootScript::InMotorcycleLevel()) {
            node().setRotation(Quat::identity());
            targetRot = Quat::identity();
        }
    } else {
        if (!RootScript::InMotorcycleLevel()) {
            // Wooden obstacles cut a flight short.
            RayHit2D hit = Engine::current().physics2d().lineCast(xy(hero), xy(placed), layerMaskLevelMinusNormalLevel);
            if (hit) {
                node().setPosition(Vec3(hit.point + hit.normal * playerSize.x, 0));
                jumpTimeTotal = 1;
                jumpValue = 1;
                jumping = false;
            }
        }
        Vec2 pa = jumpTrajectory[static_cast<size_t>(std::max(curJumpPoint - 1, 0))];
        Vec2 pb = jumpTrajectory[static_cast<size_t>(std::max(curJumpPoint, 1))];
        float tilt = std::atan2(pa.y - pb.y, pa.x - pb.x) * mathf::kRadToDeg + 90;
        Quat lean = Quat::angleAxis(tilt * (jumpingDownards ? 0.1f : 1.0f), Vec3::forward());
        Quat spin = flips ? Quat::angleAxis(flip * (jumpDirRight ? -360.0f : 360.0f), Vec3::forward()) : Quat::identity();
        float blend = flips ? flip : mathf::clamp01(jumpValueTotal * 0.8f + 0.3f);
        targetRot = Quat::slerp(lean, spin, blend);
        node().setRotation(Dampen::Damp(targetRot, node().rotation(), 0.3f));
    }

    jumpingDoOnce2 = true;
    LoseBoardAtWall();
}

// --- Landing ------------------------------------------------------------------------------------------

void PlayerScript::Land() {
    if (!isSwinging) {
        node().setRotation(Quat::identity());
        if (!isStickingToObject && !BackOnBoardAfterGrind()) {
            Collider2D* ground = landCollider.get();
            if (ground && ground->isActiveAndEnabled()) {
                if (!(isSliding && RootScript::InMotorcycleLevel()))
                    PlayRandomClip(landingAudioSource.get(), LandingClipsForLayer(ground->node().layer()), 0.8f, 1.1f, 0.8f, 1.0f);
                speed = {0, 0};
                targetXSpeed = 0;
            } else {
                // The landing object is gone: carry on along the arc under free movement.
                speed = fakeVel;
            }
        }
    }

    onGroundTimer = 0;
    specialCaseJumpingFromGrindRailWithSkateboard = false;
    wallSliding = landsOnWall_;
    landsOnWall_ = false;
    if (wallSliding) {
        wallStickTimer = 45;
        jumpedFromSkateboard = false;
    } else {
        wallStickTimer = 0;
    }

    if (!isSwinging) {
        // No head room where he ended: slide out from under it.
        Physics2D& physics = Engine::current().physics2d();
        Vec2 hero = xy(node().position());
        RayHit2D up = physics.rayCast(hero - Vec2(0, playerSize.y - 0.05f), {0, 1}, 2 * playerSize.y - 0.05f, layerMaskLevelMovement);
        if (up && physics.rayCast(hero, {0, -1}, playerSize.y, layerMaskLevelMovement))
            if (RootScript* root = hub()) root->playerForceSlideDir = faceDir;
    }

    jumpingDoOnce = false;
}

}  // namespace ht
