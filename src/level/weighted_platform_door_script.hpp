#pragma once
// The counterweight of a weighted platform: a door on a second cable that the platform places,
// rising as far as the platform sinks. It only keeps its cable reaching up to the ceiling.

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace ht {

class WeightedPlatformDoorScript : public Component {
public:
    HT_COMPONENT(WeightedPlatformDoorScript)

    /// "Cable": its length is its local z scale.
    Handle<SceneNode> theCable;
    /// The door's position at start.
    Vec3 startPos;
    /// Distance from the cable up to the ceiling (layer 8), measured at start.
    float roofDist = 0;

    /// Takes the start position and measures the ceiling, once; the platform calls it before
    /// reading roofDist, whichever of the two starts first.
    void Measure();
    void onStart() override { Measure(); }
    void update() override;

private:
    bool measured_ = false;
};

/// Distance straight up from a point to the ceiling (layer 8), at most 20; 20 when there is none.
float DistanceToCeiling(Vec3 from);

}  // namespace ht
