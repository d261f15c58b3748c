// Cost of the hero's heaviest frames and of a shot: an aiming frame (the 100-step arc with its
// casts) in the hero scene, and one bullet resolved in the targets range. Microseconds in the
// Time column, heap allocations per frame or per shot as a counter.
#include <benchmark/benchmark.h>

#include "allocation_count.hpp"
#include "core/root_script.hpp"
#include "platform/engine.hpp"

namespace {

void HeroAimingFrame(benchmark::State& state) {
    registerGameOnce();
    ht::RootScript::ResetClassFields();
    ht::Engine engine;
    engine.loadSceneFileNow(std::string(HT_TEST_DIR) + "/scenes/hero.json");
    for (int i = 0; i < 60; ++i) engine.step(1.0f / 60);
    // A finger held down and dragged up and to the right: every frame aims a fresh arc.
    auto hold = [&](ht::TouchPhase phase, ht::Vec2 viewport) {
        engine.input().clearFrame();
        engine.input().addTouch({0, phase, {viewport.x * 1280, viewport.y * 720}});
        engine.step(1.0f / 60);
    };
    hold(ht::TouchPhase::Began, {0.5f, 0.5f});
    for (int i = 0; i < 10; ++i) hold(ht::TouchPhase::Moved, {0.58f, 0.62f});
    long long frames = 0;
    long long before = allocationCount();
    for (auto _ : state) {
        // Alternate two finger positions so that the arc is recomputed, not repeated.
        hold(ht::TouchPhase::Moved, frames % 2 ? ht::Vec2{0.58f, 0.62f} : ht::Vec2{0.6f, 0.6f});
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(allocationCount() - before) / static_cast<double>(frames) : 0;
}
BENCHMARK(HeroAimingFrame)->Unit(benchmark::kMicrosecond);

void FireBulletShot(benchmark::State& state) {
    registerGameOnce();
    ht::RootScript::ResetClassFields();
    ht::Engine engine;
    engine.loadSceneFileNow(std::string(HT_TEST_DIR) + "/scenes/targets.json");
    for (int i = 0; i < 60; ++i) engine.step(1.0f / 60);
    ht::RootScript& root = *ht::RootScript::rootInstance.get();
    long long shots = 0;
    long long before = allocationCount();
    for (auto _ : state) {
        // Into the pillar's layer from open space: the overlap test, the cast and the effects.
        root.FireBullet({0, 1.2f, 0}, {-6, 1.2f, 0}, 1, true, false);
        ++shots;
    }
    state.counters["allocs_per_shot"] =
        shots ? static_cast<double>(allocationCount() - before) / static_cast<double>(shots) : 0;
}
BENCHMARK(FireBulletShot)->Unit(benchmark::kMicrosecond);

}  // namespace
