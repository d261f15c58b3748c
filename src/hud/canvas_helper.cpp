/*
 * Turns the screen's safe area into anchors for each canvas's "SafeArea" child. Helpers register
 * themselves in a shared list on creation and fit themselves once. From then on only the helper at
 * the front of the list polls the screen, and it refits all the others when the safe area differs
 * from the last one seen. Leaving the list on destruction hands that duty to the next helper.
 */
#include "hud/canvas_helper.hpp"

#include <algorithm>

#include "platform/engine.hpp"
#include "platform/scene_node.hpp"

namespace ht {

std::vector<Handle<CanvasHelper>> CanvasHelper::helpers;
bool CanvasHelper::screenChangeVarsInitialized = false;
Vec2 CanvasHelper::lastResolution;
Rect CanvasHelper::lastSafeArea;

const FieldTable& CanvasHelper::fields() {
    static const FieldTable table = {HT_FIELD(CanvasHelper, onlyAffectHorizontal)};
    return table;
}

namespace {
bool sameRect(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
}  // namespace

void CanvasHelper::onCreate() {
    // Entries of helpers that went with their scene test empty; drop them first.
    helpers.erase(std::remove_if(helpers.begin(), helpers.end(), [](const Handle<CanvasHelper>& h) { return !h; }),
                  helpers.end());
    // Registers this helper at most once, even if onCreate runs again.
    if (std::none_of(helpers.begin(), helpers.end(), [this](const Handle<CanvasHelper>& h) { return h.get() == this; }))
        helpers.emplace_back(this);
    canvas = node().getComponent<Canvas>();
    rect = node().getComponent<RectTransform>();
    if (SceneNode* area = node().find("SafeArea")) safeAreaTransform = area->getComponent<RectTransform>();
    const Screen& screen = Engine::current().screen();
    // The shared values are seeded by the first helper only. Later helpers must not overwrite
    // them, or a change the front helper has not yet handled would go unnoticed.
    if (!screenChangeVarsInitialized) {
        screenChangeVarsInitialized = true;
        lastResolution = {static_cast<float>(screen.width()), static_cast<float>(screen.height())};
        lastSafeArea = screen.safeArea();
    }
    ApplySafeArea();
}

void CanvasHelper::update() {
    // One watcher is enough, since the values compared below are shared by all helpers.
    if (helpers.empty() || helpers.front().get() != this) return;
    const Screen& screen = Engine::current().screen();
    if (!sameRect(screen.safeArea(), lastSafeArea)) {
        lastSafeArea = screen.safeArea();
        for (const Handle<CanvasHelper>& h : helpers)
            if (CanvasHelper* helper = h.get()) helper->ApplySafeArea();
    }
    Vec2 size{static_cast<float>(screen.width()), static_cast<float>(screen.height())};
    if (size.x != lastResolution.x || size.y != lastResolution.y) lastResolution = size;
}

void CanvasHelper::onDestroy() {
    // Also drops entries that no longer resolve, so a dead handle at the front cannot block the
    // watching.
    helpers.erase(std::remove_if(helpers.begin(), helpers.end(),
                                 [this](const Handle<CanvasHelper>& h) { return !h || h.get() == this; }),
                  helpers.end());
}

void CanvasHelper::ApplySafeArea() {
    RectTransform* area = safeAreaTransform.get();
    if (!area) return;
    const Screen& screen = Engine::current().screen();
    Rect safe = screen.safeArea();
    // A canvas covers the whole screen, so its pixel rectangle is the screen's.
    float w = screen.width() > 0 ? static_cast<float>(screen.width()) : 1;
    // A size of 0 is replaced by 1 to keep the divisions below defined.
    float h = screen.height() > 0 ? static_cast<float>(screen.height()) : 1;
    // Pixels become fractions of the screen: on a width of 2400, a safe area from x 100 to 2300
    // gives anchors of about 0.042 and 0.958.
    Vec2 min{safe.x / w, safe.y / h}, max{safe.xMax() / w, safe.yMax() / h};
    if (onlyAffectHorizontal) {
        area->anchorMin.x = min.x;
        area->anchorMax.x = max.x;
    } else {
        area->anchorMin = min;
        area->anchorMax = max;
    }
}

}  // namespace ht
