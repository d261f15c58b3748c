// The characters' babble voices made by the sound synthesiser: one looping clip per speaker,
// each at a pitch of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

#include "platform/audio.hpp"
#include "platform/engine.hpp"

namespace ht {
namespace {

/// The samples of a 16-bit mono PCM file as the synthesiser writes it (empty when unreadable).
std::vector<float> readWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples;
    for (size_t i = 44; i + 1 < bytes.size(); i += 2) {
        auto v = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) | (static_cast<std::uint8_t>(bytes[i + 1]) << 8));
        samples.push_back(static_cast<float>(v) / 32767.0f);
    }
    return samples;
}

/// The strongest period between 2 and 20 ms, by autocorrelation over the clip, as a frequency in Hz.
float fundamental(const std::vector<float>& s, int rate) {
    int best = 0;
    double bestScore = -1;
    for (int lag = rate / 500; lag <= rate / 50; ++lag) {
        double score = 0;
        for (size_t i = 0; i + static_cast<size_t>(lag) < s.size(); i += 3) score += s[i] * s[i + static_cast<size_t>(lag)];
        if (score > bestScore) bestScore = score, best = lag;
    }
    return best > 0 ? static_cast<float>(rate) / static_cast<float>(best) : 0;
}

TEST(Voices, EachSpeakerHasALoopingBabbleAtAPitchOfItsOwn) {
    Engine engine;
    const char* speakers[] = {"voice/zumbo", "voice/hero", "voice/gunman"};  // highest to lowest
    float previous = 1e9f;
    for (const char* name : speakers) {
        SCOPED_TRACE(name);
        std::vector<float> s = readWav(engine.clips().pathOf(name));
        ASSERT_GT(s.size(), 22050u) << "over a second to loop";
        float peak = 0;
        for (float v : s) peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.3f);
        EXPECT_LT(std::fabs(s.back() - s.front()), 0.1f * peak) << "the loop joins without a click";
        float f0 = fundamental(s, 22050);
        EXPECT_LT(f0 * 1.25f, previous) << "clearly lower than the speaker before: " << f0;
        previous = f0;
    }
}

}  // namespace
}  // namespace ht
