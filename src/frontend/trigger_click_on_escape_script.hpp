#pragma once
// Lets the platform's back key press the on-screen button it sits on, and tells the world map
// that the back key is taken this frame, so that the map does not quit the game.

#include "platform/component.hpp"

namespace ht {

class Button;

class TriggerClickOnEscapeScript : public Component {
public:
    HT_COMPONENT(TriggerClickOnEscapeScript)
    /// Set by every active back-button component each frame (in its late step, so the map's
    /// next frame sees it whatever order the two run in); read and cleared by the world map.
    static bool anyBackButtonEnabled;

    Handle<Button> theButton;

    void onStart() override;
    void update() override;
    void lateUpdate() override;
};

}  // namespace ht
