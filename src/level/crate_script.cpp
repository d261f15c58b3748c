/*
 * Lets a crate fall, counts the hits on it and bursts it when there are enough. update runs the
 * fall step, then reads the TapScript flags and passes a hit to TakeHit, which either swaps the
 * look or calls Break. Break sets dead, and from then on update only counts deadTimer until the
 * node is switched off. nrOfHits drives the look, the splinters and the shake alike, so the order
 * in which TakeHit changes it matters.
 */
#include "level/crate_script.hpp"

#include "camera/camera_script.hpp"
#include "core/root_script.hpp"
#include "core/scene_bindings.hpp"
#include "core/tap_script.hpp"
#include "platform/audio.hpp"
#include "platform/particles.hpp"
#include "platform/render.hpp"
#include "player/player_script.hpp"

namespace ht {

namespace {

/// A random clip of the list on the source, or nothing for an empty list.
bool PickClip(AudioSource& source, const std::vector<std::string>& clips) {
    // An empty list has no valid index; false tells the caller to play nothing.
    if (clips.empty()) return false;
    source.clip = clips[static_cast<size_t>(Engine::current().random().range(0, static_cast<int>(clips.size()) - 1))];
    return true;
}

void ShakeCamera(float strength) {
    if (CameraScript* camera = CameraScript::cameraScriptInstance.get()) camera->Screenshake(strength);
}

}  // namespace

const FieldTable& CrateScript::fields() {
    static const FieldTable table = {
        HT_FIELD(CrateScript, breakSounds),
        HT_FIELD(CrateScript, physicsSounds),
        HT_FIELD(CrateScript, isBigCrate),
        HT_FIELD(CrateScript, dontFall),
        HT_FIELD(CrateScript, hurtCrates),
        HT_FIELD(CrateScript, nrOfHits),
        HT_FIELD(CrateScript, shakeTimer),
        HT_FIELD(CrateScript, dead),
        HT_FIELD(CrateScript, deadTimer),
        HT_FIELD(CrateScript, allowMotion),
        HT_FIELD(CrateScript, ySpeed),
        HT_FIELD(CrateScript, groundPos),
        HT_FIELD(CrateScript, crateBelowYOffset),
        HT_FIELD(CrateScript, crateBelowDoOnce),
    };
    return table;
}

void CrateScript::onStart() {
    SceneNode& self = node();
    breakAudioSource = componentOf<AudioSource>(RequireChild(&self, "BreakSound"));
    theVisual = RequireChild(&self, "Visual");
    theMeshFilter = RequireComponent<MeshRenderer>(theVisual.get(), "the crate's look");
    theParticleSystem = componentOf<ParticleSystem>(RequireChild(&self, "Particle System"));
    theBoxCollider2D = RequireComponent<BoxCollider2D>(&self, "the crate's collider");
    tapScript = RequireComponent<TapScript>(&self, "the crate's target");
    if (isBigCrate) nrOfHits = -1;
    theLayerMask = LayerSet(kLevelLayers);
    CheckGround(kGroundRayLength, dontFall);
}

void CrateScript::update() {
    if (dead) {
        deadTimer += RootScript::timescale;
        if (deadTimer > 120) node().setActive(false);
        return;
    }
    if (allowMotion) Fall(kGroundRayLength);

    TapScript* target = tapScript.get();
    if (target && target->isTapped) {
        if (PlayerScript* hero = PlayerScript::playerScriptInstance.get()) {
            Vec3 scale = node().localScale();
            // The target's offset grows with the crate: at scale 2 an offset of 0.5 moves the aim
            // point by 1 unit.
            hero->fireToPos = node().position() + Vec3(target->posOffset.x * scale.x, target->posOffset.y * scale.y, 0);
            hero->doFire = true;
        }
    }
    if (target && target->bulletHit) TakeHit(*target);
    if (shakeTimer > 0) Shake();
}

void CrateScript::TakeHit(TapScript& target) {
    // High enough to break any crate: even if the blast counted no bullets, the next line leaves
    // 2, which passes the test below.
    if (target.hitByExplosion) nrOfHits = 3;
    // Pellets striking in the same frame each count.
    nrOfHits += target.nrOfBulletHits - 1;
    // Single hits arrive here with 0, 1 and 2, so the third breaks a normal crate; a big one
    // starts at -1 and needs a fourth. Two pellets in one frame on a fresh crate give 1 here and 2
    // afterwards, so the next hit breaks it.
    if (nrOfHits > 1) {
        Break();
    } else {
        ShakeCamera(0.2f);
        // A count of -1 gives 2 splinters, 0 gives 4 and 1 gives 6.
        if (ParticleSystem* splinters = theParticleSystem.get()) splinters->emit(2 * nrOfHits + 4);
        // Without damaged looks the crate keeps its look and still counts the hit.
        MeshRenderer* look = theMeshFilter.get();
        // The clamp shows the first look for -1 as well as 0, and the last look when the list is
        // shorter than the count.
        if (look && !hurtCrates.empty())
            look->mesh = hurtCrates[static_cast<size_t>(mathf::clampInt(nrOfHits, 0, static_cast<int>(hurtCrates.size()) - 1))];
    }
    // Uses the count before this hit is added: 0 gives 20 and 1 gives 40, so later hits shake both
    // longer and harder.
    shakeTimer = 20.0f + 20.0f * static_cast<float>(nrOfHits);
    nrOfHits += 1;
    randomValue = Engine::current().random().range(0.0f, 10.0f);
    // Used up here, or update would take the same hit again next frame.
    target.bulletHit = false;
}

void CrateScript::Break() {
    Random& random = Engine::current().random();
    ShakeCamera(0.7f);
    if (ParticleSystem* splinters = theParticleSystem.get()) splinters->emit(isBigCrate ? 30 : 15);
    // Only the visual, the collider and the target are switched off. The node itself stays active,
    // because the splinters and the break sound sit on its child nodes and need time to play.
    if (SceneNode* visual = theVisual.get()) visual->setActive(false);
    if (BoxCollider2D* collider = theBoxCollider2D.get()) collider->setEnabled(false);
    if (TapScript* target = tapScript.get()) target->setEnabled(false);
    if (AudioSource* sound = breakAudioSource.get(); sound && PickClip(*sound, breakSounds)) {
        sound->pitch = random.range(0.8f, 1.1f);
        sound->volume = random.range(0.9f, 1.0f);
        sound->playDelayed(random.range(0.05f, 0.1f));
    }
    dead = true;
}

void CrateScript::Shake() {
    // The clamp makes the last step land on exactly 0, where every wobble is 0 and the visual is
    // back at its origin with scale 1.
    shakeTimer = mathf::clamp(shakeTimer - RootScript::timescaleUnscaled, 0, 9999);
    SceneNode* visual = theVisual.get();
    if (!visual) return;
    const float t = shakeTimer, n = static_cast<float>(nrOfHits), r = randomValue;
    // Noise scaled by the remaining strength: the shake dies out as the timer reaches 0.
    auto wobble = [t](float x, float y) { return t * perlinNoise(x, y) - 0.5f * t; };
    // Noise of 0.5 means no displacement. With 20 left on the timer, noise of 1 gives 10, or 0.1
    // units along x after the 0.01 factor.
    visual->setLocalPosition(Vec3(wobble(t, r + n), 0.2f * wobble(t, r + n + 1), wobble(t, r + n + 2)) * 0.01f);
    // Sampling the noise 0.2 further on keeps the stretch from simply copying the displacement.
    visual->setLocalScale(Vec3(1, 1, 1) - Vec3(wobble(t + 0.2f, r + n), 0.8f * wobble(t + 0.2f, r + n + 1),
                                               wobble(t + 0.2f, r + n + 2)) * 0.005f);
}

void CrateScript::OnLanded(float speed) {
    AudioSource* sound = breakAudioSource.get();
    // Landings share the source with the break sound, so the clip has to be set before each play.
    if (!sound || !PickClip(*sound, physicsSounds)) return;
    sound->pitch = Engine::current().random().range(0.8f, 1.1f);
    sound->volume = speed;
    sound->play();
}

}  // namespace ht
