// Windowed frames as a player gets them: events, step, drawing and present, offscreen at
// 1280x720 on Mesa's software renderer, each frame waited for with glFinish so that the time
// is the whole frame's. The rig scene; the placeholder level played by the scripted player
// with the renderer on one and on two threads (LP_NUM_THREADS); and the arena's gunfight on
// one thread; and the heaviest authored level played by its recorded solution on one and on
// two threads, every frame from the level's start to its end measured (so that pictures of
// text drawn for the first time count: a player gets them too). Prints the median, the 99th percentile and the worst of 600 frames after a round
// of play and 60 drawn frames, the frames per second at the median, the time from opening the
// window to the first frame, and heap allocations per frame: all of this thread's, ours (the
// game, the engine layer, SDL and the other libraries it calls), the graphics driver's (Mesa
// inside the GL calls), and those of events and step alone; and in how many frames we allocated.
// HT_BENCH_SCREENSHOTS=DIR also saves measured frames 100, 300, 500 (and every 200th after)
// as DIR/<case>_<frame>.png, to compare the look of two builds (the times then include it).
// Run: build/ht_bench --benchmark_filter=Windowed
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.hpp"
#include "platform/engine.hpp"
#include "platform/frame_pacer.hpp"
#include "platform/sdl/desktop.hpp"

