// Sound effects of the level's furniture: breaking glass, barbed wire, ricochets off a sign and
// a pan, weapon pickups, and the loops of moving platforms and pushed weights.

#include "clips.hpp"

namespace synth {

namespace {

// Draws in steps of 1/10000, so callers scale it to a range: 1500 + 2500 * unit(rng) starts at
// 1500 and climbs towards 4000.
double unit(Rng& rng) { return static_cast<double>(rng.below(10000)) / 10000.0; }

/// A crash of noise and then a shower of small bright pings: a pane shattering.
Buffer glassBreak(std::uint32_t seed, double seconds) {
    Rng rng(seed);
    Svf crash;
    crash.set(5000, 0.8);
    struct Ping {
        double at, hz, gain;
    };
    std::vector<Ping> pings;
    for (int i = 0; i < 40; ++i) {
        // Multiplying two draws crowds the pings towards the start and leaves a few stragglers. At
        // 0.8 s the latest falls just under 0.65 s, so even its 0.12 s window ends inside the
        // clip.
        double at = 0.01 + seconds * 0.8 * unit(rng) * unit(rng);
        pings.push_back({at, 2500 + 5000 * unit(rng), 0.3 + 0.7 * unit(rng)});
    }
    Buffer b(static_cast<size_t>(samples(seconds)));
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        crash.tick(rng.bipolar());
        double s = 1.2 * (crash.band + 0.5 * crash.high) * adEnv(t, 0.001, 0.06);
        for (const Ping& p : pings) {
            double k = t - p.at;
            // A negative k means the ping has not started. The 0.12 s cut-off is nearly five times
            // the 0.025 decay and spares the sum pings that have already died away.
            if (k >= 0 && k < 0.12) s += 0.25 * p.gain * sine(p.hz * k) * adEnv(k, 0.0005, 0.025);
        }
        b[i] = static_cast<float>(s);
    }
    // No fade-in, because it would blunt the attack on the first samples. Normalising comes last
    // so that the level is set on the faded signal.
    fadeEnds(b, 0, 0.05);
    normalise(b, 0.7f);
    return b;
}

/// A dry metallic rattle: barbed wire snagging.
Buffer wireTangle() {
    const double seconds = 0.45;
    Rng rng(2121);
    Svf scrape;
    scrape.set(3400, 4.0);
    Buffer b(static_cast<size_t>(samples(seconds)));
    // With nextTick at 0 the first sample starts a tick, so the -1 in tickAt is replaced before k
    // is computed.
    double nextTick = 0, tickAt = -1, tickHz = 1800;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double u = t / seconds;
        if (t >= nextTick) {
            tickAt = t;
            tickHz = 1500 + 2500 * unit(rng);
            // Gaps run from 10 to about 40 ms. Only one tick sounds at a time: a new one resets k
            // and cuts off what is left of the last.
            nextTick = t + 0.01 + 0.03 * unit(rng);
        }
        double k = t - tickAt;
        double tick = (sine(tickHz * k) + 0.6 * sine(tickHz * 2.7 * k)) * adEnv(k, 0.0003, 0.008);
        scrape.tick(rng.bipolar());
        b[i] = static_cast<float>((0.7 * tick + 0.5 * scrape.band) * (1 - u) * adEnv(t, 0.005, 0.3));
    }
    fadeEnds(b, 0.002, 0.04);
    normalise(b, 0.6f);
    return b;
}

/// A struck metal plate with a whine falling away: a bullet glancing off.
Buffer ricochet(double plateHz, double whineFrom, double whineTo, std::uint32_t seed) {
    const double seconds = 0.55;
    const double ratios[] = {1.0, 2.32, 4.25, 6.63};
    Rng rng(seed);
    Svf hit;
    hit.set(6000, 0.7);
    Buffer b(static_cast<size_t>(samples(seconds)));
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double u = t / seconds;
        double plate = 0;
        // Higher partials are weaker and die sooner: gains 1, 1/2, 1/3, 1/4 with decays 0.18,
        // 0.09, 0.06, 0.045.
        for (int k = 0; k < 4; ++k) plate += sine(plateHz * ratios[k] * t) * adEnv(t, 0.0005, 0.18 / (1 + k)) / (1 + k);
        // The phase is accumulated because the pitch moves. Multiplying the gliding frequency by t
        // would sweep twice as far: 3200 to 1400 Hz would end at 3200 - 2 * 1800 = -400.
        phase += (whineFrom + (whineTo - whineFrom) * u) / kRate;
        // The comparison yields 0 or 1 and mutes the whine for the first 20 ms, leaving the strike
        // alone. The phase runs on meanwhile, so a 3200 Hz whine enters near 3135 Hz.
        double whine = 0.35 * sine(phase) * adEnv(t - 0.02, 0.01, 0.15) * (t > 0.02);
        hit.tick(rng.bipolar());
        b[i] = static_cast<float>(plate + whine + 0.6 * hit.band * adEnv(t, 0.0003, 0.006));
    }
    fadeEnds(b, 0, 0.05);
    normalise(b, 0.65f);
    return b;
}

