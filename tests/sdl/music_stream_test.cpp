// The music ships as Ogg Vorbis and is decoded while it plays: it sounds as synthesised, loops
// without a gap, follows the game's seeks, and a frame of a playing piece allocates nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/scene_node.hpp"
#include "platform/sdl/openal_audio.hpp"
#include "support/allocation_count.hpp"

namespace ht {
namespace {

namespace fs = std::filesystem;
constexpr int kOutputRate = 44100;

/// The samples of a 16-bit mono WAV as the synthesiser writes them.
std::vector<float> readMonoWav(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples;
    if (bytes.size() < 44) return samples;
    for (size_t i = 44; i + 1 < bytes.size(); i += 2) {
        auto v = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
        samples.push_back(v / 32768.0f);
    }
    return samples;
}

double energy(const std::vector<float>& s, size_t from, size_t n) {
    double sum = 0;
    for (size_t i = from; i < from + n; ++i) sum += double(s[i]) * s[i];
    return sum;
}

TEST(MusicStream, EachPieceDecodesToTheSynthesisedOneWithinVorbissLoss) {
    const fs::path dir = fs::temp_directory_path() / ("ht_music_wav_" + std::to_string(getpid()));
    ASSERT_EQ(std::system((std::string(HT_SYNTH_EXE) + " --wav " + dir.string()).c_str()), 0);
    Engine engine;
    for (const char* name : {"music/track0", "music/track1", "music/track2", "music/motorcycle", "music/story"}) {
        SCOPED_TRACE(name);
        const std::string ogg = engine.clips().pathOf(name);
        ASSERT_EQ(fs::path(ogg).extension(), ".ogg") << "the music ships compressed";
        const std::vector<float> synthesised = readMonoWav(dir / (std::string(name) + ".wav"));
        ASSERT_GT(synthesised.size(), 22050u * 30);
        EXPECT_LT(fs::file_size(ogg), fs::file_size(dir / (std::string(name) + ".wav")) / 4);

        int channels = 0, rate = 0;
        short* decoded = nullptr;
        const int frames = stb_vorbis_decode_filename(ogg.c_str(), &channels, &rate, &decoded);
        ASSERT_GT(frames, 0);
        EXPECT_EQ(channels, 1);
        EXPECT_EQ(rate, 22050);
        EXPECT_EQ(static_cast<size_t>(frames), synthesised.size()) << "not a sample more or less, so it loops as before";
        EXPECT_NEAR(engine.clips().length(name), synthesised.size() / 22050.0, 1e-3) << "the length read from the headers";

        // A stretch of ten seconds from the middle: the same loudness, and what differs lies
        // well under the music (a signal-to-noise ratio of 15 dB and more).
        const size_t from = synthesised.size() / 3, n = 22050 * 10;
        std::vector<float> ours(decoded + from, decoded + from + n);
        for (float& v : ours) v /= 32768.0f;
        std::vector<float> difference(n);
        for (size_t i = 0; i < n; ++i) difference[i] = ours[i] - synthesised[from + i];
        const double signal = energy(synthesised, from, n), noise = energy(difference, 0, n);
        EXPECT_NEAR(10 * std::log10(energy(ours, 0, n) / signal), 0.0, 1.0) << "loudness in dB";
        EXPECT_GT(10 * std::log10(signal / noise), 15.0) << "signal to noise in dB";
        std::free(decoded);
    }
    fs::remove_all(dir);
}

/// A piece of the game's music playing through a loopback device.
class StreamedPiece : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(audio.openLoopback(kOutputRate));
        source = &engine.createNode("Music").addComponent<AudioSource>();
        source->clip = "music/track0";
        source->music = true;
        source->loop = true;
        length = engine.clips().length("music/track0");
        ASSERT_GT(length, 30);
        source->play();
    }
    void TearDown() override { audio.close(); }
    /// Frames of 1/60 s as the windowed loop runs them; the lowest loudness of any frame.
    float run(int frames) {
        float quietest = 1e9f;
        for (int i = 0; i < frames; ++i) {
            engine.step(1.0f / 60);
            audio.sync(engine);
            audio.render(out.data(), kOutputRate / 60);
            double sum = 0;
            for (float v : out) sum += double(v) * v;
            quietest = std::min(quietest, static_cast<float>(std::sqrt(sum / out.size())));
        }
        return quietest;
    }

    Engine engine;
    OpenAlAudio audio;
    AudioSource* source = nullptr;
    float length = 0;
    std::vector<float> out = std::vector<float>(2 * kOutputRate / 60);
};

TEST_F(StreamedPiece, PlaysOnFromWhereTheGameSeeksAndLoopsWithoutAGap) {
    run(30);
    EXPECT_NEAR(audio.playbackOffset(*source), 0.5f, 0.02f);
    source->setTime(20.0f);
    run(60);
    EXPECT_NEAR(audio.playbackOffset(*source), 21.0f, 0.02f) << "a seek the game makes is followed";

    source->setTime(length - 0.5f);
    const float quietest = run(60);  // across the end and into the start again
    EXPECT_NEAR(audio.playbackOffset(*source), 0.5f, 0.03f) << "the loop started over";
    EXPECT_NEAR(source->time(), 0.5f, 0.03f) << "where the game thinks it is";
    EXPECT_GT(quietest, 0.001f) << "no frame of silence at the loop";
}

TEST_F(StreamedPiece, AFrameOfAPlayingPieceAllocatesNothing) {
    run(10);  // the stream opened and its buffers queued
    for (int second = 0; second < 3; ++second) {
        testing::startCountingAllocations();
        run(60);
        EXPECT_EQ(testing::stopCountingAllocations(), 0) << "second " << second;
    }
}

}  // namespace
}  // namespace ht
