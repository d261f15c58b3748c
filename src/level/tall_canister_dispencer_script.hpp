#pragma once
// A crane that hands out tall canisters: after a launch it raises its arm, waits for the
// canister to explode, slides a fresh one onto the arm, waits until the hero is clear of the
// machine and lowers the canister into the launch position again.

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/physics2d.hpp"

namespace ht {

class BoxCollider2D;
class TallCanisterScript;

class TallCanisterDispencerScript : public Component {
public:
    HT_COMPONENT(TallCanisterDispencerScript)

    /// Rotation of the base about z, in degrees, while the arm is lowered.
    float angle = 0;
    /// The arm is to be raised (or kept raised).
    bool raiseArm = false;
    /// Pose of base and arm: 0 lowered (canister in launch position), 1 raised.
    float timer1 = 0;
    /// Progress of the fresh canister sliding into place.
    float timer2 = 0;
    /// The hand-over at timer1 = 0 has been done.
    bool doneReloadingDoOnce = false;

    Handle<SceneNode> theBase, theArm, canister;
    Handle<BoxCollider2D> canisterCollider;
    Handle<TallCanisterScript> tallCanisterScript;
    Vec3 canisterStartLocalPos;
    Quat canisterStartLocalRot;
    /// World bounds of the machine's own mesh (a unit box scaled by the node).
    Collider2D::Bounds deviceBounds;

    void onStart() override;
    void update() override;
};

}  // namespace ht
