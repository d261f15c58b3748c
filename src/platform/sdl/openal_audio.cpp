/*
 * Plays the scene's audio components through OpenAL, on a sound device or into memory through a
 * loopback device. Each sync reads the mixer's levels, walks the audio components of the active
 * and persistent scenes, and gives each enabled one a voice whose source is started, stopped,
 * moved or adjusted to match it. Voices not reached in that pass are dropped and their sources
 * pooled. WAV clips sit whole in one shared buffer, while Ogg clips are decoded piece by piece
 * during sync, so sync has to run often enough to keep their queues filled. Everything hangs on
 * one context, made current before OpenAL is called.
 */
#include "platform/sdl/openal_audio.hpp"

#define AL_ALEXT_PROTOTYPES
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/object.hpp"
#include "platform/scene.hpp"
#include "platform/scene_node.hpp"

namespace ht {

namespace {

// The mixer asked for at each sync, and the parameters read from it. Volume and level are both in
// decibels and are added before conversion, so -6 and -4 give -10 dB.
const std::string kMaster = "Master";
const std::string kSfxPitch = "SFXPitch";
const std::string kSfxVolume = "SFXVolume";
const std::string kSfxLevel = "SFXLevel";
const std::string kMusicVolume = "MusicVolume";
const std::string kMusicLevel = "MusicLevel";
const std::string kSfxLowpass = "SFXLowpass";

/// A playback position that differs from the expected one by more than this (seconds) was set.
constexpr double kSeekTolerance = 0.03;

/// A streamed clip (Ogg Vorbis: the music) is decoded a quarter of a second at a time into a
/// ring of buffers that OpenAL plays in turn: 1.5 s ahead, the memory of a few buffers instead
/// of a whole piece, and no wait at the start.
constexpr int kStreamBuffers = 6;
// The count is fixed in frames, so the time a buffer covers follows the clip's rate: at 44 100 Hz
// the same 5512 frames last 0.125 s.
constexpr int kStreamFrames = 5512;  // sample frames per buffer: 0.25 s at 22 050 Hz
/// stb_vorbis's working memory per stream, taken once, so that decoding never allocates.
constexpr int kStreamArenaBytes = 512 * 1024;

// The comparison is case-sensitive, and a text shorter than the tail is rejected first, which
// keeps the subtraction from wrapping below zero.
bool endsWith(const std::string& text, const char* tail) {
    const size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

/// EFX's low-pass is a shelf with its reference at 5 kHz: the high-frequency gain of a
/// first-order low-pass at cutoffHz there; 1 (no filtering) from 20 kHz up.
float lowpassGainHF(float cutoffHz) {
    if (cutoffHz >= 20000) return 1;
    // The floor of 10 Hz keeps the division finite for a zero or negative cutoff. At 5000 Hz the
    // result is 1/√2, about 0.71; at 1000 Hz it is 1/√26, about 0.2.
    float c = std::max(cutoffHz, 10.0f);
    return 1.0f / std::sqrt(1.0f + (5000.0f / c) * (5000.0f / c));
}

// Without a mixer the fallback comes back unchanged, so callers pass the neutral value: 1 for a
// pitch, 0 for decibels.
float parameter(const AudioMixer* mixer, const std::string& name, float fallback) {
    float v = fallback;
    if (mixer) mixer->getFloat(name, v);
    return v;
}

// Numbers are put together byte by byte, lowest first, so neither the host's byte order nor the
// alignment of p matters.
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Describes samples without owning them: data points into the file's bytes, which must outlive it
// until alBufferData has copied them.
struct Pcm {
    ALenum format = 0;
    int rate = 0;
    int frameBytes = 0;
    const unsigned char* data = nullptr;
    std::uint32_t bytes = 0;
};

/// Finds the PCM samples of a RIFF/WAVE file (8 or 16 bit, mono or stereo) in memory.
bool parseWave(const std::vector<unsigned char>& file, Pcm& out) {
    const size_t n = file.size();
    if (n < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0)
        return false;
    int channels = 0, bits = 0;
    bool haveFormat = false;
    // Chunks are walked in file order, and those other than "fmt " and "data" are skipped. The
    // loop needs 8 more bytes each time, enough for a chunk's name and size.
    for (size_t pos = 12; pos + 8 <= n;) {
        const unsigned char* chunk = file.data() + pos;
        std::uint32_t size = le32(chunk + 4);
        size_t body = pos + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || body + 16 > n) return false;
            std::uint16_t tag = le16(chunk + 8);
            // An extensible header keeps its real format in the first two bytes of the sub-format
            // id, 24 bytes into the chunk's body. Only tag 1, plain PCM, is accepted afterwards.
            if (tag == 0xFFFE && size >= 26 && body + 26 <= n) tag = le16(chunk + 8 + 24);  // extensible
            if (tag != 1) return false;
            channels = le16(chunk + 10);
            out.rate = static_cast<int>(le32(chunk + 12));
            bits = le16(chunk + 22);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The samples can't be interpreted before their format is known, so a "data" chunk
            // ahead of "fmt " fails the file.
            if (!haveFormat || out.rate <= 0) return false;
            if (channels == 1 && bits == 8) out.format = AL_FORMAT_MONO8;
            else if (channels == 1 && bits == 16) out.format = AL_FORMAT_MONO16;
            else if (channels == 2 && bits == 8) out.format = AL_FORMAT_STEREO8;
            else if (channels == 2 && bits == 16) out.format = AL_FORMAT_STEREO16;
            else return false;
            out.frameBytes = channels * bits / 8;
            // A size larger than what is left in the file is cut to the bytes present, then to
            // whole frames: 1003 bytes of 16-bit stereo, 4 bytes a frame, become 1000.
            std::uint32_t avail = static_cast<std::uint32_t>(std::min<size_t>(size, n - body));
            out.bytes = avail - avail % static_cast<std::uint32_t>(out.frameBytes);
            out.data = file.data() + body;
            return out.bytes > 0;
        }
        // RIFF chunks start on even offsets, so an odd-sized body is followed by one padding byte
        // that its size doesn't count.
        pos = body + size + (size & 1);
    }
    return false;
}

}  // namespace

