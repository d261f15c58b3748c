/*
 * Keeps live particles in one unordered vector and advances them each animation step. The step
 * first ages, removes and moves the existing particles, then emits the new ones due, so a new
 * particle starts moving a step later. Both emit paths share one cone sampler and differ only in
 * whose random numbers they draw.
 */
#include "platform/particles.hpp"

#include <cmath>

#include "platform/engine.hpp"
#include "platform/scene_file.hpp"

namespace ht {

void ParticleSystem::onCreate() { reserveStorage(); }

// Grows only; with the room reserved, push_back up to the cap never reallocates.
void ParticleSystem::reserveStorage() {
    if (maxParticles > 0 && particles_.capacity() < static_cast<size_t>(maxParticles))
        particles_.reserve(static_cast<size_t>(maxParticles));
}

void ParticleSystem::emit(int count) { emit(count, Engine::current().random()); }

void ParticleSystem::emit(int count, Random& random) {
    reserveStorage();  // only allocates when maxParticles grew
    SceneNode& n = node();
    Vec3 origin = n.position(), forward = n.forward(), right = n.right(), up = n.up();
    // The sampler draws the cosine evenly, which spreads directions evenly by area: at 90 degrees
    // it runs from 1 to 0, a hemisphere.
    float cosSpread = std::cos(mathf::clamp(spreadAngle, 0, 180) * mathf::kDegToRad);
    for (int i = 0; i < count && particleCount() < maxParticles; ++i) {
        // Uniform over the cone's cap of the unit sphere.
        float cosTheta = mathf::lerpUnclamped(1, cosSpread, random.value());
        // Rounding could push the difference just below zero, and sqrt would then give NaN.
        float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
        float phi = random.range(0.0f, 2 * mathf::kPi);
        Vec3 direction = forward * cosTheta + (right * std::cos(phi) + up * std::sin(phi)) * sinTheta;
        Particle p;
        p.position = origin;
        p.velocity = direction * startSpeed;
        p.lifetime = startLifetime;
        p.size = startSize;
        p.color = startColor;
        particles_.push_back(p);
    }
}

void ParticleSystem::animationStep() {
    float dt = Engine::current().time().deltaTime();
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // i stays put, since the particle moved into this slot has not been aged yet.
            p = particles_.back();  // order does not matter; the swap keeps removal O(1)
            particles_.pop_back();
            continue;
        }
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
        ++i;
    }
    if (!emitting || emissionRate <= 0) return;
    // At 10 per second and 0.016 s steps the carry grows by 0.16; the seventh step reaches 1.12,
    // emits one and keeps 0.12. Particles refused at the cap are still deducted, so no backlog
    // builds up.
    emissionCarry_ += emissionRate * dt;
    int due = static_cast<int>(emissionCarry_);
    emissionCarry_ -= static_cast<float>(due);
    if (!ownRandomNumbers) {
        emit(due);
        return;
    }
    // Seeded once, at the first step that reaches here; moving the node later does not restart the
    // sequence.
    if (!ownRandomSeeded_) {
        // Two plumes side by side should not puff in step: the seed comes from the position.
        Vec3 p = node().position();
        // Rounds to 1/64 unit, so 1.5 becomes 96; the signed step lets negative coordinates wrap
        // predictably.
        auto bits = [](float f) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(std::lround(f * 64.0f))); };
        ownRandom_.setSeed((bits(p.x) * 0x9E3779B97F4A7C15ull) ^ (bits(p.y) * 0xC2B2AE3D27D4EB4Full) ^ (bits(p.z) + 1));
        ownRandomSeeded_ = true;
    }
    emit(due, ownRandom_);
}

// Lists the public settings only; live particles, carry and seeding state stay out.
const FieldTable& ParticleSystem::fields() {
    static const FieldTable table = {
        HT_FIELD(ParticleSystem, emitting),     HT_FIELD(ParticleSystem, emissionRate),
        HT_FIELD(ParticleSystem, startLifetime), HT_FIELD(ParticleSystem, startSpeed),
        HT_FIELD(ParticleSystem, startSize),    HT_FIELD(ParticleSystem, startColor),
        HT_FIELD(ParticleSystem, spreadAngle),  HT_FIELD(ParticleSystem, maxParticles),
        HT_FIELD(ParticleSystem, gravity),      HT_FIELD(ParticleSystem, ownRandomNumbers),
    };
    return table;
}

void registerParticleComponents(ComponentRegistry& registry) { registry.add<ParticleSystem>(ComponentLimit::Many); }

}  // namespace ht
