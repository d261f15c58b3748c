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
    timeEach(state, "allocs_per_frame", [&] { engine.step(1.0f / 60); });
}
BENCHMARK(RigHeadlessFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ht::bench
