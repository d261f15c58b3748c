#pragma once
// The credits on the world map. For now only the wish to show them, which every level
// start clears.

#include "platform/component.hpp"

namespace ht {

class CreditsScript : public Component {
public:
    HT_COMPONENT(CreditsScript)
    /// The credits are wanted on screen (set at the end of the game or on request).
    static bool showCredits;
};

}  // namespace ht
