// The pan, in the order of its frame: gravity, a tap makes the hero shoot it, a hit kicks it up
// (and from the air sends the shot on), then it moves, bounces on its floor line, stays within
// half a unit of its place and turns flat near the floor.
#include "level/fryingpan_script.hpp"

#include <cmath>

#include "core/root_script.hpp"
#include "core/scene_bindings.hpp"
#include "core/tap_script.hpp"
#include "level/prop_sound.hpp"
#include "level/ricochet.hpp"
#include "player/player_script.hpp"

namespace ht {

namespace {

/// Layer of the enemies.
constexpr int kEnemyLayer = 10;
/// Higher than this above its floor line, the pan is in the air and sends shots on.
constexpr float kAirborneHeight = 1;

}  // namespace

const FieldTable& FryingpanScript::fields() {
    static const FieldTable table = {
        HT_FIELD(FryingpanScript, bounceSounds),
        HT_FIELD(FryingpanScript, targetHeight),
        HT_FIELD(FryingpanScript, aimRadius),
        HT_FIELD(FryingpanScript, onlyTargetEnemy),
        HT_FIELD(FryingpanScript, startPos),
        HT_FIELD(FryingpanScript, speed),
        HT_FIELD(FryingpanScript, rotSpeed),
        HT_FIELD(FryingpanScript, targetFloorRot),
    };
    return table;
}

void FryingpanScript::onStart() {
    bounceSound = componentOf<AudioSource>(RequireChild(&node(), "Bounce Sound"));
    tapScript = RequireComponent<TapScript>(&node(), "the pan's target");
    startPos = node().position().xy();
    layerMask = ricochet::SightBlockers();
    targetFloorRot = 20;
}

void FryingpanScript::update() {
    speed.y -= 0.01f * RootScript::timescale;
    TapScript* target = tapScript.get();
    if (target && target->isTapped) {
        if (PlayerScript* hero = PlayerScript::playerScriptInstance.get()) {
            hero->fireToPos = node().position();
            hero->doFire = true;
        }
    }
    if (target && target->bulletHit) TakeHit(*target);
    Move();
}

void FryingpanScript::TakeHit(TapScript& target) {
    Random& random = Engine::current().random();
    SceneNode& self = node();
    const Vec3 pos = self.position();
    PlayVaried(bounceSound.get(), bounceSounds, {0.8f, 1.2f, 0.5f, 0.75f, 0.1f});
    if (RootScript* root = RootScript::rootInstance.get()) root->EmitSpark(pos, -target.incomingBulletDir, -self.forward());

    speed.y = 0.03f + 0.055f * (startPos.y + targetHeight - pos.y);
    speed.x = random.range(-0.05f, 0.05f);
    rotSpeed.x = random.range(-10.0f, 10.0f);
    rotSpeed.y = random.range(-10.0f, 10.0f);
    rotSpeed.z = random.range(-10.0f, 10.0f);

    // On the floor the shot only flips it up.
    if (pos.y > startPos.y + kAirborneHeight) {
        if (TapScript* best = ChooseTarget(pos, target.isBouncedBullet)) {
            ricochet::FireAt(pos, *best);
        } else {
            float dx = random.range(-1.0f, 1.0f);
            float dy = random.range(-1.0f, 1.0f);
            ricochet::FireRandom(pos, {dx, dy});
        }
    }
    target.bulletHit = false;
}

TapScript* FryingpanScript::ChooseTarget(Vec3 from, bool incomingWasBounced) const {
    RootScript* root = RootScript::rootInstance.get();
    if (!root) return nullptr;
    TapScript* best = nullptr;
    float bestDist = aimRadius;
    for (const Handle<TapScript>& entry : root->allTapScripts) {
        TapScript* candidate = entry.get();
        if (!candidate || !ricochet::IsCandidate(*candidate, node(), incomingWasBounced)) continue;
        if (onlyTargetEnemy && candidate->node().layer() != kEnemyLayer) continue;
        const float d = Vec2::distance(candidate->node().position().xy(), from.xy());
        if (d >= bestDist || !ricochet::ClearLine(from, *candidate)) continue;
        best = candidate;
        bestDist = d;
    }
    return best;
}

void FryingpanScript::Move() {
    const float ts = RootScript::timescale;
    SceneNode& self = node();
    speed.x *= std::pow(0.9f, ts);
    Vec3 pos = self.position() + speed * ts;
    self.setRotation(self.rotation() * Quat::euler(rotSpeed * ts));

    const float ceiling = startPos.y + targetHeight;
    if (pos.y < startPos.y) {
        // A damped bounce on the floor line.
        pos.y = startPos.y;
        speed *= -0.5f;
        rotSpeed *= 0.25f;
    } else if (pos.y > ceiling) {
        pos = Vec3::lerp(pos, Vec3(pos.x, ceiling, pos.z), mathf::clamp01((pos.y - ceiling) / 3));
    }
    pos.x = mathf::clamp(pos.x, startPos.x - 0.5f, startPos.x + 0.5f);
    self.setPosition(pos);

    // Near the floor it turns to lie flat on the side it tipped towards.
    targetFloorRot = self.up().x < 0 ? 110.0f : -110.0f;
    self.setRotation(Quat::slerp(self.rotation(), Quat::euler(0, 0, targetFloorRot), 1 - mathf::clamp01(pos.y - startPos.y)));
}

}  // namespace ht
