#pragma once
// Moves its node back and forth between its start and start + offset, easing at both ends:
// a simple moving platform (the carrier) for levels and set dressing. Wired to a signal, it
// waits where it is while the signal is off, so a switch can start it.

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace ht {

class IOScript;

class ShuttleMoveScript : public Component {
public:
    HT_COMPONENT(ShuttleMoveScript)
    /// The far end, relative to the start position (world units).
    Vec3 offset{2, 0, 0};
    /// Seconds of scaled time for one way; the node waits at each end for pauseSeconds.
    float travelSeconds = 2;
    float pauseSeconds = 0.5f;
    /// Optional: the node only moves while this signal is on; none means it always moves.
    Handle<IOScript> inputScript;

    void onStart() override;
    void update() override;

private:
    Vec3 startPos_;
    float clock_ = 0;  // scaled seconds since start
};

}  // namespace ht
