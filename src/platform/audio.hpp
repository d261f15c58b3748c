#pragma once
// Audio as data: the mixer with exposed parameters and snapshots, clips and sources.
// The headless backend keeps these values and plays nothing; the desktop backend plays them.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/component.hpp"

namespace ht {

/// A mixer resource ("Master"): exposed parameters in dB (pitch as a factor) and snapshots,
/// named sets of parameter values that the mixer moves to over a given time. Transitions
/// run on unscaled time, so they also run while the game's time is stopped.
class AudioMixer {
public:
    explicit AudioMixer(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

    void addParameter(const std::string& name, float value);
    bool hasParameter(const std::string& name) const { return params_.count(name) != 0; }
    /// Sets an exposed parameter; it then stays off any running snapshot transition.
    bool setFloat(const std::string& name, float value);
    /// The parameter's current value; false when there is no such parameter.
    bool getFloat(const std::string& name, float& value) const;
    float getFloat(const std::string& name) const;

    void addSnapshot(const std::string& name, std::map<std::string, float> values);
    bool hasSnapshot(const std::string& name) const { return snapshots_.count(name) != 0; }
    /// Moves the snapshot's parameters linearly from their current values over seconds.
    void transitionTo(const std::string& snapshot, float seconds);
    /// The snapshot the mixer is moving to or rests at ("" before any transition).
    const std::string& currentSnapshot() const { return current_; }
    float transitionProgress() const { return duration_ <= 0 ? 1 : elapsed_ / duration_; }
    const std::map<std::string, float>& parameters() const { return params_; }

    /// Engine-side: advances the transition by unscaled seconds.
    void advance(float unscaledSeconds);

private:
    std::string name_;
    std::map<std::string, float> params_;
    std::map<std::string, std::map<std::string, float>> snapshots_;
    /// Where a parameter's transition started, and whether it was set directly since.
    struct Blend {
        float from = 0;
        bool overridden = false;
    };
    std::map<std::string, Blend> blends_;  // one per parameter
    bool transitioning_ = false;
    std::string current_;
    float elapsed_ = 0, duration_ = 0;
};

/// Converts a mixer level in dB to a linear gain (-80 dB and below is silence).
float decibelsToGain(float db);

/// Which mixer group a source plays through: sound effects follow "SFXPitch" and
/// "SFXVolume", music follows "MusicVolume" only.
enum class AudioGroup { SoundEffects, Music };

/// Plays a clip (by name, a file under content/audio). Fields: "clip", "volume", "pitch",
/// "loop", "playOnCreate", "music" (true: the music group).
class AudioSource : public Component {
public:
    HT_COMPONENT(AudioSource)
    std::string clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool playOnCreate = false;
    bool music = false;

    void play();
    /// Starts after delaySeconds of unscaled time.
    void playDelayed(float delaySeconds);
    void stop();
    void pause() { paused_ = true; }
    bool isPlaying() const { return playing_ && delay_ <= 0 && !paused_; }
    /// Playback position in seconds within the clip.
    float time() const { return time_; }
    void setTime(float seconds);
    /// Length of the clip in seconds (0 when there is none).
    float clipLength() const;
    AudioGroup group() const { return music ? AudioGroup::Music : AudioGroup::SoundEffects; }
    /// Increases on every play(), so a backend can tell a restart from a continuation.
    unsigned playCount() const { return playCount_; }

    void onCreate() override;
    void animationStep() override;

private:
    bool playing_ = false, paused_ = false;
    float delay_ = 0;
    float time_ = 0;
    unsigned playCount_ = 0;
};

/// The clip library: lengths (and, for the desktop backend, samples) by clip name.
class AudioClips {
public:
    /// Clips come from audioDir, else from the build's folder of synthesised clips; the
    /// lengths of all of them are read at once.
    explicit AudioClips(std::string audioDir);
    /// Length in seconds of the clip's file (0 when missing or unreadable).
    float length(const std::string& name);
    /// content/audio/<name>.wav or .ogg, or the synthesised clip of that name when only it
    /// exists (content/audio/<name>.wav when there is none).
    std::string pathOf(const std::string& name) const;
    /// Forgets which clips were missing, so that files that arrived since are read (the
    /// browser fetches the music after the game has started).
    void forgetMissing();

private:
    std::string dir_;
    std::string generatedDir_;  // empty when the build made none
    std::map<std::string, float> lengths_;
};

}  // namespace ht
