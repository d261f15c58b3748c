#pragma once
// A scripted jump: when its input turns on, it lays out the hero's aim dots along the path of
// jumpVel from this node and makes him jump it with input off. After he has landed it turns
// its output on, may give control back or play an animation, and disables itself.

#include <string>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace ht {

class IOScript;

class ForceJumpScript : public Component {
public:
    HT_COMPONENT(ForceJumpScript)

    /// Launch velocity in units per frame; lays out the dots.
    Vec2 jumpVel;
    /// Length of the shown path in frames (a dot every second frame).
    int jumpLength = 100;
    /// Give control back to the player after landing.
    bool allowPlayerInputAfterJump = false;
    /// Animation state the hero plays on layer 1 after landing; empty: none.
    std::string triggerAnimAfterJump;
    /// The trigger signal (required).
    Handle<IOScript> inputScript;
    /// The jump has been triggered.
    bool activatedDoOnce = false;

    Handle<IOScript> outputScript;

    void onStart() override;
    void update() override;
    void lateUpdate() override;

private:
    void LayOutDots();
};

}  // namespace ht
