/*
 * Makes a canister explode when hit and lets it fall with the motion inherited from
 * FallingPropScript. Each frame it falls first and then handles the tap and the hit, so the height
 * test uses the position after the fall. The blast goes through RootScript, and the node is
 * switched off after it.
 */
#include "level/canister_script.hpp"

#include "core/root_script.hpp"
#include "core/scene_bindings.hpp"
#include "core/tap_script.hpp"
#include "hud/reaction_zumbo_script.hpp"
#include "platform/audio.hpp"
#include "player/player_script.hpp"

namespace ht {

const FieldTable& CanisterScript::fields() {
    static const FieldTable table = {
        HT_FIELD(CanisterScript, allowExplosionBelowYPos),
        HT_FIELD(CanisterScript, startYPos),
        HT_FIELD(CanisterScript, allowMotion),
        HT_FIELD(CanisterScript, ySpeed),
        HT_FIELD(CanisterScript, groundPos),
    };
    return table;
}

void CanisterScript::onStart() {
    SceneNode& self = node();
    impactAudio = componentOf<AudioSource>(RequireChild(&self, "ImpactAudio"));
    tapScript = RequireComponent<TapScript>(&self, "the canister's target");
    theLayerMask = LayerSet(kLevelLayers);
    CheckGround(kGroundRayLength, false);
    startYPos = self.position().y;
}

void CanisterScript::update() {
    if (allowMotion) Fall(kGroundRayLength);

    TapScript* target = tapScript.get();
    if (!target) return;
    SceneNode& self = node();
    if (target->isTapped) {
        if (PlayerScript* hero = PlayerScript::playerScriptInstance.get()) {
            hero->fireToPos = self.position() + self.up() * 0.5f;
            hero->doFire = true;
        }
    }
    // With a starting height of 2 and the default allowance of 1, a hit explodes the canister
    // below y 3 but not at 3 itself.
    if (target->bulletHit) {
        // A shot and a blast alike set it off, so canisters set one another off.
        if (self.position().y < startYPos + allowExplosionBelowYPos) {
            if (RootScript* root = RootScript::rootInstance.get()) root->Explode(self.position() + self.up());
            ReactionZumboScript::wowFactor += 0.1f;
            self.setActive(false);
        }
        // Used up even when the canister is too high to explode, so that the hit does not set it
        // off later on its way down.
        target->bulletHit = false;
    }
}

void CanisterScript::OnLanded(float speed) {
    AudioSource* sound = impactAudio.get();
    if (!sound) return;
    sound->pitch = Engine::current().random().range(0.7f, 1.2f);
    sound->volume = speed;
    sound->play();
}

}  // namespace ht
