#include "level/shuttle_move_script.hpp"

#include <cmath>

#include "core/root_script.hpp"
#include "level/io_script.hpp"

namespace ht {

const FieldTable& ShuttleMoveScript::fields() {
    static const FieldTable table = {
        HT_FIELD(ShuttleMoveScript, offset),
        HT_FIELD(ShuttleMoveScript, travelSeconds),
        HT_FIELD(ShuttleMoveScript, pauseSeconds),
        HT_FIELD(ShuttleMoveScript, inputScript),
    };
    return table;
}

void ShuttleMoveScript::onStart() { startPos_ = node().position(); }

void ShuttleMoveScript::update() {
    // Runs on the game's clock, so it slows down with the rest of the world; a wired one holds
    // its clock (and its place) while its signal is off.
    if (inputScript.get() && !SignalOn(inputScript)) return;
    clock_ += RootScript::timescale / 60.0f;
    float leg = travelSeconds + pauseSeconds;
    if (leg <= 0) return;
    float phase = std::fmod(clock_, 2 * leg);
    float out = phase < leg ? phase : 2 * leg - phase;  // 0..leg and back
    float t = mathf::clamp01(travelSeconds > 0 ? out / travelSeconds : 1);
    float eased = t * t * (3 - 2 * t);
    node().setPosition(startPos_ + offset * eased);
}

}  // namespace ht