// Ownership is split three ways. Clip buffers belong to the clips map, and voices hold only copies
// of their ids. A source belongs to one voice or to freeSources. A stream, with its own buffers,
// belongs to one voice or to spareStreams. Deleting any of these needs the context current.
struct OpenAlAudio::Impl {
    struct Clip {
        ALuint buffer = 0;  // 0: missing, unreadable or streamed
        float seconds = 0;
        bool streamed = false;  // decoded while it plays (from path)
        std::string path;
        bool playable() const { return buffer != 0 || streamed; }
    };

    /// A clip decoded while it plays, into buffers queued on the voice's source in turn.
    struct Stream {
        // The decoder lives inside arena, so arena must keep its place and size while vorbis is
        // open. Streams are held by unique_ptr, which leaves them where they are when a voice
        // moves.
        stb_vorbis* vorbis = nullptr;
        std::string path;  // the file open in vorbis
        std::vector<char> arena = std::vector<char>(kStreamArenaBytes);
        std::vector<std::int16_t> samples;  // one buffer's worth, decoded
        ALuint buffers[kStreamBuffers] = {};
        /// The buffers in the order they were queued, with the first sample frame each holds.
        ALuint queue[kStreamBuffers] = {};
        // Runs parallel to queue: entry i is the first frame of queue[i], with the oldest buffer
        // at 0. Only the first queued entries of both arrays count.
        long queueStart[kStreamBuffers] = {};
        int queued = 0;
        int channels = 0, rate = 0;
        long frames = 0;    // the clip's length in sample frames
        long next = 0;      // the sample frame decoded next
        bool loop = false;
        bool ended = false;  // decoded to the end of a clip that does not loop

