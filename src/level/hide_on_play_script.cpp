/*
 * Deactivates its own node as soon as onStart runs; it registers no fields.
 */
#include "level/hide_on_play_script.hpp"

#include "platform/scene_node.hpp"

namespace ht {

const FieldTable& HideOnPlayScript::fields() {
    static const FieldTable table = {};
    return table;
}

void HideOnPlayScript::onStart() { node().setActive(false); }

}  // namespace ht
