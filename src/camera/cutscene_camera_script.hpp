#pragma once
// A placed node that takes over the gameplay camera's position while its activation signal is
// on (or from the level's start without one), optionally freezing the hero's input; its
// deactivation signal hands the camera back for good.

#include "platform/component.hpp"

namespace ht {

class IOScript;

class CutsceneCameraScript : public Component {
public:
    HT_COMPONENT(CutsceneCameraScript)
    Handle<IOScript> optionalActivationInput;
    Handle<IOScript> optionalDeactivationInput;
    bool disablePlayerInputOnEnable = true;
    bool enablePlayerInputOnDisable = true;

    void update() override;
};

}  // namespace ht
