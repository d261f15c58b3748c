#pragma once
// A looping sound whose volume (and optionally pitch) follows how fast its node moves: it fades
// in with motion and falls silent at once when the node stands still.

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace ht {

class AudioSource;

class MovementAudioScript : public Component {
public:
    HT_COMPONENT(MovementAudioScript)

    /// The node's own source, looping.
    Handle<AudioSource> theAudioSource;
    /// Pitch follows speed too: clamp(speed × 10, 0.4, 1.4) × pitchMultiplier.
    bool affectPitch = false;
    float pitchMultiplier = 1;
    /// Damping factor of volume changes.
    float inverseVolumeSmoothing = 1;
    /// Volume per unit of speed (units per frame), and its ceiling.
    float volumeMultiplier = 1;
    float maxVolume = 1;
    /// The node's x-y position last frame.
    Vec2 prevPos;
    /// Distance moved since last frame.
    float moveAmount = 0;

    void onStart() override;
    void update() override;
};

}  // namespace ht
