// The sign, in the order of its frame: a tap makes the hero shoot the plate, a hit rings it,
// spins it and sends the ricochet on, and the plate swings back to rest like a pendulum.
#include "level/bullet_bounce_sign_script.hpp"

#include <cmath>

#include "camera/camera_script.hpp"
#include "core/dampen.hpp"
#include "core/root_script.hpp"
#include "core/scene_bindings.hpp"
#include "core/tap_script.hpp"
#include "enemies/enemy_script.hpp"
#include "level/prop_sound.hpp"
#include "level/ricochet.hpp"
#include "player/player_script.hpp"

namespace ht {

const FieldTable& BulletBounceSignScript::fields() {
    static const FieldTable table = {
        HT_FIELD(BulletBounceSignScript, bounceSounds),
        HT_FIELD(BulletBounceSignScript, rotSpeed),
        HT_FIELD(BulletBounceSignScript, fakeRot),
    };
    return table;
}

void BulletBounceSignScript::onStart() {
    bounceSound = componentOf<AudioSource>(RequireChild(&node(), "Bounce Sound"));
    sign = RequireChild(&node(), "Sign");
    tapScript = RequireComponent<TapScript>(&node(), "the sign's target");
    layerMask = ricochet::SightBlockers();
}

Vec3 BulletBounceSignScript::PlatePoint() const { return node().position() - Vec3(0, 1, 0); }

void BulletBounceSignScript::update() {
    TapScript* target = tapScript.get();
    if (target && target->isTapped) {
        if (PlayerScript* hero = PlayerScript::playerScriptInstance.get()) {
            hero->fireToPos = PlatePoint();
            hero->doFire = true;
        }
    }
    if (target && target->bulletHit) TakeHit(*target);
    Spin();
}

void BulletBounceSignScript::TakeHit(TapScript& target) {
    Random& random = Engine::current().random();
    PlayVaried(bounceSound.get(), bounceSounds, {0.8f, 1.2f, 0.5f, 0.75f, 0.1f});
    const Vec3 incoming = target.incomingBulletDir;
    if (RootScript* root = RootScript::rootInstance.get()) {
        SceneNode* plate = sign.get();
        Vec3 at = plate ? plate->position() - plate->up() : PlatePoint();
        root->EmitSpark(at, -incoming, plate ? -plate->forward() : Vec3(0, 0, -1));
    }
    const float s = incoming.x > 0 ? 1.0f : -1.0f;
    rotSpeed = s * random.range(3.0f, 6.0f);

    const Vec3 from = PlatePoint();
    if (TapScript* best = ChooseTarget(from, incoming.x, target.isBouncedBullet)) {
        ricochet::FireAt(from, *best);
    } else {
        float dx = -s * random.range(0.1f, 1.0f);
        float dy = random.range(-0.3f, 0.3f);
        ricochet::FireRandom(from, {dx, dy});
    }
    target.bulletHit = false;
}

TapScript* BulletBounceSignScript::ChooseTarget(Vec3 from, float incomingX, bool incomingWasBounced) const {
    // A shot with no sideways motion has no side to come back to.
    if (incomingX == 0) return nullptr;
    RootScript* root = RootScript::rootInstance.get();
    if (!root) return nullptr;
    const Vec3 here = node().position();
    TapScript* best = nullptr;
    bool bestIsEnemy = false;
    float bestDist = 0;
    for (const Handle<TapScript>& entry : root->allTapScripts) {
        TapScript* candidate = entry.get();
        if (!candidate || !ricochet::IsCandidate(*candidate, node(), incomingWasBounced)) continue;
        const Vec3 pos = candidate->node().position();
        // Back to the side the shot came from.
        if (incomingX < 0 ? !(pos.x > here.x) : !(pos.x < here.x)) continue;
        const float d = Vec2::distance(pos.xy(), here.xy());
        if (d >= kReach || !ricochet::ClearLine(from, *candidate)) continue;
        // The first enemy beats any other choice; after that only a closer enemy replaces it.
        const bool isEnemy = candidate->node().getComponent<EnemyScript>() != nullptr;
        if (isEnemy ? (!bestIsEnemy || d < bestDist) : (!bestIsEnemy && (!best || d < bestDist))) {
            best = candidate;
            bestIsEnemy = isEnemy;
            bestDist = d;
        }
    }
    return best;
}

void BulletBounceSignScript::Spin() {
    const float ts = RootScript::timescale;
    rotSpeed += Dampen::DampAdd(0.0f, fakeRot, 0.1f);
    rotSpeed *= std::pow(0.96f, ts);
    fakeRot += rotSpeed * ts;
    SceneNode* plate = sign.get();
    if (!plate) return;
    // It turns slightly towards the camera.
    const float x = node().position().x;
    float cameraX = x;
    if (CameraScript* camera = CameraScript::cameraScriptInstance.get()) cameraX = camera->node().position().x;
    float turn = mathf::clamp(3 * (cameraX - x), -15, 15);
    plate->setLocalRotation(Quat::euler(0, turn, fakeRot));
}

}  // namespace ht
