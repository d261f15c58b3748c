#pragma once
// A sloping cable between two stations. The hero grabs it anywhere; it carries him downhill,
// whichever end he grabbed near, sagging under him, and lets him go at the bottom station
// (launching him when setPlayerSpeedWhenReachingEnd is set). A level cable has no downhill: it
// carries him on the way he was moving when he grabbed it (along "Line1" if he was not).

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace ht {

class PlayerScript;
class SceneNode;

class ZiplineScript : public Component {
public:
    HT_COMPONENT(ZiplineScript)
    /// When not (0, 0): the hero's velocity on leaving the cable at either end, x given for a
    /// ride to the right and mirrored for a ride to the left (world units per frame).
    Vec2 setPlayerSpeedWhenReachingEnd;
    /// How far the cable sags under the hero at mid-span (world units).
    float swingSagAmount = 0.8f;
    /// Top slide speed, world units per frame.
    float maxSlideSpeed = 0.17f;

    /// "Line1": from the upper station (its position) to the hold point; "Line2": on to the far
    /// station; "LineCollision": the grab collider along the cable; "End": the far station.
    Handle<SceneNode> line1, line2, lineCollisionTransform, end;
    Handle<PlayerScript> playerScript;
    /// Distance from Line1's position to the hold point along the cable.
    float grabDist = 0;
    /// Cable length: both segments' x scales at start.
    float totalDist = 0;
    /// The cable's far end, at start.
    Vec3 endPos;
    /// Signed slide speed along slideDir, per frame.
    float slideSpeed = 0;
    /// The straight cable's direction: Line1's right axis at start.
    Vec3 slideDir;
    /// The hold point this frame.
    Vec3 swingPos;
    /// Current sag at mid-span and its rate per frame.
    float swingSag = 0;
    float swingSagSpeed = 0;
    bool swingDoOnce = false;
    /// +1 while the ride runs along slideDir, −1 against it; chosen at the grab.
    float slideSign = 1;

    void onStart() override;
    void update() override;

private:
    bool HeldByHero() const;
    void Grab(PlayerScript& hero);
    void AdjustSwingPosSag(bool isSwinging);
};

}  // namespace ht
