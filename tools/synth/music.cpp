// Music pieces: a step sequencer over a chord progression with drums, bass, pads and a lead.
// Every note is mixed into the loop modulo its length, so tails ring on across the loop point.

#include "clips.hpp"

namespace synth {

namespace {

struct Chord {
    int root;  // semitones above the key
    bool minor;
};

struct Song {
    const char* name;
    double bpm;
    int bars;
    int key;                   // MIDI note of the key's root (bass octave)
    std::vector<Chord> chords;  // one per bar, repeated
    const char* kick;          // 16 steps per bar: 'x' hit, '.' rest
    const char* snare;
    const char* hat;           // 'x' closed, 'o' open
    const char* bass;          // 'x' a chord-root note until the next mark, 'o' an octave up
    std::uint32_t seed;
    bool drums = true;
    bool pads = true;
    bool lead = true;
    bool bells = false;        // a soft bell melody instead of the pulse lead
    int leadFromBar = 0;       // the lead enters here
    std::vector<Chord> bridge;  // chords of the second quarter (empty: the main progression)
};

const int kMinor[] = {0, 2, 3, 5, 7, 8, 10};

/// The loop being built: length in samples and the per-step grid.
class Track {
public:
    Track(double bpm, int bars) : step_(samples(60.0 / bpm / 4)), buf_(static_cast<size_t>(step_ * 16 * bars)) {}
    int step() const { return step_; }
    double stepSeconds() const { return static_cast<double>(step_) / kRate; }
    Buffer& buffer() { return buf_; }

