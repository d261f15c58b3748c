#pragma once
// A small table on wheels: rolls over the level on two wheels, carries the hero standing on it
// (tilting him halfway with it), and is pushed by shots: tapping it makes the hero fire at it,
// and a hit nudges a slow table along the bullet's way.

#include "level/rolling_prop.hpp"

namespace ht {

class TapScript;

class RollTableScript : public RollingPropScript {
public:
    HT_COMPONENT(RollTableScript)
    /// After its target, which learns in its own step whether this frame's tap chose it.
    int executionOrder() const override { return 1; }
    /// The table's shootable target (on its child "Target").
    Handle<TapScript> tapScript;
    /// Fraction of the rolling speed lost per frame.
    float xSpeedDrag = 0.01f;

    void onStart() override;
    void update() override;

protected:
    float DragFactor(float ts) const override;
    float SlopePush(float normalX, bool rightWheel) const override;
    void BeforeMove() override;

private:
    void Ride(PlayerScript* hero);
    void SetTargetEnabled(bool enabled);
};

}  // namespace ht
