#include "camera/camera_script.hpp"

namespace ht {

Handle<CameraScript> CameraScript::cameraScriptInstance;

const FieldTable& CameraScript::fields() {
    static const FieldTable table;
    return table;
}

}  // namespace ht
