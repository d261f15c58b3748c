#include "hud/timer_increase_ui_script.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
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

/// The interface pieces that hang from the top of the screen, as the pop-ups of one frame see
/// them: worked out by the first pop-up of the frame and read by the others (a chain of kills
/// has up to a pool of pop-ups on screen, each of which would walk every piece again).
struct TopPieces {
    static constexpr int kMaxPieces = 32;
    std::int64_t frame = -1;
    const SceneNode* area = nullptr;
    int count = 0;  // -1: more pieces than kMaxPieces, each pop-up looks at them itself
    float left[kMaxPieces], right[kMaxPieces], bottom[kMaxPieces];

    /// Each piece's extent across and its lowest edge, in screen pixels.
    static bool extent(const SceneNode& piece, float& left, float& right, float& bottom) {
        const auto* r = piece.getComponent<RectTransform>();
        if (!r || !piece.activeInHierarchy() || r->anchorMin.y < 1) return false;  // only what hangs from the top
        Vec2 c[4];
        r->screenCorners(c);
        left = std::min(c[0].x, c[2].x);
        right = std::max(c[0].x, c[2].x);
        bottom = std::min(c[0].y, c[2].y);
        return true;
    }
    void refresh(const SceneNode& of, std::int64_t now) {
        if (frame == now && area == &of) return;
        frame = now;
        area = &of;
        count = 0;
        for (int i = 0; i < of.childCount() && count >= 0; ++i) {
            if (count == kMaxPieces) count = -1;
            else count += extent(*of.child(i), left[count], right[count], bottom[count]) ? 1 : 0;
        }
    }
};
TopPieces gTopPieces;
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
    if (SceneNode* parent = node().parent()) hudArea = parent->find("SafeArea");
    if (Label* text = theText.get()) {
        text->color = Rgba{1, 1, 1, 0};
        // Room for the longest pop-up, a score with its multiplier in markup, and for measuring it.
        text->text = "-9999999.5\n<color=#F1C51A><size=70>x9999999</size></color>";
        text->parse(measured);
        text->text.clear();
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
        // Measured by a digit's width rather than the font's: a pop-up only needs its extent
        // to keep clear of the top, and a size of glyphs not drawn yet would cost the font's
        // look-ups in the middle of a fight.
        label->parse(measured);
        textSize = preferredTextSize(measured, static_cast<float>(label->fontSize), label->lineSpacing, DigitWidthMeasure());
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
        rect->anchoredPosition.y += posOffset.y + animTimer;
        KeepClearOfTheTop(*rect);
        if (!justMoveUpwards) rect->anchoredPosition = Vec2::lerp(rect->anchoredPosition, clockAnchoredPos, fadeValue);
        shownAt = rect->screenPosition();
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

const TextMeasure& TimerIncreaseUIScript::DigitWidthMeasure() {
    static const TextMeasure measure = fixedAdvanceMeasure(kDigitAdvance);
    return measure;
}

void TimerIncreaseUIScript::KeepClearOfTheTop(RectTransform& rect) {
    const Rect safe = Engine::current().screen().safeArea();
    const Vec2 half = textSize * (std::fabs(node().localScale().x) * 0.5f);
    const Vec2 centre = rect.screenPosition();
    float top = safe.yMax();
    auto below = [&](float left, float right, float bottom) {
        if (centre.x + half.x > left && centre.x - half.x < right) top = std::min(top, bottom);
    };
    if (SceneNode* area = hudArea.get()) {
        gTopPieces.refresh(*area, Engine::current().time().frameCount());
        for (int i = 0; i < gTopPieces.count; ++i) below(gTopPieces.left[i], gTopPieces.right[i], gTopPieces.bottom[i]);
        float left, right, bottom;
        if (gTopPieces.count < 0)
            for (int i = 0; i < area->childCount(); ++i)
                if (TopPieces::extent(*area->child(i), left, right, bottom)) below(left, right, bottom);
    }
    Vec2 clear{std::clamp(centre.x, safe.x + half.x, std::max(safe.x + half.x, safe.xMax() - half.x)), std::min(centre.y, top - half.y)};
    // Below the pop-ups shown before it that it would cover, oldest first, so that a quick
    // chain of kills stacks its points instead of piling them on one another.
    for (int k = 0; k < kPoolSize; ++k) {
        const TimerIncreaseUIScript* older = timerInceraseUIList[static_cast<size_t>((timerInceraseUIListNr + k) % kPoolSize)].get();
        if (older == this) break;
        if (!older || !older->node().activeInHierarchy() || !older->theRect) continue;
        const Vec2 otherHalf = older->textSize * (std::fabs(older->node().localScale().x) * 0.5f);
        const Vec2 other = older->shownAt;  // where it stands: it moves only in its own frame
        const bool overlaps = std::fabs(other.x - clear.x) < otherHalf.x + half.x && std::fabs(other.y - clear.y) < otherHalf.y + half.y;
        if (overlaps && other.y >= clear.y - half.y) clear.y = other.y - otherHalf.y - half.y;
    }
    if (clear != centre) rect.setScreenPosition(clear);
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
