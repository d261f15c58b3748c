#include "level/ricochet.hpp"

#include "core/root_script.hpp"
#include "core/tap_script.hpp"
#include "platform/engine.hpp"
#include "player/player_script.hpp"

namespace ht::ricochet {

namespace {

/// Past a surface by this much, so the bullet's own cast reaches what the ray found.
constexpr float kPastSurface = 0.01f;

Vec3 SightPoint(const TapScript& target) {
    const SceneNode& n = target.node();
    return n.position() + n.up() * target.posOffset.y + n.right() * target.posOffset.x;
}

/// Registers a hit the way a bullet does, for a target the bullet's own cast passed by.
void MarkHit(TapScript& target, Vec3 dir) {
    if (!target.allowHitFromFriendlyBullet) return;
    if (!target.bulletHit) {
        target.nrOfBulletHits = 0;
        target.hitByExplosion = false;
    }
    target.incomingBulletDir = dir;
    target.bulletHit = true;
    target.isBouncedBullet = true;
    target.nrOfBulletHits += 1;
}

void Fire(Vec3 from, Vec3 to) {
    if (RootScript* root = RootScript::rootInstance.get()) root->FireBullet(from, to, 1, true, true, nullptr);
}

}  // namespace

bool IsCandidate(const TapScript& candidate, const SceneNode& surface, bool incomingWasBounced) {
    const SceneNode& n = candidate.node();
    if (!candidate.enabled() || !n.activeInHierarchy() || &n == &surface) return false;
    // His own shot never comes back at him.
    PlayerScript* hero = PlayerScript::playerScriptInstance.get();
    if (hero && (&candidate == hero->tapScript.get() || &n == &hero->node())) return false;
    if (RootScript::thePlayer.get() == &n) return false;
    return !(incomingWasBounced && n.compareTag("BulletBounce"));
}

bool ClearLine(Vec3 from, const TapScript& candidate) {
    Vec3 aim = SightPoint(candidate);
    return !Engine::current().physics2d().lineCast(from.xy(), aim.xy(), SightBlockers());
}

void FireAt(Vec3 from, TapScript& target) {
    Vec3 to = target.node().position() + Vec3(target.posOffset.x, target.posOffset.y, 0);
    const int hitsBefore = target.bulletHit ? target.nrOfBulletHits : 0;
    Fire(from, to);
    if (!target.bulletHit || target.nrOfBulletHits == hitsBefore) MarkHit(target, to - from);
}

void FireRandom(Vec3 from, Vec2 dir) {
    Vec2 d = dir.normalized();
    RayHit2D hit = Engine::current().physics2d().rayCast(from.xy(), d, kRandomRayLength, LayerSet::all());
    Vec3 to = hit ? Vec3(hit.point + d * kPastSurface, 0) : from + Vec3(d, 0) * kRandomRayLength;
    Fire(from, to);
}

}  // namespace ht::ricochet
