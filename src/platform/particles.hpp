#pragma once
// Particles as data: an emitter that sends particles from its node's position along its
// forward axis, simulated in world space on the game's (scaled) time.

#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/services.hpp"

namespace ht {

class ComponentRegistry;

struct Particle {
    /// World units, and world units per second.
    Vec3 position;
    Vec3 velocity;
    /// Seconds lived, and seconds it lives in all.
    float age = 0;
    float lifetime = 1;
    /// World units.
    float size = 1;
    Rgba color;
};

/// Emits particles in a cone about its node's forward axis: emit(n) at once, and
/// emissionRate per second while emitting. Storage for maxParticles is kept from creation, so
/// running emitters do not allocate; particles beyond the cap are not made.
class ParticleSystem : public Component {
public:
    HT_COMPONENT(ParticleSystem)
    /// Emits emissionRate particles per second while set; play() sets it, stop() clears it.
    bool emitting = false;
    /// Particles per second of game time.
    float emissionRate = 10;
    /// Seconds.
    float startLifetime = 1;
    /// World units per second.
    float startSpeed = 5;
    /// World units.
    float startSize = 1;
    Rgba startColor = Rgba::white();
    /// Half the cone's opening in degrees (0: straight along forward).
    float spreadAngle = 25;
    int maxParticles = 1000;
    /// Acceleration along −y in world units per second squared.
    float gravity = 0;
    /// Scenery (smoke, steam, sparks) that emits all the time draws from random numbers of its
    /// own, seeded from where it stands: placing it leaves the level's seeded play as it was.
    bool ownRandomNumbers = false;

    void play() { emitting = true; }
    /// Stops emitting; live particles live out their time.
    void stop() { emitting = false; }
    /// Removes every live particle.
    void clear() { particles_.clear(); }
    /// Adds count particles at the node's position (fewer at the cap), drawn from the level's
    /// random numbers.
    void emit(int count);
    /// The same, drawn from the given random numbers.
    void emit(int count, Random& random);
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const Particle& particle(int index) const { return particles_[static_cast<size_t>(index)]; }

    void onCreate() override;
    void animationStep() override;

private:
    void reserveStorage();

    std::vector<Particle> particles_;
    Random ownRandom_;
    bool ownRandomSeeded_ = false;
    float emissionCarry_ = 0;  // fraction of a particle owed to the next frame
};

/// Registers ParticleSystem.
void registerParticleComponents(ComponentRegistry& registry);

}  // namespace ht
