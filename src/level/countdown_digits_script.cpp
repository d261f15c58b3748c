/*
 * Turns a countdown's remaining frames into two seven-segment digits. Startup finds the segment
 * renderers and blanks them; after that each late update reads the count, converts it to whole
 * seconds and a warning flag, and repaints if either differs from what was last drawn.
 */
#include "level/countdown_digits_script.hpp"

#include <cmath>

#include "core/scene_bindings.hpp"
#include "hud/dnum_script.hpp"
#include "level/countdown_timer_script.hpp"
#include "platform/render.hpp"
#include "platform/scene_node.hpp"

namespace ht {

const FieldTable& CountdownDigitsScript::fields() {
    static const FieldTable table = {
        HT_FIELD(CountdownDigitsScript, countdown),
        HT_FIELD(CountdownDigitsScript, onColor),
        HT_FIELD(CountdownDigitsScript, warnColor),
        HT_FIELD(CountdownDigitsScript, warnSeconds),
        HT_FIELD(CountdownDigitsScript, shownSeconds),
        HT_FIELD(CountdownDigitsScript, shownWarning),
    };
    return table;
}

// Rounds up and caps at 99, the most two digits can hold: 61 frames give 2, 60 give 1. The negated
// test also sends NaN to 0.
int CountdownDigitsScript::SecondsLeft(float frames) {
    if (!(frames > 0)) return 0;
    return static_cast<int>(std::fmin(99.f, std::ceil(frames / 60.f)));
}

void CountdownDigitsScript::onStart() {
    // Segment order as in the clock's digits: tl, tt, tr, c, bl, br, bb.
    static const char* const kNames[kSegments] = {"tl", "tt", "tr", "c", "bl", "br", "bb"};
    SceneNode* tensNode = RequireChild(&node(), "Tens");
    SceneNode* onesNode = RequireChild(&node(), "Ones");
    for (int i = 0; i < kSegments; ++i) {
        if (tensNode) tens[i] = RequireComponent<MeshRenderer>(RequireChild(tensNode, kNames[i]), "a digit's segment");
        if (onesNode) ones[i] = RequireComponent<MeshRenderer>(RequireChild(onesNode, kNames[i]), "a digit's segment");
    }
    // Switches off segments the scene left enabled and records 0 as shown, so an idle count causes
    // no redraw.
    Draw(0, false);
}

void CountdownDigitsScript::lateUpdate() {
    const CountdownTimerScript* count = countdown.get();
    const float left = count ? count->timer : 0;
    const int seconds = SecondsLeft(left);
    // Compared in frames, so the colour can change while the digit stays: with warnSeconds 2, 120
    // frames show a normal 2 and 119 a warning 2. Zero is excluded, as an idle count would
    // otherwise pass as a warning.
    const bool warning = seconds > 0 && left < warnSeconds * 60;
    if (seconds != shownSeconds || warning != shownWarning) Draw(seconds, warning);
}

void CountdownDigitsScript::Draw(int seconds, bool warning) {
    const Rgba lit = warning ? warnColor : onColor;
    // Unlit segments are not drawn at all, so that no ghost of an 8 shows on the plate. Idle
    // shows a blank plate; a count under ten leaves the tens digit blank.
    const int tensDigit = seconds >= 10 ? seconds / 10 : -1;
    // A 0 is lit only behind a tens digit: 20 shows both digits, 0 neither.
    const int onesDigit = seconds > 0 ? seconds % 10 : -1;
    for (int i = 0; i < kSegments; ++i) {
        if (MeshRenderer* s = tens[i].get()) Light(*s, dNumScript::SegmentLit(tensDigit, i), lit);
        if (MeshRenderer* s = ones[i].get()) Light(*s, dNumScript::SegmentLit(onesDigit, i), lit);
    }
    shownSeconds = seconds;
    shownWarning = warning;
}

void CountdownDigitsScript::Light(MeshRenderer& segment, bool on, Rgba color) {
    segment.color = color;
    segment.setEnabled(on);
}

}  // namespace ht
