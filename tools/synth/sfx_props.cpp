// Sound effects of the level's props and switches: crates, gas canisters, wall switches,
// countdown ticks and doors.

#include "clips.hpp"

namespace synth {

namespace {

/// A sharp crack followed by a rattle of falling splinters: a wooden crate breaking.
Buffer crateBreak(std::uint32_t seed, double seconds, double woodHz) {
    Rng rng(seed);
    Svf crack, rattle;
    crack.set(3200, 0.9);
    rattle.set(1800, 2.5);
    Buffer b(static_cast<size_t>(samples(seconds)));
    double nextKnock = 0.02, knockAt = -1, knockGain = 1;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double u = t / seconds;
        crack.tick(rng.bipolar());
        if (t >= nextKnock) {
            knockAt = t;
            knockGain = (1.0 - u) * (0.4 + 0.6 * (static_cast<double>(rng.below(1000)) / 1000.0));
            nextKnock = t + 0.015 + 0.05 * (static_cast<double>(rng.below(1000)) / 1000.0);
        }
        double k = t - knockAt;
        double knock = knockGain * (sine(woodHz * k) + 0.5 * sine(woodHz * 2.4 * k)) * adEnv(k, 0.0005, 0.02);
        rattle.tick(rng.bipolar());
        double s = 1.4 * crack.band * adEnv(t, 0.001, 0.05) + 0.6 * knock + 0.25 * rattle.band * (1.0 - u);
        b[i] = static_cast<float>(s);
    }
    fadeEnds(b, 0, 0.04);
    normalise(b, 0.7f);
    return b;
}

/// A hollow metal clank: a gas canister set down hard.
Buffer canisterClank() {
    const double seconds = 0.35;
    const double ratios[] = {1.0, 2.76, 5.4, 8.93};
    const double gains[] = {1.0, 0.6, 0.35, 0.2};
    Rng rng(1313);
    Svf click;
    click.set(4000, 0.8);
    Buffer b(static_cast<size_t>(samples(seconds)));
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double s = 0;
        for (int k = 0; k < 4; ++k) s += gains[k] * sine(310 * ratios[k] * t) * adEnv(t, 0.0005, 0.12 / (1 + k));
        click.tick(rng.bipolar());
        s += 0.5 * click.band * adEnv(t, 0.0005, 0.005);
        b[i] = static_cast<float>(s);
    }
    fadeEnds(b, 0, 0.03);
    normalise(b, 0.6f);
    return b;
}

/// Escaping gas: bright noise with a slow flutter, made to loop (the noise is cross-faded
/// with its own beginning).
Buffer canisterHiss() {
    const double seconds = 1.0;
    Rng rng(1414);
    Svf hiss;
    hiss.set(5200, 0.7);
    Buffer b(static_cast<size_t>(samples(seconds)));
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        hiss.tick(rng.bipolar());
        double flutter = 0.8 + 0.2 * sine(6 * t);
        b[i] = static_cast<float>((hiss.band + 0.3 * hiss.high) * flutter);
    }
    // The loop point does not click.
    crossFadeLoop(b);
    normalise(b, 0.5f);
    return b;
}

/// A switch snapping over: a click and a short tone, rising for on and falling for off.
Buffer switchClick(double fromHz, double toHz) {
    const double seconds = 0.12;
    Rng rng(1515);
    Svf click;
    click.set(3000, 1.0);
    Buffer b(static_cast<size_t>(samples(seconds)));
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double u = t / seconds;
        click.tick(rng.bipolar());
        phase += (fromHz + (toHz - fromHz) * u) / kRate;
        double s = click.band * adEnv(t, 0.0003, 0.004) + 0.5 * sine(phase) * adEnv(t - 0.01, 0.003, 0.05) * (t > 0.01);
        b[i] = static_cast<float>(s);
    }
    fadeEnds(b, 0, 0.01);
    normalise(b, 0.55f);
    return b;
}

/// A dry wooden tick for countdowns.
Buffer countdownTick() {
    const double seconds = 0.06;
    Buffer b(static_cast<size_t>(samples(seconds)));
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        b[i] = static_cast<float>((sine(1250 * t) + 0.4 * sine(2900 * t)) * adEnv(t, 0.0005, 0.012));
    }
    fadeEnds(b, 0, 0.005);
    normalise(b, 0.5f);
    return b;
}

/// A latch and a short creak: a swing door pushed open.
Buffer doorOpen() {
    const double seconds = 0.5;
    Rng rng(1616);
    Svf creak;
    Buffer b(static_cast<size_t>(samples(seconds)));
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double u = t / seconds;
        creak.set(700 + 500 * u, 6.0);
        phase += (38 + 14 * sine(3 * t)) / kRate;
        // The creak: a slow pulse train through a narrow resonance.
        double pulses = (phase - std::floor(phase)) < 0.08 ? 1.0 : 0.0;
        creak.tick(pulses + 0.05 * rng.bipolar());
        double latch = (sine(900 * t) + 0.5 * sine(2100 * t)) * adEnv(t, 0.0005, 0.015);
        b[i] = static_cast<float>(latch + 0.8 * creak.band * std::sin(kPi * u));
    }
    fadeEnds(b, 0, 0.03);
    normalise(b, 0.55f);
    return b;
}

}  // namespace

void makePropSoundEffects(std::vector<Clip>& out) {
    out.push_back({"sfx/crate_break0", crateBreak(1211, 0.6, 420)});
    out.push_back({"sfx/crate_break1", crateBreak(1222, 0.55, 360)});
    out.push_back({"sfx/canister_clank", canisterClank()});
    out.push_back({"sfx/canister_hiss", canisterHiss()});
    out.push_back({"sfx/switch_on", switchClick(700, 1100)});
    out.push_back({"sfx/switch_off", switchClick(900, 550)});
    out.push_back({"sfx/countdown_tick", countdownTick()});
    out.push_back({"sfx/door_open", doorOpen()});
}

}  // namespace synth