        // Closes the decoder only. The OpenAL buffers are deleted by Impl::destroy, while the
        // context still exists.
        ~Stream() { close(); }
        void close() {
            if (vorbis) stb_vorbis_close(vorbis);
            vorbis = nullptr;
            path.clear();
        }
        bool open(const std::string& file) {
            // A stream that already has this file open is reused as it stands, wherever its
            // decoder has got to; restart then seeks to the wanted frame.
            if (vorbis && path == file) return true;
            close();
            stb_vorbis_alloc memory{arena.data(), static_cast<int>(arena.size())};
            int error = 0;
            vorbis = stb_vorbis_open_filename(file.c_str(), &error, &memory);
            if (!vorbis) return false;
            const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
            channels = info.channels;
            rate = static_cast<int>(info.sample_rate);
            frames = static_cast<long>(stb_vorbis_stream_length_in_samples(vorbis));
            // Anything but mono or stereo has no format in fill, and a rate or length of zero
            // would break the arithmetic in restart and position, so such a file counts as
            // unopenable.
            if ((channels != 1 && channels != 2) || rate <= 0 || frames <= 0) {
                close();
                return false;
            }
            samples.resize(static_cast<size_t>(kStreamFrames * channels));
            path = file;
            return true;
        }
        /// Decodes the next stretch into buffer (from the start again at the end of a looping
        /// clip); false when there is nothing left to play.
        bool fill(ALuint buffer, long& startFrame) {
            // Taking the start before decoding ties the buffer to a clip position. For a looping
            // clip of 12 000 frames the buffers start at 0, 5512 and 11 024, the third holding
            // just 976 frames, and the fourth starts at 0 again.
            startFrame = next;
            int got = 0;
            while (got < kStreamFrames && !ended) {
                // The decoder is given room in single samples but answers in frames per channel,
                // hence the multiplication on the way in and none on n.
                int n = stb_vorbis_get_samples_short_interleaved(vorbis, channels, samples.data() + got * channels,
                                                                 (kStreamFrames - got) * channels);
                if (n > 0) {
                    got += n;
                    next += n;
                    continue;
                }
                if (!loop) {
                    ended = true;
                    break;
                }
                stb_vorbis_seek_start(vorbis);
                next = 0;
                // With nothing decoded yet the buffer can simply begin at the clip's start, so its
                // recorded position moves from the end to 0 and decoding goes on.
                if (got == 0) startFrame = 0;
                else break;  // the start comes in the next buffer, so each buffer holds one stretch
            }
            // False leaves the buffer untouched and unqueued. A clip that ends partway through a
            // buffer still returns true, with a shorter one.
            if (got == 0) return false;
            alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples.data(),
                         static_cast<ALsizei>(got * channels * 2), rate);
            return true;
        }
        // The caller keeps queued below kStreamBuffers: restart empties the queue before pushing
        // each buffer once, and pump pushes only after taking one out.
        void push(ALuint source, ALuint buffer, long startFrame) {
            alSourceQueueBuffers(source, 1, &buffer);
            queue[queued] = buffer;
            queueStart[queued] = startFrame;
            ++queued;
        }
        /// Starts over at seconds on the source, with every buffer filled and queued.
        void restart(ALuint source, float seconds) {
            // The source has to be stopped first, since OpenAL refuses to change the buffer of one
            // that is playing. Detaching also frees the buffers for alBufferData, which fails on a
            // buffer still in a queue.
            alSourceStop(source);
            alSourcei(source, AL_BUFFER, 0);  // unqueues everything
            queued = 0;
            ended = false;
            // The position is rounded to a frame and held inside the clip, at most its last frame:
            // 2 s at 22 050 Hz is frame 44 100.
            const long frame = std::clamp(static_cast<long>(std::lround(double(seconds) * rate)), 0L, frames - 1);
            stb_vorbis_seek(vorbis, static_cast<unsigned>(frame));
            next = frame;
            for (ALuint buffer : buffers) {
                long start = 0;
                // A short clip that doesn't loop can run out before all buffers are used. The rest
                // stay idle until the next restart, which goes through the whole set again.
                if (!fill(buffer, start)) break;
                push(source, buffer, start);
            }
            alSourcePlay(source);
        }
        /// Refills what has been played; restarts a source that ran dry while frames were late.
        void pump(ALuint source) {
            ALint processed = 0;
            alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
            // OpenAL hands back played buffers oldest first, so the front of both arrays is
            // dropped in step. With nothing left to decode the buffer isn't queued again, the
            // queue shrinks to 0 and the source stops by itself.
            for (; processed > 0 && queued > 0; --processed) {
                ALuint buffer = 0;
                alSourceUnqueueBuffers(source, 1, &buffer);
                std::memmove(queue, queue + 1, sizeof(ALuint) * static_cast<size_t>(queued - 1));
                std::memmove(queueStart, queueStart + 1, sizeof(long) * static_cast<size_t>(queued - 1));
                --queued;
                long start = 0;
                if (fill(buffer, start)) push(source, buffer, start);
            }
            ALint state = AL_STOPPED;
            alGetSourcei(source, AL_SOURCE_STATE, &state);
            // Checked after refilling, so a source that ran dry resumes with fresh audio. An empty
            // queue means the clip is over and is left alone.
            if (state != AL_PLAYING && queued > 0) alSourcePlay(source);
        }
        /// Seconds into the clip that the source is playing.
        float position(ALuint source) const {
            if (queued == 0 || rate <= 0) return 0;
            ALint offset = 0;
            alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
            // The offset counts from the first queued buffer's start; past the clip's end the
            // loop has started over.
            long frame = queueStart[0] + offset;
            if (frames > 0) frame %= frames;
            return static_cast<float>(frame) / static_cast<float>(rate);
        }
    };

    // One component's link to OpenAL. The gain, pitch, looping and filter kept here are what the
    // source was last told, so update calls OpenAL only for a change; -1 matches no real value and
    // forces the next write.
    struct Voice {
        Handle<AudioSource> component;
        ALuint source = 0;
        std::string clip;  // the clip the buffer belongs to
        Clip data;
        unsigned playCount = 0;
        // Also set when the clip can't be played or no source was free, so that the start isn't
        // tried again at every sync.
        bool playing = false;  // started for the component's current play
        bool music = false;
        float lastTime = 0;        // the component's position at the last sync
        double lastSync = 0;       // unscaled engine time of the last sync
        float gain = -1, pitch = -1;
        int looping = -1;
        ALuint filter = AL_FILTER_NULL;
        std::uint64_t seen = 0;
        std::unique_ptr<Stream> stream;  // a streamed clip's decoder and buffers
    };

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    bool floatOutput = true;
    bool efx = false;
    ALuint lowpass = 0;
    float lowpassHF = 1;
    std::uint64_t frame = 0;

    std::unordered_map<std::string, Clip> clips;  // by file path
    std::vector<Voice> voices;
    std::vector<ALuint> freeSources;
    std::vector<AudioSource*> found;
    std::vector<std::int16_t> scratch;
    std::vector<std::unique_ptr<Stream>> spareStreams;  // kept with their buffers for the next piece

    // A spare stream may still have its last file open, which lets the same piece start again
    // without reopening it. A new one gets its buffers here, so the context must be current.
    std::unique_ptr<Stream> takeStream() {
        if (!spareStreams.empty()) {
            std::unique_ptr<Stream> stream = std::move(spareStreams.back());
            spareStreams.pop_back();
            return stream;
        }
        auto stream = std::make_unique<Stream>();
        alGenBuffers(kStreamBuffers, stream->buffers);
        return stream;
    }
    void giveBack(std::unique_ptr<Stream> stream) {
        if (stream) spareStreams.push_back(std::move(stream));
    }
    void destroy(Stream& stream) {
        stream.close();
        alDeleteBuffers(kStreamBuffers, stream.buffers);
    }

    // Another context may have been made current since the last call, so this one is put back when
    // needed. False means nothing is open, and no OpenAL call may follow.
    bool current() {
        if (!context) return false;
        if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
        return true;
    }

    // On failure this closes the device too and clears both pointers, so callers have nothing left
    // to release.
    bool createContext(const ALCint* attributes) {
        context = alcCreateContext(device, attributes);
        if (!context || !alcMakeContextCurrent(context)) {
            if (context) alcDestroyContext(context);
            context = nullptr;
            alcCloseDevice(device);
            device = nullptr;
            return false;
        }
        // Distance plays no part in loudness: attenuation is off for the whole context, and
        // acquireSource pins each source to the listener.
        alDistanceModel(AL_NONE);
        efx = alcIsExtensionPresent(device, "ALC_EXT_EFX") == ALC_TRUE;
        if (efx) {
            // OpenAL keeps an error until it is read, so an old one is cleared first; otherwise it
            // would be blamed on the filter and turn filtering off.
            alGetError();
            alGenFilters(1, &lowpass);
            alFilteri(lowpass, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
            alFilterf(lowpass, AL_LOWPASS_GAIN, 1);
            alFilterf(lowpass, AL_LOWPASS_GAINHF, 1);
            lowpassHF = 1;
            if (alGetError() != AL_NO_ERROR) efx = false;
        }
        return true;
    }

    // The source goes back to the pool stopped and without buffer or filter, as its next user
    // assumes. Stream buffers must leave the source before the stream is handed on, because they
    // can't be refilled while queued.
    void release(Voice& v) {
        if (v.source) {
            alSourceStop(v.source);
            alSourcei(v.source, AL_BUFFER, 0);
            if (efx) alSourcei(v.source, AL_DIRECT_FILTER, AL_FILTER_NULL);
            freeSources.push_back(v.source);
            v.source = 0;
        }
        if (v.stream) v.stream->queued = 0;
        giveBack(std::move(v.stream));
    }

    // Pooled sources still carry their last user's gain, pitch and looping. start resets the
    // voice's remembered values so that update writes them all again.
    ALuint acquireSource() {
        if (!freeSources.empty()) {
            ALuint s = freeSources.back();
            freeSources.pop_back();
            return s;
        }
        alGetError();
        ALuint s = 0;
        alGenSources(1, &s);
        if (alGetError() != AL_NO_ERROR) return 0;  // out of sources: this one stays silent
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(s, AL_POSITION, 0, 0, 0);
        alSourcef(s, AL_ROLLOFF_FACTOR, 0);
        return s;
    }

    /// A WAV is decoded into a buffer at once; an Ogg Vorbis clip is streamed while it plays.
    Clip load(Engine& engine, const std::string& name, const std::string& path) {
        Clip clip;
        if (endsWith(path, ".ogg")) {
            // The length comes from the engine's clip list and the file isn't opened yet. A length
            // of 0 leaves the clip unplayable.
            clip.seconds = engine.clips().length(name);
            clip.streamed = clip.seconds > 0;
            clip.path = path;
            return clip;
        }
        std::vector<unsigned char> file;
        {
            std::ifstream in(path, std::ios::binary);
            if (in) file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        Pcm pcm;
        alGetError();
        // A file that couldn't be read leaves an empty vector, which parseWave rejects, so missing
        // and malformed files both end as an unplayable clip.
        if (parseWave(file, pcm)) {
            alGenBuffers(1, &clip.buffer);
            alBufferData(clip.buffer, pcm.format, pcm.data, static_cast<ALsizei>(pcm.bytes), pcm.rate);
            // Bytes to frames to seconds: 88 200 bytes of 16-bit mono at 22 050 Hz are 44 100
            // frames, or 2 s.
            clip.seconds = static_cast<float>(pcm.bytes / static_cast<std::uint32_t>(pcm.frameBytes)) /
                           static_cast<float>(pcm.rate);
        }
        if (clip.buffer && alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &clip.buffer);
            clip = Clip{};
        }
        return clip;
    }

    // Failures are stored as well, so a missing file is looked for and logged once, not at each
    // sync, until forgetMissing drops the entry.
    Clip clipFor(Engine& engine, const std::string& name) {
        if (name.empty()) return Clip{};
        std::string path = engine.clips().pathOf(name);
        auto it = clips.find(path);
        if (it != clips.end()) return it->second;
        Clip clip = load(engine, name, path);
        if (!clip.playable()) engine.log().info("Audio: clip \"" + name + "\" is missing or unreadable, it plays silently");
        clips.emplace(std::move(path), clip);
        return clip;
    }

    // The reference lasts only until the next new voice, since growing the vector may move them
    // all. Taking over the current playCount keeps earlier plays from counting as a new one; a
    // component already playing starts because playing is false.
    Voice& voiceFor(AudioSource& c) {
        for (Voice& v : voices)
            if (v.component.get() == &c) return v;
        Voice& v = voices.emplace_back();
        v.component = Handle<AudioSource>(&c);
        v.playCount = c.playCount();
        return v;
    }

    void start(Voice& v, const AudioSource& c) {
        v.playing = true;
        v.lastTime = c.time();
        if (!v.data.playable()) {
            if (v.source) alSourceStop(v.source);
            return;
        }
        if (!v.source) {
            v.source = acquireSource();
            // The source may be new or pooled, so nothing is assumed about its settings. The
            // filter can be taken as none because release clears it.
            v.gain = v.pitch = -1;
            v.looping = -1;
            v.filter = AL_FILTER_NULL;
            if (!v.source) return;
        }
        if (v.data.streamed) {
            if (!v.stream) v.stream = takeStream();
            // Looping on the source would repeat the queued buffers, and they would never count as
            // processed, so pump could refill nothing.
            alSourcei(v.source, AL_LOOPING, AL_FALSE);  // the stream loops itself
            v.looping = AL_FALSE;
            if (!v.stream->open(v.data.path)) {
                alSourceStop(v.source);
                return;
            }
            v.stream->loop = c.loop;
            v.stream->restart(v.source, clampOffset(v, c.time()));
            return;
        }
        // A voice that changes from a streamed clip to a WAV gives up its stream, then the source
        // is stopped so that the single buffer can replace the queue.
        giveBack(std::move(v.stream));
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, static_cast<ALint>(v.data.buffer));
        float offset = c.time();
        if (offset > 0) alSourcef(v.source, AL_SEC_OFFSET, clampOffset(v, offset));
        alSourcePlay(v.source);
    }

    // OpenAL rejects an offset at or past the end, so the limit is a tenth of a millisecond before
    // it: 3.2 s into a 3 s clip becomes 2.9999.
    static float clampOffset(const Voice& v, float seconds) {
        return std::clamp(seconds, 0.0f, std::max(0.0f, v.data.seconds - 1e-4f));
    }

    // The source and any stream stay with the voice for its next start; only release returns them
    // to the pools.
    void stop(Voice& v) {
        v.playing = false;
        if (v.source) alSourceStop(v.source);
    }

    // Brings one voice in line with its component: first the clip, then starting, stopping or
    // seeking, and last the source's settings. Clip and play count are compared with those of the
    // last sync, so a second play of the same clip restarts it.
    void update(Engine& engine, Voice& v, AudioSource& c, float sfxPitch, float sfxGain, float musicGain) {
        // OpenAL plays in real time whatever the game's time scale, so the expected position is
        // worked out from the unscaled clock.
        const double now = engine.time().unscaledTime();
        bool restart = c.playCount() != v.playCount;
        v.playCount = c.playCount();
        if (v.clip != c.clip) {
            v.clip = c.clip;
            v.data = clipFor(engine, v.clip);
            // A clip changed in the middle of a play starts the new one; an idle voice only gets
            // its data ready.
            restart = restart || v.playing;
        }
        v.music = c.music;
        const float pitch = std::max(0.0f, c.music ? c.pitch : c.pitch * sfxPitch);
        if (!c.isPlaying()) {
            if (v.playing || restart) stop(v);
        } else if (restart || !v.playing) {
            start(v, c);
        } else if (v.source && v.data.playable()) {
            // Playback runs on its own; only a position the game set is passed on.
            double expected = v.lastTime + (now - v.lastSync) * pitch;
            // With the last position at 4.00 s, 0.02 s gone by and a pitch of 1.5, 4.03 is
            // expected. A reported 4.05 is left to run, while 4.10 is a seek.
            double diff = c.time() - expected;
            // A loop's jump back to the start isn't a seek: in a 10 s clip, 0.01 against an
            // expected 10.01 differs by -10, which the remainder turns into 0.
            if (c.loop && v.data.seconds > 0) diff = std::remainder(diff, static_cast<double>(v.data.seconds));
            const bool seek = std::fabs(diff) > kSeekTolerance;
            if (v.stream && v.stream->vorbis) {
                v.stream->loop = c.loop;
                if (seek) v.stream->restart(v.source, clampOffset(v, c.time()));
                else v.stream->pump(v.source);
            } else if (seek) {
                alSourcef(v.source, AL_SEC_OFFSET, clampOffset(v, c.time()));
            }
        }
        // Stored on each pass, playing or not, so the next expected position counts from this sync
        // alone.
        v.lastTime = c.time();
        v.lastSync = now;
        if (!v.source) return;

        const float gain = std::max(0.0f, c.volume) * (c.music ? musicGain : sfxGain);
        if (gain != v.gain) alSourcef(v.source, AL_GAIN, v.gain = gain);
        if (pitch != v.pitch) alSourcef(v.source, AL_PITCH, v.pitch = pitch);
        const int looping = c.loop && !v.data.streamed ? AL_TRUE : AL_FALSE;
        if (looping != v.looping) alSourcei(v.source, AL_LOOPING, v.looping = looping);
        // Music is never filtered, and a gain of 1 would change nothing, so the filter is attached
        // only to effects while it does something.
        const ALuint filter = efx && !c.music && lowpassHF < 1 ? lowpass : AL_FILTER_NULL;
        // A filter is copied into the source when set, so a changed one is set again.
        if (filter != v.filter || (filter != AL_FILTER_NULL && filterChanged)) {
            alSourcei(v.source, AL_DIRECT_FILTER, static_cast<ALint>(filter));
            v.filter = filter;
        }
    }

    void collect(Scene& scene) {
        for (int i = 0; i < scene.rootCount(); ++i) scene.root(i)->getComponentsInChildren<AudioSource>(found);
    }

    // True only during a sync in which the shared filter's gain changed. It tells each filtered
    // voice to attach the filter again.
    bool filterChanged = false;
};

