#pragma once
// Floating pop-ups where something happened in a fight: the points just earned (with the
// chain's multiplier once it grows), or in the VidevOdiv mode the time won or lost. A time
// gain flies to the clock and only counts once it gets there. Eight pop-ups take turns.

#include <array>

#include "platform/math.hpp"
#include "platform/ui.hpp"

namespace ht {

class TimerIncreaseUIScript : public Component {
public:
    HT_COMPONENT(TimerIncreaseUIScript)
    static constexpr int kPoolSize = 8;

    /// The pop-up the next trigger uses (empty in a scene without the HUD: test before use).
    static Handle<TimerIncreaseUIScript> TimerIncreaseUIScriptInstance;
    /// Index of that pop-up in the pool.
    static int timerInceraseUIListNr;
    /// The level's pop-ups, in the order they take turns.
    static std::array<Handle<TimerIncreaseUIScript>, kPoolSize> timerInceraseUIList;

    Handle<RectTransform> theRect;
    Handle<Label> theText;
    /// The HUD's "SafeArea": the score, the pause button, health and ammunition along the top.
    Handle<SceneNode> hudArea;
    /// Scaled frames since the trigger (forced on near the end of the clock and at a level change).
    float animTimer = 0;
    /// World point the pop-up belongs to.
    Vec3 worldFollowPos;
    /// Rise in interface pixels; its y springs towards 250.
    Vec2 posOffset;
    /// Fade-out 0..1 (a time gain also flies to the clock with it).
    float fadeValue = 0;
    /// Seconds still to be delivered to the clock (a gain counts when it arrives).
    float timeIncreaseAmount = 0;
    /// Size of the text in pixels, measured when it was set (by digits of kDigitAdvance).
    Vec2 textSize;
    /// Where its centre stood on screen after its last frame (pixels): later pop-ups keep
    /// clear of it without working out its place again.
    Vec2 shownAt;
    /// A digit's width as a share of the font size (DejaVu Sans: 0.64).
    static constexpr float kDigitAdvance = 0.64f;
    /// Points and losses rise and fade; gains fly to the clock.
    bool justMoveUpwards = true;
    /// Where gains fly to: the clock's place, as an anchored position in pixels.
    Vec2 clockAnchoredPos{400, -300};

    /// Shows nrValue at pos (world units) and hands the turn to the next pop-up.
    /// nrValue > 0: points in the regular mode (incrementMultiplier: the chain's multiplier
    /// shows below them), seconds won in the VidevOdiv mode (added when the pop-up reaches
    /// the clock). nrValue < 0: seconds lost, taken off the clock at once. Called on
    /// TimerIncreaseUIScriptInstance by the score, by enemies killed in the VidevOdiv mode
    /// (doTrigger(enemy position, 1.5, false)) and by the hero's damage in the VidevOdiv mode
    /// (doTrigger(hero position, -seconds, false)).
    void doTrigger(Vec3 pos, float nrValue, bool incrementMultiplier);

    void onCreate() override;
    void update() override;

private:
    void CreatePool();
    /// Jolts the clock: direction −1 squashes it one way for a loss, +1 the other for a gain,
    /// by a random amount, and tilts it either way.
    void BoopClock(float direction);
    /// Whatever this pop-up still carries goes to the clock now.
    void DeliverTimeGain();
    static const TextMeasure& DigitWidthMeasure();
    /// The text parsed for measuring, its room kept.
    RichText measured;
    /// Moves the pop-up's text back onto the screen and below the HUD pieces along the top
    /// edge that it would cover, however high up it was triggered.
    void KeepClearOfTheTop(RectTransform& rect);
    /// The label's colour without its opacity: red for losses in the VidevOdiv mode.
    Rgba BaseColor() const;
};

}  // namespace ht
