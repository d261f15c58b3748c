#pragma once
// A pooled missile of the rocket weapon: flies straight along its negative right axis, speeding
// up to one world unit per frame, and explodes on the first thing it meets or after 60 frames.

#include "platform/component.hpp"
#include "platform/physics2d.hpp"

namespace ht {

class AudioSource;

class MissileScript : public Component {
public:
    HT_COMPONENT(MissileScript)
    /// The looping flight sound, on the child "Sound".
    Handle<AudioSource> theAudioSource;
    /// World units per frame, 0..1.
    float speed = 0.1f;
    /// Scaled frames since activation.
    float timeAlive = 0;
    /// The hero and the enemies alike.
    LayerSet layerMask = LayerSet::of({8, 9, 10, 12, 13, 16});

    void onCreate() override;
    void onEnable() override;
    void update() override;

private:
    void RandomisePitch();
};

}  // namespace ht