OpenAlAudio::OpenAlAudio() : impl_(std::make_unique<Impl>()) {}

OpenAlAudio::~OpenAlAudio() { close(); }

bool OpenAlAudio::isOpen() const { return impl_->context != nullptr; }

void OpenAlAudio::forgetMissing() {
    Impl& m = *impl_;
    // Playable clips stay, since voices may be using their buffers.
    for (auto it = m.clips.begin(); it != m.clips.end();) it = it->second.playable() ? std::next(it) : m.clips.erase(it);
    for (Impl::Voice& v : m.voices)
        if (!v.data.playable()) v.clip.clear();  // looked up again, and restarted if it was playing
}

namespace {
/// Runs fn with stderr silenced: the sound libraries print pages about every backend they
/// try when a machine has no sound card, and the game says so in one line of its own.
/// HT_AUDIO_DEBUG=1 keeps their messages.
template <class Fn>
auto withQuietStderr(Fn fn) {
    const char* debug = std::getenv("HT_AUDIO_DEBUG");
    if (debug && *debug && *debug != '0') return fn();
    // Flushed before and after the switch, so text already buffered still reaches the real stderr
    // and text written by fn goes to /dev/null.
    std::fflush(stderr);
    int saved = ::dup(2);
    int devnull = ::open("/dev/null", O_WRONLY);
    if (saved >= 0 && devnull >= 0) ::dup2(devnull, 2);
    auto result = fn();
    std::fflush(stderr);
    if (saved >= 0) {
        ::dup2(saved, 2);
        ::close(saved);
    }
    if (devnull >= 0) ::close(devnull);
    return result;
}
}  // namespace

