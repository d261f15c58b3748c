#pragma once
// The companion's reaction face on the HUD: it swings in from the right screen edge for three
// seconds to cheer a stunt. Stunts raise the wow factor during an airborne, sliding or fighting
// stretch; when the hero is calm again after a stretch that beat the best so far, the face
// shows a random expression half a second later (never during a fight) and the next show from
// a stunt waits at least 900 scaled frames. The bar to beat sinks slowly back to 1.

#include <string>
#include <vector>

#include "platform/ui.hpp"

namespace ht {

class ReactionZumboScript : public Component {
public:
    HT_COMPONENT(ReactionZumboScript)
    static Handle<ReactionZumboScript> instance;

    Handle<RectTransform> rect;
    /// The image on the child "Face".
    Handle<Image> zumboFaceImage;
    /// Swing angle in degrees: hidden at −10, shown at 32.3.
    float rotSpeed = 0, rotValue = -10, rotTarget = -10;
    static float showCoolDownTimer, showTimer, delayTimer;
    static bool delayTimerDoOnce;
    static bool useUnscaledTimescale;
    /// The stunt score of the current stretch (kills, broken windows, exploding canisters).
    static float wowFactor;
    /// The score a stretch must beat to show the face.
    static float wowFactorLimit;
    bool checkWowFactorDoOnce = false;
    /// The expressions, by sprite name.
    std::vector<std::string> zumboFaces;

    static constexpr float kHiddenAngle = -10, kShownAngle = 32.3f;

    /// Shows the face after delayTime frames (unscaled ones when ignoreTimescale, which also
    /// skips the stunt cool-down).
    static void showZumbo(float delayTime, bool ignoreTimescale);
    /// Cancels a pending show and lets the face swing out.
    static void hideZumbo();
    /// Hides the face at once.
    void forceHideZumbo();
    /// Puts the class-wide fields back to their values at program start (new games, tests).
    static void ResetClassFields();

    void onCreate() override { instance = this; }
    void onStart() override;
    /// Late, once every enemy of the frame has counted itself among the engaged ones.
    void lateUpdate() override;

private:
    void Place();
};

}  // namespace ht
