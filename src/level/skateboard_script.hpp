#pragma once
// A skateboard: rolls over the level on two wheels by itself, carries the hero who lands on it,
// flies with him when he jumps off it (spinning whole turns on long jumps), lands under him,
// and grinds rails under him with sparks. Which of these it does is decided afresh every frame
// from the hero's flags.

#include "level/rolling_prop.hpp"

namespace ht {

class AudioSource;
class ParticleSystem;
class SceneNode;

class SkateboardScript : public RollingPropScript {
public:
    HT_COMPONENT(SkateboardScript)
    /// After the rails, which mark the hero grinding for this frame only, and before the hero,
    /// who clears that mark at the end of his step.
    static constexpr int kExecutionOrder = 50;
    int executionOrder() const override { return kExecutionOrder; }
    /// "GrindSparks", stopped at start.
    Handle<ParticleSystem> theParticleSystem;
    /// Turns about x, y and z the board makes over an airborne jump.
    Vec3 trickSpinDir;
    /// Latch: the board left the ground with the hero (cleared when it is back on its own).
    bool jumpedFromSkateboardDoOnce = false;
    /// The board is on a rail under the hero.
    bool isGrinding = false;
    /// Phase of the grind wobble.
    float grindTime = 0;
    /// "Roll Sound", "Jump Sound", "Land Front Sound", "Land Back Sound".
    Handle<AudioSource> rollSound, jumpSound, landSoundFront, landSoundBack;

    void onStart() override;
    void update() override;

protected:
    float DragFactor(float ts) const override;
    float SlopePush(float normalX, bool rightWheel) const override;
    void WheelLanded(bool rightWheel) override;
    void Rolling(bool onGround) override;

private:
    bool InFlightWithHero() const;
    bool GrindingUnderHero() const;
    void FlyWithHero(PlayerScript& hero);
    void Grind(PlayerScript& hero);
    void BackOnItsOwn(PlayerScript* hero);
    void Ride(PlayerScript* hero);
    void SetTrickSpin();
    void SetColliderEnabled(bool enabled);
    void PlaceFeet(PlayerScript& hero);
};

}  // namespace ht
