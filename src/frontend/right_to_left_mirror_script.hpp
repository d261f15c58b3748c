#pragma once
// Mirrors an interface rectangle left to right while the current language is written right to
// left (a tick box moves to the other end of its row), and puts it back for other languages.

#include <string>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace ht {

class RectTransform;

class RightToLeftMirrorScript : public Component {
public:
    HT_COMPONENT(RightToLeftMirrorScript)

    void onStart() override;
    void update() override;

private:
    void Apply();
    Handle<RectTransform> rect_;
    Vec2 anchorMin_, anchorMax_, pivot_, anchoredPosition_;  // as designed, left to right
    std::string shownCode_;
};

}  // namespace ht