// A null deviceName asks OpenAL for its default device. False leaves nothing open, and sync,
// render and playbackOffset then take their silent paths.
bool OpenAlAudio::open(Log& log, const char* deviceName) {
    if (isOpen()) return true;
    Impl& m = *impl_;
    m.device = withQuietStderr([&] { return alcOpenDevice(deviceName); });
    if (!m.device || !m.createContext(nullptr)) {
        if (m.device) alcCloseDevice(m.device);
        m.device = nullptr;
        log.info("Audio: no sound device, playing silently");
        return false;
    }
    m.loopback = false;
    const ALCchar* name = alcGetString(m.device, ALC_DEVICE_SPECIFIER);
    log.info(std::string("Audio: playing through ") + (name ? name : "the default device"));
    return true;
}

bool OpenAlAudio::openLoopback(int sampleRate) {
    // An open sound device isn't turned into a loopback one: the answer only tells whether the
    // existing output can be rendered from.
    if (isOpen()) return impl_->loopback;
    Impl& m = *impl_;
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
    m.device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!m.device) return false;
    // Float output is preferred because render can then write straight into the caller's array;
    // 16-bit output goes through scratch.
    m.floatOutput = alcIsRenderFormatSupportedSOFT(m.device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) == ALC_TRUE;
    if (!m.floatOutput && !alcIsRenderFormatSupportedSOFT(m.device, sampleRate, ALC_STEREO_SOFT, ALC_SHORT_SOFT)) {
        alcCloseDevice(m.device);
        m.device = nullptr;
        return false;
    }
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,     m.floatOutput ? ALC_FLOAT_SOFT : ALC_SHORT_SOFT,
                                 ALC_FREQUENCY,            sampleRate,
                                 ALC_HRTF_SOFT,            ALC_FALSE,
                                 ALC_OUTPUT_LIMITER_SOFT,  ALC_FALSE,
                                 0};
    if (!m.createContext(attributes)) return false;
    m.loopback = true;
    return true;
}

