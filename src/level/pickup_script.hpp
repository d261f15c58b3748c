#pragma once
// A weapon lying in the level. When the hero comes within 1 unit the model hops up, then flies
// into his hand (one pistol into each hand for weapon 2), and 20 frames after the hop's peak he
// is equipped. The pickup is then gone, or, with reappearIfAmmoDepleted, back in its place as
// soon as the hero's special-weapon ammunition is spent.

#include <string>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace ht {

class AudioSource;

class PickupScript : public Component {
public:
    HT_COMPONENT(PickupScript)
    /// After the hero: a pickup waiting to come back sees his last shot in the frame he fires it.
    int executionOrder() const override { return 110; }
    /// Frames from the hop's peak until the weapon is in the hand.
    static constexpr float kFlightFrames = 20;

    /// "Pickup Sound": plays its own clip on contact, pickupGetSound when the weapon is taken.
    Handle<AudioSource> pickupSound;
    /// The sound of taking the weapon.
    std::string pickupGetSound;
    /// 2 dual pistols, 3 shotgun, 4 assault rifle, 5 bazooka.
    int weaponNr = 2;
    /// The pickup comes back when the hero's ammunition is spent.
    bool reappearIfAmmoDepleted = false;
    /// Taken, waiting to come back.
    bool isDisabled = false;
    /// The hero has touched it; the hop has been started.
    bool collected = false;
    bool collectedDoOnce = false;
    /// The weapon model(s) and their "Outline" highlights.
    Handle<SceneNode> refTransform, refTransform2;
    Handle<SceneNode> outline, outline2;
    /// World poses of the models before the first frame.
    Vec3 startPos, startPos2;
    Quat startRot, startRot2;
    /// Frames since the hop's peak.
    float collectTimer = 0;
    /// Velocities (units per frame) and displacements from the start during the hop.
    Vec3 speed, speed2;
    Vec3 offset, offset2;
    /// The hero's hands.
    Handle<SceneNode> handR, handL;
    /// Weapon 2: two models, one for each hand.
    bool twoWeapons = false;

    void onStart() override;
    void update() override;
    void lateUpdate() override;

private:
    void Reappear();
    void Float();
    void Collect();
    /// The pickup sound's own clip, given back when the pickup returns.
    std::string contactClip_;
};

}  // namespace ht
