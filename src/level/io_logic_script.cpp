/*
 * Latches doActivate as soon as the condition is met, then spends the delay and switches on the
 * signal of its own node. The latch is not cleared here, so an input that goes off again does not
 * stop the countdown.
 */
#include "level/io_logic_script.hpp"

#include "core/root_script.hpp"
#include "core/scene_bindings.hpp"
#include "level/io_script.hpp"
#include "platform/physics2d.hpp"

namespace ht {

const FieldTable& IOLogicScript::fields() {
    static const FieldTable table = {
        HT_FIELD(IOLogicScript, activateOnColInactive),
        HT_FIELD(IOLogicScript, inputScript),
        HT_FIELD(IOLogicScript, activationDelay),
        HT_FIELD(IOLogicScript, disableScriptOnActive),
        HT_FIELD(IOLogicScript, doActivate),
    };
    return table;
}

void IOLogicScript::onStart() { ioScript = RequireComponent<IOScript>(&node(), "the gate's output"); }

void IOLogicScript::update() {
    BoxCollider2D* collider = activateOnColInactive.get();
    IOScript* input = inputScript.get();
    // A collider counts as disabled while it is out of the world (switched off or its node inactive).
    if ((collider && !collider->isActiveAndEnabled()) || (input && input->activated) || (!collider && !input))
        doActivate = true;

    IOScript* output = ioScript.get();
    if (doActivate && output && !output->activated) {
        // Counting starts in the step that sets the latch: at timescale 1 a delay of 3 gives 2, 1,
        // 0, so the output turns on in the third step.
        activationDelay -= RootScript::timescale;
        if (activationDelay <= 0) output->activated = true;
    }
    // Unless disabled here, the component switches an output that was turned off later back on,
    // because the delay is already spent.
    if (disableScriptOnActive && output && output->activated) setEnabled(false);
}

}  // namespace ht
