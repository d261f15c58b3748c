// Enemies that join a level while it runs (let out by a spawn door, released with a riding
// wave, sent by the truck) are built when the level starts: the frames that bring them in
// allocate nothing, and no frame of play comes near the hundreds that building one costs.
// Played from each level's recorded solution, from the sixth frame (the first ones settle the
// scene) until the exit is reached (the level-complete screen is built then, which is not play).
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "core/root_script.hpp"
#include "level/exit_door_script.hpp"
#include "support/allocation_count.hpp"
#include "support/game_fixture.hpp"
#include "support/level_solutions.hpp"

namespace ht {
namespace {

/// What any other frame of play may allocate: nothing (kills, pop-ups and aims included).
constexpr long kSmallEventAllowance = 0;
constexpr long kFirstFrameOfPlay = 6;

/// The exit is reached once a door has begun loading the next level (or the level has ended).
bool exitReached(Engine& engine, int buildIndex) {
    RootScript* hub = RootScript::rootInstance.get();
    if (!hub || engine.activeScene().buildIndex() != buildIndex || hub->levelCompleted || RootScript::doChangeLevel) return true;
    std::vector<ExitDoorScript*> doors;
    Scene& scene = engine.activeScene();
    for (int i = 0; i < scene.rootCount(); ++i) scene.root(i)->getComponentsInChildren<ExitDoorScript>(doors);
    for (const ExitDoorScript* door : doors)
        if (door->startLevelLoading || door->changeLevel) return true;
    return false;
}

struct SpawningLevel {
    int level;
    const char* joiners;  // how enemies join it, for the messages
    int leastJoined;      // enemies that join while it runs, at least
};

class SpawnAllocations : public testing::GameTest, public ::testing::WithParamInterface<SpawningLevel> {};

TEST_P(SpawnAllocations, EnemiesJoiningAllocateNothing) {
    const SpawningLevel& c = GetParam();
    InputScript input;
    std::string error;
    ASSERT_TRUE(testing::readSolution(c.level, input, error)) << error;
    RootScript::useHealthPoints = true;
    engine->loadSceneNow(c.level + 1);

    long previousFrameAllocations = 0;
    size_t enemies = 0;
    int joined = 0;
    bool exited = false;
    for (long frame = 1; frame <= input.lastFrame() && !exited; ++frame) {
        input.apply(frame, engine->screen().width(), engine->screen().height(), engine->input());
        const long unlockedBefore = engine->achievements().unlockedInRun();
        testing::startCountingAllocations();
        run(1);
        const long allocations = testing::stopCountingAllocations();
        exited = exitReached(*engine, c.level + 1);
        // A frame that unlocks an achievement keeps it, and the game saves it then, as the exit saves.
        const bool saved = engine->achievements().unlockedInRun() != unlockedBefore;
        if (exited) break;
        const size_t nowEnemies = RootScript::rootInstance->enemyList.size();
        if (saved && nowEnemies > enemies) joined += static_cast<int>(nowEnemies - enemies);
        if (frame >= kFirstFrameOfPlay && !saved) {
            EXPECT_LE(allocations, kSmallEventAllowance)
                << "level " << c.level << ", frame " << frame << ": " << allocations << " allocations in a frame of play";
            // The enemy starts in this frame; it was let out (or released) in the one before.
            if (nowEnemies > enemies) {
                joined += static_cast<int>(nowEnemies - enemies);
                EXPECT_EQ(previousFrameAllocations, 0)
                    << "level " << c.level << ", frame " << frame - 1 << ": " << previousFrameAllocations
                    << " allocations letting in an enemy (" << c.joiners << ")";
                EXPECT_EQ(allocations, 0) << "level " << c.level << ", frame " << frame << ": " << allocations
                                          << " allocations starting an enemy (" << c.joiners << ")";
            }
        }
        enemies = nowEnemies;
        previousFrameAllocations = saved ? 0 : allocations;
    }
    EXPECT_TRUE(exited) << "level " << c.level << ": the solution did not reach the exit";
    EXPECT_GE(joined, c.leastJoined) << "level " << c.level << ": fewer enemies joined than the level sends (" << c.joiners << ")";
}

INSTANTIATE_TEST_SUITE_P(Levels, SpawnAllocations,
                         ::testing::Values(SpawningLevel{1, "spawn doors", 2}, SpawningLevel{6, "spawn doors", 2},
                                           SpawningLevel{22, "spawn doors", 21}, SpawningLevel{33, "a fortress of spawn doors", 25},
                                           SpawningLevel{12, "riding waves", 4},
                                           SpawningLevel{13, "riding waves and the truck", 6},
                                           SpawningLevel{24, "riding waves", 10},
                                           SpawningLevel{25, "riding waves and the harder truck", 17},
                                           SpawningLevel{36, "spawn doors", 11}),
                         [](const ::testing::TestParamInfo<SpawningLevel>& info) {
                             return "Level" + std::to_string(info.param.level);
                         });

}  // namespace
}  // namespace ht
