/*
 * Queues achievement ids and shows them one at a time on a strip it builds in code. Install
 * creates the node once, and onCreate records the instance and sets up the widgets. From then on
 * update does the work: it fills the queue, hands the front entry to Show when nothing is on show,
 * and derives the strip's position from the time elapsed. The string showing doubles as the state:
 * while it is empty the strip is idle.
 */
#include "hud/achievement_toast.hpp"

#include <algorithm>

#include "frontend/achievements_check_script.hpp"
#include "hud/reference_layout.hpp"
#include "platform/engine.hpp"
#include "platform/localisation.hpp"
#include "platform/storage.hpp"

namespace ht {

namespace {
// Laid out for a screen 720 units high. The strip comes down below the top bar of the map
// (104 units), so it never covers the buttons up there, nor the pause button and score.
constexpr float kPanelWidth = 560, kPanelHeight = 76, kNoticeHeight = 100, kTopMargin = 118;
}  // namespace

Handle<AchievementToast> AchievementToast::instance;

// The widget handles are left out of this table; onCreate finds them again by node name through
// BuildWidgets.
const FieldTable& AchievementToast::fields() {
    static const FieldTable table = {
        HT_FIELD(AchievementToast, showSeconds), HT_FIELD(AchievementToast, slideSeconds),
        HT_FIELD(AchievementToast, showing),     HT_FIELD(AchievementToast, waiting),
        HT_FIELD(AchievementToast, shownFor),    HT_FIELD(AchievementToast, slide),
        HT_FIELD(AchievementToast, noticeSeconds), HT_FIELD(AchievementToast, saveNoticeGiven),
    };
    return table;
}

AchievementToast& AchievementToast::Install(Engine& engine) {
    // The guard relies on onCreate having set instance; a second call returns the same toast and
    // builds nothing.
    if (AchievementToast* toast = instance.get()) return *toast;
    SceneNode& root = engine.createNode("AchievementToast");
    root.addComponent<Canvas>().sortingOrder = 1000;  // over every menu
    root.addComponent<RectTransform>().stretch();
    AchievementToast& toast = root.addComponent<AchievementToast>();
    engine.keepAcrossLoads(root);
    return toast;
}

void AchievementToast::onCreate() {
    instance = this;
    BuildWidgets();
}

// Looks for each node by name before creating it, so existing widgets are reused and not doubled.
void AchievementToast::BuildWidgets() {
    SceneNode* areaNode = node().find("SafeArea");
    if (!areaNode) {
        areaNode = &node().addChild("SafeArea");  // clear of notches and rounded corners
        areaNode->addComponent<RectTransform>().stretch();
    }
    safeArea_ = areaNode->getComponent<RectTransform>();
    SceneNode* panelNode = areaNode->find("Panel");
    if (!panelNode) {
        panelNode = &areaNode->addChild("Panel");
        RectTransform& rect = panelNode->addComponent<RectTransform>();
        rect.anchorMin = rect.anchorMax = {0.5f, 1};
        // With the pivot on the strip's bottom edge and the anchor on the top of the area, a y of
        // 0 puts the strip just above that edge, out of view.
        rect.pivot = {0.5f, 0};
        rect.sizeDelta = {kPanelWidth, kPanelHeight};
        Image& strip = panelNode->addComponent<Image>();
        strip.color = {0.07f, 0.07f, 0.09f, 0.88f};
        strip.raycastTarget = false;  // never swallows a touch meant for the game
        SceneNode& textNode = panelNode->addChild("Text");
        textNode.addComponent<RectTransform>().stretch();
        Label& label = textNode.addComponent<Label>();
        label.fontSize = 20;
        label.alignment = TextAnchor::MiddleCenter;
        label.lineSpacing = 1.15f;
    }
    panel_ = panelNode->getComponent<RectTransform>();
    text_ = panelNode->getComponent<Label>("Text");
    panelNode->setActive(!showing.empty());
}

void AchievementToast::Show(const std::string& id) {
    showing = id;
    shownFor = 0;
    bool notice = id == kSaveNotice;
    if (Label* label = text_.get()) {
        const Localisation& loc = Engine::current().localisation();
        label->text = notice ? "<color=#F2C94C>" + loc.termForDisplay("mSaveNoticeTitle") + "</color>\n" +
                                   loc.termForDisplay("mSaveNoticeText")
                             : "<color=#F2C94C>Achievement unlocked</color>\n<size=28>" + AchievementsCheckScript::Title(id) + "</size>";
    }
    if (RectTransform* panel = panel_.get()) {
        // update reads this height back for the travel distance, so the taller notice also moves
        // further.
        panel->sizeDelta.y = notice ? kNoticeHeight : kPanelHeight;
        panel->node().setActive(true);
    }
}

void AchievementToast::update() {
    Engine& engine = Engine::current();
    if (!saveNoticeGiven && engine.cloudStore().savesRefused()) {
        saveNoticeGiven = true;
        // Goes to the front, and before this frame's unlocks are appended, so it is the next
        // message shown; one already on show still finishes.
        waiting.insert(waiting.begin(), kSaveNotice);
    }
    for (std::string& id : engine.achievements().takeNewlyUnlocked()) waiting.push_back(std::move(id));
    if (showing.empty()) {
        if (waiting.empty()) return;
        Show(waiting.front());
        // Erased only after Show has copied the id, because Show receives a reference to this
        // element.
        waiting.erase(waiting.begin());
    }
    if (RectTransform* area = safeArea_.get()) fitToSafeArea(*area, engine.screen());
    // A long frame (a scene load) must not swallow the message.
    shownFor += std::min(engine.time().unscaledDeltaTime(), 1.0f / 15);
    // With the default times an achievement takes 2 × 0.25 + 2.5 = 3 seconds and the notice 6.5.
    float total = 2 * slideSeconds + (showing == kSaveNotice ? noticeSeconds : showSeconds);
    if (shownFor >= total) {
        showing.clear();
        slide = 0;
        if (RectTransform* panel = panel_.get()) panel->node().setActive(false);
        // The next waiting entry starts on the following frame.
        return;
    }
    // A slide time of 0 would divide by zero, so the strip then counts as fully out at once.
    float in = slideSeconds > 0 ? std::min(shownFor / slideSeconds, 1.0f) : 1;
    float out = slideSeconds > 0 ? std::min((total - shownFor) / slideSeconds, 1.0f) : 1;
    // The smaller ramp wins: in rises at the start, out falls at the end, and both are 1 between.
    // At 0.125 s of a 0.25 s slide t is 0.5, and so is slide.
    float t = std::min(in, out);
    slide = t * t * (3 - 2 * t);  // eases in and out
    if (RectTransform* panel = panel_.get()) {
        const float k = referenceLayoutScale(engine.screen());
        panel->node().setLocalScale({k, k, 1});
        // Fully out at scale 1, an achievement's strip has its bottom at −(118 + 76) = −194 and so
        // its top 118 below the edge.
        panel->anchoredPosition = {0, -(kTopMargin + panel->sizeDelta.y) * k * slide};
    }
}

}  // namespace ht
