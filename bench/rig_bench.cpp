// Cost of a headless frame of the rig scene in steady state, after the level has faded in.
// Time column: mean microseconds per frame; p50_us, p99_us: median and 99th percentile of
// single frames; allocs_per_frame: heap allocations per frame (this thread; _all: every thread).
#include "bench_support.hpp"
#include "platform/engine.hpp"

namespace ht::bench {
namespace {

void RigHeadlessFrame(benchmark::State& state) {
    resetGameState();
    Engine engine;
    engine.loadSceneFileNow(testScene("rig.json"));
    for (int i = 0; i < 200; ++i) engine.step(1.0f / 60);  // past the fade-in: steady state
    FrameSamples samples;
    long long frames = 0;
    AllocationWindow allocations;
    for (auto _ : state) {
        auto start = FrameSamples::Clock::now();
        engine.step(1.0f / 60);
        samples.add(start);
        ++frames;
    }
    allocations.report(state, "allocs_per_frame", frames);
    samples.report(state);
}
BENCHMARK(RigHeadlessFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ht::bench
