/*
 * Shows a signed time difference on four digits, then hides it. Show fills in digits and colours,
 * restarts the frame count and activates the node; update advances the count and deactivates the
 * node at showFrames. A Show during the display replaces the split and restarts its full duration.
 */
#include "hud/split_time_script.hpp"

#include <cmath>

#include "core/root_script.hpp"
#include "hud/dnum_script.hpp"
#include "platform/scene_node.hpp"

namespace ht {

const FieldTable& SplitTimeScript::fields() {
    static const FieldTable table = {
        HT_FIELD(SplitTimeScript, showFrames), HT_FIELD(SplitTimeScript, shownFor),
        HT_FIELD(SplitTimeScript, shownDelta), HT_FIELD(SplitTimeScript, aheadColor),
        HT_FIELD(SplitTimeScript, behindColor),
    };
    return table;
}

void SplitTimeScript::Bind() {
    Handle<dNumScript>* digits[] = {&d1, &d2, &d3, &d4};
    for (int i = 0; i < 4; ++i)
        if (SceneNode* d = node().find("sNum" + std::to_string(i + 1))) *digits[i] = d->getComponent<dNumScript>();
    minus = node().getComponent<Image>("Minus");
    plusBar = node().getComponent<Image>("PlusBar");
    dot = node().getComponent<Image>("Dot");
}

void SplitTimeScript::Show(float delta) {
    // d1 stands for the whole set: while it is empty, each Show looks the pieces up again.
    if (!d1) Bind();
    shownDelta = delta;
    shownFor = 0;
    const float size = std::fmin(std::fabs(delta), 99.99f);
    const int hundredths = static_cast<int>(std::lround(size * 100));
    // A delta of -3.456 gives 346 hundredths and the digits 0, 3, 4, 6; the cap at 99.99 keeps the
    // first to one figure.
    const int numbers[] = {hundredths / 1000, hundredths / 100 % 10, hundredths / 10 % 10, hundredths % 10};
    const Rgba color = delta < 0 ? aheadColor : delta > 0 ? behindColor : Rgba::white();
    // The tens of seconds are dimmed when zero, as on the clock.
    const Rgba dim{color.r, color.g, color.b, 0.15f};
    dNumScript* digits[] = {d1.get(), d2.get(), d3.get(), d4.get()};
    for (int i = 0; i < 4; ++i) {
        if (!digits[i]) continue;
        digits[i]->nr = numbers[i];
        digits[i]->onColor = i == 0 && numbers[0] == 0 ? dim : color;
        digits[i]->SetVisual();
    }
    if (Image* m = minus.get()) m->color = color;
    // The minus stays visible for either sign and this bar completes it to a plus, also for zero.
    if (Image* bar = plusBar.get()) bar->color = delta < 0 ? Rgba{0, 0, 0, 0} : color;
    if (Image* d = dot.get()) d->color = color;
    node().setActive(true);
}

void SplitTimeScript::update() {
    shownFor += RootScript::timescaleUnscaled;
    if (shownFor >= showFrames) node().setActive(false);
}

}  // namespace ht
