#pragma once
// The two springs of a HUD boop: the first squashes and shifts the element, the second tilts
// it. Each is a velocity and a value pulled back to 0 and damped per frame (0.5 and 0.8).

namespace ht {

struct BoopSpringState {
    float& elasticSpeed;
    float& elasticValue;
    float& elasticSpeed2;
    float& elasticValue2;
};

/// Advances both springs by the frame factor f: scaled (the clock freezes with the world) or
/// unscaled (the health display moves through freezes and slow motion).
void StepBoopSprings(BoopSpringState s, float f, bool unscaled);

}  // namespace ht
