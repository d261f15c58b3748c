/*
 * Fires once: update waits for the input signal, places the dots, starts the hero's jump and
 * latches activatedDoOnce. From then on lateUpdate polls the hero's state until the jump is over,
 * then passes the signal on and switches the component off.
 */
#include "level/force_jump_script.hpp"

#include "core/root_script.hpp"
#include "core/scene_bindings.hpp"
#include "level/io_script.hpp"
#include "platform/animation.hpp"
#include "player/player_script.hpp"

namespace ht {

const FieldTable& ForceJumpScript::fields() {
    static const FieldTable table = {
        HT_FIELD(ForceJumpScript, jumpVel),
        HT_FIELD(ForceJumpScript, jumpLength),
        HT_FIELD(ForceJumpScript, allowPlayerInputAfterJump),
        HT_FIELD(ForceJumpScript, triggerAnimAfterJump),
        HT_FIELD(ForceJumpScript, inputScript),
        HT_FIELD(ForceJumpScript, activatedDoOnce),
    };
    return table;
}

void ForceJumpScript::onStart() {
    outputScript = RequireComponent<IOScript>(&node(), "the jump's output");
    if (!inputScript) Engine::current().log().info("Scene node " + node().path() + " has a ForceJumpScript without its inputScript");
}

void ForceJumpScript::update() {
    if (activatedDoOnce || !SignalOn(inputScript)) return;
    PlayerScript* hero = PlayerScript::playerScriptInstance.get();
    if (!hero) return;
    LayOutDots();
    hero->TriggerForceJump(&node());
    activatedDoOnce = true;
}

// Steps the flight frame by frame, moving the point first and changing the velocity after. A
// jumpVel of (0.1, 0.2) puts the first dot at (0.1, 0.2) + (0.099, 0.19) = (0.199, 0.39) from the
// node. The hero must exist, which update checks before the call.
void ForceJumpScript::LayOutDots() {
    PlayerScript* hero = PlayerScript::playerScriptInstance.get();
    Vec3 p = node().position();
    Vec3 v(jumpVel.x, jumpVel.y, 0);
    for (size_t i = 0; i < hero->aimDots.size(); ++i) {
        SceneNode* dot = hero->aimDots[i].get();
        // A jumpLength of 100 uses the first 50 dots. Odd lengths round up: 5 gives the limit 2.5,
        // so dots 0, 1 and 2 are placed.
        if (static_cast<float>(i) < 0.5f * static_cast<float>(jumpLength)) {
            // Each dot marks every second frame of the flight.
            for (int step = 0; step < 2; ++step) {
                p += v;
                v.y -= 0.01f;
                v.x *= 0.99f;
            }
            if (dot) dot->setPosition(p);
        } else if (dot) {
            dot->setPosition({-99, -99, -99});
        }
    }
}

void ForceJumpScript::lateUpdate() {
    // Only a pad that has launched the hero reacts to his landing: input off and a finished
    // move also happen in cut-scenes and speech, and must not set off every pad of the level.
    if (!activatedDoOnce) return;
    PlayerScript* hero = PlayerScript::playerScriptInstance.get();
    // Input off, not jumping and a jumpValueTotal of at least 1 must all hold in the same frame;
    // otherwise the check repeats next frame and the output stays untouched.
    if (!hero || hero->allowPlayerInput || hero->jumping || hero->jumpValueTotal < 1) return;
    if (RootScript* root = RootScript::rootInstance.get()) root->playerHasJumped = false;
    if (allowPlayerInputAfterJump) hero->allowPlayerInput = true;
    if (!triggerAnimAfterJump.empty())
        if (Animator* animator = hero->theAnimator.get()) animator->play(triggerAnimAfterJump, 1);
    SetSignal(outputScript, true);
    setEnabled(false);
}

}  // namespace ht
