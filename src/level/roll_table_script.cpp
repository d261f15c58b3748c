// The roll table, in the order of its frame: which layer it lies on for the hero, the rolling
// step with the taps and hits it takes, then the ride.
#include "level/roll_table_script.hpp"

#include <cmath>

#include "core/dampen.hpp"
#include "core/root_script.hpp"
#include "core/scene_bindings.hpp"
#include "core/tap_script.hpp"
#include "platform/engine.hpp"
#include "player/player_script.hpp"

namespace ht {

const FieldTable& RollTableScript::fields() {
    static const FieldTable table = {
        HT_FIELD(RollTableScript, xSpeedDrag),
        HT_FIELD(RollTableScript, speed),
        HT_FIELD(RollTableScript, playerStickToDoOnce),
    };
    return table;
}

namespace {

/// The table top above the table's position.
constexpr float kTopHeight = 0.612f;

}  // namespace

void RollTableScript::onStart() {
    StartRolling({0.75f, 0.17f}, LayerSet::of({8, 12, 13}));
    tapScript = RequireComponent<TapScript>(RequireChild(&node(), "Target"), "the roll table's target");
}

void RollTableScript::update() {
    PlayerScript* hero = playerScript.get();
    // Solid only from above while the hero is inside it, so that he can stand up out of it.
    const BoxCollider2D* collider = theCollider.get();
    const bool heroInside = hero && collider && collider->overlapPoint(hero->node().position().xy());
    node().setLayer(heroInside ? 17 : 16);
    RollingStep();
    Ride(hero);
}

void RollTableScript::BeforeMove() {
    TapScript* target = tapScript.get();
    if (!target) return;
    PlayerScript* hero = playerScript.get();
    if (target->isTapped && hero) {
        hero->fireToPos = node().position() + node().up() * 0.5f;
        hero->doFire = true;
    }
    if (target->bulletHit) {
        // A shot nudges a slow table along the bullet's way; a fast one only sparks.
        if (std::fabs(speed.x) < 0.2f) speed.x = Dampen::Damp(target->incomingBulletDir.x > 0 ? 0.2f : -0.2f, speed.x, 0.3f);
        if (RootScript* root = RootScript::rootInstance.get())
            root->EmitSpark(node().position() + node().up() * 0.5f, -target->incomingBulletDir.normalized(), node().up());
        target->bulletHit = false;
    }
}

void RollTableScript::Ride(PlayerScript* hero) {
    const bool ridden = hero && !hero->jumping && hero->isStickingToObject && hero->stickTransform.get() == &node();
    Random& random = Engine::current().random();
    if (!ridden) {
        if (playerStickToDoOnce) {
            SetTargetEnabled(true);
            leftGroundPointYSpeed += random.range(0.03f, 0.1f);
            rightGroundPointYSpeed += random.range(0.03f, 0.1f);
            playerStickToDoOnce = false;
        }
        if (BoxCollider2D* c = theCollider.get(); c && !c->enabled()) c->setEnabled(true);
        return;
    }
    if (!playerStickToDoOnce) {
        speed.x = hero->speed.x / 1.5f;
        if (BoxCollider2D* c = theCollider.get()) c->setEnabled(false);
        SetTargetEnabled(false);
        playerStickToDoOnce = true;
    }
    const Vec3 p = node().position(), r = node().right(), u = node().up();
    hero->stickPos = p + u * (hero->playerSize.y + kTopHeight);
    hero->node().setUp(Vec3::lerp(u, Vec3::up(), 0.5f));
    hero->footLPos = p + r * 0.3f + u * 0.662f;
    hero->footRPos = p - r * 0.3f + u * 0.662f;
}

void RollTableScript::SetTargetEnabled(bool enabled) {
    if (TapScript* target = tapScript.get()) target->setEnabled(enabled);
}

float RollTableScript::DragFactor(float ts) const { return std::pow(1 - xSpeedDrag, ts); }

float RollTableScript::SlopePush(float normalX, bool rightWheel) const {
    (void)rightWheel;
    return normalX * 0.0025f;
}

}  // namespace ht
