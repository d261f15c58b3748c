/*
 * Moves an active missile by casting along the distance it is about to cover, then either steps
 * forward or hands the blast to the hub and deactivates itself for reuse by the pool.
 */
#include "core/missile_script.hpp"

#include "core/root_script.hpp"
#include "platform/audio.hpp"

namespace ht {

const FieldTable& MissileScript::fields() {
    static const FieldTable table = {HT_FIELD(MissileScript, speed), HT_FIELD(MissileScript, timeAlive)};
    return table;
}

void MissileScript::onCreate() {
    theAudioSource = node().getComponentInChildren<AudioSource>();
    RandomisePitch();
}

void MissileScript::onEnable() {
    // A reused missile still holds the speed and age of its last flight.
    speed = 0.15f;
    timeAlive = 0;
}

void MissileScript::update() {
    float t = RootScript::timescale;
    speed = mathf::clamp01(speed + 0.2f * t);
    timeAlive += t;
    Vec3 heading = -node().right();
    Vec3 here = node().position();
    // The ray is exactly as long as this frame's step, so even a fast missile cannot jump over a
    // thin collider.
    RayHit2D hit = Engine::current().physics2d().rayCast({here.x, here.y}, {heading.x, heading.y}, speed * t, layerMask);
    if (hit || timeAlive > 60) {
        RandomisePitch();
        if (RootScript* root = RootScript::rootInstance.get()) root->Explode(hit ? Vec3(hit.point, 0) : here);
        node().setActive(false);
        return;
    }
    node().setPosition(here + heading * (speed * t));
}

void MissileScript::RandomisePitch() {
    if (AudioSource* sound = theAudioSource.get()) sound->pitch = Engine::current().random().range(0.4f, 0.75f);
}

}  // namespace ht
