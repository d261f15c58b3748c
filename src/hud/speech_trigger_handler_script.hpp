#pragma once
// A placed speech trigger: when the hero enters its box (or its optional input signal comes
// on) it speaks its SpeechTriggerScript entries one after another in the level's bubble, keeps
// their companions shown while each speaks, then turns its own signal on and switches its node
// off. Entering it while another trigger's speech shows only arms it: its first speech starts
// when the bubble is free.

#include <vector>

#include "platform/physics2d.hpp"

namespace ht {

class IOScript;
class SpeechTriggerScript;

class SpeechTriggerHandlerScript : public Component {
public:
    HT_COMPONENT(SpeechTriggerHandlerScript)
    /// A signal that starts the speeches as well as the hero entering (none: only the hero).
    Handle<IOScript> optionalInputTrigger;
    /// Scaled frames between the start and the first speech.
    float appearDelay = 0;
    /// The hero's input stays off through every speech and after the last.
    bool alwaysDisablePlayerInput = false;
    /// After the last speech the hero's input comes back (and stays allowed after bubbles).
    bool allowPlayerInputAfterAllSpeeches = false;

    Handle<BoxCollider2D> theCollider;
    /// On after the last speech.
    Handle<IOScript> ioOutput;
    std::vector<Handle<SpeechTriggerScript>> speechScripts;
    /// The entry being spoken, −1 before the first.
    int curSpeechScript = -1;
    bool activated = false;

    /// Starts the next entry: its companions appear, its pages are gathered and spoken.
    void NextSpeech();
    /// The pages of a speech: the terms id_0, id_1, … up to the first missing number, joined
    /// by "|"; right-to-left terms prepared for display in lines of at most 55 characters.
    static std::string GatherPages(const std::string& locStringID);
    /// The pages of each entry and the id they were gathered for, gathered when the level
    /// starts (again if the language or an entry's id changes).
    std::vector<std::string> gatheredPages, gatheredIds;
    std::string gatheredLanguage;
    /// Gathers every entry's pages and lets the bubble lay them out.
    void GatherAllPages();

    void onStart() override;
    void onTriggerEnter(Collider2D& other) override;
    void update() override;
};

}  // namespace ht
