#pragma once
// Makes the hero move with an object he stands on (or clings to) when something else moves
// that object: whatever moved it after this component's per-frame step moves him along in the
// late step. Put it before the component that moves the object.

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace ht {

class PlayerFollowScript : public Component {
public:
    HT_COMPONENT(PlayerFollowScript)

    /// Carry the hero standing on top of the object.
    bool followOnTop = true;
    /// Carry the hero clinging to the object's side.
    bool followWallSlide = true;
    /// The object's position at this component's per-frame step.
    Vec3 refPos;

    void update() override;
    void lateUpdate() override;
};

}  // namespace ht
