#pragma once
// The babble voice: while a page of speech is shown, the speaker's looping babble clip plays
// with a pitch and volume that follow the characters being read (18 a second), falls silent
// at spaces and punctuation, slows at sentence ends, and rises (a question) or falls (a
// statement) over the text, with a vibrato that widens towards the end. One per level.

#include <string>

#include "platform/audio.hpp"

namespace ht {

class VoiceController : public Component {
public:
    HT_COMPONENT(VoiceController)
    static Handle<VoiceController> instance;

    /// The page being read, as code points.
    std::u32string textBeingSpoken;
    /// The current speaker's babble.
    Handle<AudioSource> voice;
    /// Position in the text, in characters.
    float voiceTimer = 0;
    /// Added to every target pitch (the height of this level's voices).
    float voicePitchOffset = 0;
    /// How far the characters spread the pitch.
    float voicePitchRange = 1;
    /// Strength of the vibrato.
    float voicePitchWobbleMultiplier = 1;
    float voiceTargetPitch = 0.5f;
    float voiceTargetVolume = 0;
    char32_t curVoiceChar = 0;
    /// Length of the text in characters.
    float voiceLength = 0;
    /// The text ends with "?": the pitch stays high to the end.
    bool isQuestion = false;
    /// Scaled seconds of the last pitch and volume change.
    float timestamp = 0;
    bool doSpeak = false;

    /// Starts reading speechText (UTF-8) with the speaker's looping babble source.
    void Speak(const std::string& speechText, AudioSource* speakerVoice);
    /// Stops the current speaker's sound.
    void stopVoice();

    void onCreate() override { instance = this; }
    void update() override;
};

}  // namespace ht
