#include "level/falling_prop_script.hpp"

#include <cmath>

#include "core/root_script.hpp"
#include "level/crate_script.hpp"

namespace ht {

void FallingPropScript::CheckGround(float rayLength, bool dontFall) {
    if (dontFall) {
        allowMotion = false;
        return;
    }
    SceneNode& self = node();
    const Vec3 pos = self.position();
    const float scaleY = self.localScale().y;
    // From inside the prop's own box, which the cast skips, so only what is below is found.
    rayHit = Engine::current().physics2d().rayCast({pos.x, pos.y + 0.7f / scaleY}, {0, -1}, rayLength, theLayerMask);
    if (!rayHit) return;  // nothing below: it stays where it was placed

    groundPos = rayHit.point.y;
    allowMotion = true;
    if (CrateScript* below = rayHit.node->getComponent<CrateScript>()) {
        crateBelow = below;
        crateBelowYOffset = rayHit.point.y - below->node().position().y;
        crateBelowDoOnce = true;
    } else if (std::fabs(pos.y + 0.2f * scaleY - groundPos) <= 0.1f) {
        allowMotion = false;  // already resting on the ground
    }
}

void FallingPropScript::Fall(float rayLength) {
    const float f = RootScript::timescale;
    CrateScript* below = crateBelow.get();
    if (below && !below->dead) {
        crateBelowDoOnce = true;
        groundPos = below->node().position().y + crateBelowYOffset;
    } else if (crateBelowDoOnce) {
        // The crate below has just broken: look again.
        crateBelow = nullptr;
        CheckGround(rayLength, false);
        crateBelowDoOnce = false;
        below = crateBelow.get();
    }

    SceneNode& self = node();
    const float scaleY = self.localScale().y;
    ySpeed += 0.01f * f;
    Vec3 pos = self.position();
    pos.y -= ySpeed * f;

    if (groundPos > pos.y + 0.2f * scaleY) {
        if (!onGroundDoOnce) {
            OnLanded(ySpeed);
            onGroundDoOnce = true;
        }
        pos.y = groundPos - 0.2f * scaleY;
        ySpeed = 0;
        if (!below || below->dead) allowMotion = false;
    } else {
        onGroundDoOnce = false;
    }
    self.setPosition(pos);
}

}  // namespace ht
