#include "player/player_script.hpp"

#include "core/tap_script.hpp"
#include "platform/audio.hpp"

namespace ht {

Handle<PlayerScript> PlayerScript::playerScriptInstance;
Vec3 PlayerScript::firePos;
int PlayerScript::ammo = 0;

const FieldTable& PlayerScript::fields() {
    static const FieldTable table = {
        HT_FIELD(PlayerScript, allowPlayerInput),
        HT_FIELD(PlayerScript, jumpAudio),
        HT_FIELD(PlayerScript, landingAudioGeneric),
        HT_FIELD(PlayerScript, landingAudioWood),
        HT_FIELD(PlayerScript, landingAudioFence),
        HT_FIELD(PlayerScript, weaponSounds),
    };
    return table;
}

void PlayerScript::onCreate() { playerScriptInstance = this; }

void PlayerScript::onStart() {
    theVisuals = node().find("MainCharacter");
    if (SceneNode* visuals = theVisuals.get()) theAnimator = visuals->getComponentInChildren<Animator>();
}

void PlayerScript::update() {}
void PlayerScript::lateUpdate() {}

}  // namespace ht
