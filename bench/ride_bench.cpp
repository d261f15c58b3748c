// A riding frame at the busiest moment of the truck fight (TruckFightFrame): the first wave's
// obstacles and the street lamps streaming past, the truck throwing a volley of four bombs
// every two seconds while its two riders keep pace beside the hero, count down and shoot, and
// the hero shoots back at them in turn; nobody dies. Time column: mean microseconds per frame;
// p50_us, p99_us of single frames; allocations per frame; bombs: thrown bombs on the road or
// in the air at the end; riders: riders still riding at the end (2).
#include "bench_support.hpp"
#include "core/root_script.hpp"
#include "enemies/enemy_script.hpp"
#include "enemies/motorcycle_level_move_script.hpp"
#include "enemies/truck_boss_script.hpp"
#include "level/io_script.hpp"
#include "platform/engine.hpp"
#include "player/player_script.hpp"

namespace ht::bench {
namespace {

class TruckFight {
public:
    explicit TruckFight(Engine& engine) : engine_(engine) {
        engine.loadSceneFileNow(testScene("ride.json"));
        engine.step(1.0f / 60);
        truck_ = engine.find("Truck")->getComponent<TruckBossScript>();
        // The fight from the start, the truck in range, in its second round.
        engine.find("Waves/Wave3")->getComponent<IOScript>()->activated = true;
        truck_->node().setPosition({0, -2.8f, 25});
        truck_->targetPos = truck_->node().position();
        truck_->round = 2;
        truck_->prevMode = TruckBossScript::kVolley;
        truck_->mode = TruckBossScript::kRiders;
        engine.step(1.0f / 60);
        riders_ = {truck_->motoEnemy1Script.get(), truck_->motoEnemy2Script.get()};
        // Then volleys for ever while the riders stay.
        truck_->prevMode = -1;
        truck_->mode = TruckBossScript::kVolley;
    }
    void play() {
        RootScript::health = 3;
        for (EnemyScript* r : riders_) r->health = 2;  // their round's hit points, healed after each shot
        truck_->nrOfBombsToDrop = 1000;
        if (frame_ % 20 == 0) {
            PlayerScript& hero = *PlayerScript::playerScriptInstance.get();
            hero.fireToPos = riders_[static_cast<size_t>((frame_ / 20) % 2)]->node().position();
            hero.doFire = true;
        }
        engine_.step(1.0f / 60);
        ++frame_;
    }
    /// Plays until the bomb pool, the shots' streaks and the markers have all been used.
    void warmUp() {
        for (int i = 0; i < 1200; ++i) play();
    }
    int ridersAlive() const {
        int count = 0;
        for (const EnemyScript* r : riders_) count += r->dead ? 0 : 1;
        return count;
    }
    int bombsOut() const {
        int count = 0;
        for (const Handle<SceneNode>& b : truck_->bombPool) count += b && b->activeSelf() ? 1 : 0;
        return count;
    }

private:
    Engine& engine_;
    TruckBossScript* truck_ = nullptr;
    std::vector<EnemyScript*> riders_;
    long long frame_ = 0;
};

void TruckFightFrame(benchmark::State& state) {
    resetGameState();
    Engine engine;
    TruckFight fight(engine);
    fight.warmUp();
    timeEach(state, "allocs_per_frame", [&] { fight.play(); });
    state.counters["bombs"] = fight.bombsOut();
    state.counters["riders"] = fight.ridersAlive();
}
BENCHMARK(TruckFightFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ht::bench
