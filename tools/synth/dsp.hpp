#pragma once
// Small building blocks for synthesised clips: noise, oscillators, filters, envelopes, WAV output.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace synth {

/// Output sample rate in Hz.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<float>;

/// Samples in the given seconds.
inline int samples(double seconds) { return static_cast<int>(std::lround(seconds * kRate)); }

/// Frequency in Hz of a MIDI note number.
inline double noteHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

/// Deterministic noise (xorshift32): the same seed gives the same clip on every machine.
class Rng {
public:
    explicit Rng(std::uint32_t seed) : s_(seed ? seed : 1u) {}
    std::uint32_t next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_;
    }
    /// Uniform in -1..1.
    float bipolar() { return static_cast<float>(next() >> 8) / 8388608.0f - 1.0f; }
    /// Uniform integer in 0..n-1.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

private:
    std::uint32_t s_;
};

/// Zero-delay state-variable filter; stable at any cutoff below Nyquist.
class Svf {
public:
    /// cutoffHz: centre or corner; q: resonance (0.5 soft .. 10 sharp).
    void set(double cutoffHz, double q) {
        double g = std::tan(kPi * std::fmin(cutoffHz, kRate * 0.45) / kRate);
        k_ = 1.0 / q;
        a1_ = 1.0 / (1.0 + g * (g + k_));
        a2_ = g * a1_;
        a3_ = g * a2_;
    }
    /// Processes one sample; low, band and high outputs are then available.
    void tick(double x) {
        double v3 = x - ic2_;
        double v1 = a1_ * ic1_ + a2_ * v3;
        double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
        ic1_ = 2 * v1 - ic1_;
        ic2_ = 2 * v2 - ic2_;
        low = v2;
        band = v1;
        high = x - k_ * v1 - v2;
    }
    double low = 0, band = 0, high = 0;

private:
    double k_ = 1, a1_ = 0, a2_ = 0, a3_ = 0, ic1_ = 0, ic2_ = 0;
};

/// One-pole lowpass, for gentle smoothing.
class OnePole {
public:
    void set(double cutoffHz) { a_ = 1.0 - std::exp(-2 * kPi * cutoffHz / kRate); }
    double tick(double x) { return y_ += a_ * (x - y_); }

private:
    double a_ = 1, y_ = 0;
};

/// Band-limited-enough oscillator shapes of a phase in cycles (0..1).
inline double sine(double phase) { return std::sin(2 * kPi * phase); }
inline double saw(double phase) { return 2 * (phase - std::floor(phase)) - 1; }
inline double square(double phase, double duty = 0.5) { return (phase - std::floor(phase)) < duty ? 1 : -1; }
inline double triangle(double phase) {
    double p = phase - std::floor(phase);
    return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
}

/// Attack-decay envelope: linear rise over attack seconds, exponential fall with decay seconds.
inline double adEnv(double t, double attack, double decay) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

/// Attack-hold-release envelope for sustained notes of a given length in seconds.
inline double noteEnv(double t, double length, double attack, double release) {
    if (t < 0 || t > length + release) return 0;
    double a = t < attack ? t / attack : 1;
    return t <= length ? a : a * (1 - (t - length) / release);
}

/// Scales the buffer so that its largest magnitude is peak.
inline void normalise(Buffer& b, float peak) {
    float m = 0;
    for (float s : b) m = std::fmax(m, std::fabs(s));
    if (m > 0)
        for (float& s : b) s *= peak / m;
}

/// Short linear fades at both ends, so one-shot clips start and end without a click.
inline void fadeEnds(Buffer& b, double inSeconds, double outSeconds) {
    int fi = samples(inSeconds), fo = samples(outSeconds), n = static_cast<int>(b.size());
    for (int i = 0; i < fi && i < n; ++i) b[static_cast<size_t>(i)] *= static_cast<float>(i) / fi;
    for (int i = 0; i < fo && i < n; ++i) b[static_cast<size_t>(n - 1 - i)] *= static_cast<float>(i) / fo;
}

/// Writes 16-bit PCM mono little-endian WAV; false when the file cannot be written.
bool writeWav(const std::string& path, const Buffer& b);

/// Makes a buffer loop without a click: its last tenth is cross-faded into its start and cut off.
inline void crossFadeLoop(Buffer& b) {
    size_t fade = b.size() / 10;
    for (size_t i = 0; i < fade; ++i) {
        double w = static_cast<double>(i) / static_cast<double>(fade);
        size_t tail = b.size() - fade + i;
        b[i] = static_cast<float>(b[i] * w + b[tail] * (1 - w));
    }
    b.resize(b.size() - fade);
}

}  // namespace synth
