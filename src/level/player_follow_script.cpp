/*
 * Notes the object's position in the per-frame step and, in the late step, shifts the hero by
 * whatever the object has moved since.
 */
#include "level/player_follow_script.hpp"

#include "player/player_script.hpp"

namespace ht {

const FieldTable& PlayerFollowScript::fields() {
    static const FieldTable table = {
        HT_FIELD(PlayerFollowScript, followOnTop),
        HT_FIELD(PlayerFollowScript, followWallSlide),
        HT_FIELD(PlayerFollowScript, refPos),
    };
    return table;
}

void PlayerFollowScript::update() { refPos = node().position(); }

void PlayerFollowScript::lateUpdate() {
    PlayerScript* hero = PlayerScript::playerScriptInstance.get();
    // A jumping hero is no longer carried, even if his ground or wall reference still names this
    // object.
    if (!hero || hero->jumping) return;
    SceneNode* self = &node();
    bool onTop = followOnTop && hero->longerGroundCheck && hero->groundTransform == self;
    bool onSide = followWallSlide && hero->wallSliding && hero->wallSlideTransform == self;
    if (!onTop && !onSide) return;
    SceneNode& heroNode = hero->node();
    // Adding the difference keeps his place on the object: a move from x 2 to 2.5 shifts him by
    // 0.5.
    heroNode.setPosition(heroNode.position() + (node().position() - refPos));
}

}  // namespace ht
