/*
 * Takes a shootable canister from idle through launch and run to explosion, and back again when a
 * dispenser reloads it. Each update does little while beingReloaded is set; otherwise it calls Run
 * if hasBeenShot is set, or checks its TapScript for a tap or a bullet, which leads to Launch. Run
 * ends by switching the node off, which the dispenser waits for before it calls ResetCanister.
 */
#include "level/tall_canister_script.hpp"

#include "core/root_script.hpp"
#include "core/scene_bindings.hpp"
#include "core/tap_script.hpp"
#include "platform/audio.hpp"
#include "platform/particles.hpp"
#include "player/player_script.hpp"

namespace ht {

namespace {
constexpr std::uint32_t kEnemyLayer = 1u << 10;
}

const FieldTable& TallCanisterScript::fields() {
    static const FieldTable table = {
        HT_FIELD(TallCanisterScript, calculateMoveDistOnLaunch),
        HT_FIELD(TallCanisterScript, moveDist),
        HT_FIELD(TallCanisterScript, knockOutEnemies),
        HT_FIELD(TallCanisterScript, movedAmount),
        HT_FIELD(TallCanisterScript, speed),
        HT_FIELD(TallCanisterScript, startTimer),
        HT_FIELD(TallCanisterScript, timer),
        HT_FIELD(TallCanisterScript, hasBeenShot),
        HT_FIELD(TallCanisterScript, playerOnDoOnce),
        HT_FIELD(TallCanisterScript, beingReloaded),
    };
    return table;
}

void TallCanisterScript::onStart() {
    SceneNode& self = node();
    theAudioSource = RequireComponent<AudioSource>(&self, "the canister's hiss");
    tapScript = RequireComponent<TapScript>(&self, "the canister's target");
    theCollider = RequireComponent<BoxCollider2D>(&self, "the canister's collider");
    smokeParticles = componentOf<ParticleSystem>(RequireChild(&self, "Smoke"));
    if (ParticleSystem* smoke = smokeParticles.get()) smoke->stop();
    Vec3 pos = self.position();
    // Run works out every position from this pose and ResetCanister leaves it alone, so a reloaded
    // canister must be back in the same place and heading.
    startPos = {pos.x, pos.y};
    Vec3 right = self.right();
    startDir = {right.x, right.y};
    // 0x5100 sets bits 8, 12 and 14. Bit 10, the enemies' layer, is not among them, so an enemy in
    // front does not shorten the run that Launch measures.
    layerMask = LayerSet(0x5100);
    SceneNode& stand = Engine::current().createNode("fakeLandTransformReferenceObject");
    stand.setPosition(pos);
    fakeLandTransformReferenceObject = &stand;
}

void TallCanisterScript::update() {
    SceneNode& self = node();
    PlayerScript* hero = PlayerScript::playerScriptInstance.get();

    // A jump aimed at the canister lands where the canister was when the jump was aimed.
    if (hero && hero->landTransform == &self)
        if (SceneNode* stand = fakeLandTransformReferenceObject.get()) {
            // After the swap landTransform no longer names this node, so the stand stays put until
            // another jump is aimed here.
            stand->setPosition(self.position());
            hero->landTransform = stand;
        }

    if (beingReloaded) {
        beingReloadedDoOnce = true;
        return;
    }
    // Runs once, on the first update after the dispenser clears beingReloaded. ResetCanister left
    // the target off, so it is switched on here; dropping the parent keeps the arm from taking the
    // canister along when it next rises.
    if (beingReloadedDoOnce) {
        if (BoxCollider2D* collider = theCollider.get()) collider->setEnabled(true);
        if (TapScript* target = tapScript.get()) target->setEnabled(true);
        self.setParent(nullptr, true);
        beingReloadedDoOnce = false;
    }

    TapScript* target = tapScript.get();
    if (hasBeenShot) {
        Run();
        return;
    }
    if (!target) return;
    if (target->isTapped && hero) {
        hero->fireToPos = self.position() + self.right() * target->posOffset.x;
        hero->doFire = true;
    }
    if (target->bulletHit) {
        // Blasts do not launch tall canisters; their hit is used up.
        if (!target->hitByExplosion) Launch(*target);
        target->bulletHit = false;
    }
}

void TallCanisterScript::Launch(TapScript& target) {
    SceneNode& self = node();
    Vec3 pos = self.position(), right = self.right();
    if (calculateMoveDistOnLaunch) {
        // When the ray meets nothing within 40 units, moveDist keeps its earlier value.
        RayHit2D wall = Engine::current().physics2d().rayCast({pos.x, pos.y}, {right.x, right.y}, 40, layerMask);
        if (wall) moveDist = wall.distance;
    }
    Random& random = Engine::current().random();
    if (AudioSource* hiss = theAudioSource.get()) {
        hiss->pitch = random.range(0.3f, 0.4f);
        hiss->volume = random.range(0.7f, 1.0f);
        hiss->play();
    }
    hasBeenShot = true;
    if (ParticleSystem* smoke = smokeParticles.get()) smoke->play();
    if (RootScript* root = RootScript::rootInstance.get())
        root->EmitSpark(pos + right * target.posOffset.x, target.incomingBulletDir * -1.0f, self.up());
    target.setEnabled(false);
}

void TallCanisterScript::Run() {
    SceneNode& self = node();
    const float f = RootScript::timescale;
    if (AudioSource* hiss = theAudioSource.get()) hiss->pitch = mathf::clamp(hiss->pitch + 0.0025f * f, 0, 1.2f);
    // At timescale 1 the speed reaches 1 after 20 frames, by which time the canister has run 0.05
    // * (1 + 2 + ... + 20) = 10.5 units.
    speed = mathf::clamp(speed + 0.05f * f, 0, 1);
    movedAmount += speed * f;

    if (movedAmount > moveDist) {
        movedAmount = moveDist;
        startTimer = true;
    } else if (knockOutEnemies) {
        // Whatever it runs into on the enemies' layer goes down as if caught in a blast.
        Vec3 pos = self.position(), right = self.right();
        // The ray starts from the position before this frame's move and is as long as the current
        // speed, at most 1 unit.
        RayHit2D hit = Engine::current().physics2d().rayCast({pos.x, pos.y}, {right.x, right.y}, speed, LayerSet(kEnemyLayer));
        if (hit)
            if (TapScript* struck = hit.node->getComponent<TapScript>()) {
                struck->hitByExplosion = true;
                struck->bulletHit = true;
            }
    }

    // It wobbles sideways as it runs, timed from the level's start so a ride is the same
    // however the level was reached.
    Vec3 up = self.up();
    float t = static_cast<float>(Engine::current().time().timeSinceLevelLoad());
    Vec2 side = Vec2(up.x, up.y) * (0.15f * perlinNoise(15 * t, 2 + 5 * t));
    // Worked out afresh from startPos, so the wobble never adds up into a drift.
    self.setPosition(Vec3(startPos + startDir * movedAmount + side, 0));

    // While he rides, the collider stays on and the countdown stands still; the first frame
    // without him switches the collider off.
    if (HeroRides()) return;
    if (!playerOnDoOnce) {
        if (BoxCollider2D* collider = theCollider.get()) collider->setEnabled(false);
        playerOnDoOnce = true;
    }
    if (!startTimer) return;
    timer += f;
    if (timer > 30) {
        if (AudioSource* hiss = theAudioSource.get()) hiss->stop();
        if (RootScript* root = RootScript::rootInstance.get()) root->Explode(self.position() - self.right());
        self.setActive(false);
    }
}

bool TallCanisterScript::HeroRides() const {
    PlayerScript* hero = PlayerScript::playerScriptInstance.get();
    return hero && hero->groundTransform == &node() && !hero->jumping && !hero->wallSliding;
}

// The dispenser calls this right after switching the node back on. Clearing hasBeenShot lets its
// arm come down, since a set flag keeps raiseArm true; clearing bulletHit keeps an old hit from
// launching the canister after the hand-over.
void TallCanisterScript::ResetCanister() {
    if (ParticleSystem* smoke = smokeParticles.get()) smoke->stop();
    hasBeenShot = false;
    TapScript* target = tapScript.get();
    if (target) target->setEnabled(false);
    speed = timer = movedAmount = 0;
    playerOnDoOnce = startTimer = false;
    if (target) target->bulletHit = false;
}

}  // namespace ht
