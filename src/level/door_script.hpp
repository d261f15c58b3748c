#pragma once
// A swing door that opens by itself, away from the hero, when he comes within reach of either
// side. It never closes again.

#include "platform/component.hpp"

namespace ht {

class AudioSource;
class BoxCollider2D;
class SceneNode;

class DoorScript : public Component {
public:
    HT_COMPONENT(DoorScript)

    /// 0 shut; 1 opening with the hero on its left; −1 opening with the hero on its right.
    int openDir = 0;
    /// The opening has started.
    bool openDoOnce = false;

    Handle<AudioSource> openSound;
    Handle<SceneNode> graphic;
    Handle<BoxCollider2D> theBoxCollider;

    void onStart() override;
    void update() override;
};

}  // namespace ht
