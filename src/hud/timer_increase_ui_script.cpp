#include "hud/timer_increase_ui_script.hpp"

namespace ht {

Handle<TimerIncreaseUIScript> TimerIncreaseUIScript::TimerIncreaseUIScriptInstance;

const FieldTable& TimerIncreaseUIScript::fields() {
    static const FieldTable table;
    return table;
}

void TimerIncreaseUIScript::doTrigger(Vec3, float, bool) {}

}  // namespace ht
