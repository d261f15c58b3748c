/*
 * Makes a node chase a target node on a damped spring, tilting it with its speed if asked.
 * prepareAhead can build the target outside the scene; EnsureTarget adopts that node or creates
 * one, and onStart snaps the follower onto it. From then on update turns the gap into posSpeed and
 * moves the node by it.
 */
#include "level/wobble_script.hpp"

#include <cmath>

#include "core/dampen.hpp"
#include "core/root_script.hpp"
#include "platform/engine.hpp"

namespace ht {

const FieldTable& WobbleScript::fields() {
    static const FieldTable table = {
        HT_FIELD(WobbleScript, unparentAtStart), HT_FIELD(WobbleScript, target),
        HT_FIELD(WobbleScript, maxDist),         HT_FIELD(WobbleScript, allowWobble),
        HT_FIELD(WobbleScript, posSpeed),        HT_FIELD(WobbleScript, wobbleValue1),
        HT_FIELD(WobbleScript, wobbleValue2),    HT_FIELD(WobbleScript, rotationAmount),
        HT_FIELD(WobbleScript, compareDirection),
    };
    return table;
}

SceneNode* WobbleScript::EnsureTarget() {
    if (SceneNode* t = target.get()) return t;
    SceneNode& self = node();
    SceneNode* ready = AdoptReadyTarget();
    SceneNode& made = ready ? *ready : Engine::current().createNode(self.name() + "Target");
    // The parent comes first: the world pose set below would shift if the parent changed
    // afterwards with the local values kept.
    made.setParent(self.parent(), false);
    made.setPosition(self.position());
    made.setRotation(self.rotation());
    made.setLocalScale(self.localScale());
    target = &made;
    return &made;
}

void WobbleScript::prepareAhead() {
    if (target.get() || readyTarget_) return;
    readyTarget_ = std::make_unique<SceneNode>(node().name() + "Target");
    if (SceneNode* parent = node().parent()) parent->reserveChildren(1);
}

SceneNode* WobbleScript::AdoptReadyTarget() {
    if (!readyTarget_) return nullptr;
    // Named after this node when it was made: only of use while this node keeps that name.
    const std::string& made = readyTarget_->name();
    const std::string& self = node().name();
    constexpr std::string_view kSuffix = "Target";
    // A node named Arm made ArmTarget, 3 + 6 = 9 characters. Renamed to Hand it would need 10, so
    // the node made ahead is dropped and EnsureTarget creates another.
    if (made.size() != self.size() + kSuffix.size() || made.compare(0, self.size(), self) != 0) {
        readyTarget_.reset();
        return nullptr;
    }
    // Straight beside this node, where a node made now would be moved.
    SceneNode* parent = node().parent();
    Scene& scene = parent && parent->scene() ? *parent->scene() : Engine::current().activeScene();
    return &scene.adopt(std::move(readyTarget_), parent);
}

void WobbleScript::onStart() {
    // This comes before the detaching, so that a target made here gets the original parent and
    // moves with it.
    SceneNode* t = EnsureTarget();
    if (unparentAtStart) node().setParent(nullptr, true);
    node().setPosition(t->position());
    node().setLocalRotation(t->localRotation());
    node().setLocalScale(t->localScale());
}

void WobbleScript::update() {
    // The first frames of a level settle the scene before anything springs.
    if (RootScript::framesRendered <= 5 || !allowWobble) return;
    SceneNode* t = target.get();
    if (!t) return;
    const float f = RootScript::timescale;
    SceneNode& self = node();

    Vec3 pos = self.position();
    posSpeed += Dampen::DampAdd(t->position(), pos, 0.2f * wobbleValue1);
    // With wobbleValue2 at 1, a full frame keeps 0.3 of the velocity and a half frame about 0.55,
    // so two half frames also keep 0.3.
    posSpeed *= std::pow(0.3f * wobbleValue2, f);
    pos += posSpeed * f;

    if (maxDist > 0) {
        Vec3 lag = t->position() - pos;
        if (lag.length() > maxDist) pos = t->position() - lag.normalized() * maxDist;
    }
    self.setPosition(pos);

    // Set anew each frame, so the tilt below never builds on the last one.
    self.setRotation(t->rotation());
    if (rotationAmount != Vec3()) {
        // Tilt with the velocity along the target's own compare direction.
        Vec3 localSpeed = t->rotation().inverse() * posSpeed;
        float d = Vec3::dot(compareDirection, localSpeed);
        self.setLocalRotation(self.localRotation() * Quat::euler(rotationAmount * d));
    }

    // Once detached, the node no longer goes inactive with its old parent, so it goes by its
    // target instead.
    if (unparentAtStart && !t->activeInHierarchy()) self.setActive(false);
}

}  // namespace ht
