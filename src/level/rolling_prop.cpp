// The two-wheel rolling step, in its order: probes, drag, each wheel's fall and landing, the
// rolling sound, walls, the spring that keeps the wheels together, orientation, the move.
#include "level/rolling_prop.hpp"

#include <cmath>

#include "core/dampen.hpp"
#include "core/root_script.hpp"
#include "platform/engine.hpp"
#include "player/player_script.hpp"

namespace ht {

namespace {

Physics2D& physics() { return Engine::current().physics2d(); }

}  // namespace

void RollingPropScript::StartRolling(Vec2 size, LayerSet mask) {
    playerScript = PlayerScript::playerScriptInstance;
    theCollider = node().getComponent<BoxCollider2D>();
    skateboardSize = size;
    layerMask = mask;
    Vec2 p = node().position().xy();
    Vec2 r = node().right().xy();
    leftPoint = leftGroundPoint = p - r * size.x;
    rightPoint = rightGroundPoint = p + r * size.x;
    probeHits_.reserve(16);
}

RayHit2D RollingPropScript::FirstHitNotOwn(Vec2 start, Vec2 end) {
    physics().lineCastAll(start, end, layerMask, probeHits_);
    for (const RayHit2D& hit : probeHits_) {
        const SceneNode* n = hit.node;
        while (n && n != &node()) n = n->parent();
        if (!n) return hit;
    }
    return {};
}

void RollingPropScript::ResetPointsAroundProp() {
    Vec2 p = node().position().xy();
    Vec2 r = node().right().xy();
    leftPoint = p - r * (skateboardSize.x * 0.7f);
    rightPoint = p + r * (skateboardSize.x * 0.7f);
    leftGroundPoint = leftPoint - Vec2(0, skateboardSize.y);
    rightGroundPoint = rightPoint - Vec2(0, skateboardSize.y);
}

void RollingPropScript::RollingStep() {
    const Vec2 s = skateboardSize;
    const float ts = RootScript::timescale;
    Vec3 p = node().position();
    const Vec2 right = node().right().xy();

    // The right wheel is always the one at larger x, even for a prop standing on end.
    leftPoint = p.xy() - right * (s.x * 0.7f);
    rightPoint = p.xy() + right * (s.x * 0.7f);
    leftPoint.x = std::fmin(leftPoint.x, p.x - 0.1f);
    rightPoint.x = std::fmax(rightPoint.x, p.x + 0.1f);

    speed.x *= DragFactor(ts);

    auto wheel = [&](Vec2 probe, Vec2& ground, float& ySpeed, bool& touching, bool rightWheel) {
        ySpeed -= 0.01f * ts;
        ground.x = probe.x;
        ground.y += ySpeed * ts;
        RayHit2D hit = FirstHitNotOwn({probe.x, p.y + s.x}, {probe.x, p.y - s.x});
        if (!hit) {
            touching = false;
            return;
        }
        if (ground.y >= hit.point.y) return;
        if (!touching) {
            WheelLanded(rightWheel);
            touching = true;
        }
        // The wheel follows the slope it rolls along, and the slope pushes the prop downhill.
        ySpeed = -hit.normal.x * speed.x;
        speed.x += SlopePush(hit.normal.x, rightWheel) * ts;
        ground.y = hit.point.y;
    };
    wheel(leftPoint, leftGroundPoint, leftGroundPointYSpeed, leftGroundPointDoOnce, false);
    wheel(rightPoint, rightGroundPoint, rightGroundPointYSpeed, rightGroundPointDoOnce, true);
    Rolling(leftGroundPointDoOnce || rightGroundPointDoOnce);

    // A wall pushes the prop back out, and it rebounds with a fifth of its speed.
    const float h = std::fmax(leftPoint.y, rightPoint.y) + 0.3f;
    if (RayHit2D hit = FirstHitNotOwn({leftPoint.x, h}, {rightPoint.x, h})) {
        p.x += hit.point.x - rightPoint.x;
        speed.x *= -0.2f;
    }
    if (RayHit2D hit = FirstHitNotOwn({rightPoint.x, h}, {leftPoint.x, h})) {
        p.x += hit.point.x - leftPoint.x;
        speed.x *= -0.2f;
    }

    leftGroundPointYSpeed += Dampen::DampAdd(p.y, leftGroundPoint.y, 0.01f);
    rightGroundPointYSpeed += Dampen::DampAdd(p.y, rightGroundPoint.y, 0.01f);

    Vec2 along = rightGroundPoint - leftGroundPoint;
    if (along.lengthSquared() > 1e-10f) node().setRotation(Quat::angleAxis(std::atan2(along.y, along.x) * mathf::kRadToDeg, Vec3::forward()));
    node().setPosition(p);

    BeforeMove();

    p += Vec3(speed.x, speed.y, 0) * ts;
    Vec2 mid = (leftGroundPoint + rightGroundPoint) * 0.5f;
    p.y = mid.y + node().up().y * s.y;
    node().setPosition(p);
}

}  // namespace ht
