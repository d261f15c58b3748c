#pragma once
// The one speech bubble of a level: a name tag, a tail pointing at the speaker and the text of
// a speech, page by page (pages split at "|"). A page either waits for a tap (after an initial
// delay; the closing tap never shoots) or goes on by itself after 60 + 5 scaled frames per
// character. While it shows, the music is lowered, the babble voice reads the page and the
// hero's input is off unless the speech allows movement or goes on by itself. Clearing active
// from outside (an enemy noticing the hero) closes it at the next frame.

#include <string>
#include <vector>

#include "platform/audio.hpp"
#include "platform/ui.hpp"

namespace ht {

class Speechbubble : public Component {
public:
    HT_COMPONENT(Speechbubble)
    /// Before the targets and the hero: a tap that turns a page is taken from them.
    static constexpr int kExecutionOrder = -900;
    int executionOrder() const override { return kExecutionOrder; }

    static Handle<Speechbubble> instance;
    /// When the bubble closes, the hero's input is set to the opposite of this.
    static bool dontAllowPlayerInputAfterSpeechBubbleFinsihed;

    /// "Speechbubble" and "SpeechbubbleShadow" (children of the bubble's node).
    Handle<RectTransform> speechBubble, speechBubbleShadow;
    /// "Speechbubble/Text".
    Handle<Label> speechText;
    /// "Speechbubble/Name" and its "Text".
    Handle<RectTransform> nameBubble;
    Handle<Label> nameText;
    /// "Speechbubble/Tail"; "TailOutline" beside the bubble.
    Handle<RectTransform> tail, tailOutline;
    /// "Speechbubble/Next", the continue arrow, and where it rests.
    Handle<RectTransform> nextButton;
    Vec2 nextButtonStartPos;
    /// The speaker the tail points at.
    Handle<SceneNode> followTransform;
    /// Scaled frames left on a page that goes on by itself.
    float timer = 0;
    bool tapToCont = false;
    /// Unscaled frames before a tap is taken.
    float tapDelay = 0;
    std::vector<std::string> textArray;
    int curText = -1;
    /// A speech is showing; others clear it to cut the speech short.
    bool active = false;
    bool activeDoOnce = false;
    Handle<AudioSource> curVoice;

    /// Shows a speech: pages split at "|", the speaker's name by term id (empty: no name tag),
    /// the tail on transformToFollow (none: no tail).
    void Speak(const std::string& textToSpeak, const std::string& name, SceneNode* transformToFollow,
               bool requireTapToContinue, float delayBeforeFirstTap, bool allowMovementDuringSpeech, AudioSource* voice);

    /// Lays out now, while the level loads, a speech Speak will show later (same text and
    /// name), so that showing it allocates nothing.
    void Prepare(const std::string& textToSpeak, const std::string& name);

    void onCreate() override { instance = this; }
    void onStart() override;
    void update() override;

private:
    /// A speech laid out for the text label's width, font size and direction and a language.
    struct PreparedSpeech {
        std::string text, name;
        /// Swapped into textArray while the speech shows.
        std::vector<std::string> pages;
        std::vector<std::string> wrappedPages;
        std::vector<float> pageHeights;
        std::string displayName;
        float nameWidth = 0;
        float width = -1;
        int fontSize = 0;
        float lineSpacing = 0;
        bool rightToLeft = false;
        std::string language;
    };
    std::vector<PreparedSpeech> preparedSpeeches;
    /// The prepared speech whose pages textArray holds (-1: none).
    int shownSpeech = -1;
    bool started = false;

    /// The prepared speech of that text and name, made now if it was not prepared.
    PreparedSpeech& PreparedFor(const std::string& textToSpeak, const std::string& name);
    /// Lays the speech out again if the label or the language changed since.
    void LayOut(PreparedSpeech& speech);
    void ShowNextPage();
    void PointTail();
    void SetBubbleShown(bool shown);
    void SetHeroInput(bool allowed);
    /// Lays the bubble out over the safe area in layout units (it follows turns and resizes).
    void FitToScreen();
};

}  // namespace ht
