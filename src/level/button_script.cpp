/*
 * Turns shots at a wall switch into toggles of an IOScript signal and shows that signal on a
 * light. Each frame reads the flags of the TapScript on the same node: a tap orders the hero to
 * fire and opens the collider, a hit flips the signal, and the light is then matched to it. The
 * on/off state lives in the signal; prevIOState only remembers what the light shows.
 */
#include "level/button_script.hpp"

#include "core/root_script.hpp"
#include "core/scene_bindings.hpp"
#include "core/tap_script.hpp"
#include "level/io_script.hpp"
#include "platform/audio.hpp"
#include "player/player_script.hpp"

namespace ht {

const FieldTable& ButtonScript::fields() {
    static const FieldTable table = {
        HT_FIELD(ButtonScript, onSound),
        HT_FIELD(ButtonScript, offSound),
        HT_FIELD(ButtonScript, prevIOState),
        HT_FIELD(ButtonScript, isTappedDoOnce),
    };
    return table;
}

void ButtonScript::onStart() {
    SceneNode& self = node();
    theAudioSource = componentOf<AudioSource>(RequireChild(&self, "Activation Sound"));
    tapScript = RequireComponent<TapScript>(&self, "the switch's target");
    ioScript = RequireComponent<IOScript>(&self, "the switch's signal");
    theCollider = RequireComponent<BoxCollider2D>(&self, "the switch's collider");
    offLight = RequireChild(&self, "OffLight");
    // update touches the light only when the signal differs from prevIOState, so both must start
    // from the same reading.
    prevIOState = SignalOn(ioScript);
    ShowLight(prevIOState);
    // Closed here because update closes it only after a tap has ended; it would otherwise stay
    // open until then.
    if (BoxCollider2D* collider = theCollider.get()) collider->setEnabled(false);
}

void ButtonScript::update() {
    TapScript* target = tapScript.get();
    BoxCollider2D* collider = theCollider.get();
    if (!target) return;

    // 1. Tapped: the hero shoots at the switch, and the switch can be hit while he does.
    if (target->isTapped) {
        isTappedDoOnce = true;
        if (PlayerScript* hero = PlayerScript::playerScriptInstance.get()) {
            hero->fireToPos = node().position();
            hero->doFire = true;
        }
        if (collider) collider->setEnabled(true);
    } else if (isTappedDoOnce) {
        if (collider) collider->setEnabled(false);
        isTappedDoOnce = false;
    }

    // 2. A bullet toggles the switch; a blast's hit is used up without toggling it.
    if (target->bulletHit) {
        if (!target->hitByExplosion) {
            IOScript* signal = ioScript.get();
            // Without a signal nothing toggles, on stays false and the hit plays offSound.
            if (signal) signal->activated = !signal->activated;
            bool on = signal && signal->activated;
            Random& random = Engine::current().random();
            if (AudioSource* sound = theAudioSource.get()) {
                sound->clip = on ? onSound : offSound;
                sound->pitch = random.range(0.9f, 1.1f);
                sound->volume = random.range(0.8f, 1.0f);
                sound->play();
            }
            if (RootScript* root = RootScript::rootInstance.get())
                root->EmitSpark(node().position() + Vec3(0, 0, 0.6f), Vec3(0, 0, -1), Vec3(0, 0, -1));
        }
        // Cleared for both kinds of hit; left set, the same bullet would toggle the switch again
        // next frame.
        target->bulletHit = false;
    }

    // 3. The light shows the signal, also when another component changed it.
    bool on = SignalOn(ioScript);
    if (on != prevIOState) {
        ShowLight(on);
        prevIOState = on;
    }
}

void ButtonScript::ShowLight(bool signalOn) {
    // The light is the "off" lamp, so it is active while the signal is off.
    if (SceneNode* light = offLight.get()) light->setActive(!signalOn);
}

}  // namespace ht
