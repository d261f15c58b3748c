#include "level/movement_audio_script.hpp"

#include "core/dampen.hpp"
#include "core/root_script.hpp"
#include "core/scene_bindings.hpp"
#include "platform/audio.hpp"

namespace ht {

const FieldTable& MovementAudioScript::fields() {
    static const FieldTable table = {
        HT_FIELD(MovementAudioScript, affectPitch),
        HT_FIELD(MovementAudioScript, pitchMultiplier),
        HT_FIELD(MovementAudioScript, inverseVolumeSmoothing),
        HT_FIELD(MovementAudioScript, volumeMultiplier),
        HT_FIELD(MovementAudioScript, maxVolume),
        HT_FIELD(MovementAudioScript, prevPos),
        HT_FIELD(MovementAudioScript, moveAmount),
    };
    return table;
}

void MovementAudioScript::onStart() {
    theAudioSource = RequireComponent<AudioSource>(&node(), "the movement sound");
    // Where it starts counts as standing still, so the first frame does not blare.
    prevPos = node().position().xy();
    if (AudioSource* sound = theAudioSource.get()) {
        sound->volume = 0;
        sound->play();
        // Several of one sound in a level do not play in step.
        sound->setTime(Engine::current().random().range(0.0f, sound->clipLength()));
    }
}

void MovementAudioScript::update() {
    const Vec2 here = node().position().xy();
    const float d = Vec2::distance(here, prevPos);
    moveAmount = d;
    AudioSource* sound = theAudioSource.get();
    if (sound) {
        if (d > 0) {
            // With time stopped a distance says nothing about speed.
            const float ts = RootScript::timescale;
            const float perFrame = ts > 0 ? d / ts : 0;
            sound->volume = Dampen::Damp(mathf::clamp(perFrame * volumeMultiplier, 0, maxVolume), sound->volume,
                                         inverseVolumeSmoothing);
            if (affectPitch) sound->pitch = mathf::clamp(perFrame * 10, 0.4f, 1.4f) * pitchMultiplier;
        } else {
            sound->volume = 0;
        }
    }
    prevPos = here;
}

}  // namespace ht
