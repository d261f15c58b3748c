// The truck's fight, round by round: the numbers of bombs and volleys, the gunman's and the
// riders' hit points, the pauses, the approach, its destruction with the end crate, and a harder
// fight set up in the scene (more rounds, a faster tempo, tougher enemies, its own random numbers).
#include <gtest/gtest.h>

#include <vector>

#include "core/tap_script.hpp"
#include "enemies/enemy_script.hpp"
#include "enemies/truck_boss_script.hpp"
#include "level/io_script.hpp"
#include "platform/render.hpp"
#include "ride_fixture.hpp"

namespace ht::testing {
namespace {

class TruckTest : public RideTest {
protected:
    void SetUp() override {
        RideTest::SetUp();
        RootScript::useHealthPoints = false;  // bombs keep hitting him; the clock takes it
        RootScript::timer = 5999;
        SceneNode& signal = engine->createNode("FightSignal");
        signal.addComponent<IOScript>().activated = true;
        SceneNode& node = place("Truck", {0, -2.8f, 60});
        truck = node.getComponent<TruckBossScript>();
        truck->inputScript = signal.getComponent<IOScript>();
        configure(*truck);
        run(1);
    }
    /// A harder fight sets its truck up here, before its first frame.
    virtual void configure(TruckBossScript&) {}
    /// What one round brought, counted as the fight went through it.
    struct Round {
        int singleBombs = 0, volleys = 0, gunmanHealth = -1, riderHealth[2] = {-1, -1};
    };
    /// Plays until the truck is in mode, killing each enemy it sends once it is in place.
    void playUntil(int mode, float round, Round& seen, int limit = 20000) {
        int thrownBefore = truck->bombsThrown;
        for (int i = 0; i < limit && !(truck->mode == mode && truck->round == round) && !truck->dead; ++i) {
            const int modeBefore = truck->mode;
            run(1);
            const int thrown = truck->bombsThrown - thrownBefore;
            thrownBefore = truck->bombsThrown;
            if (modeBefore == TruckBossScript::kBombDrop && thrown > 0) {
                seen.singleBombs += thrown;
                // Round 1: 9..35 frames to the next one; later rounds and a faster tempo closer together.
                const float r = truck->round;
                EXPECT_GE(truck->timer, (10 - r) / truck->tempo);
                EXPECT_LE(truck->timer, (40 - 5 * r) / truck->tempo);
            }
            if (modeBefore == TruckBossScript::kVolley && thrown > 0) {
                EXPECT_EQ(thrown, 4) << "a volley is four bombs";
                seen.volleys += 1;
            }
            if (EnemyScript* gunman = truck->spawnedEnemyScript.get(); gunman && !gunman->dead) {
                seen.gunmanHealth = gunman->health;
                EXPECT_TRUE(gunman->motorcycleBossSpecial);
                gunman->dead = true;
            }
            EnemyScript* riders[] = {truck->motoEnemy1Script.get(), truck->motoEnemy2Script.get()};
            for (int k = 0; k < 2; ++k)
                if (riders[k] && !riders[k]->dead) {
                    seen.riderHealth[k] = riders[k]->health;
                    riders[k]->dead = true;
                }
        }
    }
    /// Sends the third round's gunman and kills him, which destroys the truck.
    void KillTheLastGunman() {
        truck->round = 3;
        truck->mode = TruckBossScript::kGunman;
        run(2);
        ASSERT_NE(truck->spawnedEnemyScript.get(), nullptr);
        truck->spawnedEnemyScript->dead = true;
        run(1);
        ASSERT_TRUE(truck->dead);
    }
    struct Expected {
        int bombs, volleys, health;
    };
    /// Plays the rounds before the last, each against what it should bring; pauses shorten
    /// with each round and with the tempo.
    void expectRounds(const std::vector<Expected>& rounds) {
        for (size_t i = 0; i < rounds.size(); ++i) {
            const int r = static_cast<int>(i) + 1;
            Round seen;
            playUntil(TruckBossScript::kPause, static_cast<float>(r + 1), seen);
            EXPECT_EQ(seen.singleBombs, rounds[i].bombs) << "round " << r;
            EXPECT_EQ(seen.volleys, rounds[i].volleys) << "round " << r;
            EXPECT_EQ(seen.gunmanHealth, rounds[i].health) << "round " << r;
            EXPECT_EQ(seen.riderHealth[0], rounds[i].health) << "round " << r;
            EXPECT_EQ(seen.riderHealth[1], rounds[i].health) << "round " << r;
            EXPECT_LE(truck->timer, 180.0f / static_cast<float>(r + 1) / truck->tempo) << "pauses shorten each round";
            EXPECT_FALSE(truck->dead) << "round " << r << "'s gunman does not end the fight";
        }
    }
    TruckBossScript* truck = nullptr;
};

TEST_F(TruckTest, EachRoundBringsItsBombsVolleysGunmanAndRidersAndTheThirdGunmanEndsIt) {
    expectRounds({{7, 4, 1}, {10, 5, 2}});
    Round third;
    playUntil(-1, 0, third);
    EXPECT_EQ(third.singleBombs, 13);
    EXPECT_EQ(third.gunmanHealth, 3);
    EXPECT_EQ(third.volleys, 0) << "the third gunman's death ends the fight";
    EXPECT_TRUE(truck->dead);
    run(1);
    EXPECT_FALSE(PlayerScript::playerScriptInstance->allowPlayerInput);
    // Every bomb of the pool can be found by its own name.
    for (size_t i = 0; i < truck->bombPool.size(); ++i)
        EXPECT_EQ(engine->find("TruckBomb" + std::to_string(i)), truck->bombPool[i].get()) << i;
}

// A harder fight: four rounds at twice the tempo, every enemy one hit point tougher, and the
// truck's attacks drawn from its own seeded random numbers.
class HardTruckTest : public TruckTest {
protected:
    static constexpr int kSeed = 7;
    void configure(TruckBossScript& t) override {
        t.finalRound = 4;
        t.tempo = 2;
        t.extraHealth = 1;
        t.randomSeed = kSeed;
    }
};

TEST_F(HardTruckTest, FourRoundsOfTougherEnemiesAtTwiceTheTempoAndTheFourthGunmanEndsIt) {
    expectRounds({{7, 4, 2}, {10, 5, 3}, {13, 6, 4}});
    Round fourth;
    playUntil(-1, 0, fourth);
    EXPECT_EQ(fourth.singleBombs, 16);
    EXPECT_EQ(fourth.gunmanHealth, 5);
    EXPECT_EQ(fourth.volleys, 0) << "the fourth gunman's death ends the fight";
    EXPECT_TRUE(truck->dead);
}

TEST_F(HardTruckTest, ItsAttacksAreDrawnFromItsOwnSeededRandomNumbers) {
    // The opening pause was drawn in the first frame, from the truck's own stream.
    Random own(kSeed);
    EXPECT_FLOAT_EQ(truck->timer, own.range(120.0f, 180.0f) / 2);
}

TEST_F(TruckTest, AFightThatCouldNotRunIsRefusedWithTheFieldToBlame) {
    struct Case {
        int finalRound;
        float tempo;
        const char* field;
    };
    const Case cases[] = {{3, 1, ""}, {6, 0.5f, ""}, {0, 1, "finalRound"}, {7, 1, "finalRound"}, {4, 0, "tempo"}, {4, -1, "tempo"}};
    for (const Case& c : cases) {
        truck->finalRound = c.finalRound;
        truck->tempo = c.tempo;
        std::string field, problem;
        const bool ok = truck->checkContent([](std::string_view) { return nullptr; }, field, problem);
        EXPECT_EQ(ok, *c.field == 0) << c.finalRound << " rounds at tempo " << c.tempo << ": " << problem;
        if (!ok) {
            EXPECT_EQ(field, c.field);
        }
    }
}

// The pause timer must stand still while the truck is at z 30 or beyond and start to fall once it
// is nearer. Round 1 gives the longest pause, between 120 and 180 frames.
TEST_F(TruckTest, ThePauseWaitsForTheTruckToComeIntoRange) {
    truck->node().setPosition({0, -2.8f, 80});
    run(1);
    ASSERT_EQ(truck->mode, TruckBossScript::kPause);
    const float waiting = truck->timer;
    EXPECT_FLOAT_EQ(truck->round, 1) << "leaving the opening pause counts round 1";
    EXPECT_GE(waiting, 120);
    EXPECT_LE(waiting, 180);
    // Nothing in the loop moves the truck; it ends because the truck drives up by itself. The
    // timer is compared before each frame, so the frame that crosses 30 is not held to the frozen
    // value.
    while (truck->node().position().z >= 30) {
        EXPECT_FLOAT_EQ(truck->timer, waiting);
        run(1);
    }
    run(1);
    EXPECT_LT(truck->timer, waiting);
}

TEST_F(TruckTest, DestroyedItTumblesAwayTheStageHaltsAndTheEndCrateSignalsOnceBelowTheRoadLine) {
    ASSERT_NO_FATAL_FAILURE(KillTheLastGunman());
    SceneNode& crate = *engine->find("EndCrateHolder");
    IOScript& signal = *crate.getComponent<IOScript>();
    int frames = 0;
    while (frames < 2000 && crate.position().y >= -2) {
        EXPECT_FALSE(signal.activated) << "y " << crate.position().y;
        run(1);
        ++frames;
    }
    ASSERT_LT(crate.position().y, -2);
    EXPECT_TRUE(crate.activeSelf());
    run(1);
    EXPECT_TRUE(signal.activated);
    EXPECT_TRUE(engine->find("EndCrateHolder/CrateBig")->getComponent<TapScript>()->hitByExplosion);
    run(400);
    EXPECT_FLOAT_EQ(MotorcycleLevelMoveScript::moveSpeed, 0);
    EXPECT_LT(truck->node().position().z, -19);
    EXPECT_FLOAT_EQ(root().mainCamera->fieldOfView, 60);
}

// Once the truck is destroyed the fight is won and the hero's hands are off the controls: a bomb
// it threw just before still flies and streams past him, but can no longer cost him anything.
TEST_F(TruckTest, ABombThrownBeforeTheTrucksDestructionPassesTheHeroHarmlessly) {
    RootScript::useHealthPoints = true;
    RootScript::health = 3;
    truck->round = 3;
    truck->mode = TruckBossScript::kBombDrop;
    for (int i = 0; i < 400 && truck->bombsThrown == 0; ++i) run(1);
    ASSERT_EQ(truck->bombsThrown, 1);
    SceneNode& bomb = *truck->bombPool[0].get();
    ASSERT_TRUE(bomb.activeSelf());
    ASSERT_FALSE(mover(bomb).bossBombFinishedSpawning) << "still in the air";
    // Close enough to reach him before the stage runs down to a halt.
    Vec3 near = bomb.position();
    near.z = hero().position().z + 6;
    bomb.setPosition(near);
    ASSERT_NO_FATAL_FAILURE(KillTheLastGunman());
    runUntilBehind(bomb, hero().position().z - 1);
    ASSERT_LT(bomb.position().z, hero().position().z) << "the bomb passed him";
    EXPECT_FLOAT_EQ(RootScript::health, 3);
    EXPECT_FALSE(root().dead);
    EXPECT_TRUE(bomb.getComponent<MeshRenderer>()->enabled()) << "it did not break on him";
}

}  // namespace
}  // namespace ht::testing