namespace ht::bench {
namespace {

constexpr int kWarmUp = 60, kFrames = 600;
/// A recorded solution is measured from its first frame to its last, up to this many.
constexpr int kMaxSolutionFrames = 36000;

enum class Play { Rig, Level, Fight, Solution };

/// Saves the drawn frame when HT_BENCH_SCREENSHOTS names a folder and the frame is one to keep.
void keepScreenshot(gl::Desktop& desktop, const std::string& name, int measuredFrame) {
    const char* folder = std::getenv("HT_BENCH_SCREENSHOTS");
    if (!folder || !*folder || measuredFrame < 100 || measuredFrame % 200 != 100) return;
    std::string path = std::string(folder) + "/" + name + "_" + std::to_string(measuredFrame) + ".png", error;
    if (!desktop.saveScreenshot(path, error)) std::fprintf(stderr, "%s\n", error.c_str());
}

/// What one windowed case plays, and how.
struct WindowedCase {
    const char* label;
    std::string name;   ///< the case's name in screenshot files
    int renderThreads;  ///< 0: Mesa's own choice
    Play play;
    int width = 1280, height = 720;
    int level = -1;      ///< Play::Solution: the level (-1: the heaviest by nodes and components)
    bool quiet = false;  ///< no line of its own (a case of many levels prints its own)
};

/// What a windowed case measured, in ms.
struct WindowedResult {
    double median = 0, p99 = 0, worst = 0, firstFrame = 0;
    int frames = 0, slowFrames = 0;  ///< slow: over 16.7 ms, a frame missed at 60 Hz
    bool played = false;
    int slowestFrame = -1;  ///< which of the measured frames took longest
    double slowestStepMs = 0;  ///< of it, the events and the engine's step (the rest is drawing)
    int playFramesAllocating = 0;  ///< measured frames before the level was completed in which we allocated
    int firstAllocatingFrame = -1;  ///< the first of them
};

constexpr double kFrameBudgetMs = 1000.0 / 60;
/// Frames the window draws before a case's scene: the desktop warms up over its first four.
constexpr int kWindowWarmUpFrames = 4;

/// Plays and measures one case (inside a benchmark's iteration), its counters set on state.
WindowedResult measureWindowed(benchmark::State& state, const WindowedCase& c) {
    WindowedResult result;
    const char* label = c.label;
    const std::string& name = c.name;
    const int renderThreads = c.renderThreads;
    const Play play = c.play;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (renderThreads > 0) setenv("LP_NUM_THREADS", std::to_string(renderThreads).c_str(), 1);
    else unsetenv("LP_NUM_THREADS");
    {
        resetGameState();
        Engine engine;
        engine.screen().setSize(c.width, c.height);
        auto opening = FrameSamples::Clock::now();
        gl::Desktop desktop;
        gl::WindowConfig window;
        window.vsync = false;
        window.width = c.width;
        window.height = c.height;
        std::string error;
        if (!desktop.open(engine, window, error)) {
            state.SkipWithError(("no OpenGL window: " + error).c_str());
            return result;
        }
        noteGraphicsDriver();
        // A run of the game opens its window on the map, whose first frames warm the renderer
        // up: so does the bench, before any case's scene is loaded, so that a level's frames are
        // measured as a player gets them in a run, not as the first thing the window draws.
        for (int i = 0; i < kWindowWarmUpFrames; ++i) {
            desktop.draw(engine);
            desktop.present();
        }
        desktop.finish();
        opening = FrameSamples::Clock::now();  // the first frame: the scene's loading and its first drawing
        std::unique_ptr<ScriptedPlayer> player;
        std::unique_ptr<ArenaFight> fight;
        std::unique_ptr<SolutionPlayer> solution;
        std::string levelLabel;
        std::function<void()> step;
        switch (play) {
        case Play::Rig:
            engine.loadSceneFileNow(testScene("rig.json"));
            step = [&] { engine.step(1.0f / 60); };
            break;
        case Play::Level:
            engine.loadSceneFileNow(testScene("placeholder_level.json"));
            player = std::make_unique<ScriptedPlayer>(engine);
            step = [&] { player->play(); };
            break;
        case Play::Fight:
            fight = std::make_unique<ArenaFight>(engine);
            step = [&] { fight->play(); };
            break;
        case Play::Solution: {
            int level = c.level >= 0 ? c.level : heaviestSolvedLevel(engine);
            if (c.level < 0 && level == 0) {
                state.SkipWithError("no level has a recorded solution");
                return result;
            }
            solution = std::make_unique<SolutionPlayer>(engine, level);
            step = [&] { solution->play(); };
            levelLabel = "level " + std::to_string(level) + " by its solution";
            label = levelLabel.c_str();
            break;
        }
        }
        long long stepAllocations = 0;  // events and the engine's step, without the drawing
        int framesAllocating = 0;       // frames in which we allocated at all
        int measured = -1;  // the measured frame being drawn, -1 before them
        auto ours = [] { return threadAllocationCount() - threadDriverAllocationCount(); };
        double slowestMs = 0;  // the slowest measured frame, and its events and step
        auto frame = [&] {
            long long before = threadAllocationCount(), oursBefore = ours();
            const auto start = FrameSamples::Clock::now();
            desktop.pollEvents(engine);
            step();
            const auto stepped = FrameSamples::Clock::now();
            stepAllocations += threadAllocationCount() - before;
            desktop.draw(engine);
            if (measured >= 0) keepScreenshot(desktop, name, measured);
            desktop.present();
            desktop.finish();
            if (ours() != oursBefore) {
                ++framesAllocating;
                // Frames of play: before the level is completed (its screen and the next
                // level's loading come after).
                if (measured >= 0 && !(solution && solution->completed())) {
                    if (result.firstAllocatingFrame < 0) result.firstAllocatingFrame = measured;
                    ++result.playFramesAllocating;
                }
            }
            const double ms = std::chrono::duration<double, std::milli>(FrameSamples::Clock::now() - start).count();
            if (measured >= 0 && ms > slowestMs) {
                slowestMs = ms;
                result.slowestStepMs = std::chrono::duration<double, std::milli>(stepped - start).count();
            }
        };
        frame();
        FrameSamples first(1);
        first.add(opening);
        // Play without drawing first (a round of the level, the fight's every pool used once),
        // then drawn frames, so that every picture and text has been drawn once; a recorded
        // solution is measured as it comes.
        if (player) player->warmUp();
        if (fight) fight->warmUp();
        if (!solution)
            for (int i = 1; i < kWarmUp; ++i) frame();
        const int frames = solution ? kMaxSolutionFrames : kFrames;
        FrameSamples samples(static_cast<std::size_t>(frames));
        stepAllocations = 0;
        framesAllocating = 0;
        AllocationWindow allocations;
        for (measured = 0; measured < frames && !(solution && solution->finished()); ++measured) {
            if (solution && solution->completed()) allocations.stopTrapping();  // play is over
            auto start = FrameSamples::Clock::now();
            frame();
            samples.add(start);
        }
        const int played = measured;
        allocations.report(state, "allocs_per_frame", played);
        state.counters["step_allocs_per_frame"] = static_cast<double>(stepAllocations) / played;
        state.counters["frames_allocating_ours"] = framesAllocating;
        if (solution) state.counters["level_completed"] = solution->completed() ? 1 : 0;
        samples.report(state, true);
        double median = samples.percentile(50) / 1000, p99 = samples.percentile(99) / 1000;
        double worst = samples.percentile(100) / 1000, firstMs = first.percentile(50) / 1000;
        const int slow = samples.countOver(kFrameBudgetMs * 1000);
        state.counters["worst_ms"] = worst;
        state.counters["fps_p50"] = median > 0 ? 1000 / median : 0;
        state.counters["first_frame_ms"] = firstMs;
        state.counters["frames_over_16_7_ms"] = slow;
        state.counters["render_scale"] = desktop.worldScale();
        const WindowedResult during = result;
        result = {median, p99, worst, firstMs, played, slow, true, samples.slowest(), during.slowestStepMs,
                  during.playFramesAllocating, during.firstAllocatingFrame};
        if (c.quiet) return result;
        std::printf("windowed %s %dx%d offscreen (the world at %.2f of its pixels along each side), %s: p50 %.2f ms (%.0f fps), p99 %.2f ms, worst %.2f ms of %d frames "
                    "(%d over 16.7 ms); first frame %.1f ms; allocations per frame: %.2f ours (in %d of the frames), "
                    "%.2f in the GL driver\n",
                    label, c.width, c.height, desktop.worldScale(),
                    renderThreads > 0 ? (std::to_string(renderThreads) + " render thread(s)").c_str() : "Mesa's threads",
                    median, median > 0 ? 1000 / median : 0, p99, worst, played, slow, firstMs,
                    state.counters["allocs_per_frame_ours"].value, framesAllocating, state.counters["allocs_per_frame_driver"].value);
    }
    return result;
}

/// A benchmark of one case.
void windowedFrames(benchmark::State& state, const WindowedCase& c) {
    for (auto _ : state) measureWindowed(state, c);
}

/// The levels with a recorded solution, in order; HT_BENCH_LEVELS (such as "24,25") keeps
/// only those named.
std::vector<int> solvedLevels() {
    std::vector<bool> named(37, true);
    if (const char* only = std::getenv("HT_BENCH_LEVELS"); only && *only) {
        named.assign(37, false);
        std::stringstream list(only);
        for (std::string item; std::getline(list, item, ',');)
            if (!item.empty() && item.find_first_not_of("0123456789") == std::string::npos && item.size() < 4 &&
                std::stoi(item) <= 36)
                named[static_cast<size_t>(std::stoi(item))] = true;
    }
    std::vector<int> levels;
    for (int level = 0; level <= 36; ++level)
        if (named[static_cast<size_t>(level)] && std::ifstream(solutionPath(level))) levels.push_back(level);
    return levels;
}

/// Where every level's figures on a number of rendering threads are kept for the large-screen case.
std::string levelFiguresPath(int renderThreads) {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/ht_bench_levels_t" + std::to_string(renderThreads) + ".txt";
}

void RigWindowedFrames(benchmark::State& state) { windowedFrames(state, {"rig", "rig", 0, Play::Rig}); }
BENCHMARK(RigWindowedFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

void LevelWindowedFrames(benchmark::State& state) {
    windowedFrames(state, {"placeholder level", "level", static_cast<int>(state.range(0)), Play::Level});
}
BENCHMARK(LevelWindowedFrames)->Arg(1)->Arg(2)->ArgName("render_threads")->Iterations(1)->Unit(benchmark::kMillisecond);

void FightWindowedFrames(benchmark::State& state) { windowedFrames(state, {"arena fight", "fight", 1, Play::Fight}); }
BENCHMARK(FightWindowedFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

void SolvedLevelWindowedFrames(benchmark::State& state) {
    int threads = static_cast<int>(state.range(0));
    windowedFrames(state, {"solved level", "solved_level_t" + std::to_string(threads), threads, Play::Solution});
}
BENCHMARK(SolvedLevelWindowedFrames)->Arg(1)->Arg(2)->ArgName("render_threads")->Iterations(1)->Unit(benchmark::kMillisecond);

/// Every level with a recorded solution, played by it from its first frame to the exit (the
/// level-complete screen's taps included) at 1280x720: a line per level, and the worst of them
/// as the case's counters. The figures are kept for the large-screen case below.
void EveryLevelWindowedFrames(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::ofstream figures(levelFiguresPath(threads));
        double worstP99 = 0, worstFrame = 0;
        int levels = 0, levelsOverBudget = 0, slowFrames = 0;
        for (int level : solvedLevels()) {
            const std::string name = "level" + std::to_string(level) + "_t" + std::to_string(threads);
            WindowedResult r = measureWindowed(state, {"", name, threads, Play::Solution, 1280, 720, level, true});
            if (!r.played) return;
            std::printf("windowed level %2d 1280x720, %d render thread(s): p50 %5.2f ms, p99 %5.2f ms, worst %6.2f ms, "
                        "%4d of %5d frames over 16.7 ms (the worst: frame %d, %.1f ms of it the step); first frame %5.1f ms; "
                        "%d frames of play allocating (the first: %d)\n",
                        level, threads, r.median, r.p99, r.worst, r.slowFrames, r.frames, r.slowestFrame, r.slowestStepMs,
                        r.firstFrame, r.playFramesAllocating, r.firstAllocatingFrame);
            std::fflush(stdout);
            figures << level << ' ' << r.median << ' ' << r.p99 << ' ' << r.worst << '\n';
            worstP99 = std::max(worstP99, r.p99);
            worstFrame = std::max(worstFrame, r.worst);
            slowFrames += r.slowFrames;
            levelsOverBudget += r.p99 > kFrameBudgetMs;
            ++levels;
        }
        state.counters["levels"] = levels;
        state.counters["worst_p99_ms"] = worstP99;
        state.counters["worst_frame_ms"] = worstFrame;
        state.counters["levels_p99_over_16_7_ms"] = levelsOverBudget;
        state.counters["frames_over_16_7_ms"] = slowFrames;
    }
}
BENCHMARK(EveryLevelWindowedFrames)->Arg(1)->Arg(2)->ArgName("render_threads")->Iterations(1)->Unit(benchmark::kSecond);

/// The two levels slowest to draw (by their median frame on two rendering threads in the case
/// above; measured afresh when it has not run) at a larger screen's size, on two threads.
void HeaviestLevelsLargeWindowedFrames(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = 1080, threads = 2;
    for (auto _ : state) {
        std::vector<std::pair<double, int>> byMedian;  // (median frame, level)
        std::ifstream figures(levelFiguresPath(threads));
        for (int level; figures >> level;) {
            double median, p99, worst;
            if (figures >> median >> p99 >> worst) byMedian.push_back({median, level});
        }
        if (byMedian.empty())
            for (int level : solvedLevels()) {
                WindowedResult r = measureWindowed(state, {"", "probe", threads, Play::Solution, 1280, 720, level, true});
                if (!r.played) return;
                byMedian.push_back({r.median, level});
            }
        std::sort(byMedian.rbegin(), byMedian.rend());
        double worstP99 = 0;
        for (size_t i = 0; i < byMedian.size() && i < 2; ++i) {
            const int level = byMedian[i].second;
            const std::string label = "level " + std::to_string(level) + " by its solution";
            WindowedResult r = measureWindowed(
                state, {label.c_str(), "large_level" + std::to_string(level), threads, Play::Solution, width, height, level});
            if (!r.played) return;
            worstP99 = std::max(worstP99, r.p99);
        }
        state.counters["worst_p99_ms"] = worstP99;
    }
}
BENCHMARK(HeaviestLevelsLargeWindowedFrames)->Arg(1920)->Arg(2400)->ArgName("width")->Iterations(1)->Unit(benchmark::kSecond);

/// The frame rate cap as a player sets it: the rig drawn in a window paced to the cap (the
/// swap waiting for the display where it can, the pacer's schedule otherwise), and the
/// intervals between frames as a player gets them.
void CappedWindowedFrames(benchmark::State& state) {
    const int cap = static_cast<int>(state.range(0));
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    unsetenv("LP_NUM_THREADS");
    for (auto _ : state) {
        resetGameState();
        Engine engine;
        engine.screen().setSize(1280, 720);
        gl::Desktop desktop;
        gl::WindowConfig window;
        std::string error;
        if (!desktop.open(engine, window, error)) {
            state.SkipWithError(("no OpenGL window: " + error).c_str());
            return;
        }
        desktop.window().setPacing(cap);
        engine.loadSceneFileNow(testScene("rig.json"));
        FramePacer pacer;
        constexpr int kPacedFrames = 180;
        FrameSamples intervals(kPacedFrames);
        auto last = FrameSamples::Clock::now();
        for (int i = 0; i < kPacedFrames + 10; ++i) {
            desktop.pollEvents(engine);
            engine.step(1.0f / 60);
            desktop.draw(engine);
            desktop.present();
            pacer.wait(cap);
            if (i >= 10) intervals.add(last);  // the first frames settle the schedule
            last = FrameSamples::Clock::now();
        }
        const double median = intervals.percentile(50) / 1000, p99 = intervals.percentile(99) / 1000;
        state.counters["interval_p50_ms"] = median;
        state.counters["interval_p99_ms"] = p99;
        state.counters["fps"] = median > 0 ? 1000 / median : 0;
        state.counters["vsync"] = desktop.window().hasVsync() ? 1 : 0;
        std::printf("windowed rig capped at %s: frames every %.2f ms (p99 %.2f ms, %.1f fps), vsync %s\n",
                    cap > 0 ? (std::to_string(cap) + " a second").c_str() : "nothing", median, p99,
                    median > 0 ? 1000 / median : 0, desktop.window().hasVsync() ? "on" : "not offered (offscreen)");
    }
}
BENCHMARK(CappedWindowedFrames)->Arg(30)->Arg(60)->Arg(0)->ArgName("cap")->Iterations(1)->Unit(benchmark::kMillisecond);

/// Offscreen runs of the level, 600 and 10 000 frames: the peak memory of the long run stays
/// within a few MB of the short one's (frames are finished, not queued without end).
void WindowedMemory(benchmark::State& state) {
    for (auto _ : state) {
        long shortKb = 0, longKb = 0;
        if (!runHangtime({"--scene", "1", "--size", "640x360", "--frames", "600"}, &shortKb) ||
            !runHangtime({"--scene", "1", "--size", "640x360", "--frames", "10000"}, &longKb)) {
            state.SkipWithError("hangtime did not run offscreen");
            return;
        }
        state.counters["peak_600_frames_mb"] = static_cast<double>(shortKb) / 1024;
        state.counters["peak_10000_frames_mb"] = static_cast<double>(longKb) / 1024;
        state.counters["growth_mb"] = static_cast<double>(longKb - shortKb) / 1024;
        std::printf("offscreen level 640x360: peak memory %.1f MB after 600 frames, %.1f MB after 10 000 (%+.1f MB)\n",
                    static_cast<double>(shortKb) / 1024, static_cast<double>(longKb) / 1024,
                    static_cast<double>(longKb - shortKb) / 1024);
    }
}
BENCHMARK(WindowedMemory)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace ht::bench
