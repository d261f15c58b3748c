#pragma once
// The movement and shooting tutorial's overlay: tips and demonstrating thumbs that teach, in
// the order the tutorial level presents them, aiming and jumping (start area, x ≤ 12.5),
// shooting a crate (x > 13.5 while it stands), walking and rolling, and jumping off walls
// (x > 22; it takes precedence). Landing after a wall contact beyond x = 27 ends it; the
// overlay then fades once the hero is 37 units from his start. Timers count unscaled frames.

#include <string>
#include <vector>

#include "platform/animation.hpp"
#include "platform/audio.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"

namespace ht {

class PlayerScript;
class CrateScript;

class JumpTutorialScript : public Component {
public:
    HT_COMPONENT(JumpTutorialScript)

    Handle<AudioSource> popupSound;
    Handle<PlayerScript> playerScript;
    /// "TextBackground/Text": the current tip; "TextBackground" holds it.
    Handle<Label> tutorialText;
    Handle<SceneNode> textHolder;
    /// The tip's opacity and the whole overlay's.
    Handle<CanvasGroup> textCanvasGroup, mainCanvasGroup;
    /// "TextBackground/ExtraInfo": a second line, shown only with inverted aiming.
    Handle<SceneNode> extraInfo;
    /// "Thumb" and "ThumbLeft".
    Handle<SceneNode> handAnimR, handAnimL;
    /// Parameters: float "Invert Jump", bools "ShowHands", "Roll Tutorial", "Use Right Hand".
    Handle<Animator> animController;
    std::string orgTutorialText;
    float startTimer = 90;
    float tutorialAppearTimer = 30;
    float jumpDragFadeOutTimer = 0;
    bool tutorialDone = false;
    bool tutorialDoneDoOnce = false;
    bool walkTutorial = false, walkTutorialDoOnce = false;
    bool wallJumpTutorial = false, wallJumpTutorialDoOnce = false;
    bool stickingToWallDoOnce = false;
    Handle<SceneNode> walkIconR, stopIconR, walkIconL, stopIconL;
    bool shootTutorial = false, shootTutorialDoOnce = false;
    /// The crate to shoot.
    Handle<SceneNode> shootTutorialTarget;
    Handle<CrateScript> shootTutorialTargetCrateScript;
    Handle<Camera> theCamera;
    Handle<RectTransform> crosshair;
    Handle<Image> crosshairImage;
    /// Hints painted in the level.
    Handle<SpriteRenderer> rollHint, wallJumpHint1, wallJumpHint2, wallJumpHint3;
    bool dragingDoOnce = false;
    Handle<Image> dragAreaGraphicR, dragAreaGraphicL;
    Handle<Label> extraInfoText;

    /// Lesson positions along the level (x of the hero, world units).
    static constexpr float kRightHandX = 8, kJumpAreaEndX = 12.5f, kShootX = 13.5f, kWallJumpX = 22, kEndX = 27;

    /// Lays out every tip while the level loads, before the overlay first appears, so that
    /// neither its appearing nor a tip allocates.
    void PrepareTips();

    void onStart() override;
    void update() override;

private:
    /// A tip's text as shown in a language (its label breaks it into lines that fit).
    struct LaidOutTip {
        const char* term;
        std::string language;
        std::string text;
    };
    std::vector<LaidOutTip> laidOutTips;
    /// The inverted-aiming note in the language it was looked up in.
    std::string extraInfoTip, extraInfoLanguage;
    /// The tip's text in the current language (looked up again when that changed).
    const std::string& LaidOutTipText(const char* term);
    void ShowTip(const char* term);
    void SetTipAlpha(float alpha);
    float TipAlpha() const;
    void ShowThumbs(bool shown);
    void HideIcons();
    void FadeHint(SpriteRenderer* hint, Rgba target, Rgba from);
    /// False when the frame's work ends with the lesson (no tip fade-in).
    bool RunWallJumpLesson(float x);
    void RunWalkLesson();
    void RunShootLesson();
    bool RunJumpLesson(float x, float y);
    void RunEnd(float distanceFromStart);
    void FitToScreen();
};

}  // namespace ht
