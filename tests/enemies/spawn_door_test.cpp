// Spawn doors: enemies let out one at a time, each a set time after the previous one died,
// stepping out blind with the door open for a while; a door with nothing to let out stays shut.
#include <gtest/gtest.h>

#include <vector>

#include "enemies/enemy_script.hpp"
#include "enemies/spawn_door_script.hpp"
#include "level/io_script.hpp"
#include "support/game_fixture.hpp"

namespace ht::testing {
namespace {

class SpawnDoorTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine->loadSceneFileNow(fixturePath("spawns.json"));
    }
    SpawnDoorScript& door(const char* name) { return *engine->find(name)->getComponent<SpawnDoorScript>(); }
    /// Runs frames until n frames of scaled time have passed (fights run in slow motion).
    void runScaled(float n) {
        for (float t = 0; t < n; t += RootScript::timescale) run(1);
    }
    /// Degrees the door leaf stands open.
    float leafAngle(const char* name) {
        return Quat::angle(Quat::identity(), engine->find(std::string(name) + "/Door")->localRotation());
    }
};

TEST_F(SpawnDoorTest, ThreeGunmenComeOutOneAtATimeEachSixtyFramesAfterThePreviousDied) {
    SpawnDoorScript& spawner = door("SpawnDoor");
    // Scaled frames since the last death when each gunman came out, and in that last frame.
    std::vector<float> waited, lastStep;
    int frame = 0, outAtFrame = 0;
    float sinceDeath = -1;
    for (; frame < 2000 && waited.size() < 3; ++frame) {
        const int before = spawner.spawnedCount;
        run(1);
        if (sinceDeath >= 0) sinceDeath += RootScript::timescale;
        if (spawner.spawnedCount > before) {
            if (frame == 0) outAtFrame = 1;
            else {
                waited.push_back(sinceDeath);
                lastStep.push_back(RootScript::timescale);
            }
            sinceDeath = -1;
        }
        EnemyScript* brain = spawner.lastSpawnedEnemyScript.get();
        // Each gunman is killed once he has stepped out.
        if (brain && !brain->dead && spawner.spawnTransitionValue > 40) {
            brain->dead = true;
            sinceDeath = 0;
        }
        if (spawner.spawnedCount == 3 && waited.size() == 2) break;
    }
    EXPECT_EQ(outAtFrame, 1) << "the hero starts in the trigger area: the first comes out at once";
    ASSERT_EQ(waited.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_GT(waited[i], 60) << "each further one more than 60 frames after the previous died";
        EXPECT_LE(waited[i] - lastStep[i], 60) << "and not a frame later";
    }
    EXPECT_EQ(spawner.nrOfSpawns, 0);
    run(300);
    EXPECT_EQ(spawner.spawnedCount, 3) << "the door never re-arms";
}

TEST_F(SpawnDoorTest, AGunmanStepsOutBlindWhileTheDoorStandsOpenThenItShuts) {
    SpawnDoorScript& spawner = door("SpawnDoor");
    run(1);
    SceneNode* gunman = spawner.lastSpawnedEnemy.get();
    ASSERT_NE(gunman, nullptr);
    EXPECT_EQ(gunman->name(), "SpawnDoor_1");
    const float doorZ = spawner.node().position().z;
    bool spottedWhileBlind = false;
    while (spawner.spawnTransitionValue < 24) {
        run(1);
        spottedWhileBlind |= spawner.lastSpawnedEnemyScript->playerSpotted;
    }
    EXPECT_FALSE(spottedWhileBlind) << "no spotting in the first 25 frames";
    EXPECT_GT(leafAngle("SpawnDoor"), 90) << "open";
    runScaled(8);
    // His own feet let the body trail the door's placing by up to 0.1.
    EXPECT_NEAR(gunman->position().z, doorZ - 1, 0.11f) << "a unit in front of the door after 30 frames";
    while (spawner.spawnTransitionValue < 80) run(1);
    EXPECT_LT(leafAngle("SpawnDoor"), 5) << "shut again after 40 frames";
    EXPECT_NEAR(gunman->position().z, doorZ - 1, 0.11f) << "held at that depth";
}

TEST_F(SpawnDoorTest, ADoorWithNothingToLetOutNeverOpensAndTriggeringAgainChangesNothing) {
    SpawnDoorScript& closed = door("ClosedDoor");
    SceneNode& signal = engine->createNode("Signal");
    closed.ioInput = &signal.addComponent<IOScript>();
    for (int i = 0; i < 120; ++i) {
        signal.getComponent<IOScript>()->activated = i % 2 == 0;
        run(1);
    }
    EXPECT_TRUE(closed.activated) << "the hero started in its area";
    EXPECT_EQ(closed.spawnedCount, 0);
    EXPECT_FLOAT_EQ(leafAngle("ClosedDoor"), 0);
    EXPECT_EQ(engine->find("ClosedDoor_1"), nullptr);
}

}  // namespace
}  // namespace ht::testing
