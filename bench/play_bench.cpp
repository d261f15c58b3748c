// Whole stretches of play and loading:
// - PlayMinute: a scripted minute of play in the placeholder level (3600 frames of aiming,
//   jumping, flying and shooting targets); allocations counted over the whole minute.
// - LevelLoad: loading the heaviest level of the build, milliseconds per load; ArenaLoad: the
//   arena test scene with its gunmen (the scene with the most templates in it).
// - ScaledSceneFrame / ScaledSceneLoad: that level with 1000 more stretches of scenery, targets
//   and a few movers, 10 000 components more, stepped and loaded.
// - StartToFirstFrame: the hangtime executable started on the level until its first frame is
//   drawn and it has ended (--frames 1, offscreen).
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "bench_support.hpp"
#include "platform/engine.hpp"
#include "platform/scene_node.hpp"

namespace ht::bench {
namespace {

void PlayMinute(benchmark::State& state) {
    constexpr long kMinute = 3600;
    for (auto _ : state) {
        state.PauseTiming();
        resetGameState();
        Engine engine;
        // The placeholder level (now a test scene): the first level of the build has changed
        // more than once, and a figure is only worth comparing on the same level.
        engine.loadSceneFileNow(testScene("placeholder_level.json"));
        ScriptedPlayer player(engine);
        player.warmUp();  // the level starts (black frames, fade, pools made), one round played
        FrameSamples samples(kMinute);
        AllocationWindow allocations;
        state.ResumeTiming();
        for (long i = 0; i < kMinute; ++i) {
            auto start = FrameSamples::Clock::now();
            player.play();
            samples.add(start);
        }
        state.PauseTiming();
        double minute = allocations.total();
        allocations.report(state, "allocs_per_frame", kMinute);
        state.counters["allocs_minute"] = minute;
        samples.report(state);
        state.ResumeTiming();
    }
}
BENCHMARK(PlayMinute)->Iterations(1)->Unit(benchmark::kMillisecond);

void LevelLoad(benchmark::State& state) {
    resetGameState();
    Engine engine;
    int level = heaviestLevel(engine);
    timeEach(state, "allocs_per_load", [&] { engine.loadSceneNow(level); }, true);
    state.counters["nodes_and_components"] = static_cast<double>(sceneWeight(engine));
    state.SetLabel(engine.buildScenePath(level));
}
BENCHMARK(LevelLoad)->Unit(benchmark::kMillisecond);

void ArenaLoad(benchmark::State& state) {
    resetGameState();
    Engine engine;
    std::string path = testScene("arena.json");
    timeEach(state, "allocs_per_load", [&] { engine.loadSceneFileNow(path); }, true);
    state.counters["nodes_and_components"] = static_cast<double>(sceneWeight(engine));
}
BENCHMARK(ArenaLoad)->Unit(benchmark::kMillisecond);

// --- The scaled scene -----------------------------------------------------------------------------

/// The level file with `stretches` more stretches of ten components each, written next to it
/// in a temporary file; returns its path.
std::string writeScaledScene(Engine& engine, int level, int stretches) {
    std::ifstream in(engine.contentDir() + "/" + engine.buildScenePath(level));
    std::stringstream whole;
    whole << in.rdbuf();
    std::string text = whole.str();
    std::size_t end = text.rfind(']');  // the end of the node list
    std::ostringstream more;
    for (int i = 0; i < stretches; ++i) {
        float x = 60.0f + 6.0f * static_cast<float>(i);
        const char* mover = i % 50 == 0 ? R"(, {"type": "ShuttleMoveScript", "offset": [0, 1.5, 0], "travelSeconds": 2})" : "";
        more << ",\n{\"name\": \"Block" << i << "\", \"position\": [" << x << ", -0.5, 0], \"scale\": [4, 1, 4], \"layer\": 8,"
             << " \"components\": [{\"type\": \"BoxCollider2D\", \"size\": [1, 1]}, {\"type\": \"MeshRenderer\", \"mesh\": \"box\"}"
             << mover << "]},\n"
             << "{\"name\": \"Shelf" << i << "\", \"position\": [" << x + 2 << ", 2.5, 0], \"scale\": [1.5, 0.3, 2], \"layer\": 8,"
             << " \"components\": [{\"type\": \"BoxCollider2D\", \"size\": [1, 1]}, {\"type\": \"MeshRenderer\", \"mesh\": \"box\"}],"
             << " \"children\": [{\"name\": \"Deco\", \"position\": [0, 1, 0], \"components\": [{\"type\": \"MeshRenderer\", \"mesh\": \"sphere\"}]}]},\n"
             << "{\"name\": \"Target" << i << "\", \"position\": [" << x + 3 << ", 4, 0], \"scale\": [0.8, 0.8, 0.8], \"layer\": 10,"
             << " \"components\": [{\"type\": \"CircleCollider2D\", \"radius\": 0.5}, {\"type\": \"TapScript\", \"tapRadius\": 1.5},"
             << " {\"type\": \"PracticeTargetScript\"}],"
             << " \"children\": [{\"name\": \"Mesh\", \"components\": [{\"type\": \"MeshRenderer\", \"mesh\": \"sphere\"}]}]},\n"
             << "{\"name\": \"Hidden" << i << "\", \"active\": false, \"position\": [" << x << ", 1, 0],"
             << " \"components\": [{\"type\": \"MeshRenderer\", \"mesh\": \"box\"}]}";
    }
    text.insert(end, more.str());
    char path[] = "/tmp/hangtime-scaled-XXXXXX.json";
    int fd = mkstemps(path, 5);
    if (fd < 0) return {};
    close(fd);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

constexpr int kStretches = 1000;  // ten components each

void ScaledSceneFrame(benchmark::State& state) {
    resetGameState();
    Engine engine;
    std::string path = writeScaledScene(engine, heaviestLevel(engine), kStretches);
    engine.loadSceneFileNow(path);
    std::remove(path.c_str());
    ScriptedPlayer player(engine);
    player.warmUp();
    timeEach(state, "allocs_per_frame", [&] { player.play(); });
}
BENCHMARK(ScaledSceneFrame)->Unit(benchmark::kMicrosecond);

void ScaledSceneLoad(benchmark::State& state) {
    resetGameState();
    Engine engine;
    std::string path = writeScaledScene(engine, heaviestLevel(engine), kStretches);
    timeEach(state, "allocs_per_load", [&] { engine.loadSceneFileNow(path); }, true);
    std::remove(path.c_str());
}
BENCHMARK(ScaledSceneLoad)->Unit(benchmark::kMillisecond);

// --- Start-up ----------------------------------------------------------------------------------------

void StartToFirstFrame(benchmark::State& state) {
    FrameSamples samples;
    for (auto _ : state) {
        auto start = FrameSamples::Clock::now();
        if (!runHangtime({"--scene", "1", "--frames", "1"})) {
            state.SkipWithError("hangtime did not run offscreen");
            return;
        }
        samples.add(start);
    }
    samples.report(state, true);
}
BENCHMARK(StartToFirstFrame)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ht::bench
