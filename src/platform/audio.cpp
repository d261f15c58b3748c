#include "platform/audio.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/engine.hpp"

namespace ht {

// --- Mixer ---------------------------------------------------------------------------------

void AudioMixer::addParameter(const std::string& name, float value) {
    params_[name] = value;
    // Creates the blend entry that transitions look up; an entry that already exists is left as it
    // is.
    blends_[name];
}

bool AudioMixer::setFloat(const std::string& name, float value) {
    auto it = params_.find(name);
    if (it == params_.end()) return false;
    it->second = value;
    // Set even when no transition runs; the mark lasts until the next transitionTo() clears it.
    blends_[name].overridden = true;
    return true;
}

bool AudioMixer::getFloat(const std::string& name, float& value) const {
    auto it = params_.find(name);
    // The caller's value stays untouched on failure, which is how the overload below returns 0 for
    // an unknown name.
    if (it == params_.end()) return false;
    value = it->second;
    return true;
}

float AudioMixer::getFloat(const std::string& name) const {
    float v = 0;
    getFloat(name, v);
    return v;
}

void AudioMixer::addSnapshot(const std::string& name, std::map<std::string, float> values) {
    snapshots_[name] = std::move(values);
}

// Transitions only look up what addParameter made, so that they never allocate in a frame.
void AudioMixer::transitionTo(const std::string& snapshot, float seconds) {
    auto it = snapshots_.find(snapshot);
    // An unknown snapshot leaves a running transition as it was.
    if (it == snapshots_.end()) return;
    current_ = snapshot;
    for (auto& [param, blend] : blends_) blend.overridden = false;
    transitioning_ = false;
    for (const auto& [param, target] : it->second) {
        (void)target;
        auto blend = blends_.find(param);
        if (blend == blends_.end()) continue;
        // Starting from the current value means a transition begun halfway through another
        // continues without a jump.
        blend->second.from = getFloat(param);
        transitioning_ = true;
    }
    elapsed_ = 0;
    duration_ = seconds > 0 ? seconds : 0;
    // A zero or negative duration applies the targets at once instead of waiting for the next
    // advance().
    if (duration_ == 0) advance(0);
}

void AudioMixer::advance(float unscaledSeconds) {
    if (current_.empty() || !transitioning_) return;
    auto snapshot = snapshots_.find(current_);
    if (snapshot == snapshots_.end()) return;
    // Capping at the duration keeps t from passing 1, so a long frame can't overshoot the target.
    elapsed_ = std::min(duration_, elapsed_ + unscaledSeconds);
    float t = duration_ <= 0 ? 1 : elapsed_ / duration_;
    for (const auto& [param, target] : snapshot->second) {
        auto blend = blends_.find(param);
        auto p = params_.find(param);
        if (blend == blends_.end() || p == params_.end() || blend->second.overridden) continue;
        // Going from -20 to 0 over 2 s, after 0.5 s t is 0.25 and the value is -15.
        p->second = blend->second.from + (target - blend->second.from) * t;
    }
    if (t >= 1) transitioning_ = false;
}

// -20 dB gives 0.1 and 0 dB gives 1; at -80 dB the formula would still leave 0.0001, so it is cut
// to 0.
float decibelsToGain(float db) { return db <= -80 ? 0 : std::pow(10.0f, db / 20.0f); }

// --- Source ----------------------------------------------------------------------------------

void AudioSource::onCreate() {
    if (playOnCreate) play();
}

void AudioSource::play() {
    playing_ = true;
    paused_ = false;
    delay_ = 0;
    time_ = 0;
    ++playCount_;
}

void AudioSource::playDelayed(float delaySeconds) {
    play();
    // Must follow play(), which resets the delay to 0.
    delay_ = delaySeconds;
}

void AudioSource::stop() {
    playing_ = false;
    paused_ = false;
    delay_ = 0;
    time_ = 0;
}

void AudioSource::setTime(float seconds) {
    float len = clipLength();
    // When the clip's length is unknown (0), only the lower bound applies.
    time_ = std::max(0.0f, len > 0 ? std::min(seconds, len) : seconds);
}

float AudioSource::clipLength() const {
    if (clip.empty() || !Engine::exists()) return 0;
    return Engine::current().clips().length(clip);
}

void AudioSource::animationStep() {
    if (!playing_ || paused_) return;
    float dt = Engine::current().time().unscaledDeltaTime();
    if (delay_ > 0) {
        delay_ -= dt;
        if (delay_ > 0) return;
        // The part of the frame left after the delay still counts: with 0.010 s to wait and a
        // 0.016 s frame, playback starts 0.006 s in.
        dt = -delay_;
        delay_ = 0;
    }
    float effectivePitch = pitch;
    if (!music) {
        Engine& e = Engine::current();
        if (e.hasMixer("Master")) {
            float sfxPitch = 1;
            // The factor multiplies the source's own pitch, so 1.5 with "SFXPitch" at 0.5 advances
            // at 0.75. Without that parameter the pitch stays as it is.
            if (e.mixer("Master").getFloat("SFXPitch", sfxPitch)) effectivePitch *= sfxPitch;
        }
    }
    float len = clipLength();
    time_ += dt * effectivePitch;
    // With no known length there is no end to detect, so the source counts as playing until
    // stop().
    if (len <= 0) return;
    if (time_ >= len) {
        if (loop) time_ = std::fmod(time_, len);
        else stop();
    }
}

// --- Clips ------------------------------------------------------------------------------------

namespace {
/// Reads the duration from a RIFF/WAVE header; 0 when the file is not a PCM wave.
float waveLength(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    char riff[12];
    if (!in.read(riff, 12) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) return 0;
    std::uint32_t byteRate = 0;
    for (int guard = 0; guard < 64; ++guard) {
        char id[4];
        std::uint32_t size = 0;
        if (!in.read(id, 4) || !in.read(reinterpret_cast<char*>(&size), 4)) return 0;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            char fmt[16];
            if (size < 16 || !in.read(fmt, 16)) return 0;
            std::memcpy(&byteRate, fmt + 8, 4);
            in.seekg(size - 16 + (size & 1), std::ios::cur);
        } else if (std::memcmp(id, "data", 4) == 0) {
            return byteRate > 0 ? static_cast<float>(size) / static_cast<float>(byteRate) : 0;
        } else {
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
    return 0;
}

std::uint32_t littleEndian32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

/// Reads the duration of an Ogg Vorbis file from its headers: the sample rate from the
/// identification header on the first page, the samples from the last page's granule position.
/// 0 when the file is not Ogg Vorbis.
float oggLength(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return 0;
    const std::streamoff size = in.tellg();
    // The identification header: "OggS", a 27-byte page header with its segment table, then
    // "\x01vorbis", the version (4 bytes), the channels (1) and the rate (4).
    unsigned char head[64] = {};
    in.seekg(0);
    if (size < 58 || !in.read(reinterpret_cast<char*>(head), 58) || std::memcmp(head, "OggS", 4) != 0) return 0;
    const size_t packet = 27 + head[26];
    if (packet + 16 > sizeof head || std::memcmp(head + packet, "\x01vorbis", 7) != 0) return 0;
    const std::uint32_t rate = littleEndian32(head + packet + 12);
    if (rate == 0) return 0;
    // The last page starts within its largest possible size of the end.
    const std::streamoff tail = std::min<std::streamoff>(size, 65307);
    std::vector<unsigned char> end(static_cast<size_t>(tail));
    in.seekg(size - tail);
    if (!in.read(reinterpret_cast<char*>(end.data()), tail)) return 0;
    for (size_t i = end.size() >= 14 ? end.size() - 14 : 0; i-- > 0;) {
        if (std::memcmp(end.data() + i, "OggS", 4) != 0) continue;
        std::uint64_t granule = littleEndian32(end.data() + i + 6) |
                                (static_cast<std::uint64_t>(littleEndian32(end.data() + i + 10)) << 32);
        return static_cast<float>(static_cast<double>(granule) / rate);
    }
    return 0;
}

/// The duration of a clip's file, WAV or Ogg Vorbis.
float clipFileLength(const std::filesystem::path& file) {
    return file.extension() == ".ogg" ? oggLength(file.string()) : waveLength(file.string());
}
}  // namespace

#ifndef HT_GENERATED_AUDIO_DIR
#define HT_GENERATED_AUDIO_DIR ""
#endif

AudioClips::AudioClips(std::string audioDir) : dir_(std::move(audioDir)), generatedDir_(HT_GENERATED_AUDIO_DIR) {
    // Every clip's length is read once, here: a sound played for the first time in a frame
    // then costs no file access and no allocation.
    for (const std::string* folder : {&generatedDir_, &dir_}) {
        std::error_code error;
        if (folder->empty() || !std::filesystem::is_directory(*folder, error)) continue;
        for (auto it = std::filesystem::recursive_directory_iterator(*folder, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            const std::filesystem::path& file = it->path();
            if (file.extension() != ".wav" && file.extension() != ".ogg") continue;
            std::string name = file.lexically_relative(*folder).replace_extension().generic_string();
            lengths_[name] = clipFileLength(file);  // the content folder's own clip wins
        }
    }
}

std::string AudioClips::pathOf(const std::string& name) const {
    // The content folder's own clip first, then the build's synthesised one; a WAV before an
    // Ogg Vorbis file of the same name.
    const std::string own = dir_ + "/" + name;
    for (const std::string& base : {own, generatedDir_.empty() ? std::string() : generatedDir_ + "/" + name}) {
        if (base.empty()) continue;
        for (const char* extension : {".wav", ".ogg"})
            if (std::ifstream(base + extension)) return base + extension;
    }
    return own + ".wav";
}

void AudioClips::forgetMissing() {
    // Missing and unreadable clips are stored with length 0; erasing them makes the next length()
    // try the file again.
    for (auto it = lengths_.begin(); it != lengths_.end();) it = it->second > 0 ? std::next(it) : lengths_.erase(it);
}

float AudioClips::length(const std::string& name) {
    auto it = lengths_.find(name);
    if (it != lengths_.end()) return it->second;
    float len = clipFileLength(pathOf(name));
    lengths_[name] = len;
    return len;
}

}  // namespace ht
