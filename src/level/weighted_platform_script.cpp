// The weighted platform, in the order of its frame: load, move, limits, the counterweight door
// and the cable.
#include "level/weighted_platform_script.hpp"

#include <algorithm>

#include "core/root_script.hpp"
#include "core/scene_bindings.hpp"
#include "level/weighted_platform_door_script.hpp"
#include "platform/physics2d.hpp"
#include "player/player_script.hpp"

namespace ht {

namespace {

/// The measuring ray starts this far below the platform's own collider, which it must not see.
constexpr float kBelowCollider = 0.01f;
/// The platform stops this far above what lies below it.
constexpr float kFloorClearance = 0.1f;
/// How far down the free space is measured.
constexpr float kMeasureReach = 1000;

}  // namespace

const FieldTable& WeightedPlatformScript::fields() {
    static const FieldTable table = {
        HT_FIELD(WeightedPlatformScript, targetWeightedDoor),
        HT_FIELD(WeightedPlatformScript, moveAmount),
        HT_FIELD(WeightedPlatformScript, maxUpSpeed),
        HT_FIELD(WeightedPlatformScript, maxDownSpeed),
        HT_FIELD(WeightedPlatformScript, roofDist),
        HT_FIELD(WeightedPlatformScript, startPos),
        HT_FIELD(WeightedPlatformScript, moveSpeed),
    };
    return table;
}

void WeightedPlatformScript::onStart() {
    theCable = RequireChild(&node(), "Cable");
    startPos = node().position();
    roofDist = DistanceToCeiling(theCable ? theCable->position() : startPos);
    if (moveAmount == 0) moveAmount = FreeSpaceBelow();
    if (WeightedPlatformDoorScript* door = targetWeightedDoor.get()) {
        // The door cannot rise into its ceiling.
        door->Measure();
        moveAmount = mathf::clamp(moveAmount, 0, door->roofDist);
    }
    if (SceneNode* cable = theCable.get()) cable->setLocalScale(Vec3(1, 1, roofDist));
}

float WeightedPlatformScript::FreeSpaceBelow() const {
    // Measured from just under the platform's own collider (from its pivot without one), so the
    // ray meets what lies below rather than the platform itself.
    Vec2 from = startPos.xy();
    float startGap = 0;
    if (Collider2D* own = node().getComponent<Collider2D>()) {
        from.y = own->bounds().min.y - kBelowCollider;
        startGap = kBelowCollider;
    }
    RayHit2D hit = Engine::current().physics2d().rayCast(from, Vec2(0, -1), kMeasureReach, LayerSet::all());
    if (!hit) return 0;
    return std::max(0.0f, hit.distance + startGap - kFloorClearance);
}

bool WeightedPlatformScript::Loaded() const {
    PlayerScript* hero = PlayerScript::playerScriptInstance.get();
    return hero && hero->groundTransform.get() == &node() && hero->longerGroundCheck;
}

void WeightedPlatformScript::update() {
    const float ts = RootScript::timescale;
    moveSpeed += (Loaded() ? -kAcceleration : kAcceleration) * ts;
    moveSpeed = mathf::clamp(moveSpeed, -maxDownSpeed, maxUpSpeed);

    Vec3 pos(startPos.x, node().position().y + moveSpeed * ts, startPos.z);
    const float lowest = startPos.y - moveAmount;
    if (pos.y > startPos.y) {
        // Back at the top: a small bounce only when it arrives faster than 0.05.
        pos = startPos;
        moveSpeed = moveSpeed > 0.05f ? -0.2f * moveSpeed : 0;
    } else if (pos.y < lowest) {
        pos.y = lowest;
        moveSpeed = 0;
    }
    node().setPosition(pos);

    if (WeightedPlatformDoorScript* door = targetWeightedDoor.get()) {
        const Vec3 d = door->startPos;
        door->node().setPosition(Vec3(d.x, d.y - (pos.y - startPos.y), d.z));
    }
    if (SceneNode* cable = theCable.get()) cable->setLocalScale(Vec3(1, 1, roofDist + (startPos.y - pos.y)));
}

}  // namespace ht
