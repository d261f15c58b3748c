#pragma once
// The hero's controller. For now it holds what the hub needs of him: whether he accepts
// input, his animation controller and his visible model.

#include "platform/animation.hpp"
#include "platform/scene_node.hpp"

namespace ht {

class PlayerScript : public Component {
public:
    HT_COMPONENT(PlayerScript)
    static Handle<PlayerScript> playerScriptInstance;

    /// Whether touch input moves and fires the hero (cut-scenes, speech and doors turn it off).
    bool allowPlayerInput = true;
    Handle<Animator> theAnimator;
    /// "MainCharacter": the hero's visible model, turned to face left or right.
    Handle<SceneNode> theVisuals;

    void onCreate() override;
    void onStart() override;
};

}  // namespace ht
