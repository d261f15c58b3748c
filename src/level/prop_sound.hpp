#pragma once
// One clip of a list, picked at random, played with a random pitch and volume: the props' impact,
// break and tangle sounds.

#include <string>
#include <vector>

#include "platform/audio.hpp"
#include "platform/engine.hpp"

namespace ht {

/// Pitch and volume ranges (both ends included) and a delay in seconds before the sound starts.
struct SoundVariation {
    float pitchMin = 1, pitchMax = 1, volumeMin = 1, volumeMax = 1, delay = 0;
};

/// Plays a random clip of clips on source (its own clip for an empty list).
inline void PlayVaried(AudioSource* source, const std::vector<std::string>& clips, SoundVariation v) {
    if (!source) return;
    Random& random = Engine::current().random();
    if (!clips.empty())
        source->clip = clips[static_cast<size_t>(random.range(0, static_cast<int>(clips.size()) - 1))];
    source->pitch = random.range(v.pitchMin, v.pitchMax);
    source->volume = random.range(v.volumeMin, v.volumeMax);
    if (v.delay > 0) source->playDelayed(v.delay);
    else source->play();
}

}  // namespace ht
