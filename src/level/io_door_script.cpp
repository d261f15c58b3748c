/*
 * Drives a sliding door panel, its collider and its lights from one input signal. When the signal
 * changes, update applies it to lights and collider at once through ApplySignalEdge, while
 * openAmount moves towards 1 or 0 over several frames and PlaceDoor turns it into the panel's
 * position.
 */
#include "level/io_door_script.hpp"

#include "core/root_script.hpp"
#include "core/scene_bindings.hpp"
#include "level/io_script.hpp"
#include "platform/physics2d.hpp"
#include "player/player_script.hpp"

namespace ht {

const FieldTable& IODoorScript::fields() {
    static const FieldTable table = {
        HT_FIELD(IODoorScript, inputScript),
        HT_FIELD(IODoorScript, invert),
        HT_FIELD(IODoorScript, invertLights),
        HT_FIELD(IODoorScript, checkForPlayerOnDoorMove),
        HT_FIELD(IODoorScript, openAmount),
        HT_FIELD(IODoorScript, openDoOnce),
    };
    return table;
}

void IODoorScript::onStart() {
    SceneNode& self = node();
    door = RequireChild(&self, "MechanicalDoor");
    offLights = RequireChild(&self, "OffLights");
    theCollider = RequireComponent<BoxCollider2D>(RequireChild(&self, "Collision"), "the door's collision");
    // The door starts in the signal's state without sliding. openDoOnce is left alone here, so the
    // first update may apply the same edge again, which only sets the same states.
    bool on = SignalOn(inputScript);
    openAmount = on ? 1.0f : 0.0f;
    ApplySignalEdge(on);
    PlaceDoor();
}

void IODoorScript::update() {
    const float f = RootScript::timescale;
    if (SignalOn(inputScript)) {
        if (!openDoOnce) {
            ApplySignalEdge(true);
            openDoOnce = true;
        }
        if (openAmount < 1) {
            // At timescale 1 a full slide takes about ten frames.
            openAmount = mathf::clamp01(openAmount + 0.1f * f);
            PlaceDoor();
        }
    } else {
        if (openDoOnce) {
            ApplySignalEdge(false);
            openDoOnce = false;
        }
        if (openAmount > 0) {
            openAmount = mathf::clamp01(openAmount - 0.1f * f);
            PlaceDoor();
        }
    }
}

void IODoorScript::ApplySignalEdge(bool on) {
    if (SceneNode* lights = offLights.get()) lights->setActive(on == invertLights);
    // With invert off the collider is enabled while the signal is off; with invert on, while the
    // signal is on. It doesn't wait for the panel to finish sliding.
    if (BoxCollider2D* collider = theCollider.get()) collider->setEnabled(on == invert);
}

void IODoorScript::PlaceDoor() {
    // An openAmount of 0.25 puts the panel at z = 0.5, or at 2 * 0.75 = 1.5 when inverted.
    float t = invert ? 1 - openAmount : openAmount;
    if (SceneNode* panel = door.get()) panel->setLocalPosition({0, 0, 2 * t});

    if (!checkForPlayerOnDoorMove) return;
    PlayerScript* hero = PlayerScript::playerScriptInstance.get();
    Collider2D* heroCollider = hero ? hero->theCollider.get() : nullptr;
    BoxCollider2D* collider = theCollider.get();
    if (!heroCollider || !collider) return;
    Collider2D::Bounds a = collider->bounds(), b = heroCollider->bounds();
    bool overlap = a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
    if (!overlap) return;
    SceneNode& heroNode = hero->node();
    float push = 0.1f * RootScript::timescale;
    // The hero is pushed towards the side he is already on, and to the right if both x values are
    // equal. In update this happens just on frames where openAmount changes, so a door at rest
    // doesn't push.
    float dir = heroNode.position().x < node().position().x ? -1.0f : 1.0f;
    heroNode.setPosition(heroNode.position() + Vec3(dir * push, 0, 0));
}

}  // namespace ht
