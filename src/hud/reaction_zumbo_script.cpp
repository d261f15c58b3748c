/*
 * Counts down to a show, holds the face out for a while and moves it with a damped spring. The
 * request state is static: showZumbo and hideZumbo only set timers, and nothing moves until an
 * instance's lateUpdate runs. There delayTimer runs out first and starts showTimer, showTimer
 * picks the target angle, the spring turns rotValue towards it, and Place puts the result on the
 * screen.
 */
#include "hud/reaction_zumbo_script.hpp"

#include "core/dampen.hpp"
#include "core/root_script.hpp"
#include "core/scene_bindings.hpp"
#include "hud/reference_layout.hpp"
#include "player/player_script.hpp"

namespace ht {

Handle<ReactionZumboScript> ReactionZumboScript::instance;
float ReactionZumboScript::showCoolDownTimer = 0;
float ReactionZumboScript::showTimer = 0;
float ReactionZumboScript::delayTimer = 0;
bool ReactionZumboScript::delayTimerDoOnce = true;
bool ReactionZumboScript::useUnscaledTimescale = false;
float ReactionZumboScript::wowFactor = 0;
float ReactionZumboScript::wowFactorLimit = 1;

const FieldTable& ReactionZumboScript::fields() {
    static const FieldTable table = {
        HT_FIELD(ReactionZumboScript, rotSpeed),
        HT_FIELD(ReactionZumboScript, rotValue),
        HT_FIELD(ReactionZumboScript, rotTarget),
        HT_STATIC_FIELD(ReactionZumboScript, showCoolDownTimer),
        HT_STATIC_FIELD(ReactionZumboScript, showTimer),
        HT_STATIC_FIELD(ReactionZumboScript, delayTimer),
        HT_STATIC_FIELD(ReactionZumboScript, delayTimerDoOnce),
        HT_STATIC_FIELD(ReactionZumboScript, useUnscaledTimescale),
        HT_STATIC_FIELD(ReactionZumboScript, wowFactor),
        HT_STATIC_FIELD(ReactionZumboScript, wowFactorLimit),
        HT_FIELD(ReactionZumboScript, checkWowFactorDoOnce),
        HT_FIELD(ReactionZumboScript, zumboFaces),
    };
    return table;
}

void ReactionZumboScript::ResetClassFields() {
    showCoolDownTimer = showTimer = delayTimer = 0;
    delayTimerDoOnce = true;
    useUnscaledTimescale = false;
    wowFactor = 0;
    wowFactorLimit = 1;
}

// Clearing delayTimerDoOnce is what arms the show; a second call before the delay ends replaces
// the first one's delay and clock.
void ReactionZumboScript::showZumbo(float delayTime, bool ignoreTimescale) {
    delayTimer = delayTime;
    delayTimerDoOnce = false;
    useUnscaledTimescale = ignoreTimescale;
    showCoolDownTimer = ignoreTimescale ? 0 : 900;
}

// Setting delayTimerDoOnce keeps lateUpdate from taking the zeroed delay for one that has just run
// out. The cool-down and the scores stay as they are.
void ReactionZumboScript::hideZumbo() {
    showTimer = 0;
    delayTimer = 0;
    delayTimerDoOnce = true;
}

void ReactionZumboScript::forceHideZumbo() {
    hideZumbo();
    // Left-over speed would carry the face out again after it was put at the hidden angle.
    rotSpeed = 0;
    rotValue = rotTarget = kHiddenAngle;
    Place();
}

void ReactionZumboScript::onStart() {
    wowFactor = 0;
    rect = node().getComponent<RectTransform>();
    zumboFaceImage = RequireComponent<Image>(RequireChild(&node(), "Face"), "reaction face");
    rotValue = rotTarget = kHiddenAngle;
    // The timers are static and outlive an instance, so a show left pending by an earlier one is
    // cancelled here; wowFactorLimit and the cool-down carry over.
    hideZumbo();
    Place();
}

void ReactionZumboScript::lateUpdate() {
    // The last showZumbo call chooses the clock for all the timers and the swing, until the next
    // call or a reset.
    const float f = useUnscaledTimescale ? RootScript::timescaleUnscaled : RootScript::timescale;
    const bool fighting = RootScript::engagedEnemies > 0;
    // With no show pending this starts none, because delayTimerDoOnce is still true, but it does
    // hold up the sinking of the bar below.
    if (fighting) delayTimer = 30;  // the face waits for the fight to end
    if (showCoolDownTimer > 0) showCoolDownTimer -= f;

    // A stretch runs while the hero flies (not clinging to a wall), slides or fights.
    if (PlayerScript* hero = PlayerScript::playerScriptInstance.get()) {
        const bool airborne = !hero->onGround && !hero->wallSliding;
        if (airborne || hero->isSliding || fighting) {
            checkWowFactorDoOnce = false;
        } else if (!checkWowFactorDoOnce) {
            // Judged once, on the first calm frame. With the bar at 1, a score of 3 shows the face
            // and the next stretch must beat 3. A score made during the cool-down is dropped
            // without raising the bar.
            if (wowFactor > wowFactorLimit && showCoolDownTimer <= 0) {
                wowFactorLimit = wowFactor;
                showZumbo(30, false);
            }
            wowFactor = 0;
            checkWowFactorDoOnce = true;
        }
    }

    // At f = 1 a bar of 3 needs 2000 frames to sink to 1.
    if (delayTimer <= 0 && showCoolDownTimer <= 0) wowFactorLimit = mathf::clamp(wowFactorLimit - 0.001f * f, 1.0f, 999.0f);

    if (delayTimer > 0) delayTimer -= f;
    if (delayTimer <= 0 && !delayTimerDoOnce) {
        showTimer = 180;
        if (Image* face = zumboFaceImage.get(); face && !zumboFaces.empty()) {
            int pick = Engine::current().random().range(0, static_cast<int>(zumboFaces.size()) - 1);
            face->sprite = zumboFaces[static_cast<size_t>(pick)];
        }
        delayTimerDoOnce = true;
    }

    if (showTimer > 0) {
        showTimer -= f;
        rotTarget = kShownAngle;
    } else {
        rotTarget = kHiddenAngle;
    }
    // The pull towards the target adds to the speed, so the face can swing past its angle and
    // settle.
    rotSpeed += useUnscaledTimescale ? Dampen::DampAddUnscaled(rotTarget, rotValue, 0.15f)
                                     : Dampen::DampAdd(rotTarget, rotValue, 0.15f);
    // The power makes friction independent of frame length: two frames of f = 1 keep 0.7 * 0.7 =
    // 0.49 of the speed, as does one of f = 2.
    rotSpeed *= std::pow(0.7f, f);
    rotValue += f * rotSpeed;
    Place();
}

void ReactionZumboScript::Place() {
    RectTransform* r = rect.get();
    if (!r) return;
    const Screen& screen = Engine::current().screen();
    const float w = static_cast<float>(screen.width());
    const Rect safe = screen.safeArea();
    const float k = referenceLayoutScale(screen);
    r->node().setLocalScale({k, k, 1});
    // Behind a notch on the right the face comes out of the notch's edge rather than the screen's.
    float x = w;
    // The fraction is 0 at the hidden angle and 1 at 32.3. On a screen 2400 wide with a safe edge
    // at 2300, x goes from 2400 to 2300 + 100 * 0.3 = 2330.
    if (safe.xMax() < w) x = mathf::lerp(w, safe.xMax() + (w - safe.xMax()) * 0.3f, (rotValue + 10) / 42.3f);
    r->setScreenPosition({x, r->screenPosition().y});
    r->node().setLocalEulerAngles({0, 0, rotValue});
}

}  // namespace ht
