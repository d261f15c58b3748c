// Every authored level is finished by its recorded solution: the hero reaches the exit alive in
// the regular mode, the level-complete screen rates the run three stars against the level's
// reference score (which is not set so low that stars come for free), and its taps lead on to
// the next level. A story level is never rated: its exit leads straight on to the next level,
// with no level-complete screen and nothing saved as its rating or top score. On the VidevOdiv
// clock the same run reaches the exit with time to spare and goes straight on, story level or not.
// The last level's exit leads back to the world map, where the credits roll.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/saved_progress.hpp"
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
    /// What a replay of the solution came to while the level was the active scene.
    struct Run {
        bool exited = false;        ///< the exit door ended the level (and the change of level began)
        bool completed = false;     ///< the hub recorded the level as complete: the level-complete screen
        bool screenShown = false;   ///< the level-complete screen's node was ever active
        bool diedOnTheWay = false;
        long exitedAt = 0;          ///< frame of the exit
        float score = 0, stars = 0, clock = 0;
        float lowestClock = 1e9f;   ///< the least the VidevOdiv clock showed
    };
    /// Plays the solution frame by frame until the level is left or lastFrame has passed.
    Run play(int level, long lastFrame) {
        Run r;
        for (long frame = 1; frame <= lastFrame && engine->activeScene().buildIndex() == level + 1; ++frame) {
            input.apply(frame, engine->screen().width(), engine->screen().height(), engine->input());
            run(1);
            RootScript* hub = RootScript::rootInstance.get();
            if (!hub || engine->activeScene().buildIndex() != level + 1) continue;
            r.diedOnTheWay = r.diedOnTheWay || hub->dead;
            const bool exitedNow = hub->levelCompleted || RootScript::doChangeLevel;
            if (exitedNow && !r.exited) r.exitedAt = frame;
            r.exited = r.exited || exitedNow;
            r.completed = r.completed || hub->levelCompleted;
            r.clock = RootScript::timer;
            r.lowestClock = std::min(r.lowestClock, r.clock);
            if (LevelCompleteScript* screen = LevelCompleteScript::instance.get()) {
                r.screenShown = r.screenShown || screen->node().activeSelf();
                if (r.completed) r.stars = screen->rating;
            }
            if (r.completed) r.score = hub->score;
        }
        return r;
    }
    /// Where the level's exit leads: the next level, or the world map after the last one.
    int nextBuildIndex(int level) { return level + 2 < engine->sceneCountInBuild() ? level + 2 : 0; }
    bool isLastLevel(int level) { return nextBuildIndex(level) == 0; }
    InputScript input;
};

TEST_P(Solutions, TheRecordedSolutionFinishesTheLevelWithThreeStars) {
    const int level = GetParam();
    ASSERT_NO_FATAL_FAILURE(readSolution(level));

    RootScript::useHealthPoints = true;
    engine->loadSceneNow(level + 1);
    ASSERT_EQ(engine->activeScene().buildIndex(), level + 1);
    const float topScoreReference = root().topScoreReference;
    const bool storyLevel = root().isStoryLevel;
    Run run = play(level, input.lastFrame() + 300);
    EXPECT_TRUE(run.exited) << "the hero never reached the exit";
    EXPECT_FALSE(run.diedOnTheWay);
    EXPECT_EQ(engine->activeScene().buildIndex(), nextBuildIndex(level)) << "the level leads on to the next one";
    GameTest::run(1);  // the next level's start-up
    EXPECT_GE(saved::LevelReached().value(), level + 2) << "and the next level is open on the world map";
    if (isLastLevel(level)) {
        EXPECT_TRUE(CreditsScript::showCredits) << "the last level's exit rolls the credits";
    }
    if (storyLevel) {
        EXPECT_FALSE(run.completed) << "a story level shows no level-complete screen";
        EXPECT_FALSE(run.screenShown);
        EXPECT_EQ(saved::LvlRating(level).value(), 0) << "a story level is never rated";
        EXPECT_EQ(saved::TopScoreLvl(level).value(), 0);
        std::printf("level %d (story): left in frame %ld (%.1f s)\n", level, run.exitedAt, run.exitedAt / 60.0);
        return;
    }
    EXPECT_TRUE(run.completed) << "the level-complete screen never showed";
    EXPECT_GE(run.stars, 3.0f) << "score " << run.score << " against the reference " << topScoreReference;
    EXPECT_LE(run.score, 1.25f * topScoreReference) << "a reference this far below a good run gives stars away";
    std::printf("level %d: completed in frame %ld (%.1f s), score %.0f\n", level, run.exitedAt, run.exitedAt / 60.0,
                run.score);
}

TEST_P(Solutions, TheRecordedSolutionBeatsTheVidevOdivClock) {
    const int level = GetParam();
    ASSERT_NO_FATAL_FAILURE(readSolution(level));

    RootScript::useHealthPoints = false;
    RootScript::haveVisitedWorldScene = true;  // the clock only runs in a game started from the map
    engine->loadSceneNow(level + 1);
    const float levelTimer = root().levelTimer;
    Run run = play(level, input.lastFrame() + 300);
    EXPECT_TRUE(run.exited) << "the hero never reached the exit";
    EXPECT_FALSE(run.diedOnTheWay) << "the clock ran out";
    EXPECT_GT(run.clock, 0.0f);
    EXPECT_LT(run.lowestClock, levelTimer - 1) << "the clock never ran";
    EXPECT_FALSE(run.completed) << "the VidevOdiv mode shows no level-complete screen";
    EXPECT_FALSE(run.screenShown);
    EXPECT_EQ(saved::LvlRating(level).value(), 0) << "nor rates the level";
    EXPECT_EQ(engine->activeScene().buildIndex(), nextBuildIndex(level)) << "the exit leads straight on to the next level";
    GameTest::run(1);  // the next level's start-up
    if (isLastLevel(level)) {
        // Without a level-complete screen the last level stays the furthest reached.
        EXPECT_GE(saved::LevelReachedVidevOdiv().value(), level + 1);
        EXPECT_TRUE(CreditsScript::showCredits) << "the last level's exit rolls the credits";
        return;
    }
    EXPECT_GE(saved::LevelReachedVidevOdiv().value(), level + 2) << "and the next level is open on the world map";
}

// Every level from 1 on that has a solution file; the tutorial (level 0) has a test of its own.
INSTANTIATE_TEST_SUITE_P(WorldOne, Solutions, ::testing::ValuesIn(testing::levelsWithSolutions(1)),
                         [](const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace ht
