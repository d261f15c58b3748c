#pragma once
// A label that shows a term of the localisation service in the current language and follows
// every change of language at once: right-to-left languages get their text prepared for
// display and the label's alignment mirrored (left becomes right).

#include <string>

#include "platform/component.hpp"

namespace ht {

class Label;

class LocalisedTextScript : public Component {
public:
    HT_COMPONENT(LocalisedTextScript)
    /// The term shown.
    std::string term;
    /// Right-to-left text is broken into lines of at most this many characters (0: never).
    int maxLineLength = 0;
    /// Right-to-left languages swap left and right alignment (off for text that keeps its side).
    bool mirrorAlignment = true;

    /// Shows the term now (also when the language has not changed).
    void Refresh();

    void onStart() override;
    void update() override;

private:
    Handle<Label> label_;
    int alignment_ = 0;  // as designed, for left-to-right languages
    std::string shownCode_;
};

}  // namespace ht
