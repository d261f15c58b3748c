// The window, in the order of its frame: the hero inside the pane's frame breaks it, a tap makes
// him shoot it, a hit breaks it away from him; then, once, the break itself.
#include "level/breakable_window_script.hpp"

#include "camera/camera_script.hpp"
#include "core/root_script.hpp"
#include "core/scene_bindings.hpp"
#include "core/tap_script.hpp"
#include "hud/reaction_zumbo_script.hpp"
#include "platform/audio.hpp"
#include "platform/particles.hpp"
#include "platform/physics2d.hpp"
#include "player/player_script.hpp"

namespace ht {

namespace {

/// The pane's frame in its local space: as high as this above its origin, half as wide each side.
constexpr float kPaneHeight = 3;
constexpr float kPaneHalfWidth = 1;
/// Shards sprayed by each emitter.
constexpr int kShards = 30;

}  // namespace

const FieldTable& BreakableWindowScript::fields() {
    static const FieldTable table = {
        HT_FIELD(BreakableWindowScript, breakSounds),
        HT_FIELD(BreakableWindowScript, breakDir),
        HT_FIELD(BreakableWindowScript, doBreakDoOnce),
    };
    return table;
}

void BreakableWindowScript::onStart() {
    SceneNode& self = node();
    breakAudio = componentOf<AudioSource>(RequireChild(&self, "BreakAudio"));
    if (AudioSource* sound = breakAudio.get()) {
        Random& random = Engine::current().random();
        if (!breakSounds.empty())
            sound->clip = breakSounds[static_cast<size_t>(random.range(0, static_cast<int>(breakSounds.size()) - 1))];
        sound->pitch = random.range(0.65f, 1.1f);
        sound->volume = random.range(0.7f, 1.0f);
    }
    visual = RequireChild(&self, "Visual");
    theParticleSystem = componentOf<ParticleSystem>(RequireChild(&self, "Particle System"));
    theParticleSystem2 = componentOf<ParticleSystem>(RequireChild(&self, "Particle System 2"));
    tapScript = RequireComponent<TapScript>(&self, "the window's target");
    theBoxCollider = RequireComponent<BoxCollider2D>(&self, "the window's collider");
}

void BreakableWindowScript::update() {
    if (doBreakDoOnce) return;
    SceneNode* heroNode = RootScript::thePlayer.get();
    const Vec3 local = heroNode ? node().inverseTransformPoint(heroNode->position()) : Vec3(0, -1, 0);
    if (breakDir == 0) {
        // Jumping through the pane.
        if (local.y > 0 && local.y < kPaneHeight) {
            if (local.x > -kPaneHalfWidth && local.x < 0) breakDir = 1;
            else if (local.x > 0 && local.x < kPaneHalfWidth) breakDir = -1;
        }
        TapScript* target = tapScript.get();
        if (target && target->isTapped) {
            if (PlayerScript* hero = PlayerScript::playerScriptInstance.get()) {
                hero->fireToPos = node().position() + node().up() * 1.7f;
                hero->doFire = true;
            }
        }
        if (target && target->bulletHit) {
            // Away from the hero, whichever way the shot came.
            breakDir = local.x < 0 ? 1 : -1;
            target->bulletHit = false;
        }
    }
    if (breakDir != 0) Break();
}

void BreakableWindowScript::Break() {
    doBreakDoOnce = true;
    if (AudioSource* sound = breakAudio.get()) sound->play();
    if (TapScript* target = tapScript.get()) target->setEnabled(false);
    if (BoxCollider2D* collider = theBoxCollider.get()) collider->setEnabled(false);
    ReactionZumboScript::wowFactor += 0.5f;  // a broken window is a stunt the companion cheers
    ParticleSystem* first = theParticleSystem.get();
    ParticleSystem* second = theParticleSystem2.get();
    if (breakDir == -1 && first) {
        // The shards fly the other way.
        SceneNode& e = first->node();
        e.setLocalRotation(e.localRotation() * Quat::euler(0, 180, 0));
        if (second) second->node().setLocalRotation(e.localRotation());
    }
    if (CameraScript* camera = CameraScript::cameraScriptInstance.get()) {
        camera->screenshakeAmount += 0.6f;
        camera->Kickback(Vec3(0.2f * static_cast<float>(breakDir), 0, 0));
    }
    if (first) first->emit(kShards);
    if (second) second->emit(kShards);
    if (SceneNode* pane = visual.get()) pane->setActive(false);
}

}  // namespace ht
