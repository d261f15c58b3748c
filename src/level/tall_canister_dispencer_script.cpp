#include "level/tall_canister_dispencer_script.hpp"

#include <cmath>

#include "core/root_script.hpp"
#include "core/scene_bindings.hpp"
#include "level/tall_canister_script.hpp"

namespace ht {

const FieldTable& TallCanisterDispencerScript::fields() {
    static const FieldTable table = {
        HT_FIELD(TallCanisterDispencerScript, angle),
        HT_FIELD(TallCanisterDispencerScript, raiseArm),
        HT_FIELD(TallCanisterDispencerScript, timer1),
        HT_FIELD(TallCanisterDispencerScript, timer2),
        HT_FIELD(TallCanisterDispencerScript, doneReloadingDoOnce),
    };
    return table;
}

void TallCanisterDispencerScript::onStart() {
    SceneNode& self = node();
    theBase = RequireChild(&self, "Base");
    theArm = RequireChild(theBase.get(), "Arm");
    canister = RequireChild(theArm.get(), "TallCanister");
    SceneNode* can = canister.get();
    canisterCollider = RequireComponent<BoxCollider2D>(can, "the canister's collider");
    tallCanisterScript = RequireComponent<TallCanisterScript>(can, "the dispenser's canister");
    if (can) {
        canisterStartLocalPos = can->localPosition();
        canisterStartLocalRot = can->localRotation();
        can->setParent(nullptr, true);
    }
    // The machine's mesh is a unit box on its own node.
    Vec3 c = self.position(), s = self.lossyScale();
    Vec2 half{std::fabs(s.x) / 2, std::fabs(s.y) / 2};
    deviceBounds.min = Vec2(c.x, c.y) - half;
    deviceBounds.max = Vec2(c.x, c.y) + half;
}

void TallCanisterDispencerScript::update() {
    TallCanisterScript* can = tallCanisterScript.get();
    SceneNode* canNode = canister.get();
    if (!can || !canNode) return;
    const float f = RootScript::timescale;

    // 1. Raising takes 50 frames, lowering about 33.
    float rate;
    if (can->hasBeenShot) {
        raiseArm = true;
        rate = 0.02f;
    } else {
        rate = raiseArm ? 0.02f : -0.03f;
    }
    timer1 = mathf::clamp01(timer1 + rate * f);

    // 2. The canister has exploded: a fresh one goes onto the raised arm.
    if (!canNode->activeSelf() && timer1 >= 1) {
        canNode->setActive(true);
        can->ResetCanister();
        can->beingReloaded = true;
        canNode->setParent(theArm.get(), false);
        canNode->setLocalRotation(canisterStartLocalRot);
        canNode->setLocalPosition(canisterStartLocalPos);
    }

    // 3. It slides into place; the arm lowers once the hero is clear of the machine.
    if (can->beingReloaded && timer1 >= 1) {
        timer2 = mathf::clamp01(timer2 + 0.05f * f);
        const Vec3 s = canisterStartLocalPos;
        canNode->setLocalPosition(Vec3::lerp({s.x, 0, s.y}, s, timer2));
        if (timer2 >= 1) {
            Vec3 hero = RootScript::thePlayer ? RootScript::thePlayer->position() : Vec3(1e9f, 1e9f, 0);
            bool heroInside = hero.x >= deviceBounds.min.x && hero.x <= deviceBounds.max.x &&
                              hero.y >= deviceBounds.min.y && hero.y <= deviceBounds.max.y;
            if (!heroInside) {
                if (BoxCollider2D* collider = canisterCollider.get()) collider->setEnabled(true);
                raiseArm = false;
            }
        }
    }

    // 4. Lowered: the canister is handed over and can be shot again.
    if (timer1 <= 0) {
        if (!doneReloadingDoOnce) {
            can->beingReloaded = false;
            timer2 = 0;
            doneReloadingDoOnce = true;
        }
    } else if (timer1 >= 1) {
        doneReloadingDoOnce = false;
    }

    // 5. The base turns in the first half of the movement, the arm in the second.
    if (SceneNode* base = theBase.get())
        base->setLocalRotation(Quat::slerp(Quat::angleAxis(angle, Vec3::forward()), Quat::identity(), mathf::clamp01(2 * timer1)));
    if (SceneNode* arm = theArm.get())
        arm->setLocalRotation(Quat::slerp(Quat::angleAxis(-90, Vec3::right()), Quat::identity(), mathf::clamp01(2 * timer1 - 1)));
}

}  // namespace ht
