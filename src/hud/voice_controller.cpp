/*
 * Turns a page of text into a moving pitch and volume for a looping clip. Speak() stores the text
 * and starts the clip silent; update() then moves voiceTimer through the text, derives targets
 * from the character there and eases the source towards them. At the last character it stops the
 * clip and clears doSpeak, so later updates do nothing until the next Speak().
 */
#include "hud/voice_controller.hpp"

#include <cmath>

#include "core/dampen.hpp"
#include "core/root_script.hpp"
#include "platform/localisation.hpp"

namespace ht {

Handle<VoiceController> VoiceController::instance;

const FieldTable& VoiceController::fields() {
    static const FieldTable table = {
        HT_FIELD(VoiceController, voiceTimer),
        HT_FIELD(VoiceController, voicePitchOffset),
        HT_FIELD(VoiceController, voicePitchRange),
        HT_FIELD(VoiceController, voicePitchWobbleMultiplier),
        HT_FIELD(VoiceController, voiceTargetPitch),
        HT_FIELD(VoiceController, voiceTargetVolume),
        HT_FIELD(VoiceController, voiceLength),
        HT_FIELD(VoiceController, isQuestion),
        HT_FIELD(VoiceController, timestamp),
        HT_FIELD(VoiceController, doSpeak),
    };
    return table;
}

void VoiceController::Speak(const std::string& speechText, AudioSource* speakerVoice) {
    decodeUtf8Into(speechText, textBeingSpoken);
    voiceLength = static_cast<float>(textBeingSpoken.size());
    isQuestion = !textBeingSpoken.empty() && textBeingSpoken.back() == U'?';
    voice = speakerVoice;
    if (speakerVoice) {
        speakerVoice->volume = 0;
        speakerVoice->play();
    }
    // An empty page has nothing to read (and no character to look at).
    doSpeak = !textBeingSpoken.empty();
    voiceTimer = 0;
}

void VoiceController::stopVoice() {
    if (AudioSource* source = voice.get()) source->stop();
}

void VoiceController::update() {
    AudioSource* source = voice.get();
    if (!doSpeak || !source) return;
    const float f = RootScript::timescale;
    voiceTimer += 0.3f * f;
    bool ended = false;
    if (voiceTimer >= voiceLength - 1) {
        doSpeak = false;
        source->stop();
        voiceTimer = voiceLength - 1;
        ended = true;
    }

    // Halves round to the even neighbour; the index stays inside the text however short it is.
    const int last = static_cast<int>(textBeingSpoken.size()) - 1;
    int index = static_cast<int>(std::nearbyint(voiceTimer));
    index = index < 0 ? 0 : (index > last ? last : index);
    curVoiceChar = textBeingSpoken[static_cast<size_t>(index)];
    // With range 1, 'a' (97) gives 1 + 97/150 ≈ 1.65, and so a target volume of about 0.83; code
    // 150 wraps round to 1.
    voiceTargetPitch = 1 + static_cast<float>(curVoiceChar % 150) / 150 * voicePitchRange;

    const bool sentenceEnd = curVoiceChar == U'.' || curVoiceChar == U'?' || curVoiceChar == U'!';
    if (curVoiceChar == U' ' || sentenceEnd || ended) {
        voiceTargetVolume = 0;
        // Taking back part of the 0.3 step leaves 0.1 a scaled frame on a sentence mark and 0.25
        // on a space, which makes the pauses.
        if (sentenceEnd) voiceTimer -= 0.2f * f;
        else if (curVoiceChar == U' ') voiceTimer -= 0.05f * f;
    } else {
        voiceTargetVolume = voiceTargetPitch / 5 + 0.5f;
    }
    voiceTargetPitch += voicePitchOffset;

    const float t = static_cast<float>(Engine::current().time().time());
    // The second test lets through a clock that has gone back below timestamp; otherwise the voice
    // would freeze until it caught up.
    if (t - timestamp >= 0.0125f || t < timestamp) {
        float k = voiceLength > 0 ? voiceTimer / voiceLength : 0;
        // A statement slides from factor 1.2 towards 0.7; for a question k clamps to 0 and the
        // factor stays 1.2.
        if (isQuestion) k -= 1;
        k = mathf::clamp01(k);
        float p = Dampen::Damp(voiceTargetPitch * mathf::lerp(1.2f, 0.7f, k), source->pitch, 0.7f);
        source->volume = Dampen::Damp(voiceTargetVolume, source->volume, 0.4f);
        float along = voiceLength > 0 ? voiceTimer / voiceLength : 0;
        // The vibrato can push a low pitch below zero; fabs keeps it from going negative.
        source->pitch = std::fabs(p + voicePitchWobbleMultiplier * std::sin(50 * t) * (0.25f + 0.25f * along));
        timestamp = t;
    }
    RootScript* root = RootScript::rootInstance.get();
    if (root && root->paused) source->volume = 0;
}

}  // namespace ht
