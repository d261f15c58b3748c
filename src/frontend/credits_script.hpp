#pragma once
// The credits on the world map: a scrolling text over a dark background, shown after the
// game has been finished (as soon as the map starts) or on request. A finger held still stops
// the scroll, a moving finger scrubs it; at the end of the text the credits fade away.

#include "platform/component.hpp"

namespace ht {

class CanvasGroup;
class Image;
class RectTransform;

class CreditsScript : public Component {
public:
    HT_COMPONENT(CreditsScript)
    /// The credits are wanted on screen (set at the end of the game or by DoShowCredits).
    static bool showCredits;

    bool showCreditsDoOnce = false;
    /// Opacity of the credits, 0..1.
    float fadeValue = 0;
    Handle<SceneNode> creditsNode;
    Handle<CanvasGroup> theCanvasGroup;
    Handle<RectTransform> scrollText;
    /// Scrolling speed, interface units per frame.
    float scrollSpeed = 1;
    Handle<RectTransform> endOfCredits;
    Handle<Image> backgroundImage;

    /// Bound to the world map's credits button.
    void DoShowCredits();
    void DoHideCredits();

    void onStart() override;
    void update() override;

    static void RegisterOperations();

private:
    bool started_ = false;
    float lastTouchY_ = 0;  // the finger's height in the previous frame, pixels
    void FindNodes();
};

}  // namespace ht
