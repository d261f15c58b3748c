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

/// A dry wooden clock tick: the last seconds of the clock.
Buffer clockTick() {
    const double seconds = 0.08;
    Buffer b(static_cast<size_t>(samples(seconds)));
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        b[i] = static_cast<float>((sine(1250 * t) + 0.5 * sine(2710 * t) + 0.25 * triangle(640 * t)) * adEnv(t, 0.0005, 0.018));
    }
    fadeEnds(b, 0, 0.005);
    normalise(b, 0.55f);
    return b;
}

/// A falling, buzzing horn: the clock ran out.
Buffer timeUp() {
    const double seconds = 1.1;
    Buffer b(static_cast<size_t>(samples(seconds)));
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        phase += (220 - 110 * t / seconds) / kRate;
        b[i] = static_cast<float>((0.5 * saw(phase) + 0.4 * square(phase * 0.5, 0.4) * 0.5) * noteEnv(t, seconds, 0.01, 0.4));
    }
    fadeEnds(b, 0, 0.05);
    normalise(b, 0.5f);
    return b;
}

/// A soft upward sweep: a screen unfolds.
Buffer screenAppear() {
    const double seconds = 0.4;
    Buffer b(static_cast<size_t>(samples(seconds)));
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        phase += (330 + 660 * (t / seconds) * (t / seconds)) / kRate;
        b[i] = static_cast<float>((0.7 * sine(phase) + 0.3 * triangle(phase * 2)) * noteEnv(t, seconds, 0.05, 0.15));
    }
    fadeEnds(b, 0.005, 0.02);
    normalise(b, 0.45f);
    return b;
}

/// A short bright blip for each step of a counting number.
Buffer countBlip() {
    const double seconds = 0.045;
    Buffer b(static_cast<size_t>(samples(seconds)));
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        b[i] = static_cast<float>((0.6 * square(1760 * t, 0.3) * 0.4 + 0.6 * sine(1760 * t)) * adEnv(t, 0.001, 0.012));
    }
    fadeEnds(b, 0, 0.005);
    normalise(b, 0.35f);
    return b;
}

/// A major chord that rings out: the stars are revealed.
Buffer revealChord() {
    const double seconds = 1.4;
    const double notes[] = {72, 76, 79, 84};  // C5 E5 G5 C6
    Buffer b(static_cast<size_t>(samples(seconds)));
    for (int k = 0; k < 4; ++k) {
        double start = k * 0.03, hz = noteHz(notes[k]);
        for (size_t i = static_cast<size_t>(samples(start)); i < b.size(); ++i) {
            double t = static_cast<double>(i) / kRate - start;
            b[i] += static_cast<float>((0.6 * sine(hz * t) + 0.25 * triangle(hz * 2 * t)) * adEnv(t, 0.004, 0.5));
        }
    }
    fadeEnds(b, 0, 0.1);
    normalise(b, 0.55f);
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

/// Noise through a band-pass that rises fast and falls slower, with a little air on top:
/// the hero pushing off. centreHz sets the swish's brightness.
Buffer jumpSwish(std::uint32_t seed, double seconds, double centreHz) {
    Rng rng(seed);
    Svf body, air;
    air.set(6000, 0.7);
    Buffer b(static_cast<size_t>(samples(seconds)));
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double u = t / seconds;
        // Rises over the first fifth, then sinks back below where it started.
        double sweep = u < 0.2 ? u / 0.2 : 1.0 - 0.6 * (u - 0.2) / 0.8;
        body.set(centreHz * (0.5 + sweep), 1.6);
        double n = rng.bipolar();
        body.tick(n);
        air.tick(n);
        double env = adEnv(t, seconds * 0.15, seconds * 0.3);
        b[i] = static_cast<float>((body.band + 0.25 * air.high) * env);
    }
    fadeEnds(b, 0.004, 0.02);
    normalise(b, 0.55f);
    return b;
}

/// A low, quickly damped thump with a puff of dull noise: feet on an ordinary surface.
Buffer landThud(std::uint32_t seed, double seconds, double thumpHz) {
    Rng rng(seed);
    Svf dull;
    dull.set(350, 0.7);
    Buffer b(static_cast<size_t>(samples(seconds)));
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double u = t / seconds;
        phase += thumpHz * (1.0 - 0.4 * u) / kRate;
        dull.tick(rng.bipolar());
        double thump = sine(phase) * adEnv(t, 0.003, 0.045);
        double puff = dull.low * 2.5 * adEnv(t, 0.002, 0.03);
        b[i] = static_cast<float>(thump + puff);
    }
    fadeEnds(b, 0, 0.02);
    normalise(b, 0.6f);
    return b;
}

