#pragma once
// A thumb of the tutorial overlay that demonstrates the gesture the current tip asks for: it
// presses, drags and lets go, over and over. It follows the overlay's animation parameters:
// "ShowHands" (shown at all), "Use Right Hand" (which thumb), "Roll Tutorial" (a drag along the
// ground instead of an aim up and forwards) and "Invert Jump" (1: the aim drags away from the
// jump). Runs on unscaled time.

#include "platform/animation.hpp"
#include "platform/ui.hpp"

namespace ht {

class TutorialThumbScript : public Component {
public:
    HT_COMPONENT(TutorialThumbScript)
    /// This is the right thumb (else the left one).
    bool rightHand = true;
    /// Seconds of one press, drag and release.
    float gestureSeconds = 2.4f;
    /// The drag of an aimed jump, in layout units (a roll drags as far along the ground).
    Vec2 jumpDrag{150, 110};
    /// Unscaled seconds into the gesture.
    float gestureTime = 0;

    Handle<Animator> animController;
    Handle<RectTransform> rect;
    Handle<Image> image;
    Vec2 startPos;

    void onStart() override;
    void update() override;
};

}  // namespace ht
