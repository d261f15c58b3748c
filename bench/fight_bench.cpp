// A fight frame: ten gunmen in the arena fighting the hero, who shoots back. One enemy per
// side engages at a time (the game's rule), so the side slots are handed on every half second
// and every gunman in turn counts down, shoots and is shot at; nobody dies, so the fight goes
// on for as long as the benchmark runs. Time column: mean microseconds per frame; p50_us, p99_us of single frames;
// allocations per frame.
#include <string>

#include "bench_support.hpp"
#include "core/root_script.hpp"
#include "enemies/enemy_script.hpp"
#include "platform/engine.hpp"
#include "player/player_script.hpp"

namespace ht::bench {
namespace {

void FightFrame(benchmark::State& state) {
    resetGameState();
    Engine engine;
    engine.loadSceneFileNow(testScene("arena.json"));
    // Ten gunmen on both sides, all in sight of the hero.
    std::vector<EnemyScript*> gunmen;
    for (int i = 0; i < 10; ++i) {
        float x = (i % 2 ? 1.0f : -1.0f) * (3.0f + static_cast<float>(i / 2) * 0.8f);
        SceneNode& g = engine.instantiate("Gunman", Vec3(x, 0.75f, 0), Quat::identity());
        g.setName("FightGunman" + std::to_string(i));
        EnemyScript* brain = g.getComponent<EnemyScript>();
        gunmen.push_back(brain);
    }
    for (const char* name : {"GunmanNear", "GunmanLedge", "GunmanBehindCover"})
        engine.destroyImmediate(*engine.find(name));
    RootScript& root = *RootScript::rootInstance.get();
    PlayerScript& hero = *PlayerScript::playerScriptInstance.get();
    long long frame = 0;
    auto fightFrame = [&] {
        // Nobody dies here: the hero and the gunmen are healed before every frame.
        RootScript::health = 3;
        for (EnemyScript* g : gunmen) g->health = 3;
        // The side slots hold one enemy each; the others wait. Release them in turn so that
        // every gunman gets to engage, count down and shoot.
        if (frame % 30 == 0) root.engagedEnemyLeft = root.engagedEnemyRight = nullptr;
        if (frame % 20 == 0) {
            // The hero returns fire at one of them in turn.
            EnemyScript* target = gunmen[static_cast<size_t>((frame / 20) % 10)];
            hero.fireToPos = target->node().position();
            hero.doFire = true;
        }
        engine.step(1.0f / 60);
        ++frame;
    };
    for (int i = 0; i < 600; ++i) fightFrame();  // every pool, buffer and marker used once
    timeEach(state, "allocs_per_frame", fightFrame);
    int engaged = 0;
    for (EnemyScript* g : gunmen) engaged += g->engagedWithPlayer ? 1 : 0;
    state.counters["engaged"] = engaged;
}
BENCHMARK(FightFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ht::bench
