// Cost of a headless frame of the rig scene: microseconds per frame (the Time column) and
// heap allocations per frame in steady state, after the level has faded in. Run: build/ht_bench
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "allocation_count.hpp"
#include "core/game_components.hpp"
#include "core/root_script.hpp"
#include "platform/engine.hpp"
#include "platform/scene_file.hpp"

// Every heap allocation of the process is counted, so a per-frame figure shows any that
// the frame path makes.
static std::atomic<long long> gAllocations{0};

// The replacements pair malloc with free themselves; the compiler cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

long long allocationCount() { return gAllocations.load(); }

void registerGameOnce() {
    static bool done = false;
    if (!done) {
        ht::registerGameComponents(ht::ComponentRegistry::global());
        done = true;
    }
}

namespace {

void RigHeadlessFrame(benchmark::State& state) {
    registerGameOnce();
    ht::RootScript::ResetClassFields();
    ht::Engine engine;
    engine.loadSceneFileNow(std::string(HT_TEST_DIR) + "/scenes/rig.json");
    for (int i = 0; i < 200; ++i) engine.step(1.0f / 60);  // past the fade-in: steady state
    long long frames = 0;
    long long before = gAllocations.load();
    for (auto _ : state) {
        engine.step(1.0f / 60);
        ++frames;
    }
    long long allocations = gAllocations.load() - before;
    // One iteration is one frame: the Time column is microseconds per frame.
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
}
BENCHMARK(RigHeadlessFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
