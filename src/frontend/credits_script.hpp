#pragma once
// The credits on the world map: a scrolling text over a dark background, shown after the
// game has been finished (as soon as the map starts) or on request. A finger (or the mouse's
// button) held still stops the scroll, a moving one scrubs it; once the last line has left the
// screen the credits fade away.

#include <string>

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
    bool mouseWasHeld_ = false;
    float lastMouseY_ = 0;  // the pointer's height in the previous frame, pixels
    std::string endPlacedFor_;  // the text the end marker was placed after
    void FindNodes();
    /// Scroll speed from a finger or, on a desktop, the mouse's button held down.
    void FollowThePointer();
    /// Puts the end marker where the text's last line has just left the top of the screen.
    void PlaceTheEndAfterTheLastLine();
};

}  // namespace ht
