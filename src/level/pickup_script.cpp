// The pickup, in the order of its frame: idle it floats and waits for the hero; collected, the
// hop, the flight to the hand and the weapon changed; taken, it waits in the late step (after
// the hero has fired) for his ammunition to run out.
#include "level/pickup_script.hpp"

#include <cmath>

#include "core/dampen.hpp"
#include "core/root_script.hpp"
#include "core/scene_bindings.hpp"
#include "platform/audio.hpp"
#include "player/player_script.hpp"

namespace ht {

namespace {

/// Where the taken models wait out of sight.
constexpr Vec3 kOutOfSight{0, 0, -999};

/// The model of a weapon, and the second model of the dual pistols.
const char* ModelPath(int weaponNr) {
    switch (weaponNr) {
        case 2: return "Wep2/Uzi1";
        case 3: return "Wep3/Shotgun";
        case 4: return "Wep4/AssaultRifle";
        case 5: return "Wep5/Bazooka";
        default: return nullptr;
    }
}

void Show(SceneNode* n, bool shown) {
    if (n) n->setActive(shown);
}

}  // namespace

const FieldTable& PickupScript::fields() {
    static const FieldTable table = {
        HT_FIELD(PickupScript, pickupGetSound),
        HT_FIELD(PickupScript, weaponNr),
        HT_FIELD(PickupScript, reappearIfAmmoDepleted),
        HT_FIELD(PickupScript, isDisabled),
        HT_FIELD(PickupScript, collected),
        HT_FIELD(PickupScript, collectedDoOnce),
        HT_FIELD(PickupScript, collectTimer),
        HT_FIELD(PickupScript, speed),
        HT_FIELD(PickupScript, speed2),
        HT_FIELD(PickupScript, offset),
        HT_FIELD(PickupScript, offset2),
        HT_FIELD(PickupScript, twoWeapons),
    };
    return table;
}

void PickupScript::onStart() {
    SceneNode& self = node();
    pickupSound = componentOf<AudioSource>(RequireChild(&self, "Pickup Sound"));
    if (AudioSource* sound = pickupSound.get()) contactClip_ = sound->clip;
    for (int n = 2; n <= 5; ++n)
        if (SceneNode* holder = self.find("Wep" + std::to_string(n))) holder->setActive(n == weaponNr);

    twoWeapons = weaponNr == 2;
    if (const char* path = ModelPath(weaponNr)) refTransform = RequireChild(&self, path);
    if (twoWeapons) refTransform2 = RequireChild(&self, "Wep2/Uzi2");
    if (SceneNode* model = refTransform.get()) {
        outline = RequireChild(model, "Outline");
        startPos = model->position();
        startRot = model->rotation();
    }
    if (SceneNode* model = refTransform2.get()) {
        outline2 = RequireChild(model, "Outline");
        startPos2 = model->position();
        startRot2 = model->rotation();
    }
    if (PlayerScript* hero = PlayerScript::playerScriptInstance.get()) {
        handR = hero->handR;
        handL = hero->handL;
    }
}

void PickupScript::update() {
    if (isDisabled) return;
    if (!collected) {
        SceneNode* heroNode = RootScript::thePlayer.get();
        collected = heroNode && Vec2::distance(node().position().xy(), heroNode->position().xy()) < 1;
    }
    if (!collected) Float();
    else Collect();
}

void PickupScript::lateUpdate() {
    // Back as soon as the last round has gone; another weapon taken meanwhile refills the rounds.
    if (isDisabled && PlayerScript::ammo <= 0) Reappear();
}

void PickupScript::Reappear() {
    if (SceneNode* model = refTransform.get()) {
        model->setLocalScale(Vec3::one());
        model->setPosition(startPos);
        model->setRotation(startRot);
    }
    if (SceneNode* model = refTransform2.get()) {
        model->setLocalScale(Vec3::one());
        model->setPosition(startPos2);
        model->setRotation(startRot2);
    }
    Show(outline.get(), true);
    Show(outline2.get(), true);
    offset = offset2 = Vec3();
    collectedDoOnce = false;
    collectTimer = 0;
    isDisabled = false;
    collected = false;
    // The next contact sounds as the first one did.
    if (AudioSource* sound = pickupSound.get()) sound->clip = contactClip_;
}

void PickupScript::Float() {
    const float t = static_cast<float>(Engine::current().time().timeSinceLevelLoad());
    SceneNode* model = refTransform.get();
    if (!model) return;
    model->setPosition(startPos + Vec3(0.1f * std::sin(t), 0.1f * std::cos(0.5f + 0.95f * t), 0));
    const Quat sway = Quat::euler(model->localPosition() * 20);
    model->setRotation(startRot * sway);
    if (SceneNode* second = refTransform2.get()) {
        second->setPosition(startPos2 + Vec3(0.1f * std::sin(t + 0.8f), 0.1f * std::cos(1.3f + 0.95f * t), 0));
        second->setRotation(startRot2 * sway);
    }
}

void PickupScript::Collect() {
    Random& random = Engine::current().random();
    const float ts = RootScript::timescale;
    if (!collectedDoOnce) {
        collectedDoOnce = true;
        if (AudioSource* sound = pickupSound.get()) sound->play();
        // Up and towards the viewer.
        speed = Vec3(0, random.range(0.15f, 0.25f), random.range(-0.2f, -0.1f));
        Show(outline.get(), false);
        if (twoWeapons) {
            speed2 = Vec3(0, random.range(0.15f, 0.25f), random.range(-0.2f, -0.1f));
            Show(outline2.get(), false);
        }
    }
    if (speed.y <= 0 && (!twoWeapons || speed2.y <= 0)) collectTimer += ts;
    // Slow at first, in the hand 20 frames after the peak.
    const float d = mathf::clamp01(collectTimer * collectTimer / (kFlightFrames * kFlightFrames));

    auto fly = [&](SceneNode* model, SceneNode* hand, Vec3& v, Vec3& off, Vec3 start, Quat startRotation, float turnSign) {
        if (!model) return;
        const Vec3 handPos = hand ? hand->position() : model->position();
        v.x += Dampen::DampAdd(handPos.x, model->position().x, 0.05f);
        v.x *= std::pow(0.8f, ts);
        v.y -= 0.01f * ts;
        off += v * ts;
        model->setPosition(Vec3::lerp(start + off, handPos, d));
        // Both models turn by the first one's flight towards the viewer, the second the other way.
        const Quat tumbled = startRotation * Quat::angleAxis(turnSign * 50 * offset.z, Vec3::up());
        model->setRotation(Quat::slerp(tumbled, hand ? hand->rotation() : tumbled, d));
        model->setLocalScale(Vec3::lerp(Vec3::one(), Vec3(0.75f, 0.75f, 0.75f), d));
    };
    fly(refTransform.get(), handR.get(), speed, offset, startPos, startRot, 1);
    if (twoWeapons) fly(refTransform2.get(), handL.get(), speed2, offset2, startPos2, startRot2, -1);

    AudioSource* sound = pickupSound.get();
    if (d > 0.1f && sound && sound->clip != pickupGetSound) {
        sound->clip = pickupGetSound;
        sound->play();
    }
    if (d >= 1) {
        if (PlayerScript* hero = PlayerScript::playerScriptInstance.get()) hero->ChangeWeapon(weaponNr);
        if (reappearIfAmmoDepleted) {
            isDisabled = true;
            if (SceneNode* model = refTransform.get()) model->setPosition(kOutOfSight);
            if (SceneNode* model = refTransform2.get()) model->setPosition(kOutOfSight);
        } else {
            node().setActive(false);
        }
    }
}

}  // namespace ht