/// A click ringing a few resonant modes of a hollow board: feet on wood.
Buffer landKnock(std::uint32_t seed, double seconds, double baseHz) {
    Rng rng(seed);
    const double ratios[] = {1.0, 2.32, 3.9};
    const double gains[] = {1.0, 0.5, 0.22};
    const double decays[] = {0.07, 0.04, 0.02};
    Svf click;
    click.set(2500, 0.8);
    Buffer b(static_cast<size_t>(samples(seconds)));
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double s = 0;
        for (int k = 0; k < 3; ++k) s += gains[k] * sine(baseHz * ratios[k] * t) * adEnv(t, 0.001, decays[k]);
        click.tick(rng.bipolar());
        s += 0.6 * click.band * adEnv(t, 0.0005, 0.006);
        b[i] = static_cast<float>(s);
    }
    fadeEnds(b, 0, 0.02);
    normalise(b, 0.6f);
    return b;
}

/// Several quick strikes on loose, inharmonic metal: feet on a wire fence.
Buffer landRattle(std::uint32_t seed, double seconds, double baseHz) {
    Rng rng(seed);
    const double ratios[] = {1.0, 1.47, 2.09, 2.76, 3.61};
    // Strike times: a hard first one, then smaller ones at uneven, shortening gaps.
    double strikes[6];
    double strikeGain[6];
    double at = 0;
    for (int k = 0; k < 6; ++k) {
        strikes[k] = at;
        strikeGain[k] = std::pow(0.62, k);
        at += 0.035 + 0.03 * (static_cast<double>(rng.below(1000)) / 1000.0) * (1.0 - k / 6.0);
    }
    Svf hiss;
    hiss.set(4500, 1.5);
    Buffer b(static_cast<size_t>(samples(seconds)));
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double s = 0;
        for (int k = 0; k < 6; ++k) {
            double e = adEnv(t - strikes[k], 0.0008, 0.05) * strikeGain[k];
            if (e <= 0) continue;
            double tk = t - strikes[k];
            for (int m = 0; m < 5; ++m) s += e * sine(baseHz * ratios[m] * tk + 0.13 * m) / (1.0 + 0.5 * m);
        }
        hiss.tick(rng.bipolar());
        s += 0.4 * hiss.band * adEnv(t, 0.001, 0.08);
        b[i] = static_cast<float>(s);
    }
    fadeEnds(b, 0, 0.03);
    normalise(b, 0.5f);
    return b;
}

/// A gun report: a bright noise crack, a pitched body thump and a darker noise tail.
struct ShotRecipe {
    std::uint32_t seed;
    double seconds;
    double crackDecay;  // seconds
    double crackHz;     // high-pass corner of the crack
    double bodyHz;      // thump pitch at the start; it falls to half
    double bodyDecay;
    double bodyGain;
    double tailFrom, tailTo;  // low-pass of the tail over the clip
    double tailDecay;
    double tailGain;
    float peak;
};

Buffer shot(const ShotRecipe& r) {
    Rng rng(r.seed);
    Svf crack, tail;
    crack.set(r.crackHz, 0.7);
    Buffer b(static_cast<size_t>(samples(r.seconds)));
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double u = t / r.seconds;
        double n = rng.bipolar();
        crack.tick(n);
        tail.set(r.tailFrom * std::pow(r.tailTo / r.tailFrom, u), 0.8);
        tail.tick(n);
        phase += r.bodyHz * (1.0 - 0.5 * u) / kRate;
        double s = crack.high * adEnv(t, 0.0005, r.crackDecay) +
                   r.bodyGain * sine(phase) * adEnv(t, 0.001, r.bodyDecay) +
                   r.tailGain * tail.low * adEnv(t, 0.002, r.tailDecay);
        b[i] = static_cast<float>(s);
    }
    fadeEnds(b, 0, 0.02);
    normalise(b, r.peak);
    return b;
}

/// A launch: a deep thump, then a hiss that rises as the rocket leaves.
Buffer bazookaShot() {
    const double seconds = 0.55;
    Rng rng(909);
    Svf hiss, boom;
    boom.set(160, 0.8);
    Buffer b(static_cast<size_t>(samples(seconds)));
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double u = t / seconds;
        double n = rng.bipolar();
        hiss.set(900 + 3500 * u, 1.4);
        hiss.tick(n);
        boom.tick(n);
        phase += (95 - 50 * u) / kRate;
        double thump = sine(phase) * adEnv(t, 0.002, 0.08);
        double low = boom.low * 3.0 * adEnv(t, 0.003, 0.1);
        double rise = hiss.band * std::sin(kPi * u) * (0.3 + 0.7 * u);
        b[i] = static_cast<float>(thump + low + 0.7 * rise);
    }
    fadeEnds(b, 0, 0.04);
    normalise(b, 0.75f);
    return b;
}

