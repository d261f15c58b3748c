#pragma once
// A spring follower: its node chases a target node with springy lag and may tilt with its own
// velocity. The gunman's arms, head and torso are followers of his bones; others push them by
// adding to posSpeed.

#include <memory>

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/scene_node.hpp"

namespace ht {

class WobbleScript : public Component {
public:
    HT_COMPONENT(WobbleScript)
    /// Detaches the node from its parent at start, so that it lives in world space.
    bool unparentAtStart = false;
    /// The node to follow; without one, a node "<name>Target" is made in this node's place.
    Handle<SceneNode> target;
    /// If > 0, the node never lags more than this far behind its target (world units).
    float maxDist = 0;
    /// The follower only moves while set.
    bool allowWobble = true;
    /// Velocity in world units per frame; impulses are plain additions.
    Vec3 posSpeed;
    /// Spring stiffness factor.
    float wobbleValue1 = 1;
    /// Velocity keep factor.
    float wobbleValue2 = 1;
    /// Tilt in degrees per unit of velocity along compareDirection; zero: no tilt.
    Vec3 rotationAmount;
    /// The target-local direction whose velocity tilts the node.
    Vec3 compareDirection{1, 0, 0};

    /// Makes the target if there is none yet, in this node's place; safe to call more than once
    /// (owners that need the target before this follower's own start call it).
    SceneNode* EnsureTarget();
    /// Makes the target node ahead, and room for it beside this node.
    void prepareAhead() override;
    /// The target, or the one made ahead while it is not in the scene yet; null before either.
    SceneNode* TargetOrMadeAhead() const { return target.get() ? target.get() : readyTarget_.get(); }

    void onStart() override;
    void update() override;

private:
    /// The target made ahead, now in the scene beside this node; null when there is none.
    SceneNode* AdoptReadyTarget();
    /// The target made ahead of this follower's start, not yet in the scene.
    std::unique_ptr<SceneNode> readyTarget_;
};

}  // namespace ht
