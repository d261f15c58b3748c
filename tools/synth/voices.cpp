// The characters' babble voices: a buzzy voice through two formant bands that glide from vowel
// to vowel at the speaker's syllable rate, made to loop. The game plays one while a speech
// bubble shows and bends its pitch and volume with the text being read.

#include "clips.hpp"

namespace synth {

namespace {

struct Speaker {
    const char* name;
    std::uint32_t seed;
    double baseHz;        // fundamental before the game's pitch bends
    double syllablesPerSecond;
    double formantScale;  // 1: an adult's vowels; above: a smaller, brighter voice
    double breath;        // share of noise in the source: a rasp
    double buzz;          // 0: round (triangle), 1: sharp (saw)
};

/// First and second formants (Hz) of a few vowels: a, e, i, o, u.
constexpr double kVowels[5][2] = {{800, 1200}, {500, 1900}, {300, 2300}, {500, 900}, {350, 800}};

Buffer babble(const Speaker& s) {
    const double seconds = 2.4;
    const int loop = samples(seconds), overlap = samples(0.08);
    Rng rng(s.seed);
    // The vowels of the loop's syllables, fixed per speaker.
    const int syllables = static_cast<int>(seconds * s.syllablesPerSecond);
    std::vector<int> vowel(static_cast<size_t>(syllables));
    for (int& v : vowel) v = rng.below(5);
    Svf f1, f2;
    Buffer b(static_cast<size_t>(loop + overlap));
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double pos = t * s.syllablesPerSecond;
        int k = static_cast<int>(pos);
        double frac = pos - k;
        const double* from = kVowels[vowel[static_cast<size_t>(k % syllables)]];
        const double* to = kVowels[vowel[static_cast<size_t>((k + 1) % syllables)]];
        double glide = frac < 0.7 ? 0 : (frac - 0.7) / 0.3;
        f1.set((from[0] + (to[0] - from[0]) * glide) * s.formantScale, 4);
        f2.set((from[1] + (to[1] - from[1]) * glide) * s.formantScale, 5);
        // Each syllable swells and dips a little, with a slight rise in pitch at its start.
        double syllableEnv = 0.55 + 0.45 * std::sin(kPi * frac);
        phase += s.baseHz * (1.0 + 0.06 * (1 - frac)) / kRate;
        double source = (1 - s.buzz) * triangle(phase) + s.buzz * saw(phase) + s.breath * rng.bipolar();
        f1.tick(source);
        f2.tick(source);
        b[i] = static_cast<float>((f1.band + 0.7 * f2.band) * syllableEnv);
    }
    // The tail runs over the start, so the loop joins without a click.
    Buffer out(b.begin(), b.begin() + loop);
    for (int i = 0; i < overlap; ++i) {
        float w = static_cast<float>(i) / static_cast<float>(overlap);
        out[static_cast<size_t>(i)] = out[static_cast<size_t>(i)] * w + b[static_cast<size_t>(loop + i)] * (1 - w);
    }
    normalise(out, 0.6f);
    return out;
}

}  // namespace

void makeVoices(std::vector<Clip>& out) {
    const Speaker speakers[] = {
        {"voice/zumbo", 4101, 210, 9.5, 1.35, 0.05, 0.35},  // the companion: small, quick and bright
        {"voice/hero", 4202, 130, 7.0, 1.0, 0.08, 0.6},     // the hero: an ordinary young voice
        {"voice/gunman", 4303, 85, 5.5, 0.85, 0.3, 0.9},    // a gunman: low, slow and rasping
    };
    for (const Speaker& s : speakers) out.push_back({s.name, babble(s)});
}

}  // namespace synth
