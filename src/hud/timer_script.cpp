/*
 * Turns the shared RootScript::timer into digit values, sounds and movement, reading the time but
 * not changing it. onStart has to come first, because it caches the rest position, the sound
 * source and the child handles that the other methods use. Each frame the digits are refreshed,
 * the springs stepped, a sound chosen, and last the transform is written from the time left and
 * the springs that Boop has pushed.
 */
#include "hud/timer_script.hpp"

#include <cmath>
#include <cstdio>

#include "core/root_script.hpp"
#include "hud/boop_springs.hpp"
#include "hud/dnum_script.hpp"
#include "platform/scene_node.hpp"

namespace ht {

Handle<TimerScript> TimerScript::TimerScriptInstance;

const FieldTable& TimerScript::fields() {
    static const FieldTable table = {
        HT_FIELD(TimerScript, startAnchoredPos), HT_FIELD(TimerScript, offColor),
        HT_FIELD(TimerScript, elasticSpeed),     HT_FIELD(TimerScript, elasticValue),
        HT_FIELD(TimerScript, elasticSpeed2),    HT_FIELD(TimerScript, elasticValue2),
        HT_FIELD(TimerScript, clockSound),       HT_FIELD(TimerScript, deadSound),
        HT_FIELD(TimerScript, prevSecond),
    };
    return table;
}

// Adds to the speeds, not the values, so several pushes in one frame accumulate and show once
// update has stepped the springs.
void TimerScript::Boop(float val1, float val2) {
    elasticSpeed += val1;
    elasticSpeed2 += val2;
}

void TimerScript::onStart() {
    rect = node().getComponent<RectTransform>();
    if (RectTransform* r = rect.get()) startAnchoredPos = r->anchoredPosition;
    sound = node().getComponent<AudioSource>();
    Handle<dNumScript>* digits[] = {&n1, &n2, &n3, &n4, &n5, &n6};
    for (int i = 0; i < 6; ++i)
        if (SceneNode* d = node().find("dNum" + std::to_string(i + 1))) *digits[i] = d->getComponent<dNumScript>();
    Handle<Image>* dots[] = {&dot1, &dot2, &dot3};
    for (int i = 0; i < 3; ++i)
        if (SceneNode* d = node().find("Dot" + std::to_string(i + 1))) *dots[i] = d->getComponent<Image>();
    UpdateDigits();
    for (dNumScript* d : {n1.get(), n2.get(), n3.get(), n4.get(), n5.get(), n6.get()})
        if (d) d->SetVisual();
    // Comes after the lookups, so the handles are already filled if the node is activated later.
    RootScript* root = RootScript::rootInstance.get();
    if (!root || !root->timerActivated) node().setActive(false);
}

void TimerScript::UpdateDigits() {
    float timer = RootScript::timer;
    int s = static_cast<int>(timer);
    int minutes = s / 60, seconds = s % 60;
    // 75.5 gives 1 minute, 15 seconds and 50 hundredths, hence "011550". Times must stay below
    // 6000: a third minute digit would shift the others along.
    int hundredths = static_cast<int>((timer - static_cast<float>(minutes * 60) - static_cast<float>(seconds)) * 100);
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%02d", minutes, seconds, hundredths);
    dNumScript* digits[] = {n1.get(), n2.get(), n3.get(), n4.get(), n5.get(), n6.get()};
    for (int i = 0; i < 6; ++i)
        if (digits[i]) digits[i]->nr = text[i] - '0';

    const Rgba on = Rgba::white();
    if (n3) n3->onColor = s < 10 ? offColor : on;
    Rgba firstMinute = s < 600 ? offColor : on;
    Rgba secondMinuteAndDots = s < 60 ? offColor : on;
    if (n1) n1->onColor = firstMinute;
    if (n2) n2->onColor = secondMinuteAndDots;
    if (Image* d = dot1.get()) d->color = secondMinuteAndDots;
    if (Image* d = dot2.get()) d->color = secondMinuteAndDots;
}

void TimerScript::update() {
    UpdateDigits();
    float timer = RootScript::timer;
    StepBoopSprings({elasticSpeed, elasticValue, elasticSpeed2, elasticValue2}, RootScript::timescale, false);

    AudioSource* source = sound.get();
    float second = std::floor(timer);
    if (second != prevSecond && timer <= 3) {
        prevSecond = second;
        if (source && source->clip != deadSound) {
            source->clip = clockSound;
            source->pitch = 1.4f + (1 - mathf::clamp01(timer / 3)) * 0.5f;
            source->play();
        }
    }
    // The clip doubles as a latch: once it is deadSound, neither a tick nor this branch can run
    // again.
    if (timer <= 0 && source && source->clip != deadSound) {
        source->clip = deadSound;
        source->pitch = 1;
        if (RootScript* root = RootScript::rootInstance.get()) Engine::current().transitionTo(root->hurtAudioMixerSnapshot, 0.5f);
        source->play();
    }

    // k grows in steps and smoothly: at 2.5 s it is 0.02 + 0.075, a scale of 0.895; at zero it
    // reaches 0.24.
    float e = std::floor(mathf::clamp(timer, 0.0f, 4.0f));
    float k = (4 - e) * 0.01f + (1 - mathf::clamp01(timer * 0.25f)) * 0.2f;
    node().setLocalScale({k + 0.8f - elasticValue, k + 0.8f + elasticValue, 0.8f});
    // Stays 0 down to 1.5 s, so the noise input only moves, and the clock only shakes, after that.
    float n = (1 - mathf::clamp01(timer / 1.5f)) * 50;
    if (RectTransform* r = rect.get())
        r->anchoredPosition = startAnchoredPos + Vec2(perlinNoise(n, 5) * 10 + elasticValue, perlinNoise(2, n) * 10);
    node().setLocalRotation(Quat::euler(0, 0, elasticValue2 * 10));
}

}  // namespace ht