/// Two soft low beats, the second weaker: the hero's heart when he is nearly out of health.
Buffer heartbeat() {
    const double seconds = 0.55;
    const double beatStart[] = {0.0, 0.24};
    const double beatGain[] = {1.0, 0.7};
    const double beatHz[] = {58, 50};
    Buffer b(static_cast<size_t>(samples(seconds)));
    for (int k = 0; k < 2; ++k) {
        double phase = 0;
        for (size_t i = static_cast<size_t>(samples(beatStart[k])); i < b.size(); ++i) {
            double t = static_cast<double>(i) / kRate - beatStart[k];
            phase += beatHz[k] * (1.0 - 0.25 * std::fmin(t / 0.12, 1.0)) / kRate;
            double env = adEnv(t, 0.012, 0.05);
            // A touch of the second harmonic so the beat carries on small speakers.
            b[i] += static_cast<float>(beatGain[k] * env * (sine(phase) + 0.3 * sine(2 * phase)));
        }
    }
    fadeEnds(b, 0.002, 0.03);
    normalise(b, 0.7f);
    return b;
}

/// A short falling groan: a buzzy voice through two vowel bands, pitch dropping as it fades.
Buffer deathGroan(std::uint32_t seed, double seconds, double startHz) {
    Rng rng(seed);
    Svf vowel1, vowel2;
    vowel1.set(650, 2.5);
    vowel2.set(1100, 3.0);
    Buffer b(static_cast<size_t>(samples(seconds)));
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double u = t / seconds;
        phase += startHz * (1.0 - 0.45 * u) / kRate;
        double voice = saw(phase) + 0.15 * rng.bipolar();
        vowel1.tick(voice);
        vowel2.tick(voice);
        double env = std::fmin(t / 0.02, 1.0) * std::pow(1.0 - u, 1.5);
        b[i] = static_cast<float>((vowel1.band + 0.6 * vowel2.band) * env);
    }
    fadeEnds(b, 0, 0.03);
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
    out.push_back({"sfx/clock_tick", clockTick()});
    out.push_back({"sfx/time_up", timeUp()});
    out.push_back({"sfx/screen_appear", screenAppear()});
    out.push_back({"sfx/count", countBlip()});
    out.push_back({"sfx/reveal", revealChord()});
    out.push_back({"sfx/missile_loop", missileLoop()});
    out.push_back({"sfx/jump0", jumpSwish(611, 0.26, 1300)});
    out.push_back({"sfx/jump1", jumpSwish(622, 0.22, 1600)});
    out.push_back({"sfx/land_generic0", landThud(711, 0.2, 85)});
    out.push_back({"sfx/land_generic1", landThud(722, 0.18, 100)});
    out.push_back({"sfx/land_wood0", landKnock(811, 0.25, 190)});
    out.push_back({"sfx/land_wood1", landKnock(822, 0.22, 230)});
    out.push_back({"sfx/land_fence0", landRattle(911, 0.45, 740)});
    out.push_back({"sfx/land_fence1", landRattle(922, 0.4, 860)});
    // Shots: seed, seconds; crack decay, crack corner; body pitch, decay, gain; tail low-pass
    // from, to, tail decay, gain; peak.
    out.push_back({"sfx/shot_pistol", shot({1011, 0.3, 0.012, 2500, 150, 0.03, 0.8, 3500, 400, 0.06, 1.2, 0.7f})});
    out.push_back({"sfx/shot_uzi", shot({1022, 0.13, 0.006, 3000, 190, 0.015, 0.6, 4500, 900, 0.025, 1.0, 0.6f})});
    out.push_back({"sfx/shot_shotgun", shot({1033, 0.5, 0.02, 1500, 95, 0.06, 1.2, 2500, 200, 0.12, 2.0, 0.8f})});
    out.push_back({"sfx/shot_rifle", shot({1044, 0.28, 0.008, 3500, 170, 0.025, 0.7, 5000, 600, 0.05, 1.1, 0.7f})});
    out.push_back({"sfx/shot_bazooka", bazookaShot()});
    // The gunmen's pistols: duller and lower than the hero's, so his own shots stand out.
    out.push_back({"sfx/enemy_shot", shot({1055, 0.32, 0.014, 1800, 120, 0.035, 0.9, 2600, 300, 0.07, 1.3, 0.6f})});
    out.push_back({"sfx/enemy_death0", deathGroan(1111, 0.45, 170)});
    out.push_back({"sfx/enemy_death1", deathGroan(1122, 0.4, 140)});
    out.push_back({"sfx/heartbeat", heartbeat()});
}

}  // namespace synth
