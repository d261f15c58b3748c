#include "hud/timer_increase_ui_script.hpp"

#include <cmath>
#include <string>

#include "core/dampen.hpp"
#include "core/number_text.hpp"
#include "core/root_script.hpp"
#include "hud/timer_script.hpp"
#include "platform/engine.hpp"
#include "platform/render.hpp"

namespace ht {

Handle<TimerIncreaseUIScript> TimerIncreaseUIScript::TimerIncreaseUIScriptInstance;
int TimerIncreaseUIScript::timerInceraseUIListNr = 0;
std::array<Handle<TimerIncreaseUIScript>, TimerIncreaseUIScript::kPoolSize> TimerIncreaseUIScript::timerInceraseUIList;

namespace {
/// Near the end of the clock a pop-up's progress follows the clock instead of its own timer.
constexpr float kClockTakesOverBelow = 1.3333334f;
constexpr float kRiseHeight = 250;
constexpr float kClockMax = 5999;
}  // namespace

const FieldTable& TimerIncreaseUIScript::fields() {
    static const FieldTable table = {
        HT_FIELD(TimerIncreaseUIScript, clockAnchoredPos),
        HT_FIELD(TimerIncreaseUIScript, animTimer),
        HT_FIELD(TimerIncreaseUIScript, worldFollowPos),
        HT_FIELD(TimerIncreaseUIScript, posOffset),
        HT_FIELD(TimerIncreaseUIScript, fadeValue),
        HT_FIELD(TimerIncreaseUIScript, timeIncreaseAmount),
        HT_FIELD(TimerIncreaseUIScript, justMoveUpwards),
    };
    return table;
}

// --- Creation: the first pop-up of a level makes the pool ----------------------------------------------

void TimerIncreaseUIScript::onCreate() {
    TimerIncreaseUIScript* current = TimerIncreaseUIScriptInstance.get();
    if (!current || current->node().scene() != node().scene()) CreatePool();

    theRect = node().getComponent<RectTransform>();
    theText = node().getComponent<Label>();
    if (Label* text = theText.get()) {
        text->color = Rgba{1, 1, 1, 0};
        // Room for the longest pop-up, a score with its multiplier in markup.
        text->text.reserve(96);
    }
    timeIncreaseAmount = 0;
    node().setActive(false);
}

void TimerIncreaseUIScript::CreatePool() {
    TimerIncreaseUIScriptInstance = this;
    timerInceraseUIListNr = 0;
    timerInceraseUIList.fill(nullptr);
    timerInceraseUIList[0] = this;
    SceneNode* parent = node().parent();
    for (int i = 1; i < kPoolSize; ++i) {
        // Each copy comes to life at once and, finding the pool's owner, only readies itself.
        SceneNode& copy = Engine::current().instantiate(node(), parent);
        copy.setName(node().name());
        copy.setSiblingIndex(0);  // drawn before the rest of the interface
        timerInceraseUIList[static_cast<size_t>(i)] = copy.getComponent<TimerIncreaseUIScript>();
    }
}

// --- Trigger ------------------------------------------------------------------------------------------

void TimerIncreaseUIScript::doTrigger(Vec3 pos, float nrValue, bool incrementMultiplier) {
    RootScript* root = RootScript::rootInstance.get();
    const bool regularMode = RootScript::useHealthPoints;
    const bool wasCarryingGain = !justMoveUpwards && timeIncreaseAmount > 0;

    // Zero points are still points, not a loss of time.
    const bool isLoss = nrValue < 0 || (nrValue == 0 && !regularMode);
    justMoveUpwards = isLoss || regularMode;

    // Written into the label's own text, which keeps its room from one use to the next: a
    // pop-up in a fight allocates nothing once each has been used.
    Label* label = theText.get();
    std::string scratch;
    std::string& text = label ? label->text : scratch;
    text.clear();
    int fontSize = 50;
    if (isLoss) {
        text += "-<size=90>";
        text += ShortestNumberText(std::fabs(nrValue));
        text += "</size>";
        if (root && root->timerActivated) RootScript::timer = std::fmax(0.0f, RootScript::timer + nrValue);
        BoopClock(-1);
    } else if (!regularMode) {
        text += "+<size=90>";
        text += ShortestNumberText(nrValue);
        text += "</size>";
    } else {
        fontSize = 35;
        text += ShortestNumberText(nrValue);
        if (incrementMultiplier) {
            float multiplier = root ? root->multiplier : 0;
            float size = RoundHalfToEven(45 + mathf::clamp01(multiplier / 20) * 25);
            text += "\n<color=#F1C51A><size=";
            text += ShortestNumberText(size);
            text += ">x";
            text += ShortestNumberText(multiplier);
            text += "</size></color>";
        }
    }
    if (label) {
        label->fontSize = fontSize;
        label->color = BaseColor();
        label->color.a = 0;
    }
    animTimer = 0;
    worldFollowPos = pos;
    posOffset = {};
    fadeValue = 0;

    // A gain still on its way when its pop-up is needed again is not lost.
    if (wasCarryingGain) DeliverTimeGain();
    timeIncreaseAmount = nrValue;

    timerInceraseUIListNr = (timerInceraseUIListNr + 1) % kPoolSize;
    if (TimerIncreaseUIScript* next = timerInceraseUIList[static_cast<size_t>(timerInceraseUIListNr)].get())
        TimerIncreaseUIScriptInstance = next;

    node().setActive(true);
    // A gain is in flight from now on, even before its own first step: the clock must not run
    // out on the hero in the frame between.
    if (root && nrValue > 0) root->timerIncreaseInProgress = true;
}

// --- Each frame: rise, fade, and deliver --------------------------------------------------------------------

void TimerIncreaseUIScript::update() {
    RootScript* root = RootScript::rootInstance.get();
    // The clock cannot run out on the hero while a pop-up is on screen.
    if (root) root->timerIncreaseInProgress = true;

    animTimer += RootScript::timescale;
    if (root && root->timerActivated && RootScript::timer < kClockTakesOverBelow)
        animTimer = 80 - 60 * RootScript::timer;
    if (RootScript::doChangeLevel) animTimer = 100;

    RectTransform* rect = theRect.get();
    if (rect && root)
        if (Camera* camera = root->mainCamera.get()) {
            Vec3 screen = camera->worldToScreenPoint(worldFollowPos);
            rect->setScreenPosition({screen.x, screen.y});
        }
    posOffset.y = Dampen::Damp(kRiseHeight, posOffset.y, 0.1f);
    float scale = mathf::clamp01(posOffset.y / 180) * 1.2f;
    node().setLocalScale({scale, scale, scale});

    // The fade starts after a second and speeds up.
    if (animTimer > 60) fadeValue = Dampen::Damp(1, fadeValue, mathf::clamp01(animTimer / 30 - 2));

    if (rect) {
        Vec2 risen{rect->anchoredPosition.x, rect->anchoredPosition.y + posOffset.y + animTimer};
        rect->anchoredPosition = justMoveUpwards ? risen : Vec2::lerp(risen, clockAnchoredPos, fadeValue);
    }

    float alpha = mathf::clamp01(scale) - 1.2f * fadeValue;
    if (Label* label = theText.get()) {
        label->color = BaseColor();
        label->color.a = mathf::clamp01(alpha);
    }

    // Gone once faded out (a pop-up that has not grown yet, as in a freeze frame, waits).
    if (fadeValue > 0 && alpha <= 0) {
        if (!justMoveUpwards) {
            BoopClock(1);
            DeliverTimeGain();
        }
        timeIncreaseAmount = 0;
        node().setActive(false);
    }
}

void TimerIncreaseUIScript::DeliverTimeGain() {
    RootScript::timer = std::fmin(kClockMax, RootScript::timer + timeIncreaseAmount);
    timeIncreaseAmount = 0;
}

void TimerIncreaseUIScript::BoopClock(float direction) {
    TimerScript* clock = TimerScript::TimerScriptInstance.get();
    if (!clock) return;
    // The jolt is a look: it draws from the effects' numbers, so it never changes how a level plays.
    Random& random = Engine::current().effectsRandom();
    const float squash = random.range(0.35f, 0.6f), tilt = random.range(0.7f, 1.2f);
    clock->Boop(direction * squash, tilt * (random.value() > 0.5f ? -1.0f : 1.0f));
}

Rgba TimerIncreaseUIScript::BaseColor() const {
    return justMoveUpwards && !RootScript::useHealthPoints ? Rgba{1, 0, 0, 1} : Rgba::white();
}

}  // namespace ht
