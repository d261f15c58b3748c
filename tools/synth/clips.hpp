#pragma once
// The clips the game names, each made by a recipe.

#include <string>
#include <vector>

#include "dsp.hpp"

namespace synth {

struct Clip {
    std::string name;  // path under the audio folder, without ".wav" or ".ogg"
    Buffer samples;
};

/// A 16-bit mono WAV at kRate.
bool writeWav(const std::string& path, const Buffer& samples);
/// A mono Ogg Vorbis file at kRate; quality from -0.1 to 1 (libvorbis's variable bit rate).
bool writeOgg(const std::string& path, const Buffer& samples, float quality);

/// Short effects: impacts, woosh, explosion, menu and multiplier blips, the missile loop, the
/// hero's jumps, landings (ordinary, wood, fence), weapon shots and heartbeat.
void makeSoundEffects(std::vector<Clip>& out);
/// The props' and switches' effects: crates breaking, canisters, switch clicks, ticks, doors.
void makePropSoundEffects(std::vector<Clip>& out);
/// The riding stages' effects: engine loops, tyre skid, bomb launcher, smashed obstacles.
void makeRidingSoundEffects(std::vector<Clip>& out);
/// The characters' looping babble voices, one per speaker: the companion, the hero, a gunman.
void makeVoices(std::vector<Clip>& out);
/// The level furniture's effects: glass, wire, ricochets, pickups, pulley and scrape loops.
void makeObjectSoundEffects(std::vector<Clip>& out);
/// Looping music pieces: three level tracks, the motorcycle piece and the story piece.
void makeMusic(std::vector<Clip>& out);

}  // namespace synth
