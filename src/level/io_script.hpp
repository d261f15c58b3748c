#pragma once
// A signal: one bool on a node. Switches, zones and timers set it; doors, cameras and other
// readers hold a reference to it and poll it every frame.

#include "platform/component.hpp"

namespace ht {

class IOScript : public Component {
public:
    HT_COMPONENT(IOScript)
    bool activated = false;
};

inline const FieldTable& IOScript::fields() {
    static const FieldTable table = {HT_FIELD(IOScript, activated)};
    return table;
}

}  // namespace ht
