#pragma once
// One seven-segment digit of the clock: seven segment images, lit in onColor for the digit
// nr and unlit (15 % of it) otherwise. A digit redraws only when its number changes.

#include "platform/ui.hpp"

namespace ht {

class dNumScript : public Component {
public:
    HT_COMPONENT(dNumScript)
    /// The digit drawn last (−1: none yet).
    int prevNr = -1;
    /// The digit to show, 0..9; anything else leaves every segment unlit.
    int nr = 0;
    Rgba onColor = Rgba::white();
    /// Top-left, top, top-right, centre, bottom-left, bottom-right, bottom.
    Handle<Image> tl, tt, tr, c, bl, br, bb;

    /// Draws nr in onColor now.
    void SetVisual();
    /// Whether the segment (0 tl, 1 tt, 2 tr, 3 c, 4 bl, 5 br, 6 bb) is lit for the digit.
    static bool SegmentLit(int digit, int segment);

    void onStart() override;
    void update() override;

private:
    void Bind();
};

}  // namespace ht
