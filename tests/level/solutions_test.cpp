// Every authored level is finished by its recorded solution: the hero reaches the exit alive in
// the regular mode, the level-complete screen rates the run three stars against the level's
// reference score (which is not set so low that stars come for free), and its taps lead on to
// the next level. On the VidevOdiv clock the same run reaches the exit with time to spare.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hud/level_complete_script.hpp"
#include "platform/headless/input_script.hpp"
#include "support/game_fixture.hpp"
#include "support/level_solutions.hpp"

namespace ht {
namespace {

class Solutions : public testing::GameTest, public ::testing::WithParamInterface<int> {
protected:
    void readSolution(int level) {
        std::string error;
        ASSERT_TRUE(testing::readSolution(level, input, error)) << error;
    }
    InputScript input;
};

TEST_P(Solutions, TheRecordedSolutionFinishesTheLevelWithThreeStars) {
    const int level = GetParam();
    ASSERT_NO_FATAL_FAILURE(readSolution(level));

    RootScript::useHealthPoints = true;
    engine->loadSceneNow(level + 1);
    ASSERT_EQ(engine->activeScene().buildIndex(), level + 1);
    float topScoreReference = root().topScoreReference;
    bool completed = false, diedOnTheWay = false;
    float score = 0, stars = 0;
    long completedAt = 0;
    const long lastFrame = input.lastFrame() + 300;
    for (long frame = 1; frame <= lastFrame && engine->activeScene().buildIndex() == level + 1; ++frame) {
        input.apply(frame, engine->screen().width(), engine->screen().height(), engine->input());
        run(1);
        RootScript* hub = RootScript::rootInstance.get();
        if (!hub || engine->activeScene().buildIndex() != level + 1) continue;
        diedOnTheWay = diedOnTheWay || hub->dead;
        if (hub->levelCompleted && !completed) completedAt = frame;
        completed = completed || hub->levelCompleted;
        if (completed && LevelCompleteScript::instance) {
            score = hub->score;
            stars = LevelCompleteScript::instance->rating;
        }
    }
    EXPECT_TRUE(completed) << "the hero never reached the exit";
    EXPECT_FALSE(diedOnTheWay);
    EXPECT_GE(stars, 3.0f) << "score " << score << " against the reference " << topScoreReference;
    EXPECT_LE(score, 1.25f * topScoreReference) << "a reference this far below a good run gives stars away";
    EXPECT_EQ(engine->activeScene().buildIndex(), level + 2) << "the screen's taps lead on to the next level";
    std::printf("level %d: completed in frame %ld (%.1f s), score %.0f\n", level, completedAt, completedAt / 60.0, score);
}

TEST_P(Solutions, TheRecordedSolutionBeatsTheVidevOdivClock) {
    const int level = GetParam();
    ASSERT_NO_FATAL_FAILURE(readSolution(level));

    RootScript::useHealthPoints = false;
    RootScript::haveVisitedWorldScene = true;  // the clock only runs in a game started from the map
    engine->loadSceneNow(level + 1);
    float clock = RootScript::timer, lowest = clock;
    const float levelTimer = root().levelTimer;
    bool ranOut = false;
    for (long frame = 1; frame <= input.lastFrame() && engine->activeScene().buildIndex() == level + 1; ++frame) {
        input.apply(frame, engine->screen().width(), engine->screen().height(), engine->input());
        run(1);
        if (engine->activeScene().buildIndex() != level + 1) break;
        clock = RootScript::timer;
        lowest = std::min(lowest, clock);
        if (RootScript* hub = RootScript::rootInstance.get()) ranOut = ranOut || hub->dead;
    }
    EXPECT_FALSE(ranOut);
    EXPECT_GT(clock, 0.0f);
    EXPECT_LT(lowest, levelTimer - 1) << "the clock never ran";
    EXPECT_EQ(engine->activeScene().buildIndex(), level + 2) << "the exit leads straight on to the next level";
}

// Every level from 1 on that has a solution file; the tutorial (level 0) has a test of its own.
std::vector<int> levelsWithSolutions() {
    std::vector<int> levels;
    for (int level = 1; level <= 36; ++level)
        if (testing::hasSolution(level)) levels.push_back(level);
    return levels;
}

INSTANTIATE_TEST_SUITE_P(WorldOne, Solutions, ::testing::ValuesIn(levelsWithSolutions()),
                         [](const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace ht
