#pragma once
// The seconds left on a countdown in timer mode, in two seven-segment digits on a plate beside
// its door: lit in onColor while the count runs, in warnColor for its last warnSeconds, and a
// blank plate while the countdown is idle. The digits redraw only when the number or its colour changes.

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace ht {

class CountdownTimerScript;
class MeshRenderer;

class CountdownDigitsScript : public Component {
public:
    HT_COMPONENT(CountdownDigitsScript)

    /// The countdown whose count is shown (designer-set).
    Handle<CountdownTimerScript> countdown;
    Rgba onColor{1, 0.62, 0.12, 1};
    Rgba warnColor{1, 0.16, 0.1, 1};
    /// With fewer seconds than this left, the digits turn warnColor.
    float warnSeconds = 2;

    /// The seconds shown, 0..99 (0: idle, no segment lit; −1: nothing drawn yet).
    int shownSeconds = -1;
    bool shownWarning = false;

    /// Whole seconds left on a count of `frames` frames: a second that has begun still shows.
    static int SecondsLeft(float frames);

    void onStart() override;
    void lateUpdate() override;

private:
    static constexpr int kSegments = 7;
    /// The segments of the children "Tens" and "Ones", each named as in the clock's digits.
    Handle<MeshRenderer> tens[kSegments], ones[kSegments];
    void Draw(int seconds, bool warning);
    static void Light(MeshRenderer& segment, bool on, Rgba color);
};

}  // namespace ht
