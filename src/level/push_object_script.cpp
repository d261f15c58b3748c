// The push object, in the order of its frame: a hit shoves it (or only sparks), it slows down,
// moves, and bounces back from the stops.
#include "level/push_object_script.hpp"

#include <cmath>

#include "core/root_script.hpp"
#include "core/scene_bindings.hpp"
#include "core/tap_script.hpp"
#include "player/player_script.hpp"

namespace ht {

const FieldTable& PushObjectScript::fields() {
    static const FieldTable table = {
        HT_FIELD(PushObjectScript, rightMoveAmount),
        HT_FIELD(PushObjectScript, leftMoveAmount),
        HT_FIELD(PushObjectScript, objWidth),
        HT_FIELD(PushObjectScript, startXPos),
        HT_FIELD(PushObjectScript, speed),
    };
    return table;
}

void PushObjectScript::onStart() {
    SceneNode& self = node();
    tapScript = RequireComponent<TapScript>(&self, "the push object's target");
    // Both limits are measured from this x, so it must be read before the first step moves the
    // object.
    startXPos = self.position().x;
    // The visible stops stay where they were placed while the object moves.
    for (const char* stop : {"StopR", "StopL"})
        if (SceneNode* n = RequireChild(&self, stop)) n->setParent(self.parent(), true);
}

bool PushObjectScript::ShotMoves(const TapScript& target) const {
    PlayerScript* hero = PlayerScript::playerScriptInstance.get();
    if (!hero || target.isBouncedBullet || hero->jumping) return true;
    const SceneNode* self = &node();
    const bool slidesHere = hero->wallSliding && hero->wallSlideTransform.get() == self;
    // Clinging to some other wall settles it before the ground is looked at, so a groundTransform
    // that still names this object does not block the shot.
    if (hero->wallSliding && !slidesHere) return true;
    const bool standsHere = hero->groundTransform.get() == self;
    return !standsHere && !slidesHere;
}

void PushObjectScript::update() {
    const float ts = RootScript::timescale;
    TapScript* target = tapScript.get();
    if (target && target->bulletHit) {
        const Vec3 incoming = target->incomingBulletDir;
        // Only the sign of x counts, so a steep shot shoves as hard as a level one, and an x of
        // exactly 0 shoves left. Several hits in one frame give a single shove.
        if (ShotMoves(*target)) speed += incoming.x > 0 ? kShove : -kShove;
        if (RootScript* root = RootScript::rootInstance.get()) root->EmitSpark(RootScript::bulletHitPos, -incoming, -incoming);
        // Cleared even when the shot did not move the object, or it would spark again every frame.
        target->bulletHit = false;
    }

    // The power makes the slowdown follow the timescale: two steps at 0.5 brake as much as one at
    // 1, and at 0 the speed is kept.
    speed *= std::pow(0.97f, ts);
    Vec3 pos = node().position();
    pos.x += speed * ts;
    if (pos.x + objWidth > startXPos + rightMoveAmount) {
        // With a start of 0, a limit of 2 and a half width of 1.3 the centre stops at 0.7, and a
        // speed of 0.03 becomes -0.009. Setting it back to the limit keeps the next step from
        // reversing the speed again.
        pos.x = startXPos + rightMoveAmount - objWidth;
        speed *= -0.3f;
    } else if (pos.x - objWidth < startXPos + leftMoveAmount) {
        pos.x = startXPos + leftMoveAmount + objWidth;
        speed *= -0.3f;
    }
    node().setPosition(pos);
}

}  // namespace ht
