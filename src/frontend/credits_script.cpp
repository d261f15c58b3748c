/*
 * Fades, scrolls and closes the credits, all driven by the static flag showCredits. While it is
 * set, update raises the opacity, takes a scroll speed from the pointer and moves the text. Once
 * the text reaches the end marker the flag is cleared, and later frames fade the panel out and
 * deactivate its node.
 */
#include "frontend/credits_script.hpp"

#include "core/dampen.hpp"
#include "core/root_script.hpp"
#include "frontend/world_scene_script.hpp"
#include "platform/engine.hpp"
#include "platform/ui.hpp"

namespace ht {

bool CreditsScript::showCredits = false;

const FieldTable& CreditsScript::fields() {
    static const FieldTable table = {
        HT_FIELD(CreditsScript, showCreditsDoOnce),
        HT_FIELD(CreditsScript, fadeValue),
        HT_FIELD(CreditsScript, scrollSpeed),
    };
    return table;
}

void CreditsScript::RegisterOperations() {
    ButtonOperations::add<CreditsScript>("DoShowCredits", &CreditsScript::DoShowCredits);
    ButtonOperations::add<CreditsScript>("DoHideCredits", &CreditsScript::DoHideCredits);
}

void CreditsScript::FindNodes() {
    creditsNode = node().parent() ? node().parent() : &node();
    theCanvasGroup = node().getComponent<CanvasGroup>();
    scrollText = node().getComponent<RectTransform>("ScrollText");
    endOfCredits = node().getComponent<RectTransform>("ScrollText/EndOfCredits");
    backgroundImage = node().getComponent<Image>("Background");
}

void CreditsScript::onStart() {
    FindNodes();
    started_ = true;
    scrollSpeed = 1;
    if (!showCredits) {
        if (SceneNode* n = creditsNode.get()) n->setActive(false);
        return;
    }
    // The map was reached from the end of the game: the credits cover it at once.
    if (Image* background = backgroundImage.get()) background->color = {0, 0, 0, 1};
    fadeValue = 1;
}

void CreditsScript::DoShowCredits() {
    // Covers a call that comes before onStart, when the handles are still empty.
    if (!started_) FindNodes();
    if (SceneNode* n = creditsNode.get()) n->setActive(true);
    if (CanvasGroup* group = theCanvasGroup.get()) group->alpha = 0;
    // From rest, the damping in FollowThePointer eases the text up to cruising speed.
    scrollSpeed = 0;
    fadeValue = 0;
    showCreditsDoOnce = false;
    if (RectTransform* text = scrollText.get()) text->anchoredPosition = {0, 0};
    if (Image* background = backgroundImage.get()) background->color = {0, 0, 0, 0.95f};
    showCredits = true;
}

// Clears the flag and starts the music change; the node stays active until update has faded it to
// 0.
void CreditsScript::DoHideCredits() {
    if (WorldSceneScript* map = WorldSceneScript::instance.get())
        Engine::current().transitionTo(map->mainMenuAudioMixerSnapshot, 1);
    showCredits = false;
}

void CreditsScript::FollowThePointer() {
    Engine& engine = Engine::current();
    const Input& input = engine.input();
    const float height = static_cast<float>(std::max(1, engine.screen().height()));
    if (input.touchCount() > 0) {
        const TouchSample& touch = input.touch(0);
        float dy = touch.phase == TouchPhase::Moved ? touch.position.y - lastTouchY_ : 0;
        // Dividing by the screen height makes a drag feel the same at any resolution: 54 pixels in
        // a frame on a 1080-pixel screen give a speed of 30.
        scrollSpeed = touch.phase == TouchPhase::Moved ? 600 * dy / height : 0;
        // Stored in every phase, so the first move is measured from where the finger landed.
        lastTouchY_ = touch.position.y;
        return;
    }
    // The mouse's button stands in for a finger: held still it stops the scroll, moved it scrubs.
    if (input.mouseButtonHeld()) {
        float y = input.mousePosition().y;
        // The first held frame has no earlier height to compare with; measuring from a stale one
        // would make the text jump.
        scrollSpeed = mouseWasHeld_ ? 600 * (y - lastMouseY_) / height : 0;
        lastMouseY_ = y;
        mouseWasHeld_ = true;
        return;
    }
    mouseWasHeld_ = false;
    scrollSpeed = Dampen::Damp(1, scrollSpeed, 0.05f);  // back to the cruising speed
}

void CreditsScript::PlaceTheEndAfterTheLastLine() {
    RectTransform* text = scrollText.get();
    RectTransform* end = endOfCredits.get();
    const Label* label = text ? text->node().getComponent<Label>() : nullptr;
    // The layout is measured again only when the text has changed, for example with the language.
    if (!label || !end || label->text == endPlacedFor_) return;
    endPlacedFor_ = label->text;
    RichText laidOut;
    const TextFit fit = label->layOut(laidOut, Label::glyphScaleOf(*text));  // as it is drawn
    const float textHeight = measuredTextSize(laidOut, static_cast<float>(label->fontSize) * fit.scale, label->lineSpacing, 1).y;
    // The text hangs from the bottom of the panel: it is gone once its top is a text and a
    // panel's height up.
    end->anchoredPosition.y = -(textHeight + text->parentRect().height);
}

void CreditsScript::update() {
    Engine& engine = Engine::current();
    const float f = RootScript::timescale;
    if (showCredits) {
        if (!showCreditsDoOnce) {
            WorldSceneScript::disableLevelSelect = true;
            // The music comes up under the credits.
            if (WorldSceneScript* map = WorldSceneScript::instance.get()) engine.transitionTo(map->normalAudioMixerSnapshot, 4);
            showCreditsDoOnce = true;
        }
        fadeValue = mathf::clamp01(fadeValue + 0.1f * f);
        FollowThePointer();
        PlaceTheEndAfterTheLastLine();
    } else {
        mouseWasHeld_ = false;
        fadeValue = mathf::clamp01(fadeValue - 0.1f * f);
        if (fadeValue <= 0) {
            // Level selection stays blocked through the whole fade-out, about 10 frames at
            // timescale 1.
            WorldSceneScript::disableLevelSelect = false;
            showCreditsDoOnce = false;
            if (SceneNode* n = creditsNode.get()) n->setActive(false);
        }
    }
    if (CanvasGroup* group = theCanvasGroup.get()) group->alpha = fadeValue;
    RectTransform* text = scrollText.get();
    if (!text) return;
    // The marker's y is negative: a text 2000 high in a panel of 600 puts it at -2600, so end is
    // 2600. Without a marker end is 0 and the credits close at once.
    float end = endOfCredits ? -endOfCredits->anchoredPosition.y : 0;
    text->anchoredPosition.y = mathf::clamp(text->anchoredPosition.y + scrollSpeed * f, 0, end);
    // Testing the flag keeps the music transition from restarting on each frame of the fade-out,
    // while the text still rests at the end.
    if (showCredits && text->anchoredPosition.y >= end) DoHideCredits();
}

}  // namespace ht
