#pragma once
// A practice target for shooting ranges and test levels. A tap on it makes the hero shoot it,
// and it owns its target's hits: it counts them, clears them and flashes.

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace ht {

class TapScript;
class MeshRenderer;

class PracticeTargetScript : public Component {
public:
    HT_COMPONENT(PracticeTargetScript)
    /// Runs after the targets' own step, so a frame's hits are counted before they are cleared.
    int executionOrder() const override { return 1; }

    /// Shoot this target when it is tapped.
    bool shootWhenTapped = true;
    /// Bullet hits taken in all (pellets counted one by one), and explosions among them.
    int hitsTaken = 0;
    int explosionHitsTaken = 0;
    /// Colour of the flash on a hit; the mesh eases back to its own colour.
    Rgba flashColor{1, 1, 1, 1};

    void onStart() override;
    void update() override;
    void lateUpdate() override;

private:
    Handle<TapScript> target_;
    Handle<MeshRenderer> mesh_;
    Rgba restColor_;
    float flash_ = 0;
    bool firedAtThisTap_ = false;  // a tap stays chosen for a frame or two; it asks once
};

}  // namespace ht
