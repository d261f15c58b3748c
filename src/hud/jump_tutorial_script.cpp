/*
 * Walks a new player through jumping, shooting, rolling and wall jumping by driving an overlay and
 * hints painted in the level. onStart finds the scene parts and prepares the texts that update
 * relies on. Each frame, update turns the hero's position into lesson flags and runs a single
 * lesson, the later ones in the level taking precedence. A lesson sets up its tip once behind a
 * flag and drops the tip's opacity to 0, after which update, or the shooting lesson itself, raises
 * it again. Once tutorialDone is set, RunEnd replaces the lessons and fades the overlay out.
 */
#include "hud/jump_tutorial_script.hpp"

#include <algorithm>
#include <cstring>

#include "core/dampen.hpp"
#include "core/root_script.hpp"
#include "core/scene_bindings.hpp"
#include "hud/reference_layout.hpp"
#include "level/crate_script.hpp"
#include "player/player_script.hpp"

namespace ht {

// The table is built on the first call and shared afterwards. Its handles are those onStart uses
// without looking them up, such as rollHint and shootTutorialTarget.
const FieldTable& JumpTutorialScript::fields() {
    static const FieldTable table = {
        HT_FIELD(JumpTutorialScript, orgTutorialText),
        HT_FIELD(JumpTutorialScript, startTimer),
        HT_FIELD(JumpTutorialScript, tutorialAppearTimer),
        HT_FIELD(JumpTutorialScript, jumpDragFadeOutTimer),
        HT_FIELD(JumpTutorialScript, tutorialDone),
        HT_FIELD(JumpTutorialScript, tutorialDoneDoOnce),
        HT_FIELD(JumpTutorialScript, walkTutorial),
        HT_FIELD(JumpTutorialScript, walkTutorialDoOnce),
        HT_FIELD(JumpTutorialScript, wallJumpTutorial),
        HT_FIELD(JumpTutorialScript, wallJumpTutorialDoOnce),
        HT_FIELD(JumpTutorialScript, stickingToWallDoOnce),
        HT_FIELD(JumpTutorialScript, shootTutorial),
        HT_FIELD(JumpTutorialScript, shootTutorialDoOnce),
        HT_FIELD(JumpTutorialScript, shootTutorialTarget),
        HT_FIELD(JumpTutorialScript, rollHint),
        HT_FIELD(JumpTutorialScript, wallJumpHint1),
        HT_FIELD(JumpTutorialScript, wallJumpHint2),
        HT_FIELD(JumpTutorialScript, wallJumpHint3),
        HT_FIELD(JumpTutorialScript, dragingDoOnce),
    };
    return table;
}

namespace {
const Rgba kClearWhite{1, 1, 1, 0};
/// Hints fade below zero so that they are gone well before the damping would reach 0.
const Rgba kFadedWhite{1, 1, 1, -0.5f};

void setActive(const Handle<SceneNode>& node, bool active) {
    if (SceneNode* n = node.get()) n->setActive(active);
}
}  // namespace

// --- Before the first frame ---------------------------------------------------------------------

void JumpTutorialScript::onStart() {
    SceneNode& self = node();
    popupSound = self.getComponent<AudioSource>();
    playerScript = PlayerScript::playerScriptInstance;
    // Fills textHolder and tutorialText, so it has to precede the canvas group lookup on the next
    // line and the first ShowTip.
    PrepareTips();
    textCanvasGroup = RequireComponent<CanvasGroup>(textHolder.get(), "tip opacity");
    mainCanvasGroup = RequireComponent<CanvasGroup>(&self, "overlay opacity");
    extraInfo = RequireChild(&self, "TextBackground/ExtraInfo");
    extraInfoText = RequireComponent<Label>(RequireChild(&self, "TextBackground/ExtraInfo/Text"), "inverted aiming note");
    handAnimR = RequireChild(&self, "Thumb");
    handAnimL = RequireChild(&self, "ThumbLeft");
    animController = RequireComponent<Animator>(&self, "thumb animation");
    walkIconR = RequireChild(&self, "DragAreaGraphicR/RunIcon");
    stopIconR = RequireChild(&self, "DragAreaGraphicR/StopIcon");
    walkIconL = RequireChild(&self, "DragAreaGraphicL/RunIcon");
    stopIconL = RequireChild(&self, "DragAreaGraphicL/StopIcon");
    dragAreaGraphicR = RequireComponent<Image>(RequireChild(&self, "DragAreaGraphicR"), "right drag area");
    dragAreaGraphicL = RequireComponent<Image>(RequireChild(&self, "DragAreaGraphicL"), "left drag area");
    crosshair = RequireComponent<RectTransform>(RequireChild(&self, "Crosshair"), "crosshair");
    crosshairImage = RequireComponent<Image>(RequireChild(&self, "Crosshair"), "crosshair");
    // Without a target this handle stays empty; update then treats the crate as gone and the
    // walking lesson follows the jumping one directly.
    if (SceneNode* target = shootTutorialTarget.get()) shootTutorialTargetCrateScript = target->getComponent<CrateScript>();
    if (RootScript* root = RootScript::rootInstance.get()) theCamera = root->mainCamera;
    FitToScreen();

    if (Image* image = crosshairImage.get()) image->color = kClearWhite;
    for (SpriteRenderer* hint : {rollHint.get(), wallJumpHint1.get(), wallJumpHint2.get(), wallJumpHint3.get()})
        if (hint) hint->color = kClearWhite;
    HideIcons();
    if (CanvasGroup* group = mainCanvasGroup.get()) group->alpha = 0;

    if (Label* label = extraInfoText.get()) {
        if (extraInfoLanguage != Engine::current().localisation().currentLanguage()) PrepareTips();
        label->text = extraInfoTip;
    }
    setActive(extraInfo, RootScript::invertDrag);
    if (Animator* anim = animController.get()) anim->setFloat("Invert Jump", RootScript::invertDrag ? 1.0f : -1.0f);

    ShowTip("tut1");
    // RunJumpLesson restores this first tip after an aim has replaced it with tut7, so the copy
    // must be taken after ShowTip has filled the label.
    if (Label* label = tutorialText.get()) orgTutorialText = label->text;
}

// --- Each frame ---------------------------------------------------------------------------------

void JumpTutorialScript::update() {
    PlayerScript* hero = playerScript.get();
    if (!hero) return;
    FitToScreen();
    const float f = RootScript::timescaleUnscaled;
    const Vec3 at = hero->node().position();
    const float x = at.x, y = at.y;
    const float distanceFromStart = Vec2::distance({x, y}, hero->startPos);

    // Lessons start as the hero passes their places; the shooting one ends with its crate.
    CrateScript* crate = shootTutorialTargetCrateScript.get();
    // RunShootLesson ends on the exact opposite of this test. Change both together: if they
    // disagreed, the lesson could be switched off there and on again here in every frame.
    const bool crateStands = shootTutorialTarget && shootTutorialTarget->activeSelf() && crate && !crate->dead;
    if (x > kShootX && !hero->jumping && crateStands) shootTutorial = true;
    // Waits until shootTutorial is cleared, so a standing crate holds the walking lesson back. If
    // the hero is in the air when the crate goes, no new lesson starts until he lands, and
    // RunJumpLesson keeps the tip hidden because he is past its area.
    if (x > kShootX && !hero->jumping && !shootTutorial) walkTutorial = true;
    if (x > kWallJumpX) wallJumpTutorial = true;

    // Tested before the lessons, so the ending begins in the frame after RunWallJumpLesson sets
    // the flag.
    if (tutorialDone) {
        RunEnd(distanceFromStart);
        return;
    }

    // The marked drag areas fade as the hero leaves the start, and are gone while he shoots.
    Rgba areaTarget = shootTutorial ? kClearWhite : Rgba{1, 1, 1, 0.15f + 0.25f * mathf::clamp01(1 - distanceFromStart / 20)};
    // The target opacity is 0.15 + 0.25 = 0.4 at the start, 0.275 at 10 units and 0.15 from 20
    // units on. Both areas take the shade computed from the right one, which keeps them equal.
    if (Image* right = dragAreaGraphicR.get()) {
        Rgba shade = Dampen::Damp(areaTarget, right->color, 0.3f);
        right->color = shade;
        if (Image* left = dragAreaGraphicL.get()) left->color = shade;
    }

    // After the 30 frames of delay, steps of 0.025 make the overlay opaque in 40 more.
    if (CanvasGroup* group = mainCanvasGroup.get()) {
        if (tutorialAppearTimer > 0) tutorialAppearTimer -= f;
        else group->alpha = std::min(1.0f, group->alpha + 0.025f * f);
    }

    // Several flags can be set at once; the order of this chain decides which lesson runs. The
    // shooting lesson returns early because it raises the tip's opacity itself, and falling
    // through would fade the tip in at double speed.
    bool fadeIn = true;
    if (wallJumpTutorial) fadeIn = RunWallJumpLesson(x);
    else if (walkTutorial) RunWalkLesson();
    else if (shootTutorial) {
        RunShootLesson();
        return;
    } else fadeIn = RunJumpLesson(x, y);

    if (fadeIn && TipAlpha() < 1) SetTipAlpha(std::min(1.0f, TipAlpha() + 0.05f * f));
}

bool JumpTutorialScript::RunWallJumpLesson(float x) {
    PlayerScript& hero = *playerScript.get();
    if (!wallJumpTutorialDoOnce) {
        wallJumpTutorialDoOnce = true;
        ShowTip("tut2");
        ShowThumbs(false);
        HideIcons();
        setActive(textHolder, true);
        SetTipAlpha(0);
    }
    // stickingToWallDoOnce remembers a wall contact until the next landing, so tut3 stays up while
    // he is in the air after leaving the wall.
    if (hero.wallSliding && !hero.isSliding) {
        if (!stickingToWallDoOnce) {
            stickingToWallDoOnce = true;
            ShowTip("tut3");
            SetTipAlpha(0);
        }
    } else if (stickingToWallDoOnce && hero.onGround) {
        // Landing at x = 24 brings tut2 back for another try, while landing at 28 ends the
        // tutorial. Either way the flag is cleared below, so that a later contact counts as new.
        if (x > kEndX) {
            tutorialDone = true;
        } else {
            ShowTip("tut2");
            SetTipAlpha(0);
        }
        stickingToWallDoOnce = false;
    }
    SpriteRenderer* first = wallJumpHint1.get();
    if (SpriteRenderer* roll = rollHint.get()) FadeHint(roll, kFadedWhite, roll->color);
    if (first) {
        // Copied before the loop, which overwrites the first hint's colour. Damping all three from
        // this one value keeps them in step.
        const Rgba from = first->color;
        for (SpriteRenderer* hint : {wallJumpHint1.get(), wallJumpHint2.get(), wallJumpHint3.get()}) FadeHint(hint, Rgba::white(), from);
    }
    return true;
}

void JumpTutorialScript::RunWalkLesson() {
    if (!walkTutorialDoOnce) {
        walkTutorialDoOnce = true;
        ShowTip("tut5");
        if (Animator* anim = animController.get()) {
            anim->setBool("Roll Tutorial", true);
            anim->setBool("ShowHands", true);
        }
        // RunJumpLesson switches the holder off while the hero is in the air, so it may still be
        // inactive here.
        setActive(textHolder, true);
        ShowThumbs(true);
        setActive(extraInfo, false);
        SetTipAlpha(0);
    }
    if (SpriteRenderer* roll = rollHint.get()) FadeHint(roll, Rgba::white(), roll->color);
}

void JumpTutorialScript::RunShootLesson() {
    const float f = RootScript::timescaleUnscaled;
    if (!shootTutorialDoOnce) {
        shootTutorialDoOnce = true;
        ShowTip("tut6");
        ShowThumbs(false);
        HideIcons();
        setActive(textHolder, true);
        SetTipAlpha(0);
    }
    SceneNode* target = shootTutorialTarget.get();
    if (Camera* camera = theCamera.get(); camera && target && crosshair) {
        const Vec3 p = target->position();
        // Aims 0.75 units above the crate's position, converted anew each frame so that the
        // crosshair stays on it while the camera moves.
        const Vec3 screenPoint = camera->worldToScreenPoint({p.x, p.y + 0.75f, p.z});
        crosshair->setScreenPosition({screenPoint.x, screenPoint.y});
    }
    if (Image* image = crosshairImage.get()) image->color = Dampen::Damp(Rgba::white(), image->color, 0.3f);
    if (TipAlpha() < 1) SetTipAlpha(std::min(1.0f, TipAlpha() + 0.05f * f));

    CrateScript* crate = shootTutorialTargetCrateScript.get();
    // Comes after the damping above, so the crosshair disappears in the very frame the crate goes.
    if (!target || !target->activeSelf() || !crate || crate->dead) {
        if (Image* image = crosshairImage.get()) image->color = kClearWhite;
        shootTutorial = false;  // the walking lesson follows
    }
}

// Handles three states: aiming while doJump is set, waiting while neither doJump nor jumping is
// set, and being in the air. dragingDoOnce carries the aim across the jump, so that landing, or
// giving up the aim, restores the first tip. Returning false leaves the tip's opacity as it was
// set here, without update's fade-in.
bool JumpTutorialScript::RunJumpLesson(float x, float y) {
    PlayerScript& hero = *playerScript.get();
    Animator* anim = animController.get();
    const float f = RootScript::timescaleUnscaled;
    if (x > kJumpAreaEndX || y > 5) {
        SetTipAlpha(0);  // he has left the jump area
        return false;
    }
    if (hero.doJump) {
        if (!dragingDoOnce) {
            dragingDoOnce = true;
            ShowTip("tut7");
            setActive(textHolder, true);
            setActive(extraInfo, false);
            ShowThumbs(false);
            if (anim) anim->setBool("ShowHands", false);
            SetTipAlpha(0);
        }
        // When jumpDistance drops from 6 to 4, the timer runs down from 180 while the tip keeps
        // its opacity, and at 0 the tip vanishes. Reaching 5 again refills the timer and lets the
        // tip fade in.
        if (hero.jumpDistance < 5) {
            // A short aim shows no tip; a long one keeps it for three seconds after it shortens.
            if (jumpDragFadeOutTimer > 0) jumpDragFadeOutTimer = std::max(0.0f, jumpDragFadeOutTimer - f);
            if (jumpDragFadeOutTimer <= 0) SetTipAlpha(0);
            return false;
        }
        jumpDragFadeOutTimer = 180;
        return true;
    }
    if (!hero.jumping) {
        if (dragingDoOnce) {
            dragingDoOnce = false;
            if (AudioSource* sound = popupSound.get()) sound->play();
            if (Label* label = tutorialText.get()) label->text = orgTutorialText;
            setActive(textHolder, true);
            setActive(extraInfo, RootScript::invertDrag);
            ShowThumbs(true);
            if (anim) anim->setBool("ShowHands", true);
            SetTipAlpha(0);
        }
        // This delay starts once the overlay's own has run out: with 30 and 90 frames, a hero who
        // just waits sees the hands after about 120. The test for a positive startTimer keeps it
        // from firing twice.
        if (startTimer > 0 && tutorialAppearTimer <= 0) {
            startTimer -= f;
            if (startTimer <= 0 && anim) anim->setBool("ShowHands", true);
        }
        if (anim) anim->setBool("Use Right Hand", x > kRightHandX);
        return true;
    }
    // The check for an active holder limits this to once per jump. After an aimed jump, the
    // waiting branch above switches the holder on again.
    if (textHolder && textHolder->activeSelf()) {
        SetTipAlpha(0);
        if (anim) anim->setBool("ShowHands", false);
        setActive(textHolder, false);
    }
    return true;
}

void JumpTutorialScript::RunEnd(float distanceFromStart) {
    if (!tutorialDoneDoOnce) {
        tutorialDoneDoOnce = true;
        setActive(textHolder, false);
        setActive(extraInfo, false);
        ShowThumbs(false);
        if (CanvasGroup* group = mainCanvasGroup.get()) group->alpha = 0.15f;
        for (Image* area : {dragAreaGraphicR.get(), dragAreaGraphicL.get()})
            if (area) area->color = Rgba::white();
    }
    if (SpriteRenderer* first = wallJumpHint1.get()) {
        // All four hints continue from the first wall jump hint's colour and so vanish together;
        // without that hint none of them is faded.
        const Rgba from = first->color;
        for (SpriteRenderer* hint : {rollHint.get(), wallJumpHint1.get(), wallJumpHint2.get(), wallJumpHint3.get()})
            FadeHint(hint, kFadedWhite, from);
    }
    // From 0.15, steps of 0.0125 reach 0 in 12 frames, and then the whole node is switched off.
    // Coming back within 37 units pauses the fade.
    if (distanceFromStart > 37)
        if (CanvasGroup* group = mainCanvasGroup.get()) {
            group->alpha = std::max(0.0f, group->alpha - 0.0125f * RootScript::timescaleUnscaled);
            if (group->alpha <= 0) node().setActive(false);
        }
}

// --- Helpers --------------------------------------------------------------------------------------

void JumpTutorialScript::ShowTip(const char* term) {
    Engine& engine = Engine::current();
    if (AudioSource* sound = popupSound.get()) {
        sound->pitch = engine.random().range(0.8f, 1.1f);
        sound->volume = engine.random().range(0.9f, 1.0f);
        sound->play();
    }
    if (Label* label = tutorialText.get()) label->text = LaidOutTipText(term);
}

void JumpTutorialScript::PrepareTips() {
    SceneNode& self = node();
    textHolder = RequireChild(&self, "TextBackground");
    tutorialText = RequireComponent<Label>(RequireChild(&self, "TextBackground/Text"), "tutorial tip");
    FitToScreen();
    if (Label* label = tutorialText.get()) {
        // Reserving room for the longest text, the label's present one included, lets later tips
        // in this language be assigned without growing the buffer. Asking for each length also
        // fills the cache that ShowTip reads.
        size_t longest = label->text.size();
        for (const char* term : {"tut1", "tut2", "tut3", "tut5", "tut6", "tut7"})
            longest = std::max(longest, LaidOutTipText(term).size());
        label->text.reserve(longest);
        orgTutorialText.reserve(longest);
    }
    extraInfoText = RequireComponent<Label>(RequireChild(&self, "TextBackground/ExtraInfo/Text"), "inverted aiming note");
    const Localisation& loc = Engine::current().localisation();
    if (extraInfoTip.empty() || extraInfoLanguage != loc.currentLanguage()) {
        extraInfoLanguage = loc.currentLanguage();
        extraInfoTip = loc.termForDisplay("tut0");
    }
    if (Label* label = extraInfoText.get()) label->text.reserve(extraInfoTip.size());
}

// Keeps one entry per term and overwrites it in place when the language has changed. The returned
// reference points into laidOutTips, whose growth can move the entries, so use it before asking
// for another term. Only the pointer to the term is stored, so pass a string literal or something
// else that outlives the entry.
const std::string& JumpTutorialScript::LaidOutTipText(const char* term) {
    const Localisation& loc = Engine::current().localisation();
    LaidOutTip* tip = nullptr;
    for (LaidOutTip& t : laidOutTips)
        if (std::strcmp(t.term, term) == 0) tip = &t;
    if (tip && tip->language == loc.currentLanguage()) return tip->text;
    if (!tip) tip = &laidOutTips.emplace_back(LaidOutTip{term, {}, {}});
    tip->language = loc.currentLanguage();
    tip->text = loc.termForDisplay(term);
    return tip->text;
}

void JumpTutorialScript::SetTipAlpha(float alpha) {
    if (CanvasGroup* group = textCanvasGroup.get()) group->alpha = alpha;
}

// A missing canvas group reads as fully opaque, so the fade-ins have nothing left to do.
float JumpTutorialScript::TipAlpha() const {
    const CanvasGroup* group = textCanvasGroup.get();
    return group ? group->alpha : 1;
}

void JumpTutorialScript::ShowThumbs(bool shown) {
    setActive(handAnimR, shown);
    setActive(handAnimL, shown);
}

void JumpTutorialScript::HideIcons() {
    for (const Handle<SceneNode>* icon : {&walkIconR, &stopIconR, &walkIconL, &stopIconL}) setActive(*icon, false);
}

// The starting colour is a separate argument so that several hints can share one.
void JumpTutorialScript::FadeHint(SpriteRenderer* hint, Rgba target, Rgba from) {
    if (hint) hint->color = Dampen::Damp(target, from, 0.3f);
}

// Also called on every update, so the overlay follows a change of window size or orientation.
void JumpTutorialScript::FitToScreen() {
    const Screen& screen = Engine::current().screen();
    if (RectTransform* rect = node().getComponent<RectTransform>()) fitToReferenceHeight(*rect, screen, screen.safeArea());
}

}  // namespace ht
