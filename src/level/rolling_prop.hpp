#pragma once
// The two-wheel model shared by the props that roll over the level by themselves (the
// skateboard, the roll table): two wheel points under the prop fall, land and follow the ground
// on their own, the prop lies along the line between them, and one horizontal speed is driven
// by the slope, slowed by drag and bounced off walls.

#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/physics2d.hpp"

namespace ht {

class PlayerScript;

class RollingPropScript : public Component {
public:
    Handle<PlayerScript> playerScript;
    /// Latch: the ride start has been done for the current ride.
    bool playerStickToDoOnce = false;
    /// The prop's own collider, what the hero lands on.
    Handle<BoxCollider2D> theCollider;
    /// Velocity in world units per frame; x is the rolling speed, y stays 0.
    Vec2 speed;
    /// Ground and walls the wheels meet.
    LayerSet layerMask;
    /// x: half length (the wheels' probes sit 0.7 × x either side); y: height above the wheels.
    Vec2 skateboardSize;
    Vec2 leftPoint, leftGroundPoint, rightPoint, rightGroundPoint;
    /// Vertical speeds of the wheel points, per frame.
    float leftGroundPointYSpeed = 0, rightGroundPointYSpeed = 0;
    /// The wheel is on or just above ground.
    bool leftGroundPointDoOnce = false, rightGroundPointDoOnce = false;

protected:
    /// Takes the hero and the collider, and puts both wheels under the prop.
    void StartRolling(Vec2 size, LayerSet mask);
    /// One frame of the model: wheels, slope, walls, orientation, move.
    void RollingStep();
    /// Puts the probes 0.7 × half length either side and each wheel size.y below its probe.
    void ResetPointsAroundProp();

    /// Fraction of speed.x kept this frame.
    virtual float DragFactor(float ts) const = 0;
    /// Slope push per frame for a wheel on ground with this normal.
    virtual float SlopePush(float normalX, bool rightWheel) const = 0;
    /// A wheel touched down (first contact since it left the ground).
    virtual void WheelLanded(bool rightWheel) { (void)rightWheel; }
    /// Either wheel on the ground this frame, or neither.
    virtual void Rolling(bool onGround) { (void)onGround; }
    /// Between orienting and moving: the roll table's taps and hits.
    virtual void BeforeMove() {}

private:
    /// The first hit from start to end that is not one of the prop's own colliders (the roll
    /// table's target lies on a ground layer: the wheels must not stand on it).
    RayHit2D FirstHitNotOwn(Vec2 start, Vec2 end);
    /// Room for the hits along one probe, kept so that no frame allocates.
    std::vector<RayHit2D> probeHits_;
};

}  // namespace ht
