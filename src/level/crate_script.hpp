#pragma once
// A wooden crate the player shoots to pieces: each hit swaps in a more damaged look and shakes
// it; a normal crate breaks on the third hit, a big one on the fourth, any crate at once in a
// blast. Crates stack: one resting on another follows it and falls when it breaks.

#include <string>
#include <vector>

#include "level/falling_prop_script.hpp"

namespace ht {

class AudioSource;
class BoxCollider2D;
class MeshRenderer;
class ParticleSystem;
class TapScript;

class CrateScript : public FallingPropScript {
public:
    HT_COMPONENT(CrateScript)
    /// After the targets' own step, so that a frame's tap and hits are seen in that frame.
    int executionOrder() const override { return 1; }
    /// Length of the ground ray.
    static constexpr float kGroundRayLength = 10;

    /// Clips of the break (one at random) and of the landing.
    std::vector<std::string> breakSounds, physicsSounds;
    /// A big crate takes one more hit and bursts into more splinters.
    bool isBigCrate = false;
    /// The crate never falls.
    bool dontFall = false;
    /// Damaged looks (mesh names), in order of damage.
    std::vector<std::string> hurtCrates;
    /// Hit counter (starts at −1 for a big crate).
    int nrOfHits = 0;
    /// Shake strength and remaining frames (unscaled).
    float shakeTimer = 0;
    /// The crate is broken.
    bool dead = false;
    /// Frames since it broke; its node is switched off after 120.
    float deadTimer = 0;
    /// Noise offset of the current shake.
    float randomValue = 0;

    Handle<AudioSource> breakAudioSource;
    Handle<SceneNode> theVisual;
    Handle<MeshRenderer> theMeshFilter;
    Handle<ParticleSystem> theParticleSystem;
    Handle<BoxCollider2D> theBoxCollider2D;
    Handle<TapScript> tapScript;

    void onStart() override;
    void update() override;

protected:
    void OnLanded(float speed) override;

private:
    void TakeHit(TapScript& target);
    void Break();
    void Shake();
};

}  // namespace ht
