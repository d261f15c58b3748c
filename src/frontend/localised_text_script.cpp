/*
 * Writes a translated term into the node's label and compares language codes each frame, so the
 * text is rebuilt only when the language changes.
 */
#include "frontend/localised_text_script.hpp"

#include "platform/engine.hpp"
#include "platform/ui.hpp"

namespace ht {

const FieldTable& LocalisedTextScript::fields() {
    static const FieldTable table = {HT_FIELD(LocalisedTextScript, term), HT_FIELD(LocalisedTextScript, maxLineLength),
                                       HT_FIELD(LocalisedTextScript, mirrorAlignment)};
    return table;
}

void LocalisedTextScript::onStart() {
    label_ = node().getComponent<Label>();
    if (Label* label = label_.get()) alignment_ = label->alignment;
    Refresh();
}

void LocalisedTextScript::update() {
    if (Engine::current().localisation().languageCode() != shownCode_) Refresh();
}

void LocalisedTextScript::Refresh() {
    Localisation& loc = Engine::current().localisation();
    shownCode_ = loc.languageCode();
    Label* label = label_.get();
    if (!label) return;
    label->text = loc.termForDisplay(term, maxLineLength);
    int column = TextAnchor::column(alignment_), row = TextAnchor::row(alignment_);
    // Columns run from 0 to 2, so left and right swap and the centre stays: middle left, 3,
    // becomes 5. Starting from the designed alignment keeps repeated refreshes from flipping it
    // back.
    if (loc.isRightToLeft() && mirrorAlignment) column = 2 - column;
    label->alignment = row * 3 + column;
}

}  // namespace ht
