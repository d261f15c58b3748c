#pragma once
// Plays the engine's audio sources through OpenAL: one OpenAL source per live AudioSource,
// gains and pitches from the "Master" mixer, clips decoded once and cached.

#include <memory>

namespace ht {

class Engine;
class Log;
class AudioSource;

class OpenAlAudio {
public:
    OpenAlAudio();
    ~OpenAlAudio();
    OpenAlAudio(const OpenAlAudio&) = delete;
    OpenAlAudio& operator=(const OpenAlAudio&) = delete;

    /// Opens the named output device (nullptr: the default one). On failure logs one line
    /// and returns false; every later call is then a no-op and the game plays silently.
    bool open(Log& log, const char* deviceName = nullptr);
    /// Opens a loopback device that renders only when asked (tests); stereo at sampleRate Hz.
    bool openLoopback(int sampleRate);
    bool isOpen() const;
    /// Loopback only: mixes the next frames into interleaved stereo floats in -1..1.
    void render(float* interleavedStereo, int frames);
    /// Once per frame after Engine::step: starts, stops and updates the OpenAL sources.
    void sync(Engine& engine);
    /// Forgets which clips were missing: the next sync reads files that arrived since (the
    /// browser's music) and starts what was playing silently from its current position.
    void forgetMissing();
    /// Releases every source, buffer and the device.
    void close();

    /// Seconds into the clip that OpenAL is playing for the component (-1: none playing).
    float playbackOffset(const AudioSource& source) const;
    /// OpenAL sources currently held for components.
    int voiceCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ht
