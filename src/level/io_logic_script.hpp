#pragma once
// A latch with a delay: once its condition has held, it waits activationDelay frames and turns
// its output on for good. The condition holds when the watched collider is disabled, or the
// input signal is on, or when neither is given.

#include "platform/component.hpp"

namespace ht {

class BoxCollider2D;
class IOScript;

class IOLogicScript : public Component {
public:
    HT_COMPONENT(IOLogicScript)

    /// The condition holds once this collider is disabled (or gone).
    Handle<BoxCollider2D> activateOnColInactive;
    /// The condition holds once this signal is on.
    Handle<IOScript> inputScript;
    /// Frames from the condition to the output; counted down in place.
    float activationDelay = 0;
    /// The component disables itself once its output is on.
    bool disableScriptOnActive = false;
    /// The condition has held at least once.
    bool doActivate = false;

    Handle<IOScript> ioScript;

    void onStart() override;
    void update() override;
};

}  // namespace ht
