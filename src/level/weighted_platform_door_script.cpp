#include "level/weighted_platform_door_script.hpp"

#include "core/scene_bindings.hpp"
#include "platform/physics2d.hpp"

namespace ht {

namespace {

/// Ceilings that cables hang from.
constexpr int kCeilingLayer = 8;
constexpr float kCeilingReach = 20;

}  // namespace

float DistanceToCeiling(Vec3 from) {
    RayHit2D hit = Engine::current().physics2d().rayCast(from.xy(), Vec2(0, 1), kCeilingReach, LayerSet::of({kCeilingLayer}));
    // With no ceiling in reach the cable runs out of sight at the ray's full length.
    return hit ? hit.distance : kCeilingReach;
}

const FieldTable& WeightedPlatformDoorScript::fields() {
    static const FieldTable table = {
        HT_FIELD(WeightedPlatformDoorScript, startPos),
        HT_FIELD(WeightedPlatformDoorScript, roofDist),
    };
    return table;
}

void WeightedPlatformDoorScript::Measure() {
    if (measured_) return;
    measured_ = true;
    theCable = RequireChild(&node(), "Cable");
    startPos = node().position();
    roofDist = DistanceToCeiling(theCable ? theCable->position() : startPos);
}

void WeightedPlatformDoorScript::update() {
    if (SceneNode* cable = theCable.get()) cable->setLocalScale(Vec3(1, 1, roofDist + (startPos.y - node().position().y)));
}

}  // namespace ht
