/*
 * Shows a speech page by page in the bubble and turns the pages by tap or by timer. Speak finds or
 * creates the prepared entry, swaps its pages into textArray and shows the first one; update then
 * turns pages and closes the bubble. activeDoOnce remembers that the bubble is up, so opening and
 * closing work runs once each. shownSpeech is the index of the entry whose pages are in textArray
 * at the moment, which matters to code that reads an entry's pages.
 */
#include "hud/speechbubble.hpp"

#include <algorithm>
#include <cmath>

#include "core/dampen.hpp"
#include "core/root_script.hpp"
#include "core/scene_bindings.hpp"
#include "frontend/music_handler_script.hpp"
#include "hud/reference_layout.hpp"
#include "hud/voice_controller.hpp"
#include "platform/render.hpp"
#include "player/player_script.hpp"

namespace ht {

Handle<Speechbubble> Speechbubble::instance;
bool Speechbubble::dontAllowPlayerInputAfterSpeechBubbleFinsihed = false;

const FieldTable& Speechbubble::fields() {
    static const FieldTable table = {
        HT_STATIC_FIELD(Speechbubble, dontAllowPlayerInputAfterSpeechBubbleFinsihed),
        HT_FIELD(Speechbubble, nextButtonStartPos),
        HT_FIELD(Speechbubble, followTransform),
        HT_FIELD(Speechbubble, timer),
        HT_FIELD(Speechbubble, tapToCont),
        HT_FIELD(Speechbubble, tapDelay),
        HT_FIELD(Speechbubble, textArray),
        HT_FIELD(Speechbubble, curText),
        HT_FIELD(Speechbubble, active),
        HT_FIELD(Speechbubble, activeDoOnce),
    };
    return table;
}

void Speechbubble::onStart() {
    SceneNode& self = node();
    speechBubble = RequireComponent<RectTransform>(RequireChild(&self, "Speechbubble"), "speech bubble");
    speechBubbleShadow = RequireComponent<RectTransform>(RequireChild(&self, "SpeechbubbleShadow"), "bubble shadow");
    speechText = RequireComponent<Label>(RequireChild(&self, "Speechbubble/Text"), "speech text");
    nameBubble = RequireComponent<RectTransform>(RequireChild(&self, "Speechbubble/Name"), "name tag");
    nameText = RequireComponent<Label>(RequireChild(&self, "Speechbubble/Name/Text"), "speaker's name");
    tail = RequireComponent<RectTransform>(RequireChild(&self, "Speechbubble/Tail"), "bubble tail");
    tailOutline = RequireComponent<RectTransform>(RequireChild(&self, "TailOutline"), "tail outline");
    nextButton = RequireComponent<RectTransform>(RequireChild(&self, "Speechbubble/Next"), "continue arrow");
    if (RectTransform* next = nextButton.get()) nextButtonStartPos = next->anchoredPosition;
    FitToScreen();
    started = true;
    for (PreparedSpeech& speech : preparedSpeeches) LayOut(speech);
    SetBubbleShown(false);
    if (RectTransform* outline = tailOutline.get()) outline->node().setActive(false);
}

void Speechbubble::Speak(const std::string& textToSpeak, const std::string& name, SceneNode* transformToFollow,
                         bool requireTapToContinue, float delayBeforeFirstTap, bool allowMovementDuringSpeech,
                         AudioSource* voice) {
    curVoice = voice;
    PreparedSpeech& speech = PreparedFor(textToSpeak, name);
    LayOut(speech);
    if (RectTransform* tag = nameBubble.get()) {
        tag->node().setActive(!name.empty());
        if (Label* label = nameText.get(); label && !name.empty()) {
            label->text = speech.displayName;
            tag->setSizeWithCurrentAnchors(RectAxis::Horizontal, speech.nameWidth + 60);
        }
        // The tag sits where the text starts: at the right end in right-to-left languages.
        const bool rtl = Engine::current().localisation().isRightToLeft();
        const float side = rtl ? 1.0f : 0.0f;
        tag->anchorMin.x = tag->anchorMax.x = tag->pivot.x = side;
        // Taking the absolute value first makes the result independent of the side used before: 30
        // becomes -30 at the right end and 30 again at the left, however often Speak runs.
        tag->anchoredPosition.x = (rtl ? -1.0f : 1.0f) * std::fabs(tag->anchoredPosition.x);
    }

    // The pages change places with the prepared ones: no copy, and they go back at the next speech.
    if (shownSpeech >= 0) std::swap(textArray, preparedSpeeches[static_cast<size_t>(shownSpeech)].pages);
    // The former entry has its pages back by now, so speaking the same speech again finds them in
    // place for the next swap.
    shownSpeech = static_cast<int>(&speech - preparedSpeeches.data());
    std::swap(textArray, speech.pages);
    // ShowNextPage adds one, so the speech begins at page 0. splitText returns at least one piece,
    // so that page exists even for empty text.
    curText = -1;
    ShowNextPage();

    followTransform = transformToFollow;
    const bool withTail = transformToFollow != nullptr;
    if (RectTransform* t = tail.get()) t->node().setActive(withTail);
    // If the bubble is not up yet, the outline waits for SetBubbleShown in the next update, so it
    // does not appear alone.
    if (RectTransform* t = tailOutline.get()) t->node().setActive(withTail && activeDoOnce);

    tapDelay = delayBeforeFirstTap;
    tapToCont = requireTapToContinue;
    if (RectTransform* next = nextButton.get()) {
        next->node().setActive(tapToCont);
        if (tapToCont) next->node().setLocalScale(Vec3::one() * 2.5f);
    }
    // Timed speeches leave the hero free; only a tapped one without the movement allowance takes
    // the input away.
    SetHeroInput(allowMovementDuringSpeech || !tapToCont);
    active = true;
}

void Speechbubble::ShowNextPage() {
    // The caller makes sure that a next page exists: Speak starts a list that is not empty, and
    // update compares with the page count.
    curText += 1;
    const size_t index = static_cast<size_t>(curText);
    const std::string& page = textArray[index];
    if (VoiceController* voice = VoiceController::instance.get()) voice->Speak(page, curVoice.get());
    PreparedSpeech& speech = preparedSpeeches[static_cast<size_t>(shownSpeech)];
    // Returns at once unless the text width, font settings or language changed since the speech
    // was last measured.
    LayOut(speech);
    if (Label* label = speechText.get()) {
        label->text = speech.wrappedPages[index];
        label->alignment = speech.rightToLeft ? TextAnchor::UpperRight : TextAnchor::UpperLeft;
        // A text height of 60 is raised to 100 and gives 140; one of 300 is cut to 250 and gives
        // 290.
        const float height = std::clamp(speech.pageHeights[index], 100.0f, 250.0f) + 40;
        for (RectTransform* r : {speechBubble.get(), speechBubbleShadow.get()})
            if (r) r->setSizeWithCurrentAnchors(RectAxis::Vertical, height);
    }
    // A page of 20 characters stays for 60 + 100 = 160 scaled frames. Speeches that wait for a tap
    // do not read the timer.
    timer = 60 + 5 * static_cast<float>(utf8Length(page));
}

// --- Speeches laid out ahead ---------------------------------------------------------------------------

void Speechbubble::Prepare(const std::string& textToSpeak, const std::string& name) {
    PreparedSpeech& speech = PreparedFor(textToSpeak, name);
    if (started) LayOut(speech);
}

// Text and name together are the key. A new entry is only split here, not measured, because this
// may run before onStart has found the label. The returned reference lasts until the next new
// entry, since growth can move the vector's contents.
Speechbubble::PreparedSpeech& Speechbubble::PreparedFor(const std::string& textToSpeak, const std::string& name) {
    for (PreparedSpeech& speech : preparedSpeeches)
        if (speech.text == textToSpeak && speech.name == name) return speech;
    // A new speech moves the others: the one showing keeps its place by index.
    PreparedSpeech& speech = preparedSpeeches.emplace_back();
    speech.text = textToSpeak;
    speech.name = name;
    speech.pages = splitText(textToSpeak, '|');
    return speech;
}

// Wraps and measures the pages and the name tag, and skips the work while width, font size, line
// spacing, direction and language are unchanged. The entry on show has lent its pages to
// textArray, so they are read from there. Without a label nothing is stored, and a later call
// tries again.
void Speechbubble::LayOut(PreparedSpeech& speech) {
    Label* label = speechText.get();
    if (!label) return;
    const Localisation& loc = Engine::current().localisation();
    const bool rtl = loc.isRightToLeft();
    const RectTransform* box = label->node().getComponent<RectTransform>();
    const float width = box ? box->size().x : 600;
    if (speech.width == width && speech.fontSize == label->fontSize && speech.lineSpacing == label->lineSpacing &&
        speech.rightToLeft == rtl && speech.language == loc.currentLanguage())
        return;
    speech.width = width;
    speech.fontSize = label->fontSize;
    speech.lineSpacing = label->lineSpacing;
    speech.rightToLeft = rtl;
    speech.language = loc.currentLanguage();

    // Measured with the label itself, which gets its text back afterwards.
    const std::vector<std::string>& pages = shownSpeech >= 0 && &speech == &preparedSpeeches[static_cast<size_t>(shownSpeech)]
                                                ? textArray
                                                : speech.pages;
    std::string shown = label->text;
    speech.wrappedPages.clear();
    speech.pageHeights.clear();
    size_t longest = label->text.capacity();
    for (const std::string& page : pages) {
        label->text = wrapTextToWidth(page, width, static_cast<float>(label->fontSize), rtl);
        speech.pageHeights.push_back(label->preferredSize().y);
        longest = std::max(longest, label->text.size());
        speech.wrappedPages.push_back(label->text);
    }
    label->text = std::move(shown);
    // Reserved after the move, which may replace the label's buffer. The room covers the longest
    // wrapped page, so showing one later need not allocate.
    label->text.reserve(longest);
    if (VoiceController* voice = VoiceController::instance.get())
        for (const std::string& page : pages) voice->textBeingSpoken.reserve(page.size());

    if (Label* tag = nameText.get(); tag && !speech.name.empty()) {
        std::string tagShown = tag->text;
        speech.displayName = loc.termForDisplay(speech.name);
        tag->text = speech.displayName;
        speech.nameWidth = tag->preferredSize().x;
        tag->text = std::move(tagShown);
        tag->text.reserve(speech.displayName.size());
    }
}

void Speechbubble::update() {
    FitToScreen();
    if (active) {
        if (!activeDoOnce) {
            activeDoOnce = true;
            SetBubbleShown(true);
            if (MusicHandlerScript* music = MusicHandlerScript::instance.get()) music->targetVolume = 0.3f;
        }
        if (followTransform && tail && tail->node().activeSelf()) PointTail();

        bool advance = false;
        if (tapToCont) {
            RectTransform* next = nextButton.get();
            if (tapDelay > 0) {
                // Only Speak sets the delay, so it holds back the first tap of a speech, and later
                // pages take one at once.
                tapDelay -= RootScript::timescaleUnscaled;
                if (next) {
                    next->anchoredPosition = nextButtonStartPos;
                    next->node().setLocalScale(Vec3::one() * 0.2f);
                }
            } else if (next) {
                const float t = static_cast<float>(Engine::current().time().time());
                // The arrow sways between its rest position and 20 units to the left of it.
                next->anchoredPosition.x = nextButtonStartPos.x - 10 + std::sin(4 * t) * 10;
                next->node().setLocalScale(Vec3::one() * Dampen::Damp(1.0f, next->node().localScale().x, 0.3f));
            }
            // A tap an interface button took (the pause menu's Resume) is the button's, not the reader's.
            if (RootScript::tap && tapDelay <= 0 && !Button::claimedTapThisFrame()) {
                if (next) next->node().setLocalScale(Vec3::one() * 1.8f);
                advance = true;
            }
        } else if (timer > 0) {
            // This runs on scaled time, so a timescale of zero holds the page.
            timer -= RootScript::timescale;
        } else {
            advance = true;
        }

        if (advance) {
            // With three pages, curText 0 and 1 lead to another page and 2 ends the speech.
            if (curText + 1 < static_cast<int>(textArray.size())) {
                ShowNextPage();
            } else {
                if (VoiceController* voice = VoiceController::instance.get()) voice->stopVoice();
                RootScript::tap = false;  // the closing tap does not also shoot
                active = false;
            }
        }
        return;
    }
    // Closing waits for the update after active was cleared. A Speak call in between sets active
    // again, so the bubble stays up and the music does not swell for a moment between two
    // speeches.
    if (activeDoOnce) {
        activeDoOnce = false;
        SetHeroInput(!dontAllowPlayerInputAfterSpeechBubbleFinsihed);
        if (MusicHandlerScript* music = MusicHandlerScript::instance.get()) music->targetVolume = 1;
        SetBubbleShown(false);
        if (RectTransform* outline = tailOutline.get()) outline->node().setActive(false);
    }
}

// Stretches and turns the tail so that it spans from the bubble to the speaker. followTransform
// must be set, which update checks before the call.
void Speechbubble::PointTail() {
    Engine& engine = Engine::current();
    RootScript* root = RootScript::rootInstance.get();
    Camera* camera = root ? root->mainCamera.get() : nullptr;
    RectTransform* t = tail.get();
    if (!camera || !t) return;
    const Vec3 speaker = camera->worldToScreenPoint(followTransform->position());
    const Vec2 p{speaker.x, speaker.y};
    const float w = static_cast<float>(engine.screen().width()), h = static_cast<float>(std::max(1, engine.screen().height()));

    Vec2 at = t->screenPosition();
    // The new x depends on the last one, so the tail settles over several frames. With w = 1000
    // and the speaker at 700, a tail at 400 goes to 550, then 475, and closes in on 500.
    at.x = w / 2.5f - 0.5f * (at.x - p.x);
    t->setScreenPosition(at);
    const Vec2 up = t->screenPosition() - p;
    // The 90 degrees come off because the tail's length runs along its vertical axis: with the
    // speaker straight below, 90 - 90 leaves it unrotated.
    const float degrees = std::atan2(up.y, up.x) * 57.29578f - 90;
    t->node().setLocalEulerAngles({0, 0, degrees});
    // A distance of half the screen height becomes 250 units at every resolution.
    t->setSizeWithCurrentAnchors(RectAxis::Vertical, up.length() / h * 500);

    if (RectTransform* outline = tailOutline.get()) {
        // The outline is a node of its own outside the bubble, so place, angle and size are copied
        // from the tail, a tenth larger to leave a rim.
        outline->setScreenPosition(t->screenPosition());
        outline->node().setLocalEulerAngles({0, 0, degrees});
        outline->setSizeWithCurrentAnchors(RectAxis::Horizontal, t->size().x * 1.1f);
        outline->setSizeWithCurrentAnchors(RectAxis::Vertical, t->size().y * 1.1f);
    }
}

// Hiding leaves the outline alone, so callers switch it off themselves. Showing turns it on only
// together with an active tail.
void Speechbubble::SetBubbleShown(bool shown) {
    for (RectTransform* r : {speechBubble.get(), speechBubbleShadow.get()})
        if (r) r->node().setActive(shown);
    if (shown)
        if (RectTransform* outline = tailOutline.get()) outline->node().setActive(tail && tail->node().activeSelf());
}

void Speechbubble::SetHeroInput(bool allowed) {
    // Without a hero in the scene the request is dropped, not kept for later.
    if (PlayerScript* hero = PlayerScript::playerScriptInstance.get()) hero->allowPlayerInput = allowed;
}

void Speechbubble::FitToScreen() {
    const Screen& screen = Engine::current().screen();
    // update calls this every frame, so a resized or turned screen is followed. LayOut picks up a
    // changed text width when the next page is shown.
    if (RectTransform* rect = node().getComponent<RectTransform>()) fitToReferenceHeight(*rect, screen, screen.safeArea());
}

}  // namespace ht
