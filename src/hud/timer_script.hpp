#pragma once
// The VidevOdiv clock: RootScript::timer as six seven-segment digits (minutes, seconds,
// hundredths) with leading zeros dimmed. It grows and shakes as time runs out, ticks with
// rising pitch in the last three seconds and sounds once at zero. Time gains and losses
// boop it (a squash-and-shift spring and a tilt spring). Hidden in the regular mode.

#include <string>

#include "platform/audio.hpp"
#include "platform/ui.hpp"

namespace ht {

class dNumScript;

class TimerScript : public Component {
public:
    HT_COMPONENT(TimerScript)
    static Handle<TimerScript> TimerScriptInstance;

    Handle<RectTransform> rect;
    Vec2 startAnchoredPos;
    /// Minutes (tens, units), seconds (tens, units), hundredths (tens, units).
    Handle<dNumScript> n1, n2, n3, n4, n5, n6;
    /// The first two separate minutes and seconds.
    Handle<Image> dot1, dot2, dot3;
    /// Colour of dimmed leading zeros and dots.
    Rgba offColor{0.3f, 0.3f, 0.3f, 0.5f};
    float elasticSpeed = 0, elasticValue = 0;
    float elasticSpeed2 = 0, elasticValue2 = 0;
    Handle<AudioSource> sound;
    std::string clockSound = "sfx/clock_tick", deadSound = "sfx/time_up";
    /// Whole second of the last tick.
    float prevSecond = 0;

    /// Pushes the springs: val1 squashes and shifts, val2 tilts.
    void Boop(float val1, float val2);

    void onCreate() override { TimerScriptInstance = this; }
    void onStart() override;
    void update() override;

private:
    void UpdateDigits();
};

}  // namespace ht
