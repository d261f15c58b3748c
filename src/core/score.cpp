// The level's score: points go into the running chain's pot, kills raise its multiplier, and
// when the chain's timer runs out the pot times the multiplier is banked. The display in the
// top corner shows the banked score, the pot, the multiplier and the chain's timer circle.
#include <cmath>
#include <string>

#include "core/dampen.hpp"
#include "core/number_text.hpp"
#include "core/root_script.hpp"
#include "core/show_the_way.hpp"
#include "hud/timer_increase_ui_script.hpp"
#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/storage.hpp"
#include "platform/ui.hpp"

namespace ht {

namespace {

/// A chain timer of 1 lasts this many scaled frames (6 s at normal speed).
constexpr float kChainFrames = 360;
const Rgba kIdleChainColor{1, 1, 1, 0.5f};

/// The box a rectangle covers on the screen as shown (turned and scaled), in pixels.
Rect ShownBox(const RectTransform& rect) {
    Vec2 corners[4];
    rect.screenCorners(corners);
    Vec2 low = corners[0], high = corners[0];
    for (Vec2 c : corners) {
        low = {std::fmin(low.x, c.x), std::fmin(low.y, c.y)};
        high = {std::fmax(high.x, c.x), std::fmax(high.y, c.y)};
    }
    return {low.x, low.y, high.x - low.x, high.y - low.y};
}

std::string LanguageCode() { return Engine::exists() ? Engine::current().localisation().languageCode() : "en"; }

/// "x" before the multiplier; French and German set it apart.
std::string MultiplierPrefix() {
    std::string code = LanguageCode();
    return code == "fr" || code == "de" ? "x " : "x";
}

void SetUniformScale(SceneNode& node, float s) { node.setLocalScale({s, s, s}); }

}  // namespace

void RootScript::GiveScore(float amount, bool increaseMultiplier, Vec3 pos) {
    tempScore = RoundHalfToEven(tempScore + amount);
    if (increaseMultiplier) {
        multiplier += 1;
        if (Label* label = multiplierText.get()) label->text = MultiplierPrefix() + ShortestNumberText(multiplier);
        multiplierTimer = 1;
        if (SceneNode* display = scoreHud.get()) SetUniformScale(*display, 1.2f);
        if (Engine::exists() && !ShowTheWay::active) {  // a demonstration earns nothing
            if (multiplier == 15) Engine::current().achievements().unlock("x15");
            if (multiplier == 25) Engine::current().achievements().unlock("x25");
        }
    } else {
        // A hit worth 100 points refills a third of the timer.
        multiplierTimer = mathf::clamp01(amount / 300 + multiplierTimer);
    }

    if (TimerIncreaseUIScript* popUp = TimerIncreaseUIScript::TimerIncreaseUIScriptInstance.get())
        popUp->doTrigger(pos, RoundHalfToEven(amount), increaseMultiplier && multiplier > 1);

    if (Label* label = tempScoreText.get()) label->text = addCommasToNumber(tempScore);
    if (Image* circle = multiplierTimerCircle.get()) SetUniformScale(circle->node(), multiplierTimer);
}

void RootScript::EndScoreMultiplier() {
    if (multiplier > 1 && !levelCompleted && health > 0) {
        if (CanvasGroup* flash = multiplierFlashScreenCanvasGroup.get()) flash->alpha = 0.5f;
        if (Label* text = multiplierFlashScreenText.get()) text->text = MultiplierPrefix() + ShortestNumberText(multiplier);
    }

    multiplierTimer = 0;
    score = RoundHalfToEven(score + tempScore * multiplier);
    tempScore = 0;
    multiplier = 0;

    if (Label* label = scoreText.get()) label->text = addCommasToNumber(score);
    if (Label* label = multiplierText.get()) {
        label->text = MultiplierPrefix() + "0";
        label->color = kIdleChainColor;
    }
    if (Label* label = tempScoreText.get()) {
        label->text = "0";
        label->color = kIdleChainColor;
    }
    if (Image* circle = multiplierTimerCircle.get()) SetUniformScale(circle->node(), 0);
    if (AudioSource* tick = scoreMultiplierSound.get()) tick->stop();

    // The shown chain ends here too (the banked score pops), so a chain that starts before
    // the next display step shows its own start.
    if (multiplierTimerDoOnce) {
        if (Label* label = scoreText.get()) label->node().setLocalScale({1, 1.7f, 1});
        multiplierTimerDoOnce = false;
    }
}

bool RootScript::ScoreDisplayHides(const RectTransform& marker) const {
    const SceneNode* display = scoreHud.get();
    const RectTransform* rect = display ? display->getComponent<RectTransform>() : nullptr;
    if (!rect || !display->activeInHierarchy()) return false;
    const Rect a = ShownBox(*rect), b = ShownBox(marker);
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

void RootScript::UpdateScoreDisplay() {
    // Enemies whose markers it covers dim the display for the frame.
    if (CanvasGroup* group = scoreHudCanvasGroup.get()) {
        if (dimScoreHud) {
            if (group->alpha > 0.1f) group->alpha = mathf::clamp(Dampen::Damp(0.05f, group->alpha, 0.2f), 0.1f, 1);
        } else if (group->alpha < 1) {
            group->alpha = mathf::clamp01(group->alpha + 0.1f * timescale);
        }
    }
    dimScoreHud = false;

    SceneNode* display = scoreHud.get();
    if (multiplierTimer > 0) {
        if (!multiplierTimerDoOnce) {
            if (!isTutorial)
                if (AudioSource* tick = scoreMultiplierSound.get()) tick->play();
            if (Label* label = tempScoreText.get()) label->color = Rgba::white();
            if (Label* label = multiplierText.get()) label->color = Rgba::white();
            multiplierTimerDoOnce = true;
        }
        // The ticking is silent for the first half of the chain and grows as it runs out
        // and as the multiplier climbs.
        if (AudioSource* tick = scoreMultiplierSound.get()) {
            tick->pitch = multiplierTimer + 0.3f;
            tick->volume = mathf::clamp01(1 - 2 * multiplierTimer) * mathf::clamp01(multiplier / 5);
        }
        if (Image* circle = multiplierTimerCircle.get()) circle->fillAmount = multiplierTimer;
        multiplierTimer -= timescale / kChainFrames;
        // The display swells as the chain runs out.
        if (display) {
            float target = 1.1f + (1 - multiplierTimer) * 0.15f;
            SetUniformScale(*display, Dampen::Damp(target, display->localScale().x, 0.3f));
        }
    } else {
        if (multiplierTimerDoOnce) {  // the chain ran out: bank it
            if (multiplier > 1)
                if (AudioSource* get = multiplierGetSound.get()) {
                    get->volume = mathf::clamp01(multiplier / 10) * 0.6f + 0.4f;
                    get->play();
                }
            EndScoreMultiplier();
        }
        if (display && display->localScale().x > 0.82f)
            SetUniformScale(*display, Dampen::Damp(0.8f, display->localScale().x, 0.3f));
    }

    if (CanvasGroup* flash = multiplierFlashScreenCanvasGroup.get(); flash && flash->alpha > 0)
        flash->alpha = mathf::clamp01(flash->alpha - 0.025f * timescaleUnscaled);

    if (Label* label = scoreText.get()) {
        Vec3 s = label->node().localScale();
        if (s.y > 1.005f) label->node().setLocalScale(Dampen::Damp(Vec3{1, 1, 1}, s, 0.3f));
    }
}

std::string RootScript::addCommasToNumber(float nr) {
    std::string text = ShortestNumberText(nr);
    std::string code = LanguageCode();
    std::string separator = ",";
    if (code == "fr" || code == "fr-CA" || code == "fr-FR") separator = " ";
    else if (code == "de" || code == "pt-BR" || code == "nl" || code == "it" || code == "tr") separator = ".";
    else if (code == "ru") separator = "";
    else if (code == "es") separator = text.size() > 4 ? " " : "";

    // Only the whole part is grouped, from its right end in threes; a sign and a fraction
    // stay as they are.
    size_t digitsBegin = text[0] == '-' ? 1 : 0;
    size_t digitsEnd = text.find('.');
    if (digitsEnd == std::string::npos) digitsEnd = text.size();
    if (separator.empty() || digitsEnd - digitsBegin <= 3) return text;
    std::string grouped = text.substr(0, digitsBegin);
    for (size_t i = digitsBegin; i < digitsEnd; ++i) {
        if (i > digitsBegin && (digitsEnd - i) % 3 == 0) grouped += separator;
        grouped += text[i];
    }
    grouped.append(text, digitsEnd, std::string::npos);
    return grouped;
}

}  // namespace ht
