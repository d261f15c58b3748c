#pragma once
// The health display's container: it wobbles when the hero is hurt (a squash-and-shift spring
// and a tilt spring), on unscaled time so that it moves through the freeze after a hit. The
// points inside it are filled by the hero.

#include "platform/ui.hpp"

namespace ht {

class HealthUIScript : public Component {
public:
    HT_COMPONENT(HealthUIScript)
    static Handle<HealthUIScript> HealthUIScriptInstance;

    Handle<RectTransform> rect;
    Vec2 startAnchoredPos;
    float elasticSpeed = 0, elasticValue = 0;
    float elasticSpeed2 = 0, elasticValue2 = 0;

    /// Pushes the springs: val1 squashes and shifts, val2 tilts.
    void Boop(float val1, float val2);

    void onCreate() override { HealthUIScriptInstance = this; }
    void onStart() override;
    void update() override;
};

}  // namespace ht
