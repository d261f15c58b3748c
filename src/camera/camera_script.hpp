#pragma once
// The gameplay camera. For now it only publishes itself for the hub to bind.

#include "platform/component.hpp"

namespace ht {

class CameraScript : public Component {
public:
    HT_COMPONENT(CameraScript)
    static Handle<CameraScript> cameraScriptInstance;
    void onCreate() override { cameraScriptInstance = this; }
};

}  // namespace ht
