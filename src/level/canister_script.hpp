#pragma once
// A small gas canister: shot (or caught in a blast) it explodes, unless it has been lifted
// allowExplosionBelowYPos or more above where it started. It stacks and falls like a crate.

#include "level/falling_prop_script.hpp"

namespace ht {

class AudioSource;
class TapScript;

class CanisterScript : public FallingPropScript {
public:
    HT_COMPONENT(CanisterScript)
    /// After the targets' own step, so that a frame's tap and hits are seen in that frame.
    int executionOrder() const override { return 1; }
    /// Length of the ground ray.
    static constexpr float kGroundRayLength = 15;

    /// The canister only explodes while less than this far above its starting height.
    float allowExplosionBelowYPos = 1;
    /// Its height before the first frame.
    float startYPos = 0;

    Handle<AudioSource> impactAudio;
    Handle<TapScript> tapScript;

    void onStart() override;
    void update() override;

protected:
    void OnLanded(float speed) override;
};

}  // namespace ht
