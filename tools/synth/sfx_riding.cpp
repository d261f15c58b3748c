// Sound effects of the riding stages: the motorcycle engines, the tyres skidding in a lane
// change, the truck's bomb launcher and an obstacle smashed on the road.

#include "clips.hpp"

namespace synth {

namespace {

/// An engine's drone: a pulse train at the firing rate through a resonant low band, a whole
/// number of firing cycles long so that it loops without a seam.
Buffer motorLoop(double firingHz, std::uint32_t seed) {
    const int cycles = static_cast<int>(firingHz * 1.0);
    const double seconds = cycles / firingHz;
    Rng rng(seed);
    Svf body;
    body.set(firingHz * 3, 1.6);
    Buffer b(static_cast<size_t>(samples(seconds)));
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double p = firingHz * t;
        double pulse = square(p, 0.18) + 0.5 * saw(2 * p) + 0.2 * rng.bipolar();
        body.tick(pulse);
        b[i] = static_cast<float>(body.low + 0.3 * body.band);
    }
    normalise(b, 0.5f);
    return b;
}

/// Rubber squealing on asphalt: narrow noise wobbling around a high pitch, made to loop.
Buffer tyreSkid() {
    const double seconds = 1.0;
    Rng rng(4242);
    Svf squeal;
    Buffer b(static_cast<size_t>(samples(seconds)));
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        squeal.set(2100 + 180 * sine(7 * t), 18);
        squeal.tick(rng.bipolar());
        b[i] = static_cast<float>(squeal.band);
    }
    normalise(b, 0.4f);
    return b;
}

/// A mortar's hollow thump with a hiss of the shell leaving the tube.
Buffer bombLaunch() {
    const double seconds = 0.6;
    Rng rng(777);
    Svf hiss;
    hiss.set(2600, 1.2);
    Buffer b(static_cast<size_t>(samples(seconds)));
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double thump = sine(95 * t - 30 * t * t) * adEnv(t, 0.002, 0.12);
        hiss.tick(rng.bipolar());
        b[i] = static_cast<float>(thump + 0.35 * hiss.band * adEnv(t - 0.03, 0.02, 0.2));
    }
    fadeEnds(b, 0, 0.05);
    normalise(b, 0.8f);
    return b;
}

/// Sheet metal and plastic smashed at speed: a bright crash with a clatter of pieces.
Buffer barrierBreak() {
    const double seconds = 0.9;
    Rng rng(9090);
    Svf crash, clatter;
    crash.set(3800, 0.7);
    clatter.set(1400, 3);
    Buffer b(static_cast<size_t>(samples(seconds)));
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        crash.tick(rng.bipolar());
        clatter.tick(rng.below(1000) < 12 ? rng.bipolar() * 8 : 0);
        double ring = 0.4 * sine(530 * t) * adEnv(t, 0.001, 0.15) + 0.25 * sine(1370 * t) * adEnv(t, 0.001, 0.08);
        b[i] = static_cast<float>(1.2 * crash.band * adEnv(t, 0.001, 0.09) + ring + 0.5 * clatter.band * (1 - t / seconds));
    }
    fadeEnds(b, 0, 0.06);
    normalise(b, 0.75f);
    return b;
}

}  // namespace

void makeRidingSoundEffects(std::vector<Clip>& out) {
    out.push_back({"sfx/motor_loop", motorLoop(38, 515)});
    out.push_back({"sfx/motor_enemy", motorLoop(46, 616)});
    out.push_back({"sfx/tyre_skid", tyreSkid()});
    out.push_back({"sfx/bomb_launch", bombLaunch()});
    out.push_back({"sfx/barrier_break", barrierBreak()});
}

}  // namespace synth
