/*
 * Plays a looping touch gesture by computing position, opacity and scale from a single phase each
 * frame. onStart takes the animator from the parent node and remembers the rest position; update
 * does nothing unless animator, rect and image were all found.
 */
#include "hud/tutorial_thumb_script.hpp"

#include <cmath>

#include "core/root_script.hpp"
#include "platform/scene_node.hpp"

namespace ht {

const FieldTable& TutorialThumbScript::fields() {
    static const FieldTable table = {
        HT_FIELD(TutorialThumbScript, rightHand),
        HT_FIELD(TutorialThumbScript, gestureSeconds),
        HT_FIELD(TutorialThumbScript, jumpDrag),
        HT_FIELD(TutorialThumbScript, gestureTime),
    };
    return table;
}

void TutorialThumbScript::onStart() {
    if (SceneNode* overlay = node().parent()) animController = overlay->getComponent<Animator>();
    rect = node().getComponent<RectTransform>();
    image = node().getComponent<Image>();
    if (RectTransform* r = rect.get()) startPos = r->anchoredPosition;
}

void TutorialThumbScript::update() {
    Animator* anim = animController.get();
    RectTransform* r = rect.get();
    Image* picture = image.get();
    if (!anim || !r || !picture) return;
    const bool shown = anim->getBool("ShowHands") && anim->getBool("Use Right Hand") == rightHand;
    if (!shown) {
        picture->color.a = 0;
        // Restarting here makes the thumb begin with a full press whenever it reappears.
        gestureTime = 0;
        return;
    }
    gestureTime = std::fmod(gestureTime + RootScript::timescaleUnscaled / 60, gestureSeconds);
    const float u = gestureTime / gestureSeconds;  // 0..1 through the gesture

    Vec2 drag = anim->getBool("Roll Tutorial") ? Vec2{jumpDrag.x * 1.2f, 0} : jumpDrag;
    if (anim->getFloat("Invert Jump") > 0) drag = drag * -1.0f;
    // Press (0..0.12), drag (..0.55), hold (..0.7), lift (..0.82), rest.
    const float along = mathf::clamp01((u - 0.12f) / 0.43f);
    // Smoothstep, so the drag starts and stops gently: a quarter of the way in time is about 0.16
    // of the distance.
    const float eased = along * along * (3 - 2 * along);
    r->anchoredPosition = startPos + drag * eased;
    float alpha = 1;
    float scale = 1;
    if (u < 0.12f) {
        alpha = u / 0.12f;
        scale = 1.3f - 0.3f * alpha;
    } else if (u > 0.7f) {
        // At u = 0.76 the thumb is half faded and scaled to 1.15. From 0.82 it is invisible, which
        // hides the jump back to startPos when the phase wraps.
        float lift = mathf::clamp01((u - 0.7f) / 0.12f);
        alpha = 1 - lift;
        scale = 1 + 0.3f * lift;
    }
    picture->color.a = alpha;
    r->node().setLocalScale({scale, scale, 1});
}

}  // namespace ht
