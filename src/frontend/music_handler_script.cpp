#include "frontend/music_handler_script.hpp"

#include "core/dampen.hpp"
#include "core/root_script.hpp"
#include "platform/engine.hpp"

namespace ht {

Handle<MusicHandlerScript> MusicHandlerScript::instance;

const FieldTable& MusicHandlerScript::fields() {
    static const FieldTable table = {
        HT_FIELD(MusicHandlerScript, musicTracks),      HT_FIELD(MusicHandlerScript, motorcycleMusic),
        HT_FIELD(MusicHandlerScript, storyMusic),       HT_FIELD(MusicHandlerScript, curTrack),
        HT_FIELD(MusicHandlerScript, playedHalfClip),   HT_FIELD(MusicHandlerScript, loopedAtleastOnce),
        HT_FIELD(MusicHandlerScript, targetVolume),     HT_FIELD(MusicHandlerScript, newSongFadeUp),
    };
    return table;
}

void MusicHandlerScript::onCreate() {
    Engine& engine = Engine::current();
    // Every handler takes its draw, also one that goes at once because the map's plays on: the
    // level's random numbers then run the same whether it was loaded alone or reached from the map.
    const int pick = musicTracks.empty() ? 0 : engine.random().range(0, static_cast<int>(musicTracks.size()) - 1);
    if (instance && instance.get() != this) {
        // A level loaded directly brought its own handler: the music must not restart.
        engine.destroyImmediate(node());
        return;
    }
    instance = this;
    engine.keepAcrossLoads(node());
    theAudioSource = node().getComponent<AudioSource>();
    if (musicTracks.empty()) return;
    curTrack = pick;
    if (AudioSource* source = theAudioSource.get()) {
        source->clip = musicTracks[static_cast<size_t>(curTrack)];
        source->volume = 0;
        source->play();
    }
}

void MusicHandlerScript::update() {
    AudioSource* source = theAudioSource.get();
    if (!source) return;
    float half = source->clipLength() * 0.5f;
    if (playedHalfClip && source->time() < half) loopedAtleastOnce = true;
    if (source->time() > half) playedHalfClip = true;
    if (newSongFadeUp < 1) newSongFadeUp = mathf::clamp01(newSongFadeUp + 0.005f * RootScript::timescaleUnscaled);
    source->volume = Dampen::DampUnscaled(targetVolume * newSongFadeUp, source->volume, 0.2f);
}

void MusicHandlerScript::NextSong(bool forceSkip) {
    if (musicTracks.empty() || !(forceSkip || loopedAtleastOnce)) return;
    curTrack = (curTrack + 1) % static_cast<int>(musicTracks.size());
    PlaySong(curTrack);
}

void MusicHandlerScript::PlaySong(int songNr) {
    AudioSource* source = theAudioSource.get();
    if (!source || songNr < 0 || songNr >= static_cast<int>(musicTracks.size())) return;
    const std::string& track = musicTracks[static_cast<size_t>(songNr)];
    if (source->clip == track && source->isPlaying()) return;
    curTrack = songNr;
    source->clip = track;
    newSongFadeUp = 0;
    source->volume = 0;
    source->play();
    playedHalfClip = loopedAtleastOnce = false;
}

void MusicHandlerScript::PlaySpecial(const std::string& clip) {
    AudioSource* source = theAudioSource.get();
    if (!source) return;
    source->clip = clip;
    source->play();
    newSongFadeUp = 1;  // no fade-in for the motorcycle and story pieces
    // Counted as looped: the next NextSong changes the music, the next level change fades it.
    playedHalfClip = loopedAtleastOnce = true;
}

void MusicHandlerScript::PlayMotorcycleSong() { PlaySpecial(motorcycleMusic); }
void MusicHandlerScript::PlayStoryMusic() { PlaySpecial(storyMusic); }

}  // namespace ht
