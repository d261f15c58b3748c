#pragma once
// Ends an arena level: once every enemy of the level is down (and there was at least one), it
// waits delayFrames scaled frames, starts loading the next level and completes the level.

#include "platform/component.hpp"

namespace ht {

class ArenaClearedScript : public Component {
public:
    HT_COMPONENT(ArenaClearedScript)
    /// Scaled frames between the last kill and the level-complete screen.
    float delayFrames = 90;
    float clearedTimer = 0;
    bool completed = false;

    void update() override;
};

}  // namespace ht
