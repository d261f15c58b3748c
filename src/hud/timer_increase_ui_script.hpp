#pragma once
// Floating pop-ups of points and clock time (placeholder until the pop-ups land).

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace ht {

class TimerIncreaseUIScript : public Component {
public:
    HT_COMPONENT(TimerIncreaseUIScript)
    /// The pop-up the next trigger uses.
    static Handle<TimerIncreaseUIScript> TimerIncreaseUIScriptInstance;
    /// Shows nrValue at pos: points, a time gain (VidevOdiv) or, when ≤ 0, a loss.
    void doTrigger(Vec3 pos, float nrValue, bool incrementMultiplier);
};

}  // namespace ht
