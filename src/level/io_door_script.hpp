#pragma once
// A mechanical door that follows a signal: its collider switches at the signal's edge and its
// panel slides 2 units along its parent's depth axis over 10 frames. It can push the hero
// aside while the panel moves.

#include "platform/component.hpp"

namespace ht {

class BoxCollider2D;
class IOScript;
class SceneNode;

class IODoorScript : public Component {
public:
    HT_COMPONENT(IODoorScript)

    /// The controlling signal; none counts as off.
    Handle<IOScript> inputScript;
    /// Open while the signal is off and shut while it is on.
    bool invert = false;
    /// The off lights show while the signal is on instead of off.
    bool invertLights = false;
    /// Push the hero out of the way while the panel moves.
    bool checkForPlayerOnDoorMove = false;
    /// How far the signal has driven the panel, 0..1 (1: the signal's "on" end).
    float openAmount = 0;
    /// The signal was on in the previous frame.
    bool openDoOnce = false;

    Handle<SceneNode> door, offLights;
    Handle<BoxCollider2D> theCollider;

    void onStart() override;
    void update() override;

private:
    /// Shows the lights and switches the collider for a signal state.
    void ApplySignalEdge(bool on);
    void PlaceDoor();
};

}  // namespace ht