// Fills 2 × frames floats, left and right in turn, and moves playback on by that many frames.
// Without a loopback device the result is silence, so the caller's array is written either way.
void OpenAlAudio::render(float* interleavedStereo, int frames) {
    Impl& m = *impl_;
    if (frames <= 0) return;
    if (!m.loopback || !m.current()) {
        std::fill(interleavedStereo, interleavedStereo + 2 * frames, 0.0f);
        return;
    }
    if (m.floatOutput) {
        alcRenderSamplesSOFT(m.device, interleavedStereo, frames);
        return;
    }
    if (m.scratch.size() < static_cast<size_t>(2 * frames)) m.scratch.resize(static_cast<size_t>(2 * frames));
    alcRenderSamplesSOFT(m.device, m.scratch.data(), frames);
    // Scales 16-bit samples to -1..1: 16 384 becomes 0.5 and -32 768 becomes -1.
    for (int i = 0; i < 2 * frames; ++i) interleavedStereo[i] = m.scratch[static_cast<size_t>(i)] / 32768.0f;
}

void OpenAlAudio::sync(Engine& engine) {
    Impl& m = *impl_;
    if (!m.current()) return;
    ++m.frame;

    AudioMixer* mixer = engine.hasMixer(kMaster) ? &engine.mixer(kMaster) : nullptr;
    const float sfxPitch = parameter(mixer, kSfxPitch, 1);
    const float sfxGain = decibelsToGain(parameter(mixer, kSfxVolume, 0) + parameter(mixer, kSfxLevel, 0));
    const float musicGain = decibelsToGain(parameter(mixer, kMusicVolume, 0) + parameter(mixer, kMusicLevel, 0));
    // Has to be settled before any voice is updated, since one filter serves them all and each
    // voice reads the flag.
    m.filterChanged = false;
    if (m.efx) {
        float hf = lowpassGainHF(parameter(mixer, kSfxLowpass, 22000));
        if (hf != m.lowpassHF) {
            alFilterf(m.lowpass, AL_LOWPASS_GAINHF, hf);
            m.lowpassHF = hf;
            m.filterChanged = true;
        }
    }

    m.found.clear();
    m.collect(engine.activeScene());
    m.collect(engine.persistentScene());
    for (AudioSource* c : m.found) {
        if (!c->isActiveAndEnabled()) continue;
        Impl::Voice& v = m.voiceFor(*c);
        // Marks the voice as reached in this pass; an older number sends it to the release loop
        // below.
        v.seen = m.frame;
        m.update(engine, v, *c, sfxPitch, sfxGain, musicGain);
    }
    // Components destroyed, disabled or in an unloaded scene: their sources go back to the pool.
    for (size_t i = 0; i < m.voices.size();) {
        Impl::Voice& v = m.voices[i];
        if (v.seen == m.frame && v.component) {
            ++i;
            continue;
        }
        m.release(v);
        // The last voice fills the gap, so i stays put and the moved one is checked next. The test
        // avoids moving a voice onto itself.
        if (i + 1 != m.voices.size()) v = std::move(m.voices.back());
        m.voices.pop_back();
    }
}

