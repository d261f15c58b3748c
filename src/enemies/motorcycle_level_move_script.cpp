// A streaming object's frame: a thrown bomb still in the air flies and nothing else runs;
// otherwise it moves towards the hero, is tested against him as it crosses his depth, and is
// recycled or retired once it is well past him.
#include "enemies/motorcycle_level_move_script.hpp"

#include "core/root_script.hpp"
#include "platform/audio.hpp"
#include "platform/particles.hpp"
#include "platform/physics3d.hpp"
#include "platform/render.hpp"
#include "player/player_script.hpp"

namespace ht {

// Shared by all streaming objects: world units per frame towards the hero (falling z) at timescale
// 1. One write changes the pace of everything that streams.
float MotorcycleLevelMoveScript::moveSpeed = 1;

namespace {

RootScript* hub() { return RootScript::rootInstance.get(); }
Random& random() { return Engine::current().random(); }

/// A thrown bomb streams slower than the scenery, so that it stays on the road a while.
constexpr float kBossBombStreamFactor = 0.55f;

}  // namespace

// Built once, on the first call. The component handles and bombGlow are not listed; onStart looks
// them up.
const FieldTable& MotorcycleLevelMoveScript::fields() {
    static const FieldTable table = {
        HT_FIELD(MotorcycleLevelMoveScript, breakAudioClip),
        HT_FIELD(MotorcycleLevelMoveScript, loop),
        HT_FIELD(MotorcycleLevelMoveScript, hurtOnCollision),
        HT_FIELD(MotorcycleLevelMoveScript, nrOfParticlesToEmit),
        HT_FIELD(MotorcycleLevelMoveScript, hurtOnCollisionDoOnce),
        HT_FIELD(MotorcycleLevelMoveScript, ranPos),
        HT_FIELD(MotorcycleLevelMoveScript, isBomb),
        HT_FIELD(MotorcycleLevelMoveScript, isBossBomb),
        HT_FIELD(MotorcycleLevelMoveScript, bossBombLandXPosTarget),
        HT_FIELD(MotorcycleLevelMoveScript, bossBombFinishedSpawning),
        HT_FIELD(MotorcycleLevelMoveScript, bossBombDisarmed),
        HT_FIELD(MotorcycleLevelMoveScript, bossBombSpeed),
        HT_FIELD(MotorcycleLevelMoveScript, bossBombSpawnTimer),
        HT_FIELD(MotorcycleLevelMoveScript, startPos),
    };
    return table;
}

void MotorcycleLevelMoveScript::onStart() {
    SceneNode& self = node();
    startPos = self.position();
    boxCollider = self.getComponent<BoxCollider>();
    meshRenderer = self.getComponent<MeshRenderer>();
    if (nrOfParticlesToEmit > 0)
        if (SceneNode* emitter = self.find("Particles")) particles = emitter->getComponent<ParticleSystem>();
    // The glow is looked up before StartBossBomb, which switches it off.
    if (isBossBomb) {
        bombGlow = self.find("Glow");
        StartBossBomb();
    }
}

// Starts a fresh throw from wherever the node stands, so place it first: startPos is retaken here
// as the base of the flight's height and swerve. The mesh is switched on again because HitHero
// hides it.
void MotorcycleLevelMoveScript::LaunchBossBomb(float landX) {
    isBossBomb = true;
    bossBombLandXPosTarget = landX;
    startPos = node().position();
    hurtOnCollisionDoOnce = false;
    if (MeshRenderer* mesh = meshRenderer.get()) mesh->setEnabled(true);
    StartBossBomb();
}

void MotorcycleLevelMoveScript::StartBossBomb() {
    if (SceneNode* glow = bombGlow.get()) glow->setActive(false);
    node().setLocalScale(Vec3::one() * 0.1f);
    bossBombSpeed = {0, 0.55f, -0.1f};
    bossBombSpawnTimer = 0;
    bossBombFinishedSpawning = false;
}

// --- The frame --------------------------------------------------------------------------------------

void MotorcycleLevelMoveScript::update() {
    if (isBossBomb && !bossBombFinishedSpawning) {
        FlyBossBomb();
        return;
    }
    // The depth before the move goes to PassHero, so a fast object cannot skip over the hero
    // between two frames. The test comes before recycling, which would overwrite the new depth.
    const float f = RootScript::timescale;
    Vec3 pos = node().position();
    const float depthBefore = pos.z;
    pos.z -= moveSpeed * (isBossBomb ? kBossBombStreamFactor : 1.0f) * f;
    node().setPosition(pos);
    PassHero(depthBefore);
    RecycleOrRetire();
}

void MotorcycleLevelMoveScript::FlyBossBomb() {
    const float f = RootScript::timescale;
    bossBombSpawnTimer += 0.05f * f;
    bossBombSpeed.y -= 0.025f * f;
    Vec3 pos = node().position() + bossBombSpeed * f;
    // 1 at the launch height, 0 on the road; the bomb grows and swerves to its lane as it falls.
    const float drop = kBombLandHeight - startPos.y;
    // Equal heights would divide by zero; 0 then makes k 1 at once.
    const float height = drop != 0 ? mathf::clamp01((kBombLandHeight - pos.y) / drop) : 0;
    // Above the launch height, height stays 1 and k is just the timer: after 10 frames at
    // timescale 1 it is 0.5, giving scale 0.4 and half the swerve. On the landing frame height is
    // 0, so k is 1 and x is exactly the target.
    const float k = mathf::clamp01(bossBombSpawnTimer + 1 - height);
    node().setLocalScale(Vec3::one() * (k * 0.8f));
    pos.x = mathf::lerp(startPos.x, bossBombLandXPosTarget, k);
    if (pos.y < kBombLandHeight) {
        pos.y = kBombLandHeight;
        node().setLocalScale(Vec3::one());
        if (SceneNode* glow = bombGlow.get()) glow->setActive(true);
        bossBombFinishedSpawning = true;
    }
    node().setPosition(pos);
}

void MotorcycleLevelMoveScript::PassHero(float depthBefore) {
    SceneNode* hero = RootScript::thePlayer.get();
    const float depthNow = node().position().z;
    // Half-open, so a stop exactly at the hero's depth counts once: with him at 0, a move from 1
    // to 0 does not cross, the next from 0 to -1 does.
    const bool crossed = hero && depthBefore >= hero->position().z && hero->position().z > depthNow;
    if (hurtOnCollision <= 0 || !crossed) {
        hurtOnCollisionDoOnce = false;
        return;
    }
    // Guards against a second hit or woosh on consecutive crossing frames; the first frame without
    // a crossing clears it.
    if (hurtOnCollisionDoOnce) return;
    Vec3 at = hero->position();
    BoxCollider* box = boxCollider.get();
    Collider3D::Bounds b = box ? box->bounds() : Collider3D::Bounds{};
    // Depth is already settled by the crossing, so only x and y are compared. Without a box the
    // object counts as a miss.
    const bool overlaps = box && b.min.x < at.x && at.x < b.max.x && b.min.y < at.y && at.y < b.max.y;
    if (overlaps && !bossBombDisarmed) HitHero(*hero);
    else WooshPast();
    hurtOnCollisionDoOnce = true;
}

// A bomb answers with the hub's explosion, anything else with the break sound. Only the mesh is
// hidden: the node streams on, so RecycleOrRetire still handles it.
void MotorcycleLevelMoveScript::HitHero(SceneNode& /*hero*/) {
    if (PlayerScript* rider = PlayerScript::playerScriptInstance.get())
        rider->HurtPlayer(hurtOnCollision * 10, 8, 10, {0, 0, -1});
    RootScript* root = hub();
    if (isBomb && root) root->Explode(node().position() + Vec3(0, 0, 2));
    if (ParticleSystem* emitter = particles.get(); emitter && nrOfParticlesToEmit > 0) emitter->emit(nrOfParticlesToEmit);
    if (MeshRenderer* mesh = meshRenderer.get()) mesh->setEnabled(false);
    if (!isBomb && root)
        if (AudioSource* impact = root->bulletImpactAudio.get()) {
            // The source belongs to the hub, so clip, place, pitch and volume are all set before
            // playing.
            impact->clip = breakAudioClip;
            impact->node().setPosition(node().position());
            impact->pitch = random().range(0.6f, 0.8f);
            impact->volume = random().range(0.9f, 1.0f);
            impact->play();
        }
}

// Also heard when a disarmed boss bomb passes through the hero. The clip is left as the hub's
// source has it.
void MotorcycleLevelMoveScript::WooshPast() {
    RootScript* root = hub();
    AudioSource* woosh = root ? root->bulletWooshAudio.get() : nullptr;
    if (!woosh) return;
    woosh->node().setPosition(node().position());
    woosh->pitch = random().range(0.25f, 0.4f);
    woosh->volume = random().range(0.3f, 0.5f);
    woosh->play();
}

void MotorcycleLevelMoveScript::RecycleOrRetire() {
    if (node().position().z >= kRetireDepth) return;
    if (!loop) {
        node().setActive(false);
        return;
    }
    // Back at the far end, still hidden if it broke on the hero: only the mesh was switched off.
    Random& r = random();
    // Scatter is taken around startPos, not the current place, so it never accumulates: start x 4
    // with ranPos.x 2 gives 2 to 6 on every lap.
    node().setPosition({startPos.x + r.range(-ranPos.x, ranPos.x), startPos.y + r.range(-ranPos.y, ranPos.y),
                        kLoopDepth + r.range(-ranPos.z, ranPos.z)});
}

}  // namespace ht
