#pragma once
// A window pane that shatters when shot or when the hero jumps through it. The glass always
// breaks away from the hero: towards +x with him on its left, towards −x with him on its right.
// Broken, it stays broken.

#include <string>
#include <vector>

#include "platform/component.hpp"

namespace ht {

class AudioSource;
class BoxCollider2D;
class ParticleSystem;
class TapScript;

class BreakableWindowScript : public Component {
public:
    HT_COMPONENT(BreakableWindowScript)
    /// After the targets' own step, so that a frame's tap and hits are seen in that frame.
    int executionOrder() const override { return 1; }

    /// Clips of the break; one is chosen before the first frame.
    std::vector<std::string> breakSounds;
    /// 0 whole; 1 breaking towards +x (hero on the left); −1 towards −x (hero on the right).
    int breakDir = 0;
    /// The pane has broken.
    bool doBreakDoOnce = false;

    Handle<AudioSource> breakAudio;
    /// "Visual": the pane.
    Handle<SceneNode> visual;
    /// "Particle System" and "Particle System 2": the shards, spraying along their forward axes.
    Handle<ParticleSystem> theParticleSystem, theParticleSystem2;
    Handle<TapScript> tapScript;
    Handle<BoxCollider2D> theBoxCollider;

    void onStart() override;
    void update() override;

private:
    void Break();
};

}  // namespace ht