void OpenAlAudio::close() {
    Impl& m = *impl_;
    if (m.current()) {
        // The order matters: releasing the voices detaches their buffers and moves sources and
        // streams into the pools, so the deletions below find them all there and no buffer is
        // still in use.
        for (Impl::Voice& v : m.voices) m.release(v);
        for (auto& stream : m.spareStreams) m.destroy(*stream);
        if (!m.freeSources.empty()) alDeleteSources(static_cast<ALsizei>(m.freeSources.size()), m.freeSources.data());
        for (auto& entry : m.clips)
            if (entry.second.buffer) alDeleteBuffers(1, &entry.second.buffer);
        if (m.efx) alDeleteFilters(1, &m.lowpass);
        // A context can't be destroyed while it is current, and its device can be closed only once
        // the context is gone.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(m.context);
    }
    if (m.device) alcCloseDevice(m.device);
    m.device = nullptr;
    m.context = nullptr;
    m.loopback = false;
    m.efx = false;
    m.lowpass = 0;
    m.voices.clear();
    m.freeSources.clear();
    m.spareStreams.clear();
    m.clips.clear();
}

// Seconds into the clip as heard, or -1 when the component has no voice or its source isn't
// playing. A stream needs its own sum, because OpenAL's offset counts from the oldest queued
// buffer, not from the clip's start.
float OpenAlAudio::playbackOffset(const AudioSource& source) const {
    Impl& m = *impl_;
    if (!m.current()) return -1;
    for (const Impl::Voice& v : m.voices) {
        if (v.component.get() != &source || !v.source) continue;
        ALint state = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) return -1;
        if (v.stream && v.stream->vorbis) return v.stream->position(v.source);
        float offset = 0;
        alGetSourcef(v.source, AL_SEC_OFFSET, &offset);
        return offset;
    }
    return -1;
}

// Counts voices that hold a source, stopped ones included; those left without one are not counted.
int OpenAlAudio::voiceCount() const {
    int n = 0;
    for (const Impl::Voice& v : impl_->voices) n += v.source != 0;
    return n;
}

}  // namespace ht
