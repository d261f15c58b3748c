// The breakable wall, in the order of its frame: whole, it waits for a blast; broken, its pieces
// fly until one has fallen fast enough, and the wall is gone.
#include "level/breakable_wall_script.hpp"

#include <cmath>

#include "core/root_script.hpp"
#include "core/scene_bindings.hpp"
#include "core/tap_script.hpp"
#include "platform/physics2d.hpp"

namespace ht {

const FieldTable& BreakableWallScript::fields() {
    static const FieldTable table = {
        HT_FIELD(BreakableWallScript, exploded),
    };
    return table;
}

void BreakableWallScript::onStart() {
    SceneNode& self = node();
    tapScript = RequireComponent<TapScript>(&self, "the wall's target");
    theCollider = RequireComponent<BoxCollider2D>(&self, "the wall's collider");
    wp.clear();
    for (int i = 0; i < self.childCount(); ++i) wp.emplace_back(self.child(i));
    wpSpeed.assign(wp.size(), Vec3());
}

void BreakableWallScript::update() {
    if (!exploded) {
        TapScript* target = tapScript.get();
        if (!target || !target->bulletHit) return;
        // A plain bullet is used up without a mark.
        if (target->hitByExplosion) Burst(*target);
        target->bulletHit = false;
        return;
    }
    MovePieces();
}

void BreakableWallScript::Burst(const TapScript& target) {
    Random& random = Engine::current().random();
    for (size_t i = 0; i < wp.size(); ++i) {
        SceneNode* piece = wp[i].get();
        if (!piece) continue;
        // Outward from the wall's centre, along the blast.
        Vec3 v = target.incomingBulletDir * 0.1f + piece->localPosition() * 0.2f;
        v.x += random.range(-0.4f, 0.4f);
        v.y += random.range(0.2f, 0.45f);
        v.z = random.range(-0.3f, -0.05f) - std::fabs(v.z);
        wpSpeed[i] = v;
    }
    if (BoxCollider2D* collider = theCollider.get()) collider->setEnabled(false);
    if (TapScript* t = tapScript.get()) t->setEnabled(false);
    exploded = true;
}

void BreakableWallScript::MovePieces() {
    const float ts = RootScript::timescale;
    bool gone = false;
    for (size_t i = 0; i < wp.size(); ++i) {
        SceneNode* piece = wp[i].get();
        Vec3& v = wpSpeed[i];
        if (piece) {
            piece->setPosition(piece->position() + v * (0.5f * ts));
            piece->setLocalRotation(piece->localRotation() * Quat::euler(v * (10 * ts)));
        }
        v.y -= 0.02f * ts;
        v.x *= std::pow(0.97f, ts);
        if (v.y < kGoneSpeed) gone = true;
    }
    if (gone) node().setActive(false);
}

}  // namespace ht
