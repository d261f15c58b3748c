// ht_synth: writes every clip the game names under the given folder: sound effects and voices as
// 16-bit mono WAV (short, read whole), the music as Ogg Vorbis (long, streamed while it plays).
//   ht_synth <output folder>
//   ht_synth --wav <output folder>    every clip as WAV, the music too (to compare with the Ogg)

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "clips.hpp"

namespace synth {

namespace {
void put16(std::ofstream& f, std::uint16_t v) {
    // Splitting by shifts rather than copying memory gives little-endian output on any host:
    // 0x1234 is written as 34 12.
    const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    f.write(b, 2);
}
void put32(std::ofstream& f, std::uint32_t v) {
    put16(f, static_cast<std::uint16_t>(v & 0xffff));
    put16(f, static_cast<std::uint16_t>(v >> 16));
}
}  // namespace

bool writeWav(const std::string& path, const Buffer& b) {
    std::ofstream f(path, std::ios::binary);
    if (!f) return false;
    const auto dataBytes = static_cast<std::uint32_t>(b.size() * 2);
    f.write("RIFF", 4);
    // Counts everything after this field: 4 bytes of "WAVE", 24 of format chunk, 8 of data header,
    // then the samples. One second is 44100 data bytes, so 44136.
    put32(f, 36 + dataBytes);
    f.write("WAVEfmt ", 8);
    put32(f, 16);
    put16(f, 1);  // PCM
    put16(f, 1);  // mono
    put32(f, kRate);
    put32(f, kRate * 2);
    put16(f, 2);
    put16(f, 16);
    f.write("data", 4);
    put32(f, dataBytes);
    for (float s : b) {
        // Clamping must come before the conversion: 1.2 would scale to 39320, which does not fit
        // 16 signed bits. Full scale maps to 32767 and -32767.
        float c = std::fmax(-1.0f, std::fmin(1.0f, s));
        put16(f, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(c * 32767.0f))));
    }
    return static_cast<bool>(f);
}

}  // namespace synth

namespace {
/// The music's Vorbis quality: about 50 kbit/s for the mono 22 kHz pieces, a tenth of the WAV.
constexpr float kMusicQuality = 0.4f;
bool isMusic(const std::string& name) { return name.rfind("music/", 0) == 0; }
}  // namespace

int main(int argc, char** argv) {
    const bool wavOnly = argc == 3 && std::string(argv[1]) == "--wav";
    if (argc != 2 && !wavOnly) {
        std::fprintf(stderr, "usage: ht_synth [--wav] <output folder>\n");
        return 2;
    }
    const char* folder = argv[argc - 1];
    namespace fs = std::filesystem;
    std::vector<synth::Clip> clips;
    synth::makeSoundEffects(clips);
    synth::makePropSoundEffects(clips);
    synth::makeRidingSoundEffects(clips);
    synth::makeVoices(clips);
    synth::makeObjectSoundEffects(clips);
    synth::makeMusic(clips);
    for (const auto& clip : clips) {
        const bool ogg = isMusic(clip.name) && !wavOnly;
        fs::path path = fs::path(folder) / (clip.name + (ogg ? ".ogg" : ".wav"));
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        // A clip of the other kind left by an earlier build would be found first.
        fs::path other = path;
        fs::remove(other.replace_extension(ogg ? ".wav" : ".ogg"), ec);
        if (!(ogg ? synth::writeOgg(path.string(), clip.samples, kMusicQuality) : synth::writeWav(path.string(), clip.samples))) {
            std::fprintf(stderr, "ht_synth: cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    return 0;
}