    /// Mixes seconds of voice(t) starting at sample start, wrapping around the loop.
    template <class Voice>
    void add(int start, double seconds, Voice&& voice) {
        const int n = samples(seconds), len = static_cast<int>(buf_.size());
        for (int i = 0; i < n; ++i) {
            double t = static_cast<double>(i) / kRate;
            buf_[static_cast<size_t>((start + i) % len)] += static_cast<float>(voice(t));
        }
    }

private:
    int step_;
    Buffer buf_;
};

void kick(Track& tr, int at) {
    double phase = 0;
    tr.add(at, 0.35, [phase](double t) mutable {
        phase += (45 + 110 * std::exp(-t / 0.03)) / kRate;
        return 0.9 * sine(phase) * adEnv(t, 0.001, 0.12);
    });
}

void snare(Track& tr, int at, Rng& rng) {
    Svf f;
    f.set(1800, 0.8);
    tr.add(at, 0.25, [f, &rng](double t) mutable {
        f.tick(rng.bipolar());
        return 0.55 * f.band * adEnv(t, 0.001, 0.07) + 0.3 * sine(190 * t) * adEnv(t, 0.001, 0.04);
    });
}

void hat(Track& tr, int at, bool open, Rng& rng) {
    Svf f;
    f.set(7000, 0.7);
    tr.add(at, open ? 0.3 : 0.06, [f, open, &rng](double t) mutable {
        f.tick(rng.bipolar());
        return 0.22 * f.high * adEnv(t, 0.0005, open ? 0.09 : 0.015);
    });
}

void bass(Track& tr, int at, double midi, double seconds, double drive) {
    Svf f;
    double hz = noteHz(midi);
    tr.add(at, seconds + 0.05, [f, hz, seconds, drive](double t) mutable {
        f.set(250 + 900 * drive * std::exp(-t / 0.08), 1.4);
        double osc = 0.7 * saw(hz * t) + 0.5 * square(hz * t * 0.5);
        f.tick(osc);
        return 0.45 * f.low * noteEnv(t, seconds, 0.004, 0.05);
    });
}

void pad(Track& tr, int at, double midi, double seconds) {
    OnePole f;
    f.set(1100);
    double hz = noteHz(midi);
    tr.add(at, seconds + 0.5, [f, hz, seconds](double t) mutable {
        double osc = saw(hz * t) + saw(hz * 1.006 * t + 0.3) + 0.5 * saw(hz * 0.997 * t + 0.6);
        return 0.07 * f.tick(osc) * noteEnv(t, seconds, 0.35, 0.5);
    });
}

void pulseLead(Track& tr, int at, double midi, double seconds) {
    OnePole f;
    f.set(2600);
    double hz = noteHz(midi);
    tr.add(at, seconds + 0.12, [f, hz, seconds](double t) mutable {
        double vib = 1 + 0.004 * sine(5.5 * t) * std::fmin(1.0, t / 0.2);
        return 0.16 * f.tick(square(hz * vib * t, 0.3)) * noteEnv(t, seconds, 0.01, 0.1);
    });
}

void bell(Track& tr, int at, double midi) {
    double hz = noteHz(midi);
    tr.add(at, 1.8, [hz](double t) {
        return 0.22 * (sine(hz * t) * adEnv(t, 0.003, 0.6) + 0.35 * sine(hz * 2.76 * t) * adEnv(t, 0.002, 0.2));
    });
}

/// The key-relative pitch of a scale degree (any integer, octaves included).
int degree(int d) {
    int oct = d >= 0 ? d / 7 : (d - 6) / 7;
    return kMinor[d - oct * 7] + 12 * oct;
}

/// The scale degree nearest to a chord root in the key (for steering the melody).
int degreeOf(int semitones) {
    for (int d = 0; d < 7; ++d)
        if (kMinor[d] == ((semitones % 12) + 12) % 12) return d;
    return 0;
}

Buffer render(const Song& s) {
    Track tr(s.bpm, s.bars);
    Rng rng(s.seed);
    const int barLen = tr.step() * 16;
    const double stepSec = tr.stepSeconds();
    // A piece of a minute or more needs a shape: the second quarter moves to the bridge's
    // chords, and four bars from the middle on drop the kick and snare (a breakdown).
    const int bridgeFrom = s.bars / 4, bridgeTo = s.bars / 2;
    const int breakFrom = s.bars / 2, breakTo = s.bars / 2 + 4;
    for (int bar = 0; bar < s.bars; ++bar) {
        const bool inBridge = !s.bridge.empty() && bar >= bridgeFrom && bar < bridgeTo;
        const std::vector<Chord>& progression = inBridge ? s.bridge : s.chords;
        const Chord& c = progression[static_cast<size_t>(bar) % progression.size()];
        const int barStart = bar * barLen;
        const int rootMidi = s.key + c.root;
        const bool breakdown = bar >= breakFrom && bar < breakTo;
        if (s.drums) {
            for (int st = 0; st < 16; ++st) {
                int at = barStart + st * tr.step();
                if (s.kick[st] == 'x' && !breakdown) kick(tr, at);
                if (s.snare[st] == 'x' && !breakdown) snare(tr, at, rng);
                if (s.hat[st] == 'x' || s.hat[st] == 'o') hat(tr, at, s.hat[st] == 'o', rng);
            }
        }
        for (int st = 0; st < 16; ++st) {
            char m = s.bass[st];
            if (m != 'x' && m != 'o') continue;
            int end = st + 1;
            while (end < 16 && s.bass[end] == '-') ++end;
            bass(tr, barStart + st * tr.step(), rootMidi + (m == 'o' ? 12 : 0), (end - st) * stepSec * 0.92,
                 s.drums ? 1.0 : 0.3);
        }
        if (s.pads) {
            const int third = c.minor ? 3 : 4;
            for (int iv : {12, 12 + third, 19}) pad(tr, barStart, rootMidi + iv, 16 * stepSec);
        }
        if ((s.lead || s.bells) && bar >= s.leadFromBar) {
            // A walk over the scale that leans towards the chord's root, in eighth notes.
            int d = degreeOf(c.root) + 7 + rng.below(3) * 2;
            for (int st = 0; st < 16; st += 2) {
                if (rng.below(100) < (s.bells ? 45 : 25)) continue;
                int len = rng.below(100) < 30 ? 4 : 2;
                if (st + len > 16) len = 16 - st;
                int target = degreeOf(c.root) + 7 + 2 * rng.below(3);
                d += target > d ? rng.below(2) + 1 : target < d ? -(rng.below(2) + 1) : 0;
                double midi = s.key + 24 + degree(d);
                int at = barStart + st * tr.step();
                if (s.bells) bell(tr, at, midi);
                else pulseLead(tr, at, midi, len * stepSec * 0.85);
                if (len == 4) st += 2;
            }
        }
    }
    Buffer& b = tr.buffer();
    normalise(b, 0.5f);
    return b;
}

}  // namespace

void makeMusic(std::vector<Clip>& out) {
    const char* fourFloor = "x...x...x...x...";
    const char* backbeat = "....x.......x...";
    // Each piece lasts a minute or more and loops seamlessly (every note wraps into the loop).
    // Old Town: bright and bouncy; District Null: fast and driving; the works: slow and heavy;
    // the motorcycle: flat out; the story: calm bells over pads.
    std::vector<Song> songs = {
        {"music/track0", 124, 32, 45, {{0, true}, {8, false}, {3, false}, {10, false}},  // A minor, 61.9 s
         fourFloor, backbeat, "..x...x...x...xo", "x-x-x-x-o-x-x-o-", 11, true, true, true, false, 4,
         {{5, true}, {3, false}, {8, false}, {10, false}}},
        {"music/track1", 138, 36, 38, {{0, true}, {5, true}, {10, false}, {8, false}},  // D minor, 62.6 s
         "x.....x.x.......", "....x.......x..x", "x.x.x.x.x.x.x.xo", "x--x--x-o--x--x-", 22, true, true, true, false, 4,
         {{8, false}, {10, false}, {0, true}, {7, false}}},
        {"music/track2", 112, 30, 40, {{0, true}, {3, false}, {10, false}, {5, true}},  // E minor, 64.3 s
         "x.......x.x.....", "....x.......x...", "xxxoxxxoxxxoxxxo", "x---x---x-x-o---", 33, true, true, true, false, 2,
         {{8, false}, {7, false}, {5, true}, {7, false}}},
        {"music/motorcycle", 160, 42, 43, {{0, true}, {0, true}, {10, false}, {8, false}},  // G minor, 63.0 s
         fourFloor, "....x.......x.x.", "xoxoxoxoxoxoxoxo", "xxxxxxxxoxxxxxxo", 44, true, false, true, false, 4,
         {{5, true}, {5, true}, {3, false}, {7, false}}},
        {"music/story", 80, 22, 41, {{0, true}, {8, false}, {5, true}, {7, false}},  // F minor, 66.0 s
         "................", "................", "................", "x---------------", 55, false, true, false, true, 0,
         {{3, false}, {10, false}, {8, false}, {7, false}}},
    };
    for (const Song& s : songs) out.push_back({s.name, render(s)});
}

}  // namespace synth
