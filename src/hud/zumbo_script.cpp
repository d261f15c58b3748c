/*
 * Grows a figure when it is asked for and shrinks it away afterwards. DoActivate() switches the
 * node on and loads the countdown; doShow, which must be set anew before each update(), raises
 * activated and holds the countdown. Without doShow the countdown runs out and lowers activated,
 * and the scale then eases down to 0.1, where the node switches off.
 */
#include "hud/zumbo_script.hpp"

#include <cmath>
#include <string>

#include "core/dampen.hpp"
#include "core/root_script.hpp"
#include "core/scene_bindings.hpp"
#include "hud/speechbubble.hpp"
#include "level/io_script.hpp"
#include "player/player_script.hpp"

namespace ht {

const FieldTable& ZumboScript::fields() {
    static const FieldTable table = {
        HT_FIELD(ZumboScript, doShow),
        HT_FIELD(ZumboScript, facePlayer),
        HT_FIELD(ZumboScript, optionalForceHideInput),
        HT_FIELD(ZumboScript, activated),
        HT_FIELD(ZumboScript, activatedDoOnce),
        HT_FIELD(ZumboScript, disappearDelay),
        HT_FIELD(ZumboScript, disappearDelayTimer),
    };
    return table;
}

// May run before onStart(): the nonzero timer it leaves keeps the node on there.
void ZumboScript::DoActivate() {
    node().setActive(true);
    disappearDelayTimer = disappearDelay;
}

void ZumboScript::onStart() {
    SceneNode& self = node();
    banana = RequireChild(&self, "Banana");
    glow = RequireChild(&self, "Glow");
    lines.clear();
    for (int i = 1; i <= 8; ++i) lines.emplace_back(RequireChild(&self, "l" + std::to_string(i)));
    self.setLocalScale(Vec3::one() * 0.1f);
    // Until a speech names it, unless that already happened before this first frame.
    if (!doShow && disappearDelayTimer == 0) self.setActive(false);
}

void ZumboScript::update() {
    SceneNode& self = node();
    const float f = RootScript::timescale;
    // Zeroing the timer also overrides kStaysForever, so activated drops in this same update.
    if (SignalOn(optionalForceHideInput)) {
        disappearDelayTimer = 0;
        doShow = false;
    }

    PlayerScript* hero = PlayerScript::playerScriptInstance.get();
    const Vec3 at = self.position();
    if (doShow) {
        activated = true;
        Speechbubble* bubble = Speechbubble::instance.get();
        if (hero && bubble && bubble->active && bubble->tapToCont) {
            hero->targetFaceDir = mathf::clamp(at.x - hero->node().position().x, -1.0f, 1.0f);
            hero->aimPosR = hero->aimPosL = at;
        }
    } else if (disappearDelayTimer != kStaysForever) {
        // The test stops the count at or just under zero, so it does not run on down to
        // kStaysForever.
        if (disappearDelayTimer > 0) disappearDelayTimer -= f;
        if (disappearDelayTimer <= 0) activated = false;
    }

    SceneNode* glowNode = glow.get();
    if (activated) {
        if (!activatedDoOnce) {
            activatedDoOnce = true;
            // The jump to 4, eased back to 1.9 below, makes the glow flare on appearing and again
            // on leaving.
            if (glowNode) glowNode->setLocalScale(Vec3::one() * 4);
        }
        self.setLocalScale(Vec3::one() * Dampen::Damp(1.0f, self.localScale().x, 0.3f));
    } else {
        if (activatedDoOnce) {
            activatedDoOnce = false;
            if (glowNode) glowNode->setLocalScale(Vec3::one() * 4);
        }
        self.setLocalScale(Vec3::one() * Dampen::Damp(0.0f, self.localScale().x, 0.3f));
        if (self.localScale().x <= 0.1f) {
            self.setActive(false);
            // The return skips the reset at the end of update(), so doShow is cleared here too.
            doShow = false;
            return;
        }
    }
    if (glowNode) glowNode->setLocalScale(Vec3::one() * Dampen::Damp(1.9f, glowNode->localScale().x, 0.4f));

    // The rays point away from the centre and flicker a little every frame.
    Random& random = Engine::current().random();
    for (const Handle<SceneNode>& ray : lines)
        if (SceneNode* l = ray.get()) {
            Vec3 p = l->localPosition();
            // The −90 turns a ray's local +y outward: one at (1, 0) gets 0 − 90 = −90 degrees,
            // give or take 5.
            float degrees = std::atan2(p.y, p.x) * 57.29578f - 90 + random.range(-5.0f, 5.0f);
            l->setLocalEulerAngles({0, 0, degrees});
        }

    if (SceneNode* body = banana.get()) {
        const float t = static_cast<float>(Engine::current().time().time());
        body->setLocalPosition({std::cos(2 + 1.25f * t) * 0.05f, std::sin(1.5f * t) * 0.1f, 0});
        float y = body->localEulerAngles().y;
        // Runs from 0 with the hero two or more units to the left, through −90 level with him, to
        // −180 on the right.
        if (facePlayer && hero) y = mathf::clamp(at.x - hero->node().position().x, -2.0f, 2.0f) * 45 - 90;
        body->setLocalEulerAngles({0, y, std::sin(1.75f + 1.5f * t) * 11 - 5});
    }
    doShow = false;
}

}  // namespace ht
