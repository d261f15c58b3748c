#pragma once
// Marks designer helpers (markers, auxiliary geometry) that must not be seen in play: the node
// switches itself off before its first frame.

#include "platform/component.hpp"

namespace ht {

class HideOnPlayScript : public Component {
public:
    HT_COMPONENT(HideOnPlayScript)
    void onStart() override;
};

}  // namespace ht
