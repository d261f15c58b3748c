#pragma once
// A wall that only an explosion breaks: bullets leave it standing; a blast bursts it into its
// pieces (the node's direct children), which fly outward from its centre, tumble and fall, and
// the wall's node switches off once a piece has fallen fast enough. A logic gate watching its
// collider fires when it breaks.

#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace ht {

class BoxCollider2D;
class TapScript;

class BreakableWallScript : public Component {
public:
    HT_COMPONENT(BreakableWallScript)
    /// After the targets' own step, so that a frame's hits are seen in that frame.
    int executionOrder() const override { return 1; }
    /// A piece falling faster than this (units per frame) ends the show: the node switches off.
    static constexpr float kGoneSpeed = -5;

    Handle<TapScript> tapScript;
    /// Blocks the way until the wall breaks.
    Handle<BoxCollider2D> theCollider;
    /// The pieces: every direct child, in order.
    std::vector<Handle<SceneNode>> wp;
    /// Velocity of each piece, units per frame; zero until the wall breaks.
    std::vector<Vec3> wpSpeed;
    /// The wall has broken.
    bool exploded = false;

    void onStart() override;
    void update() override;

private:
    void Burst(const TapScript& target);
    void MovePieces();
};

}  // namespace ht
