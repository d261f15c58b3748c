/*
 * Stops the shared voice and clears the shared bubble's active flag; the bubble does its closing
 * work itself, in its next update.
 */
#include "hud/speech_stopper_script.hpp"

#include "hud/speechbubble.hpp"
#include "hud/voice_controller.hpp"

namespace ht {

const FieldTable& SpeechStopperScript::fields() {
    static const FieldTable table = {};
    return table;
}

void SpeechStopperScript::onTriggerEnter(Collider2D& /*other*/) {
    if (VoiceController* voice = VoiceController::instance.get()) voice->stopVoice();
    if (Speechbubble* bubble = Speechbubble::instance.get()) bubble->active = false;
}

}  // namespace ht