/// A quick rising shimmer: the weapon hops up.
Buffer pickupHop() {
    const double seconds = 0.3;
    Buffer b(static_cast<size_t>(samples(seconds)));
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double u = t / seconds;
        phase += (500 + 900 * u) / kRate;
        // The factor 3.01 detunes the third partial slightly, so it drifts against the others by 5
        // Hz at the start and 14 Hz at the end, which gives the shimmer.
        double s = (sine(phase) + 0.4 * sine(2 * phase) + 0.2 * sine(3.01 * phase)) * noteEnv(t, seconds * 0.6, 0.01, seconds * 0.4);
        b[i] = static_cast<float>(s);
    }
    fadeEnds(b, 0.003, 0.03);
    normalise(b, 0.5f);
    return b;
}

/// Two hard clicks: the weapon taken and cocked.
Buffer pickupGet() {
    const double seconds = 0.28;
    Rng rng(2323);
    Svf click;
    click.set(2600, 1.5);
    Buffer b(static_cast<size_t>(samples(seconds)));
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        click.tick(rng.bipolar());
        // One running noise filter serves both clicks; the envelope opens it twice. The 0.11 s
        // offset is repeated in the body tones below, and the two must move together.
        double env = adEnv(t, 0.0005, 0.01) + 0.8 * adEnv(t - 0.11, 0.0005, 0.012);
        // The 650 Hz tone counts from the clip's start, not from the second click. At 0.11 s it
        // has run 71.5 cycles, a zero crossing, so it enters without a step.
        double body = sine(900 * t) * adEnv(t, 0.0005, 0.02) + 0.7 * sine(650 * t) * adEnv(t - 0.11, 0.0005, 0.025);
        b[i] = static_cast<float>(click.band * env + 0.4 * body);
    }
    fadeEnds(b, 0, 0.02);
    normalise(b, 0.6f);
    return b;
}

/// A pulley's hum with a slow squeak: a cable running over its wheel (loops).
Buffer pulleyLoop() {
    const double seconds = 1.2;
    Rng rng(2424);
    Svf rumble;
    rumble.set(180, 2.0);
    Buffer b(static_cast<size_t>(samples(seconds)));
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        rumble.tick(rng.bipolar());
        // Over 1.2 s the 95 and 190 Hz tones complete 114 and 228 cycles, but 287 Hz makes 344.4
        // and, like the noise, does not meet its own beginning; the cross-fade has to hide that
        // join.
        double hum = sine(95 * t) + 0.5 * sine(190 * t) + 0.25 * sine(287 * t);
        double squeak = 0.25 * sine(1250 * t + 0.02 * sine(5 * t)) * (0.5 + 0.5 * sine(2.5 * t));
        b[i] = static_cast<float>(0.5 * hum * (0.85 + 0.15 * sine(7.5 * t)) + 1.2 * rumble.band + squeak);
    }
    // Loops take a cross-fade in place of fadeEnds, since fading to silence would leave a dip at
    // every repeat.
    crossFadeLoop(b);
    normalise(b, 0.5f);
    return b;
}

/// Heavy grinding on a floor: a pushed weight sliding (loops).
Buffer scrapeLoop() {
    const double seconds = 1.0;
    Rng rng(2525);
    Svf grind, grit;
    grind.set(260, 1.2);
    grit.set(1900, 2.0);
    Buffer b(static_cast<size_t>(samples(seconds)));
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // Both filters get the same draw, so the low grind and the high grit are two bands of one
        // noise and not separate sources.
        double x = rng.bipolar();
        grind.tick(x);
        grit.tick(x);
        // Swings the level between 0.4 and 1.0, in 11 whole cycles over the one-second clip.
        double chatter = 0.7 + 0.3 * sine(11 * t);
        b[i] = static_cast<float>((1.5 * grind.band + 0.35 * grit.band) * chatter);
    }
    crossFadeLoop(b);
    normalise(b, 0.5f);
    return b;
}

}  // namespace

// Appends to out and keeps what is there. Seeds are fixed, so each numbered variant has its own
// noise. The pans reuse ricochet with a lower plate pitch and whine.
void makeObjectSoundEffects(std::vector<Clip>& out) {
    out.push_back({"sfx/glass_break0", glassBreak(3131, 0.8)});
    out.push_back({"sfx/glass_break1", glassBreak(3232, 0.7)});
    out.push_back({"sfx/wire_tangle", wireTangle()});
    out.push_back({"sfx/ricochet0", ricochet(720, 3200, 1400, 3333)});
    out.push_back({"sfx/ricochet1", ricochet(860, 2800, 1100, 3434)});
    out.push_back({"sfx/pan_clang0", ricochet(310, 2400, 900, 3535)});
    out.push_back({"sfx/pan_clang1", ricochet(360, 2600, 1000, 3636)});
    out.push_back({"sfx/pickup_hop", pickupHop()});
    out.push_back({"sfx/pickup_get", pickupGet()});
    out.push_back({"sfx/pulley_loop", pulleyLoop()});
    out.push_back({"sfx/scrape_loop", scrapeLoop()});
}

}  // namespace synth
