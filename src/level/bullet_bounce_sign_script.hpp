#pragma once
// A hanging metal sign that spins when shot and sends a new bullet back the way the shot came,
// at the best target on the shooter's side within 20 units: any enemy before anything else,
// the closest of each kind. Without one the ricochet flies off at random.

#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/physics2d.hpp"

namespace ht {

class AudioSource;
class TapScript;

class BulletBounceSignScript : public Component {
public:
    HT_COMPONENT(BulletBounceSignScript)
    /// After the targets' own step, so that a frame's tap and hits are seen in that frame.
    int executionOrder() const override { return 1; }
    /// Reach of the ricochet (world units, from the sign).
    static constexpr float kReach = 20;

    /// Clips of a hit, one at random each time.
    std::vector<std::string> bounceSounds;
    /// Spin about z, degrees per frame, and the current spin angle, degrees.
    float rotSpeed = 0;
    float fakeRot = 0;

    Handle<AudioSource> bounceSound;
    /// "Sign": the turning plate, hanging 1 unit below the node.
    Handle<SceneNode> sign;
    Handle<TapScript> tapScript;
    /// What blocks a ricochet's line of sight.
    LayerSet layerMask;

    void onStart() override;
    void update() override;

private:
    /// Where the plate is struck and the ricochet leaves from.
    Vec3 PlatePoint() const;
    void TakeHit(TapScript& target);
    /// The best target on the side the bullet came from, or null.
    TapScript* ChooseTarget(Vec3 from, float incomingX, bool incomingWasBounced) const;
    void Spin();
};

}  // namespace ht
