// Once a level runs, its frames of play allocate nothing: every level's recorded solution is
// replayed and each frame from the sixth until the exit is reached must make no heap
// allocation. The exit's frames load the next scene and may allocate: the frame the hero comes
// near enough for the exit to begin loading the next level, and the frame the level ends. A
// frame in which a spawn door lets an enemy out, and the two after it while the enemy starts
// and joins the engine's lists, are left out: the doors make their enemies as they go. So is a
// frame that unlocks an achievement, which keeps it and saves it as the exit saves. The riding
// stages are played too: their waves build their obstacles and riders when the level starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enemies/spawn_door_script.hpp"
#include "level/exit_door_script.hpp"
#include "platform/headless/input_script.hpp"
#include "support/allocation_count.hpp"
#include "support/game_fixture.hpp"
#include "support/level_solutions.hpp"

namespace ht {
namespace {

/// The first frame held to the rule: the level's start-up runs in the frames before it.
constexpr long kFirstFrameOfPlay = 6;

class PlayAllocations : public testing::GameTest, public ::testing::WithParamInterface<int> {
protected:
    /// Enemies the level's spawn doors have let out so far.
    int enemiesLetOut() const {
        int count = 0;
        for (SpawnDoorScript* door : doors) count += door->spawnedCount;
        return count;
    }
    /// Whether an exit has begun loading the next level.
    bool exitLoading() const {
        for (ExitDoorScript* exit : exits)
            if (exit->startLevelLoading) return true;
        return false;
    }
    std::vector<SpawnDoorScript*> doors;
    std::vector<ExitDoorScript*> exits;
};

TEST_P(PlayAllocations, NoFrameOfPlayAllocatesUntilTheExit) {
    const int level = GetParam();
    InputScript input;
    std::string error;
    ASSERT_TRUE(testing::readSolution(level, input, error)) << error;
    RootScript::useHealthPoints = true;
    engine->loadSceneNow(level + 1);
    ASSERT_EQ(engine->activeScene().buildIndex(), level + 1);
    const Scene& scene = engine->activeScene();
    for (int i = 0; i < scene.rootCount(); ++i) {
        scene.root(i)->getComponentsInChildren(doors);
        scene.root(i)->getComponentsInChildren(exits);
    }

    bool exited = false;
    long lastDoorFrame = -10;
    for (long frame = 1; frame <= input.lastFrame() + 300 && !exited; ++frame) {
        input.apply(frame, engine->screen().width(), engine->screen().height(), engine->input());
        const int letOutBefore = enemiesLetOut();
        const bool loadingBefore = exitLoading();
        const long unlockedBefore = engine->achievements().unlockedInRun();
        testing::startCountingAllocations();
        run(1);
        const long allocations = testing::stopCountingAllocations();

        RootScript* hub = RootScript::rootInstance.get();
        exited = engine->activeScene().buildIndex() != level + 1 || !hub || hub->levelCompleted ||
                 RootScript::doChangeLevel;
        if (exited) break;
        if (enemiesLetOut() != letOutBefore) lastDoorFrame = frame;
        // A frame that unlocks an achievement keeps it, and the game saves it then, as the exit saves.
        const bool saved = engine->achievements().unlockedInRun() != unlockedBefore;
        if (frame < kFirstFrameOfPlay || frame <= lastDoorFrame + 2 || exitLoading() != loadingBefore || saved) continue;
        EXPECT_EQ(allocations, 0) << "level " << level << ", frame " << frame;
    }
    EXPECT_TRUE(exited) << "level " << level << ": the solution never reached the exit";
}

INSTANTIATE_TEST_SUITE_P(Levels, PlayAllocations, ::testing::ValuesIn(testing::levelsWithSolutions(0)),
                         [](const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });
// The second world's levels 18 to 22.
INSTANTIATE_TEST_SUITE_P(DistrictNullMiddle, PlayAllocations, ::testing::Values(18, 19, 20, 21),
                         [](const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });
// The third world's first levels, the ironworks.
INSTANTIATE_TEST_SUITE_P(IronworksLevels, PlayAllocations, ::testing::Values(26, 27),
                         [](const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace ht
