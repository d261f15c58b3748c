#pragma once
// Keeps a canvas's child "SafeArea" inside the screen's safe area (clear of notches and
// rounded corners), and refits every canvas when the safe area changes, as when a phone is
// turned from one landscape side to the other. Full-screen pictures sit outside "SafeArea".

#include <vector>

#include "platform/ui.hpp"

namespace ht {

class CanvasHelper : public Component {
public:
    HT_COMPONENT(CanvasHelper)
    /// Every live helper in registration order; the first one watches the screen.
    static std::vector<Handle<CanvasHelper>> helpers;
    static bool screenChangeVarsInitialized;
    /// Screen size and safe area (pixels) last seen.
    static Vec2 lastResolution;
    static Rect lastSafeArea;

    Handle<Canvas> canvas;
    Handle<RectTransform> rect;
    /// The child "SafeArea", if the canvas has one.
    Handle<RectTransform> safeAreaTransform;
    /// Fit only the left and right edges; the child keeps its vertical anchors.
    bool onlyAffectHorizontal = false;

    /// Stretches "SafeArea" over the screen's safe area (nothing without that child).
    void ApplySafeArea();

    void onCreate() override;
    void update() override;
    void onDestroy() override;
};

}  // namespace ht
