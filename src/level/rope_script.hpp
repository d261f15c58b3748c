#pragma once
// A rope hanging from a fixed anchor (the node's position): two stretched segments meet at the
// point where the hero holds on, and a weighted free end trails below. The hero grabs either
// segment; from then on the rope moves the hold point as a pendulum and writes it into him
// every frame. Empty, it sways slightly by itself, each rope with its own phase.

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/physics2d.hpp"

namespace ht {

class PlayerScript;
class SceneNode;

class RopeScript : public Component {
public:
    HT_COMPONENT(RopeScript)
    /// Swing amplitude (world units, measured at targetGrabDist) kept without loss.
    float swingWidth = 1;
    /// Distance below the anchor to which the hero slides after grabbing.
    float targetGrabDist = 4;
    /// Scales the slide down the rope.
    float slideSpeedMultiplier = 1;

    /// "Line1": from the anchor to the hold point; "Line2": from there to the free end.
    Handle<SceneNode> line1, line2;
    Handle<BoxCollider2D> line1Collider, line2Collider;
    Handle<PlayerScript> playerScript;
    /// "End": the weight at the free end.
    Handle<SceneNode> endPiece;
    /// Horizontal speed of the free end, world units per frame.
    float endPieceSpeed = 0;
    /// Distance from the anchor to the hold point along the rope.
    float grabDist = 0;
    /// Rope length: both segments' x scales at start.
    float totalDist = 0;
    /// Slide speed down the rope, per frame.
    float slideSpeed = 0;
    /// The hold point this frame.
    Vec3 swingPos;
    /// Horizontal swing displacement (world units, at targetGrabDist) and its rate per frame.
    float swingAmount = 0;
    float swingSpeed = 0;
    bool swingDoOnce = false;
    /// Phase of the idle sway, 0..999.
    float ranNr = 0;

    void onStart() override;
    void update() override;

private:
    bool HeldByHero() const;
    void Grab(PlayerScript& hero);
    void AdjustSwingPosSag(bool isSwinging);
    void SetCollidersEnabled(bool enabled);
};

}  // namespace ht
