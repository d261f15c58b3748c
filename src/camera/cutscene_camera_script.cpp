/*
 * Renews its claim on the gameplay camera in every update while active, because the camera clears
 * the claim each time it uses it. A missing activation signal counts as on, and the hero's input
 * is switched off again each frame for as long as the claim lasts.
 */
#include "camera/cutscene_camera_script.hpp"

#include "camera/camera_script.hpp"
#include "core/root_script.hpp"
#include "level/io_script.hpp"
#include "player/player_script.hpp"

namespace ht {

const FieldTable& CutsceneCameraScript::fields() {
    static const FieldTable table = {
        HT_FIELD(CutsceneCameraScript, optionalActivationInput),
        HT_FIELD(CutsceneCameraScript, optionalDeactivationInput),
        HT_FIELD(CutsceneCameraScript, disablePlayerInputOnEnable),
        HT_FIELD(CutsceneCameraScript, enablePlayerInputOnDisable),
    };
    return table;
}

void CutsceneCameraScript::update() {
    IOScript* activation = optionalActivationInput.get();
    PlayerScript* hero = PlayerScript::playerScriptInstance.get();
    if (!activation || activation->activated) {
        // Input stays on in the level's first frame, so a scene that opens on a cut-scene
        // still finishes the hero's start-up.
        if (disablePlayerInputOnEnable && RootScript::framesRendered > 1 && hero) hero->allowPlayerInput = false;
        if (CameraScript* camera = CameraScript::cameraScriptInstance.get()) camera->activeCutsceneCamera = this;
    }
    // Tested after activation, so when both signals are on in the same frame the hero ends up with
    // input restored.
    if (IOScript* deactivation = optionalDeactivationInput.get(); deactivation && deactivation->activated) {
        if (enablePlayerInputOnDisable && hero) hero->allowPlayerInput = true;
        node().setActive(false);
    }
}

}  // namespace ht
