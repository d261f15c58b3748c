#pragma once
// Turns its output on when something enters its trigger area, then switches its own node off:
// it fires once. The scene's collision layers decide what can enter; level geometry counts too,
// so a zone's area is kept clear of it.

#include "platform/component.hpp"

namespace ht {

class IOScript;

class TriggerZoneScript : public Component {
public:
    HT_COMPONENT(TriggerZoneScript)

    Handle<IOScript> ioOutput;

    void onStart() override;
    void onTriggerEnter(Collider2D& other) override;
};

}  // namespace ht
