#pragma once
// A conveyor belt along its node's right axis: it carries the hero standing on it, hands him
// its speed when he walks off, scrolls its belt texture and keeps its motor sound near the
// camera along the belt.

#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace ht {

class AudioSource;
class MeshRenderer;
class PlayerScript;
class SceneNode;

class ConveyorScript : public Component {
public:
    HT_COMPONENT(ConveyorScript)
    /// The motor sound, on "Servo Sound".
    Handle<AudioSource> theAudioSource;
    Handle<SceneNode> theAudioSourceTransform;
    /// Belt length along the right axis (world units).
    float width = 1;
    /// Belt speed factor; negative runs the other way. The hero moves 0.05 × this per frame.
    float moveSpeed = 1;
    /// The hero stood on the belt last frame.
    bool playerOnDoOnce = false;
    /// The belt's texture scroll, 0..1.
    float tOffset = 0;
    /// "End1" and "End2": the rollers.
    Handle<SceneNode> end1, end2;
    Handle<PlayerScript> playerScript;

    void onStart() override;
    void update() override;

private:
    /// Every piece that shows the belt's material: the rollers, "Visual" and its copies.
    std::vector<Handle<MeshRenderer>> belt_;
};

}  // namespace ht
