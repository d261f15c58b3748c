// The hero's frames and the shots: an aiming frame (the 100-step arc with its casts); a whole
// round of touch-down, held aim with the dots coming and going, release, flight and taps; a
// shot on its own; and shots with engine frames between them, so that the pooled streaks
// activate, fly and go back to the pool. Time column: mean microseconds per frame (per shot);
// p50_us, p99_us of single frames; allocations per frame or shot.
#include "bench_support.hpp"
#include "core/root_script.hpp"
#include "platform/engine.hpp"

namespace ht::bench {
namespace {

void HeroAimingFrame(benchmark::State& state) {
    resetGameState();
    Engine engine;
    engine.loadSceneFileNow(testScene("hero.json"));
    for (int i = 0; i < 60; ++i) engine.step(1.0f / 60);
    // A finger held down and dragged up and to the right: every frame aims a fresh arc.
    auto hold = [&](TouchPhase phase, Vec2 viewport) {
        engine.input().clearFrame();
        engine.input().addTouch({0, phase, {viewport.x * 1280, viewport.y * 720}});
        engine.step(1.0f / 60);
    };
    hold(TouchPhase::Began, {0.5f, 0.5f});
    for (int i = 0; i < 10; ++i) hold(TouchPhase::Moved, {0.58f, 0.62f});
    long long frames = 0;
    timeEach(state, "allocs_per_frame", [&] {
        // Alternate two finger positions so that the arc is recomputed, not repeated.
        hold(TouchPhase::Moved, frames++ % 2 ? Vec2{0.58f, 0.62f} : Vec2{0.6f, 0.6f});
    });
}
BENCHMARK(HeroAimingFrame)->Unit(benchmark::kMicrosecond);

void HeroFrameSequence(benchmark::State& state) {
    resetGameState();
    Engine engine;
    engine.loadSceneFileNow(testScene("hero.json"));
    ScriptedPlayer player(engine);
    player.warmUp();  // every pool and buffer a round touches has been used once
    timeEach(state, "allocs_per_frame", [&] { player.play(); });
}
BENCHMARK(HeroFrameSequence)->Unit(benchmark::kMicrosecond);

void FireBulletShot(benchmark::State& state) {
    resetGameState();
    Engine engine;
    engine.loadSceneFileNow(testScene("targets.json"));
    for (int i = 0; i < 60; ++i) engine.step(1.0f / 60);
    RootScript& root = *RootScript::rootInstance.get();
    long long shots = 0;
    AllocationWindow allocations;
    for (auto _ : state) {
        // Into the pillar's layer from open space: the overlap test, the cast and the effects.
        root.FireBullet({0, 1.2f, 0}, {-6, 1.2f, 0}, 1, true, false);
        ++shots;
    }
    allocations.report(state, "allocs_per_shot", shots);
}
BENCHMARK(FireBulletShot)->Unit(benchmark::kMicrosecond);

void ShotsBetweenFrames(benchmark::State& state) {
    resetGameState();
    Engine engine;
    engine.loadSceneFileNow(testScene("targets.json"));
    for (int i = 0; i < 60; ++i) engine.step(1.0f / 60);
    RootScript& root = *RootScript::rootInstance.get();
    // A shot, then three frames: the streak takes a pooled bullet, flies and returns it; the
    // sparks and the hit flags run their course. Friendly and hostile shots alternate.
    auto shotAndFrames = [&](long long k) {
        float y = 1.0f + 0.1f * static_cast<float>(k % 5);
        root.FireBullet({0, y, 0}, {k % 2 ? 6.0f : -6.0f, y, 0}, 1, k % 2 == 0, false);
        for (int i = 0; i < 3; ++i) engine.step(1.0f / 60);
    };
    long long shots = 0;
    for (; shots < 40; ++shots) shotAndFrames(shots);  // the whole pool used once
    timeEach(state, "allocs_per_shot", [&] { shotAndFrames(shots++); });
}
BENCHMARK(ShotsBetweenFrames)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------------------------
// FightFrame: a frame of a gunfight (enemies engaged, counting down and shooting back, time at
// a fifth) goes here once the enemies fight; it should follow HeroFrameSequence: warm up one
// round, then timeEach frame.
// ---------------------------------------------------------------------------------------------

}  // namespace
}  // namespace ht::bench
