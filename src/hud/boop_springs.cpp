/*
 * Steps two damped springs through the references in BoopSpringState, so the caller's own fields
 * change although the struct is passed by value.
 */
#include "hud/boop_springs.hpp"

#include <cmath>

#include "core/dampen.hpp"

namespace ht {

void StepBoopSprings(BoopSpringState s, float f, bool unscaled) {
    s.elasticSpeed += unscaled ? Dampen::DampAddUnscaled(0.0f, s.elasticValue, 0.2f) : Dampen::DampAdd(0.0f, s.elasticValue, 0.2f);
    // The power scales damping with frame length: f = 2 leaves a quarter of the speed, like two
    // steps of 1.
    s.elasticSpeed *= std::pow(0.5f, f);
    s.elasticValue += s.elasticSpeed * f;
    s.elasticSpeed2 += unscaled ? Dampen::DampAddUnscaled(0.0f, s.elasticValue2, 0.15f) : Dampen::DampAdd(0.0f, s.elasticValue2, 0.15f);
    s.elasticSpeed2 *= std::pow(0.8f, f);
    s.elasticValue2 += s.elasticSpeed2 * f;
}

}  // namespace ht
