#pragma once
// A tall gas canister that rockets along its own right axis when shot: it runs moveDist units,
// wobbling, knocks over enemies in its path if asked, can carry the hero, and explodes 30
// frames after the end of its run once the hero is off it. A dispenser may hand it out again.

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/physics2d.hpp"

namespace ht {

class AudioSource;
class ParticleSystem;
class TapScript;

class TallCanisterScript : public Component {
public:
    HT_COMPONENT(TallCanisterScript)
    /// After the targets' own step, so that a frame's tap and hits are seen in that frame.
    int executionOrder() const override { return 1; }

    /// Measure the run with a ray (up to 40 units) when launched.
    bool calculateMoveDistOnLaunch = false;
    /// Length of the run in units.
    float moveDist = 0;
    /// Knock over targets in its path.
    bool knockOutEnemies = false;
    /// Distance run so far.
    float movedAmount = 0;
    /// Current speed, 0..1 units per frame.
    float speed = 0;
    /// The run has reached its end.
    bool startTimer = false;
    /// Frames since the end of the run without the hero on board.
    float timer = 0;
    /// The canister has been launched.
    bool hasBeenShot = false;
    /// The collider has been switched off after the launch.
    bool playerOnDoOnce = false;
    /// A dispenser is carrying it.
    bool beingReloaded = false;
    bool beingReloadedDoOnce = false;

    Vec2 startPos, startDir;
    LayerSet layerMask{0x5100};
    Handle<AudioSource> theAudioSource;
    Handle<TapScript> tapScript;
    Handle<BoxCollider2D> theCollider;
    Handle<ParticleSystem> smokeParticles;
    /// Stands in for the canister as the hero's landing target.
    Handle<SceneNode> fakeLandTransformReferenceObject;

    /// Ready to be shot again: smoke off, target off, run and timers back to the start.
    void ResetCanister();

    void onStart() override;
    void update() override;

private:
    void Run();
    void Launch(TapScript& target);
    bool HeroRides() const;
};

}  // namespace ht
