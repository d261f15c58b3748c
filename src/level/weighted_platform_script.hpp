#pragma once
// A platform hanging from a cable: it sinks while the hero stands on it, at most moveAmount,
// and rises back to where it hung when he leaves, stopping there without a bounce at the usual
// speeds. An optional door on a second cable is its counterweight and rises as it sinks.

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace ht {

class WeightedPlatformDoorScript;

class WeightedPlatformScript : public Component {
public:
    HT_COMPONENT(WeightedPlatformScript)

    /// The counterweight door, optional.
    Handle<WeightedPlatformDoorScript> targetWeightedDoor;
    /// How far it can sink; 0: as far as the free space below allows, less 0.1.
    float moveAmount = 0;
    /// Top rising and sinking speeds, world units per frame.
    float maxUpSpeed = 0.05f;
    float maxDownSpeed = 0.05f;
    /// Change of speed per frame, loaded (down) or not (up).
    static constexpr float kAcceleration = 0.001f;

    /// "Cable": its length is its local z scale.
    Handle<SceneNode> theCable;
    /// Distance from the cable's top end up to the ceiling, measured at start.
    float roofDist = 0;
    /// The resting (highest) position.
    Vec3 startPos;
    /// Vertical speed per frame (negative sinks).
    float moveSpeed = 0;

    void onStart() override;
    void update() override;

private:
    bool Loaded() const;
    float FreeSpaceBelow() const;
};

}  // namespace ht
