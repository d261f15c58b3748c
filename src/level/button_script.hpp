#pragma once
// A switch on a wall that the player toggles by shooting it. A tap on it makes the hero shoot;
// its collider is only in the world while it is the tapped target, so no stray shot flips it.
// An explosion's hit is used up without toggling. Its light follows the signal, whoever wrote it.

#include <string>

#include "platform/component.hpp"

namespace ht {

class AudioSource;
class BoxCollider2D;
class IOScript;
class SceneNode;
class TapScript;

class ButtonScript : public Component {
public:
    HT_COMPONENT(ButtonScript)
    /// After the targets' own step, so that a frame's tap and hits are seen in that frame.
    int executionOrder() const override { return 1; }

    /// Clips played when the switch turns on and off.
    std::string onSound, offSound;
    /// The signal state last shown by the off light.
    bool prevIOState = false;
    /// The switch was the tapped target in the previous frame.
    bool isTappedDoOnce = false;

    Handle<AudioSource> theAudioSource;
    Handle<TapScript> tapScript;
    Handle<IOScript> ioScript;
    Handle<BoxCollider2D> theCollider;
    Handle<SceneNode> offLight;

    void onStart() override;
    void update() override;

private:
    void ShowLight(bool signalOn);
};

}  // namespace ht
