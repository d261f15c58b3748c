#pragma once
// What crates and small canisters share: they find the surface below with one ray, fall onto
// it with their own gravity and snap to it; resting on a crate, they follow it every frame and
// look for new ground once it breaks. No rigid bodies. The prop's pivot sits 0.2 × its
// vertical scale below the surface it rests on.

#include "platform/component.hpp"
#include "platform/physics2d.hpp"

namespace ht {

class CrateScript;

class FallingPropScript : public Component {
public:
    /// The level layers 8, 12 and 14: what props rest on.
    static constexpr std::uint32_t kLevelLayers = 0x5100;

    /// The prop is falling or riding on a crate below.
    bool allowMotion = false;
    /// Falling speed in units per frame.
    float ySpeed = 0;
    /// The crate it rests on, and the height of the resting point above that crate's position.
    Handle<CrateScript> crateBelow;
    float crateBelowYOffset = 0;
    LayerSet theLayerMask{kLevelLayers};
    RayHit2D rayHit;
    /// Height of the surface below.
    float groundPos = 0;
    /// The prop rests on a crate that was intact in the previous frame.
    bool crateBelowDoOnce = false;
    /// The landing sound has been played for the current landing.
    bool onGroundDoOnce = false;

protected:
    /// Looks for ground straight down from the prop's middle, rayLength long. Never moves it.
    void CheckGround(float rayLength, bool dontFall);
    /// One frame of falling (call while allowMotion). rayLength as for CheckGround.
    void Fall(float rayLength);
    /// The prop has just reached the surface, at speed (units per frame).
    virtual void OnLanded(float speed) = 0;
};

}  // namespace ht
