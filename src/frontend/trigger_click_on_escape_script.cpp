/*
 * Finds the button on its own node once at the start, clicks it in a frame where the back key goes
 * down, and raises the shared flag in the late step.
 */
#include "frontend/trigger_click_on_escape_script.hpp"

#include "platform/engine.hpp"
#include "platform/ui.hpp"

namespace ht {

bool TriggerClickOnEscapeScript::anyBackButtonEnabled = false;

const FieldTable& TriggerClickOnEscapeScript::fields() {
    static const FieldTable table;
    return table;
}

void TriggerClickOnEscapeScript::onStart() { theButton = node().getComponent<Button>(); }

void TriggerClickOnEscapeScript::update() {
    if (Engine::current().input().backKeyDown())
        if (Button* button = theButton.get()) button->click();
}

void TriggerClickOnEscapeScript::lateUpdate() { anyBackButtonEnabled = true; }

}  // namespace ht
