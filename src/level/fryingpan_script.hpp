#pragma once
// A frying pan lying on the floor: a shot flips it up towards targetHeight; a shot that strikes
// it while it is more than 1 unit up is sent on to the nearest target within aimRadius. It falls
// back, bounces on its floor line and settles flat on the side it tipped towards.

#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/physics2d.hpp"

namespace ht {

class AudioSource;
class TapScript;

class FryingpanScript : public Component {
public:
    HT_COMPONENT(FryingpanScript)
    /// After the targets' own step, so that a frame's tap and hits are seen in that frame.
    int executionOrder() const override { return 1; }

    /// Clips of a hit, one at random each time.
    std::vector<std::string> bounceSounds;
    /// Height above its start that a hit sends it to (world units).
    float targetHeight = 5;
    /// Reach of its ricochet (world units).
    float aimRadius = 20;
    /// Ricochet only at targets on the enemies' layer (10).
    bool onlyTargetEnemy = false;
    /// Position before the first frame: the floor line and the middle of its sideways range.
    Vec2 startPos;
    /// Velocity, units per frame, and spin, degrees per frame about x, y and z.
    Vec3 speed;
    Vec3 rotSpeed;
    /// Rotation about z it settles to on the floor (degrees).
    float targetFloorRot = 20;

    Handle<AudioSource> bounceSound;
    Handle<TapScript> tapScript;
    /// What blocks a ricochet's line of sight.
    LayerSet layerMask;

    void onStart() override;
    void update() override;

private:
    void TakeHit(TapScript& target);
    /// The nearest target in reach and in sight, or null.
    TapScript* ChooseTarget(Vec3 from, bool incomingWasBounced) const;
    void Move();
};

}  // namespace ht
