/*
 * Moves a count between 0 and countdownTime and switches an output signal at its two ends. Each
 * frame first reads the input signal, the hero's footing or a toggle to choose the direction, then
 * ticks, moves or holds the count, writes the signals and places the gauge. Between the ends the
 * output keeps its last value, which is what holds it on while the count runs down.
 */
#include "level/countdown_timer_script.hpp"

#include "core/root_script.hpp"
#include "core/scene_bindings.hpp"
#include "level/io_script.hpp"
#include "platform/audio.hpp"
#include "player/player_script.hpp"

namespace ht {

const FieldTable& CountdownTimerScript::fields() {
    static const FieldTable table = {
        HT_FIELD(CountdownTimerScript, inputScript),
        HT_FIELD(CountdownTimerScript, countdownWhenStandingOn),
        HT_FIELD(CountdownTimerScript, countdownTime),
        HT_FIELD(CountdownTimerScript, invertVisual),
        HT_FIELD(CountdownTimerScript, activateStraightAway),
        HT_FIELD(CountdownTimerScript, timer),
        HT_FIELD(CountdownTimerScript, pauseTimer),
        HT_FIELD(CountdownTimerScript, audioTimer),
        HT_FIELD(CountdownTimerScript, doCountdown),
        HT_FIELD(CountdownTimerScript, prevInputScriptActivated),
        HT_FIELD(CountdownTimerScript, ioActivatedDoOnce),
        HT_FIELD(CountdownTimerScript, countdownWhenStandingOnDoOnce),
    };
    return table;
}

void CountdownTimerScript::onStart() {
    SceneNode& self = node();
    theAudioSource = self.getComponent<AudioSource>();
    ioScript = RequireComponent<IOScript>(&self, "the countdown's output");
    countdownVisual = RequireChild(&self, "Countdown");
    // Shows the starting count before the first update.
    PlaceGauge();
}

void CountdownTimerScript::update() {
    const float f = RootScript::timescale;
    // Stays false in timer mode, so there the count only runs down and makes no ticks.
    doCountdown = false;

    if (activateStraightAway) {
        // Any toggle of the input switch, either way, restarts a full count and shows it on.
        if (IOScript* input = inputScript.get(); input && input->activated != prevInputScriptActivated) {
            timer = countdownTime;
            // Switching the input back on makes an "off" toggle a restart too: flipped off at 40
            // of 60, it reads on again and the count returns to 60.
            input->activated = true;
            // Set here because the step below can take the count under countdownTime in this same
            // frame, and the full-count branch would then not run.
            SetSignal(ioScript, true);
            prevInputScriptActivated = true;
        }
    } else {
        doCountdown = SignalOn(inputScript);
        if (countdownWhenStandingOn && HeroStandsOnNode()) {
            doCountdown = true;
            countdownWhenStandingOnDoOnce = true;
        } else if (countdownWhenStandingOnDoOnce) {
            // Stepping off holds the count for a moment, so a quick hop does not lose it.
            countdownWhenStandingOnDoOnce = false;
            pauseTimer = 30;
        }
    }

    // The strict bounds keep a count resting at 0 or at full silent.
    if (doCountdown && timer > 0 && timer < countdownTime) Tick();

    // A pause freezes the count in both directions, even if the input comes back on meanwhile.
    if (pauseTimer <= 0) timer = mathf::clamp(timer + (doCountdown ? 1.0f : -1.0f) * f, 0, countdownTime);
    else pauseTimer -= f;

    if (timer >= countdownTime) {
        // Without this flag the pause would be renewed every frame at full and the count could
        // never run down. It is cleared once the count is between the ends.
        if (!ioActivatedDoOnce) {
            // A full count holds for a second before it can run down.
            if (!activateStraightAway) pauseTimer = 60;
            ioActivatedDoOnce = true;
        }
        SetSignal(ioScript, true);
    } else if (timer <= 0) {
        if (inputScript) {
            SetSignal(inputScript, false);
            // Matches the value just written, so that this switch-off is not taken for a toggle
            // next frame.
            prevInputScriptActivated = false;
        }
        SetSignal(ioScript, false);
    } else {
        ioActivatedDoOnce = false;
    }

    PlaceGauge();
}

bool CountdownTimerScript::HeroStandsOnNode() const {
    PlayerScript* hero = PlayerScript::playerScriptInstance.get();
    return hero && hero->groundTransform == countdownWhenStandingOn.get() && hero->onGround && !hero->isSliding;
}

void CountdownTimerScript::Tick() {
    // Ticks come faster and louder as the count fills: every 15 frames at first, every 5 at the end.
    float full = mathf::clamp01(timer / countdownTime);
    if (audioTimer <= 0) {
        if (AudioSource* tick = theAudioSource.get()) {
            tick->volume = 0.1f + 0.5f * full;
            tick->pitch = 0.5f + 0.5f * full;
            tick->play();
        }
        // Half full gives volume 0.35, pitch 0.75 and 10 frames to the next tick.
        audioTimer = 15 - 10 * full;
    }
    audioTimer -= RootScript::timescale;
}

void CountdownTimerScript::PlaceGauge() {
    SceneNode* gauge = countdownVisual.get();
    if (!gauge) return;
    // At 15 of 60 the gauge sits at 0.015, or at 0.045 when inverted. A countdownTime of 0 counts
    // as full and avoids a division by zero.
    float g = countdownTime > 0 ? 0.06f * timer / countdownTime : 0.06f;
    gauge->setLocalPosition({0, 0, invertVisual ? 0.06f - g : g});
}

}  // namespace ht
