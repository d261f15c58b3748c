#pragma once
// A strand of barbed wire: it hurts the hero when he is caught in it and again every 30 frames
// he stays; it sags under him, springs back, and motion travels along its segments. No rigid
// bodies: the segments are moved by the rules of its frame.

#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace ht {

class AudioSource;

class BarbedWireScript : public Component {
public:
    HT_COMPONENT(BarbedWireScript)
    /// Frames between the hurts while the hero stays caught.
    static constexpr float kHurtInterval = 30;

    /// Length of the strand in local x units.
    float width = 1;
    /// Frames since the last hurt while caught.
    float playerTouchTimer = 0;
    /// The hero is caught in the wire.
    bool playerTouchingDoOnce = false;

    /// "TangleAudio": moved to the hero whenever it sounds.
    Handle<SceneNode> tangleAudioTransform;
    Handle<AudioSource> tangleAudio;
    /// ⌈width⌉ segments: "Visual", then "VisualCopies/v1", "VisualCopies/v2" …
    std::vector<Handle<SceneNode>> w;
    /// Rest position of each segment (world), and its velocity, units per frame.
    std::vector<Vec3> wStartPos;
    std::vector<Vec3> wSpeed;
    /// "End2": where the last segment ends.
    Handle<SceneNode> end2;

    void onStart() override;
    void update() override;

private:
    /// The hero's position in the wire's local space, and whether he is caught there.
    bool Caught(Vec3 local) const;
    void Tangle(float pitchMin, float pitchMax, float volumeMin, float volumeMax);
    void UpdateContact(bool caught);
    void MoveSegments(bool caught, Vec3 heroLocal);
    void Shape();
};

}  // namespace ht
