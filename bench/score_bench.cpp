// Cost of the score in a fight: a hit and a kill into the running chain (with their pop-ups)
// and the frame that follows, in the rig scene. Microseconds in the Time column, heap
// allocations per fight frame as a counter.
#include <benchmark/benchmark.h>

#include "allocation_count.hpp"
#include "core/root_script.hpp"
#include "platform/engine.hpp"

namespace {

void ScoreEventsFrame(benchmark::State& state) {
    registerGameOnce();
    ht::RootScript::ResetClassFields();
    ht::Engine engine;
    engine.loadSceneFileNow(std::string(HT_TEST_DIR) + "/scenes/rig.json");
    for (int i = 0; i < 60; ++i) engine.step(1.0f / 60);
    ht::RootScript& root = *ht::RootScript::rootInstance.get();
    // Every pop-up of the pool used once, so each label has room for its longest text.
    for (int i = 0; i < 16; ++i) root.GiveScore(200, true, {1, 2, 0});
    root.EndScoreMultiplier();
    long long frames = 0;
    long long before = allocationCount();
    for (auto _ : state) {
        root.GiveScore(60, false, {1, 2, 0});
        root.GiveScore(200, true, {2, 2, 0});
        engine.step(1.0f / 60);
        if (++frames % 300 == 0) root.EndScoreMultiplier();  // chains end now and then
    }
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(allocationCount() - before) / static_cast<double>(frames) : 0;
}
BENCHMARK(ScoreEventsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
