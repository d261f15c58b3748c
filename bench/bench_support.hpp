#pragma once
// What the benchmarks share: heap allocations counted at malloc (so C code, the standard
// library and every other library count, not only operator new), per-frame times with their
// median and 99th percentile, and a scripted player who aims, jumps and shoots.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace ht {
class Engine;
class EnemyScript;
class SceneNode;
class InputScript;
}  // namespace ht

namespace ht::bench {

/// Heap allocations (malloc, calloc, realloc, the aligned ones) of every thread so far.
long long allocationCount();
/// Those made by the calling thread only.
long long threadAllocationCount();
/// Those of the calling thread made inside the graphics driver (Mesa), once it is noted.
long long threadDriverAllocationCount();
/// Notes where the graphics driver's code is loaded (call once a GL context exists), so
/// that allocations inside it are told apart from ours.
void noteGraphicsDriver();
bool graphicsDriverNoted();

/// Registers the game's component types once per process.
void registerGameOnce();
/// A fresh engine state for a benchmark: class-wide fields reset, credits off.
void resetGameState();

/// Times of single frames (or calls) in microseconds; keeps the first `capacity` samples so
/// that recording never allocates.
class FrameSamples {
public:
    explicit FrameSamples(std::size_t capacity = 1u << 18) { micros_.reserve(capacity); }
    using Clock = std::chrono::steady_clock;
    void add(Clock::time_point start) {
        if (micros_.size() < micros_.capacity())
            micros_.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::size_t size() const { return micros_.size(); }
    /// The p-th percentile (0..100) in microseconds; 0 without samples.
    double percentile(double p) const;
    /// How many samples took longer than micros.
    int countOver(double micros) const {
        int n = 0;
        for (double m : micros_) n += m > micros;
        return n;
    }
    /// The index of the slowest sample (the frame it was), -1 without samples.
    int slowest() const {
        int at = -1;
        for (std::size_t i = 0; i < micros_.size(); ++i)
            if (at < 0 || micros_[i] > micros_[static_cast<std::size_t>(at)]) at = static_cast<int>(i);
        return at;
    }
    /// Sets the counters p50_us and p99_us (or p50_ms, p99_ms) on the benchmark.
    void report(benchmark::State& state, bool milliseconds = false) const;

private:
    std::vector<double> micros_;
};

/// Allocations over a stretch of work, per unit of it (a frame, a shot, a load).
class AllocationWindow {
public:
    /// Opens the window (HT_BENCH_TRAP_ALLOCATIONS=1: the first allocation in it traps).
    AllocationWindow();
    /// Closes the window and sets the counter `name` (this thread) and `name`_all (every thread)
    /// per unit; with the graphics driver noted, also `name`_ours and `name`_driver (this thread).
    void report(benchmark::State& state, const char* name, long long units) const;
    /// This thread's allocations since the window opened.
    double total() const { return static_cast<double>(threadAllocationCount() - thread_); }
    /// Stops trapping (with HT_BENCH_TRAP_ALLOCATIONS) for the rest of the window: what comes
    /// after the stretch that must not allocate (a level's completion screen) is counted, not trapped.
    void stopTrapping() const;

private:
    long long all_, thread_, driver_;
};

/// Runs `one` once per benchmark iteration, timing each run and counting the allocations per
/// run into the counter `allocationCounter`.
template <class F>
void timeEach(benchmark::State& state, const char* allocationCounter, F&& one, bool milliseconds = false) {
    FrameSamples samples;
    long long runs = 0;
    AllocationWindow allocations;
    for (auto _ : state) {
        auto start = FrameSamples::Clock::now();
        one();
        samples.add(start);
        ++runs;
    }
    allocations.report(state, allocationCounter, runs);
    samples.report(state, milliseconds);
}

/// A player's hands in a level, one frame at a time: a touch-down, a held drag whose arc
/// grows and shrinks (so that aim dots appear and vanish), the release and the flight; then
/// taps on the targets, which the hero shoots; alternately to the right and to the left.
/// Writes the frame's touches into the engine's input.
class ScriptedPlayer {
public:
    /// Frames in one round of aiming, flying and shooting.
    static constexpr int kRoundFrames = 240;
    explicit ScriptedPlayer(Engine& engine);
    void frame(long frameIndex);
    /// The next frame: the player's touches, then the engine's step of 1/60 s.
    void play();
    /// Plays frames until the level has started and one round has been played.
    void warmUp();

private:
    void touch(int phase, float x, float y);
    void tapAt(const SceneNode* target, int phase);
    Engine& engine_;
    std::vector<SceneNode*> targets_;
    float lastX_ = 0, lastY_ = 0;
    long next_ = 0;
};

/// A gunfight in the arena that goes on for ever: ten gunmen on both sides of the hero, one
/// per side engaged at a time (the game's rule), the side slots handed on every half second
/// so that every gunman in turn counts down, shoots and is shot at; the hero returns fire at
/// each in turn; nobody dies.
class ArenaFight {
public:
    /// Loads tests/scenes/arena.json into the engine and sets the gunmen up.
    explicit ArenaFight(Engine& engine);
    /// The next frame: healing, slots, the hero's shot, then the engine's step of 1/60 s.
    void play();
    /// Plays until every pool, buffer and marker has been used once.
    void warmUp();
    /// Gunmen engaged with the hero now.
    int engaged() const;

private:
    Engine& engine_;
    std::vector<EnemyScript*> gunmen_;
    long long frame_ = 0;
};

/// A level played by its recorded solution (content/solutions/level_NN.txt), frame by frame,
/// as the solutions test plays it: the hero reaches the exit and the screen's taps lead on.
class SolutionPlayer {
public:
    /// Reads level `level`'s solution and loads the level (build index level + 1) as a fresh
    /// game starts it.
    SolutionPlayer(Engine& engine, int level);
    ~SolutionPlayer();
    /// The next frame: the recording's touches, then the engine's step of 1/60 s.
    void play();
    /// The level has been left (the recording's last taps lead on) or the recording is over.
    bool finished() const;
    /// The level was completed in this play.
    bool completed() const { return completed_; }
    int level() const { return level_; }

private:
    Engine& engine_;
    int level_;
    std::unique_ptr<InputScript> input_;
    long next_ = 1;
    bool completed_ = false;
};

/// Runs the hangtime executable offscreen with these arguments (and a data folder in /tmp),
/// its output dropped; false unless it ran and exited with 0. maxResidentKb: its peak memory.
bool runHangtime(std::vector<std::string> arguments, long* maxResidentKb = nullptr);

/// The benchmark content folder's test scenes.
std::string testScene(const char* name);
/// The build index of the level with the most nodes and components (the heaviest to load).
int heaviestLevel(Engine& engine);
/// The authored level (N of content/scenes/level_NN.json) with a recorded solution and the
/// most nodes and components; 0 when no level has a solution.
int heaviestSolvedLevel(Engine& engine);
/// The recorded solution of level N.
std::string solutionPath(int level);
/// Nodes and components of the engine's active scene.
long sceneWeight(Engine& engine);

}  // namespace ht::bench
