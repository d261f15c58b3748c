/*
 * Wobbles the health display with two springs. Boop adds speed, and update steps the springs and
 * writes scale, position and tilt from their values.
 */
#include "hud/health_ui_script.hpp"

#include "core/root_script.hpp"
#include "hud/boop_springs.hpp"
#include "platform/scene_node.hpp"

namespace ht {

Handle<HealthUIScript> HealthUIScript::HealthUIScriptInstance;

const FieldTable& HealthUIScript::fields() {
    static const FieldTable table = {
        HT_FIELD(HealthUIScript, startAnchoredPos), HT_FIELD(HealthUIScript, elasticSpeed),
        HT_FIELD(HealthUIScript, elasticValue),     HT_FIELD(HealthUIScript, elasticSpeed2),
        HT_FIELD(HealthUIScript, elasticValue2),
    };
    return table;
}

// Adds to the speeds instead of setting them, so pushes in quick succession build up.
void HealthUIScript::Boop(float val1, float val2) {
    elasticSpeed += val1;
    elasticSpeed2 += val2;
}

void HealthUIScript::onStart() {
    rect = node().getComponent<RectTransform>();
    // The rest position is taken once; update offsets from it, so the shift never accumulates.
    if (RectTransform* r = rect.get()) startAnchoredPos = r->anchoredPosition;
}

void HealthUIScript::update() {
    StepBoopSprings({elasticSpeed, elasticValue, elasticSpeed2, elasticValue2}, RootScript::timescaleUnscaled, true);
    // Rest scale is 0.8. An elasticValue of 0.1 gives 0.7 wide and 0.9 high, and a negative one
    // the reverse.
    node().setLocalScale({0.8f - elasticValue, 0.8f + elasticValue, 0.8f});
    if (RectTransform* r = rect.get()) r->anchoredPosition = startAnchoredPos + Vec2(elasticValue, 0);
    node().setLocalRotation(Quat::euler(0, 0, elasticValue2 * 10));
}

}  // namespace ht
