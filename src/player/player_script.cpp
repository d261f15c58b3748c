#include "player/player_script.hpp"

namespace ht {

Handle<PlayerScript> PlayerScript::playerScriptInstance;

const FieldTable& PlayerScript::fields() {
    static const FieldTable table = {HT_FIELD(PlayerScript, allowPlayerInput)};
    return table;
}

void PlayerScript::onCreate() { playerScriptInstance = this; }

void PlayerScript::onStart() {
    theVisuals = node().find("MainCharacter");
    if (SceneNode* visuals = theVisuals.get()) theAnimator = visuals->getComponentInChildren<Animator>();
}

}  // namespace ht
