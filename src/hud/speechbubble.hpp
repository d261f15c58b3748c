#pragma once
// The speech bubble. For now it only tells touch input whether it is showing (its continue
// button sits in the screen's right border strip) and shooting whether it waits for a tap.

#include "platform/component.hpp"

namespace ht {

class Speechbubble : public Component {
public:
    HT_COMPONENT(Speechbubble)
    static Handle<Speechbubble> instance;
    /// The bubble is showing a speech.
    bool active = false;
    /// The shown page waits for a tap to go on (taps then never shoot).
    bool tapToCont = false;
    void onCreate() override { instance = this; }
};

}  // namespace ht
