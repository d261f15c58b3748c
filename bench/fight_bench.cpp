// A fight frame: ten gunmen in the arena fighting the hero, who shoots back (ArenaFight).
// Time column: mean microseconds per frame; p50_us, p99_us of single frames; allocations per
// frame; engaged: gunmen engaged with the hero at the end.
#include "bench_support.hpp"
#include "platform/engine.hpp"

namespace ht::bench {
namespace {

void FightFrame(benchmark::State& state) {
    resetGameState();
    Engine engine;
    ArenaFight fight(engine);
    fight.warmUp();
    timeEach(state, "allocs_per_frame", [&] { fight.play(); });
    state.counters["engaged"] = fight.engaged();
}
BENCHMARK(FightFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ht::bench
