#pragma once
// The game's music: a playlist that advances from level to level once a track has looped,
// two special pieces, a slow fade-in for each new track and a volume others steer.
// The one handler survives scene changes.

#include <string>
#include <vector>

#include "platform/audio.hpp"

namespace ht {

class MusicHandlerScript : public Component {
public:
    HT_COMPONENT(MusicHandlerScript)
    static Handle<MusicHandlerScript> instance;

    std::vector<std::string> musicTracks;  // clip names of the playlist
    int curTrack = 0;
    std::string motorcycleMusic;
    std::string storyMusic;
    Handle<AudioSource> theAudioSource;
    bool playedHalfClip = false;
    /// The clip has wrapped around at least once (or a special piece is playing).
    bool loopedAtleastOnce = false;
    /// Volume wanted by the game, 0..1.
    float targetVolume = 1;
    /// Fade-in of the current track, 0..1.
    float newSongFadeUp = 0;

    void SetMusicTargetVolume(float tVol) { targetVolume = tVol; }
    /// Advances the playlist when forced or once the current track has looped.
    void NextSong(bool forceSkip);
    /// Starts playlist track songNr from the beginning, unless it is already the one playing.
    void PlaySong(int songNr);
    void PlayMotorcycleSong();
    void PlayStoryMusic();

    void onCreate() override;
    void update() override;

private:
    void PlaySpecial(const std::string& clip);
};

}  // namespace ht
