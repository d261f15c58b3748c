#pragma once
// The split time under the VidevOdiv clock: how far ahead of the level's best run (a minus, in
// green) or behind it (a plus, in red) the player reached a camera zone or the exit, as seconds
// and hundredths in the clock's seven-segment digits. Shown for a moment, then hidden again.

#include "platform/ui.hpp"

namespace ht {

class dNumScript;

class SplitTimeScript : public Component {
public:
    HT_COMPONENT(SplitTimeScript)
    /// Unscaled frames a split stays on screen.
    float showFrames = 150;
    /// Unscaled frames the current split has been shown.
    float shownFor = 0;
    /// The split shown last, seconds (negative: ahead of the best run).
    float shownDelta = 0;
    Rgba aheadColor{0.35f, 1, 0.45f, 1};
    Rgba behindColor{1, 0.32f, 0.26f, 1};
    /// Seconds tens, seconds, tenths, hundredths.
    Handle<dNumScript> d1, d2, d3, d4;
    Handle<Image> minus, plusBar, dot;

    /// Shows a split of delta seconds (this run's time less the best run's) at once.
    void Show(float delta);

    void update() override;

private:
    void Bind();
};

}  // namespace ht
