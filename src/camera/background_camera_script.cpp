/*
 * Places the node at its starting pose plus fixed multiples of the main camera's z travel since
 * the start. onStart records both starting poses and update works from them, not from the last
 * frame, so no error builds up; without a main camera the node stays put.
 */
#include "camera/background_camera_script.hpp"

#include "core/root_script.hpp"
#include "platform/render.hpp"

namespace ht {

const FieldTable& BackgroundCameraScript::fields() {
    static const FieldTable table = {
        HT_FIELD(BackgroundCameraScript, startPos),
        HT_FIELD(BackgroundCameraScript, startFOV),
        HT_FIELD(BackgroundCameraScript, mainCamStartPos),
    };
    return table;
}

void BackgroundCameraScript::onStart() {
    thisCamera = node().getComponent<Camera>();
    if (Camera* camera = thisCamera.get()) startFOV = camera->fieldOfView;
    startPos = node().localPosition();
    RootScript* root = RootScript::rootInstance.get();
    Camera* main = root ? root->mainCamera.get() : nullptr;
    if (!main) main = Camera::main();
    if (main) {
        mainCam = &main->node();
        mainCamStartPos = main->node().position();
    }
}

void BackgroundCameraScript::update() {
    SceneNode* main = mainCam.get();
    if (!main) return;
    // Backing away lowers z, so d is negative: at -10 the node sits 3 higher and 12 further back,
    // and 60 degrees become 55.
    float d = main->position().z - mainCamStartPos.z;
    node().setLocalPosition({startPos.x, startPos.y - 0.3f * d, startPos.z + 1.2f * d});
    if (Camera* camera = thisCamera.get()) camera->fieldOfView = startFOV + 0.5f * d;
}

}  // namespace ht
