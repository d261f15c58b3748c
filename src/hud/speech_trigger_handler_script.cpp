/*
 * Steps through the speeches on one node by polling the shared bubble each frame. onStart collects
 * the entries and gathers their pages ahead of time; the hero's entry or the input signal sets
 * activated; update then waits out the delay and calls NextSpeech whenever the bubble is free,
 * until the list ends. The end of a speech is read from the bubble's active flag alone, so
 * whatever clears that flag also moves this handler on.
 */
#include "hud/speech_trigger_handler_script.hpp"

#include "core/root_script.hpp"
#include "hud/speech_trigger_script.hpp"
#include "hud/speechbubble.hpp"
#include "hud/zumbo_script.hpp"
#include "level/io_script.hpp"
#include "player/player_script.hpp"

namespace ht {

const FieldTable& SpeechTriggerHandlerScript::fields() {
    static const FieldTable table = {
        HT_FIELD(SpeechTriggerHandlerScript, optionalInputTrigger),
        HT_FIELD(SpeechTriggerHandlerScript, appearDelay),
        HT_FIELD(SpeechTriggerHandlerScript, alwaysDisablePlayerInput),
        HT_FIELD(SpeechTriggerHandlerScript, allowPlayerInputAfterAllSpeeches),
        HT_FIELD(SpeechTriggerHandlerScript, curSpeechScript),
        HT_FIELD(SpeechTriggerHandlerScript, activated),
    };
    return table;
}

namespace {
void setHeroInput(bool allowed) {
    if (PlayerScript* hero = PlayerScript::playerScriptInstance.get()) hero->allowPlayerInput = allowed;
}
}  // namespace

void SpeechTriggerHandlerScript::onStart() {
    std::vector<SpeechTriggerScript*> entries;
    node().getComponents(entries);
    speechScripts.assign(entries.begin(), entries.end());
    curSpeechScript = -1;
    theCollider = node().getComponent<BoxCollider2D>();
    ioOutput = node().getComponent<IOScript>();
    GatherAllPages();
}

// gatheredIds and gatheredPages stay index for index with speechScripts, which is why a dead
// handle adds empty strings instead of being skipped.
void SpeechTriggerHandlerScript::GatherAllPages() {
    gatheredLanguage = Engine::current().localisation().currentLanguage();
    gatheredPages.clear();
    gatheredIds.clear();
    for (const Handle<SpeechTriggerScript>& handle : speechScripts) {
        SpeechTriggerScript* entry = handle.get();
        gatheredIds.push_back(entry ? entry->locStringID : std::string());
        gatheredPages.push_back(entry ? GatherPages(entry->locStringID) : std::string());
        if (Speechbubble* bubble = Speechbubble::instance.get(); bubble && entry && !gatheredPages.back().empty())
            bubble->Prepare(gatheredPages.back(), entry->nameOfSpeaker);
    }
}

void SpeechTriggerHandlerScript::onTriggerEnter(Collider2D& other) {
    PlayerScript* hero = PlayerScript::playerScriptInstance.get();
    if (!hero || &other.node() != &hero->node()) return;
    activated = true;
    if (!theCollider) theCollider = node().getComponent<BoxCollider2D>();
    // With the box off, the hero cannot enter a second time while the speeches wait or run.
    if (BoxCollider2D* box = theCollider.get()) box->setEnabled(false);
}

void SpeechTriggerHandlerScript::update() {
    if (!activated) {
        // The signal is only polled until it has been on once; its going off later does not stop
        // the speeches.
        if (!SignalOn(optionalInputTrigger)) return;
        activated = true;
    }
    if (RootScript::framesRendered <= 2) return;

    if (appearDelay > 0) {
        SpeechTriggerScript* first = speechScripts.empty() ? nullptr : speechScripts.front().get();
        // The hero is already held during the delay if the first speech will hold him too, so he
        // cannot walk on before the bubble opens.
        if (first && first->tapToContinue && !first->allowMovementDuringSpeech) setHeroInput(false);
        appearDelay -= RootScript::timescale;
        return;
    }

    Speechbubble* bubble = Speechbubble::instance.get();
    // A bubble busy with another trigger's speech holds this one here. Without any bubble the
    // entries pass one per frame and the output signal still comes on.
    if (!bubble || !bubble->active) {
        if (curSpeechScript + 1 < static_cast<int>(speechScripts.size())) {
            NextSpeech();
        } else {
            SetSignal(ioOutput, true);
            if (allowPlayerInputAfterAllSpeeches) {
                // The bubble's closing update may run before or after this one. Clearing the flag
                // covers a closing still to come, and setting the input covers one that has
                // already switched it off.
                Speechbubble::dontAllowPlayerInputAfterSpeechBubbleFinsihed = false;
                setHeroInput(true);
            }
            node().setActive(false);
            return;
        }
    }
    // Repeated each frame for the current entry, which may be the one NextSpeech has just started.
    if (curSpeechScript >= 0)
        if (SpeechTriggerScript* entry = speechScripts[static_cast<size_t>(curSpeechScript)].get())
            for (ZumboScript* companion : {entry->showZumbo.get(), entry->showAdditionalZumbo.get()})
                if (companion) companion->doShow = true;
}

// For the id "intro" with terms intro_0 and intro_1 the result is "first|second"; without intro_0
// it is empty, whatever higher numbers exist.
std::string SpeechTriggerHandlerScript::GatherPages(const std::string& locStringID) {
    const Localisation& loc = Engine::current().localisation();
    std::string text;
    for (int i = 0;; ++i) {
        const std::string key = locStringID + "_" + std::to_string(i);
        if (!loc.hasTerm(key)) break;
        if (i > 0) text += "|";
        text += loc.termForDisplay(key, 55);
    }
    return text;
}

// The caller must have checked that another entry exists. The position advances before anything
// can fail, so a dead or textless entry is passed over at the next frame instead of being tried
// forever.
void SpeechTriggerHandlerScript::NextSpeech() {
    curSpeechScript += 1;
    SpeechTriggerScript* entry = speechScripts[static_cast<size_t>(curSpeechScript)].get();
    if (!entry) return;
    const size_t index = static_cast<size_t>(curSpeechScript);
    // Normally the pages gathered in onStart are used; a changed language or id gathers all
    // entries again, so the index below is valid either way.
    if (gatheredLanguage != Engine::current().localisation().currentLanguage() || index >= gatheredPages.size() ||
        gatheredIds[index] != entry->locStringID)
        GatherAllPages();
    const std::string& pages = gatheredPages[index];
    if (pages.empty()) {
        // Nothing to say: the next entry (or the end) follows at the next frame.
        Engine::current().log().info("Speech trigger " + node().path() + " has no text for \"" + entry->locStringID + "\"");
        return;
    }
    for (ZumboScript* companion : {entry->showZumbo.get(), entry->showAdditionalZumbo.get()})
        if (companion) companion->DoActivate();
    if (Speechbubble* bubble = Speechbubble::instance.get())
        bubble->Speak(pages, entry->nameOfSpeaker, entry->followTransform.get(),
                      entry->tapToContinue, entry->initialTapDelay, entry->allowMovementDuringSpeech,
                      entry->speakingVoice.get());
    // Must follow Speak, which sets the hero's input by its own rule. The flag on the next line
    // makes the bubble leave the input off when it closes.
    if (alwaysDisablePlayerInput) setHeroInput(false);
    Speechbubble::dontAllowPlayerInputAfterSpeechBubbleFinsihed = alwaysDisablePlayerInput;
}

}  // namespace ht
