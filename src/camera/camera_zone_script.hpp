#pragma once
// A trigger area that, while the hero is inside it (or while its signal is on), makes the
// gameplay camera keep designer-placed points in view and pan towards the first of them.
// Its strengths fade in over blendInFrames unscaled frames after each activation.

#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace ht {

class Collider2D;
class IOScript;

class CameraZoneScript : public Component {
public:
    HT_COMPONENT(CameraZoneScript)
    bool activated = false;
    /// When set, the zone follows this signal (on its rising and falling edges).
    Handle<IOScript> optionalInput;
    bool optionalInputDoOnce = false;
    /// Width of the screen's border band (viewport units) the focus points stay out of.
    float edgeSize = 0.1f;
    float blendInFrames = 60;
    /// Unscaled frames since activation.
    float blendTimer = 0;
    float moveStrength = 0.1f;
    float actualMoveStrength = 0;
    float zoomStrength = 0.1f;
    float actualZoomStrength = 0;
    /// Points to keep in view, relative to the zone's node position (world units).
    std::vector<Vec2> focusPoints;
    Handle<Collider2D> playerCollider, thisCollider;

    void onStart() override;
    void update() override;
    /// Only the hero's own collider switches the zone; enemies and props walk through it.
    void onTriggerEnter(Collider2D& other) override;
    void onTriggerLeave(Collider2D& other) override;

private:
    void BindHero();
    bool IsHero(const Collider2D& other);
    void Deactivate();
};

}  // namespace ht
