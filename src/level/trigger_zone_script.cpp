#include "level/trigger_zone_script.hpp"

#include "core/scene_bindings.hpp"
#include "level/io_script.hpp"

namespace ht {

const FieldTable& TriggerZoneScript::fields() {
    static const FieldTable table = {};
    return table;
}

void TriggerZoneScript::onStart() { ioOutput = RequireComponent<IOScript>(&node(), "the zone's output"); }

void TriggerZoneScript::onTriggerEnter(Collider2D& /*other*/) {
    // A notification may come before the first frame: find the output then.
    if (!ioOutput) ioOutput = node().getComponent<IOScript>();
    SetSignal(ioOutput, true);
    node().setActive(false);
}

}  // namespace ht
