// Sound effects, built from noise and simple tones.

#include "clips.hpp"

namespace synth {

namespace {

/// A noise burst through a falling lowpass plus a pitched thump: bullet hits.
Buffer impact(std::uint32_t seed, double seconds, double cutoffFrom, double cutoffTo, double thumpHz) {
    Rng rng(seed);
    Svf filter;
    Buffer b(static_cast<size_t>(samples(seconds)));
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double u = t / seconds;
        filter.set(cutoffFrom * std::pow(cutoffTo / cutoffFrom, u), 1.2);
        filter.tick(rng.bipolar());
        double hz = thumpHz * (1.0 - 0.5 * u);
        phase += hz / kRate;
        double noise = filter.low * adEnv(t, 0.002, seconds * 0.18);
        double thump = sine(phase) * adEnv(t, 0.001, seconds * 0.25);
        b[i] = static_cast<float>(noise + 0.8 * thump);
    }
    fadeEnds(b, 0, 0.01);
    normalise(b, 0.7f);
    return b;
}

/// Noise through a band-pass that sweeps up and back down: something flying past.
Buffer woosh() {
    const double seconds = 0.45;
    Rng rng(303);
    Svf filter;
    Buffer b(static_cast<size_t>(samples(seconds)));
    for (size_t i = 0; i < b.size(); ++i) {
        double u = static_cast<double>(i) / static_cast<double>(b.size());
        double hump = std::sin(kPi * u);
        filter.set(300 + 2400 * hump * hump, 2.0);
        filter.tick(rng.bipolar());
        b[i] = static_cast<float>(filter.band * hump * hump);
    }
    fadeEnds(b, 0.005, 0.01);
    normalise(b, 0.6f);
    return b;
}

/// Low rumbling noise with a slow decay and a sub-bass drop.
Buffer explosion() {
    const double seconds = 1.6;
    Rng rng(404);
    Svf filter, body;
    Buffer b(static_cast<size_t>(samples(seconds)));
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double u = t / seconds;
        filter.set(1400 * std::pow(120.0 / 1400.0, u), 0.9);
        body.set(90, 0.7);
        double n = rng.bipolar();
        filter.tick(n);
        body.tick(n);
        phase += (70 - 40 * u) / kRate;
        double crack = filter.low * adEnv(t, 0.004, 0.35);
        double rumble = body.low * 3.0 * adEnv(t, 0.02, 0.6);
        double sub = sine(phase) * adEnv(t, 0.003, 0.3);
        b[i] = static_cast<float>(crack + rumble + 0.9 * sub);
    }
    fadeEnds(b, 0, 0.05);
    normalise(b, 0.75f);
    return b;
}

/// A quick rising blip: menu selection.
Buffer menuBlip() {
    const double seconds = 0.09;
    Buffer b(static_cast<size_t>(samples(seconds)));
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        phase += (880 + 440 * t / seconds) / kRate;
        b[i] = static_cast<float>((0.8 * sine(phase) + 0.2 * triangle(phase * 2)) * adEnv(t, 0.003, 0.03));
    }
    fadeEnds(b, 0, 0.01);
    normalise(b, 0.5f);
    return b;
}

/// A bright rising arpeggio: the score multiplier went up.
Buffer multiplierGet() {
    const double step = 0.07, seconds = 0.5;
    const double notes[] = {84, 88, 91, 96};  // C6 E6 G6 C7
    Buffer b(static_cast<size_t>(samples(seconds)));
    for (int k = 0; k < 4; ++k) {
        double start = k * step, hz = noteHz(notes[k]);
        for (size_t i = static_cast<size_t>(samples(start)); i < b.size(); ++i) {
            double t = static_cast<double>(i) / kRate - start;
            double p = hz * t;
            b[i] += static_cast<float>((0.6 * square(p, 0.25) * 0.5 + 0.5 * sine(p)) * adEnv(t, 0.002, 0.09));
        }
    }
    fadeEnds(b, 0, 0.02);
    normalise(b, 0.5f);
    return b;
}

/// A short high tick: the multiplier timer counting down.
Buffer multiplierTick() {
    const double seconds = 0.05;
    Buffer b(static_cast<size_t>(samples(seconds)));
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        b[i] = static_cast<float>((sine(2200 * t) + 0.3 * sine(3300 * t)) * adEnv(t, 0.001, 0.01));
    }
    fadeEnds(b, 0, 0.005);
    normalise(b, 0.45f);
    return b;
}

/// A rocket hum: every tone has whole cycles per loop and the noise is cross-faded
/// with its own continuation, so the loop point is inaudible.
Buffer missileLoop() {
    const int length = kRate;  // exactly 1 s
    const int fade = samples(0.1);
    Rng rng(505);
    Svf filter;
    filter.set(900, 0.8);
    Buffer noise(static_cast<size_t>(length + fade));
    for (int i = 0; i < samples(0.05); ++i) filter.tick(rng.bipolar());  // settle the filter
    for (float& s : noise) {
        filter.tick(rng.bipolar());
        s = static_cast<float>(filter.low);
    }
    Buffer b(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) {
        double n = noise[static_cast<size_t>(i)];
        if (i < fade) {
            double w = static_cast<double>(i) / fade;
            n = n * w + noise[static_cast<size_t>(i + length)] * (1 - w);
        }
        double t = static_cast<double>(i) / kRate;
        double wobble = 0.75 + 0.25 * sine(8 * t);
        double hum = 0.5 * saw(110 * t) + 0.3 * sine(220 * t) + 0.15 * sine(330 * t + 0.25);
        b[static_cast<size_t>(i)] = static_cast<float>((0.6 * hum + 1.5 * n) * wobble);
    }
    normalise(b, 0.55f);
    return b;
}

}  // namespace

void makeSoundEffects(std::vector<Clip>& out) {
    out.push_back({"sfx/impact0", impact(101, 0.18, 3500, 600, 140)});
    out.push_back({"sfx/impact1", impact(202, 0.14, 6000, 1500, 220)});
    out.push_back({"sfx/woosh", woosh()});
    out.push_back({"sfx/explosion", explosion()});
    out.push_back({"sfx/multiplier_get", multiplierGet()});
    out.push_back({"sfx/multiplier_tick", multiplierTick()});
    out.push_back({"sfx/menu", menuBlip()});
    out.push_back({"sfx/missile_loop", missileLoop()});
}

}  // namespace synth
