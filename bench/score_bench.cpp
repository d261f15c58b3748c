// Cost of the score in a fight: a hit and a kill into the running chain (with their pop-ups)
// and the frame that follows, in the rig scene. Microseconds in the Time column, heap
// allocations per fight frame as a counter.
#include "bench_support.hpp"
#include "core/root_script.hpp"
#include "platform/engine.hpp"

namespace ht::bench {
namespace {

void ScoreEventsFrame(benchmark::State& state) {
    resetGameState();
    Engine engine;
    engine.loadSceneFileNow(testScene("rig.json"));
    for (int i = 0; i < 60; ++i) engine.step(1.0f / 60);
    RootScript& root = *RootScript::rootInstance.get();
    // Every pop-up of the pool used once, so each label has room for its longest text.
    for (int i = 0; i < 16; ++i) root.GiveScore(200, true, {1, 2, 0});
    root.EndScoreMultiplier();
    long long frames = 0;
    timeEach(state, "allocs_per_frame", [&] {
        root.GiveScore(60, false, {1, 2, 0});
        root.GiveScore(200, true, {2, 2, 0});
        engine.step(1.0f / 60);
        if (++frames % 300 == 0) root.EndScoreMultiplier();  // chains end now and then
    });
}
BENCHMARK(ScoreEventsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ht::bench
