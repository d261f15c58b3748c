#pragma once
// The companion's figure in the level: placed by the designers where it speaks, it pops up
// when a speech trigger names it (DoActivate), bobs and sways inside a glow and a ring of
// flickering light rays, turns towards the hero (who looks and points at it while its speech
// waits for a tap), and shrinks away disappearDelay scaled frames after its speech.

#include <vector>

#include "platform/scene_node.hpp"

namespace ht {

class IOScript;

class ZumboScript : public Component {
public:
    HT_COMPONENT(ZumboScript)
    /// After the speech triggers, which mark it shown in the same frame.
    static constexpr int kExecutionOrder = 10;
    int executionOrder() const override { return kExecutionOrder; }

    /// Set every frame by the trigger whose current speech names this figure.
    bool doShow = false;
    bool facePlayer = true;
    /// A signal that hides the figure at once.
    Handle<IOScript> optionalForceHideInput;
    bool activated = false;
    bool activatedDoOnce = false;
    /// Scaled frames the figure stays after its speech; −999: until the signal hides it.
    float disappearDelay = 120;
    float disappearDelayTimer = 0;
    /// "Banana" (the body), "Glow" and the rays "l1" … "l8".
    Handle<SceneNode> banana, glow;
    std::vector<Handle<SceneNode>> lines;

    static constexpr float kStaysForever = -999;

    /// Shows the figure: its node comes on and the disappear delay starts again.
    void DoActivate();

    void onStart() override;
    void update() override;
};

}  // namespace ht
