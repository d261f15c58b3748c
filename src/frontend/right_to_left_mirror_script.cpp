/*
 * Keeps the rectangle's designed layout from onStart and works out the current one from it
 * whenever the language code changes, so switching back and forth adds no drift.
 */
#include "frontend/right_to_left_mirror_script.hpp"

#include "platform/engine.hpp"
#include "platform/ui.hpp"

namespace ht {

const FieldTable& RightToLeftMirrorScript::fields() {
    static const FieldTable table;
    return table;
}

void RightToLeftMirrorScript::onStart() {
    rect_ = node().getComponent<RectTransform>();
    if (RectTransform* rect = rect_.get()) {
        anchorMin_ = rect->anchorMin;
        anchorMax_ = rect->anchorMax;
        pivot_ = rect->pivot;
        anchoredPosition_ = rect->anchoredPosition;
    }
    Apply();
}

void RightToLeftMirrorScript::update() {
    if (Engine::current().localisation().languageCode() != shownCode_) Apply();
}

void RightToLeftMirrorScript::Apply() {
    Localisation& loc = Engine::current().localisation();
    shownCode_ = loc.languageCode();
    RectTransform* rect = rect_.get();
    if (!rect) return;
    const bool mirror = loc.isRightToLeft();
    // The two anchors trade places as they are mirrored, which keeps the minimum left of the
    // maximum: a span of 0 to 0.25 becomes 0.75 to 1. Heights stay as designed.
    rect->anchorMin = {mirror ? 1 - anchorMax_.x : anchorMin_.x, anchorMin_.y};
    rect->anchorMax = {mirror ? 1 - anchorMin_.x : anchorMax_.x, anchorMax_.y};
    rect->pivot = {mirror ? 1 - pivot_.x : pivot_.x, pivot_.y};
    rect->anchoredPosition = {mirror ? -anchoredPosition_.x : anchoredPosition_.x, anchoredPosition_.y};
}

}  // namespace ht
