/*
 * Lists the nine fields of a speech entry in a table that is built on the first call and returned
 * by reference afterwards; the values are used by the handler that speaks the entries.
 */
#include "hud/speech_trigger_script.hpp"

#include "hud/zumbo_script.hpp"

namespace ht {

const FieldTable& SpeechTriggerScript::fields() {
    static const FieldTable table = {
        HT_FIELD(SpeechTriggerScript, locStringID),
        HT_FIELD(SpeechTriggerScript, nameOfSpeaker),
        HT_FIELD(SpeechTriggerScript, followTransform),
        HT_FIELD(SpeechTriggerScript, tapToContinue),
        HT_FIELD(SpeechTriggerScript, allowMovementDuringSpeech),
        HT_FIELD(SpeechTriggerScript, initialTapDelay),
        HT_FIELD(SpeechTriggerScript, showZumbo),
        HT_FIELD(SpeechTriggerScript, showAdditionalZumbo),
        HT_FIELD(SpeechTriggerScript, speakingVoice),
    };
    return table;
}

}  // namespace ht
