// The game played as a player plays it: from the world map's start icon, level after level by
// their recorded solutions, each exit leading into the next level, in both modes; back on the map,
// the progress, stars and top scores those runs left are shown. The second world's last level,
// started from the map, earns that world's achievement and opens the next world. The last level's
// exit rolls the credits over the map and unlocks the end of the game: once with the earlier
// levels recorded as done, and in the whole game from an empty data folder once every level has
// its solution.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/achievements_check_script.hpp"
#include "frontend/credits_script.hpp"
#include "frontend/saved_progress.hpp"
#include "frontend/world_scene_script.hpp"
#include "platform/headless/input_script.hpp"
#include "platform/storage.hpp"
#include "platform/ui.hpp"
#include "support/game_fixture.hpp"
#include "support/level_solutions.hpp"

namespace ht {
namespace {

/// The levels from 0 on that have a solution, without a gap: the part of the world playable in order.
int levelsInOrder() {
    int level = 0;
    while (testing::hasSolution(level)) ++level;
    return level;
}

/// The last level: its exit ends the game.
constexpr int kLastLevelOfTheGame = 36;

/// The levels from 0 to the last without a solution or still the placeholder scene in the build.
std::vector<int> levelsMissing(const Engine& engine) {
    std::vector<int> missing;
    for (int level = 0; level <= kLastLevelOfTheGame; ++level) {
        const bool inBuild = level + 1 < engine.sceneCountInBuild() &&
                             engine.buildScenePath(level + 1).find("placeholder") == std::string::npos;
        if (!inBuild || !testing::hasSolution(level)) missing.push_back(level);
    }
    return missing;
}

class Campaign : public testing::GameTest, public ::testing::WithParamInterface<bool> {
protected:
    WorldSceneScript& map() { return *WorldSceneScript::instance.get(); }
    int activeIndex() { return engine->activeScene().buildIndex(); }
    /// Frames until the active scene is another one, at most `limit`.
    void runUntilSceneChanges(int limit) {
        const int index = activeIndex();
        for (int frame = 0; frame < limit && activeIndex() == index; ++frame) run(1);
    }
    /// Plays a level's recorded solution from the level's first frame until the level is left.
    void playSolution(int level) {
        InputScript input;
        std::string error;
        ASSERT_TRUE(testing::readSolution(level, input, error)) << error;
        const long lastFrame = input.lastFrame() + 300;
        for (long frame = 1; frame <= lastFrame && activeIndex() == level + 1; ++frame) {
            input.apply(frame, engine->screen().width(), engine->screen().height(), engine->input());
            run(1);
            if (RootScript* hub = RootScript::rootInstance.get(); hub && activeIndex() == level + 1) {
                ASSERT_FALSE(hub->dead) << "the hero died in frame " << frame;
            }
        }
        engine->input().clearFrame();
    }
    /// Opens the world map in the test's mode and plays its start icon: the tutorial starts.
    void startFromTheMap(bool regular) {
        WorldSceneScript::disableLevelSelect = false;
        // The solutions are recorded with the jump going the way of the drag; the map's default is
        // the other way (pull back to aim), which a player switches in the settings.
        engine->preferences().setInt("invertDrag", 0);
        engine->loadSceneNow(0);
        run(30);
        if (regular)
            map().ActivateGameModeRegular(false);
        else
            map().ActivateGameModeVidevOdiv(false);
        tapCentre();
        runUntilSceneChanges(300);
        ASSERT_EQ(activeIndex(), 1) << "the start icon opens the tutorial";
    }
    /// Back on the map after the last level: the credits roll over it, then leave it to the player.
    void expectTheCreditsRollAndEnd() {
        ASSERT_EQ(activeIndex(), 0) << "the last level's exit leads back to the world map";
        run(60);
        EXPECT_TRUE(CreditsScript::showCredits) << "the credits roll at the end of the game";
        SceneNode* credits = engine->find("HUD/Canvas/Credits");
        ASSERT_TRUE(credits);
        EXPECT_TRUE(credits->activeSelf());
        EXPECT_TRUE(WorldSceneScript::disableLevelSelect) << "no level starts under the credits";
        for (int frame = 0; frame < 60 * 600 && CreditsScript::showCredits; ++frame) run(1);
        EXPECT_FALSE(CreditsScript::showCredits) << "the credits end by themselves";
        run(60);
        EXPECT_FALSE(credits->activeSelf());
        EXPECT_FALSE(WorldSceneScript::disableLevelSelect) << "the map is the player's again";
    }
    bool isUnlocked(const char* id) { return engine->achievements().isUnlocked(id); }
    /// One press and release in the middle of the screen.
    void tapCentre() {
        Vec2 centre{static_cast<float>(engine->screen().width()) / 2, static_cast<float>(engine->screen().height()) / 2};
        for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Ended}) {
            engine->input().clearFrame();
            engine->input().addTouch({0, phase, centre});
            run(1);
        }
        engine->input().clearFrame();
    }
};

TEST_P(Campaign, TheWorldPlaysInOrderFromTheMapAndTheMapShowsWhatItLeft) {
    const bool regular = GetParam();
    // The last level ends the game rather than leading on: the whole game's test plays it.
    const int levels = std::min(levelsInOrder(), kLastLevelOfTheGame);
    ASSERT_GE(levels, 11) << "the tutorial and the first ten levels at least";
    ASSERT_NO_FATAL_FAILURE(startFromTheMap(regular));
    // Blood shows, as the map's settings have it at first; the solutions were recorded without:
    // the blood draws numbers of its own, so it changes nothing in how a level plays.
    ASSERT_EQ(RootScript::bloodEnabled, 1);

    for (int level = 0; level < levels; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        ASSERT_EQ(activeIndex(), level + 1);
        ASSERT_NO_FATAL_FAILURE(playSolution(level));
        ASSERT_EQ(activeIndex(), level + 2) << "the level's exit leads into the next one";
    }

    // The first level not made yet starts; then back to the map.
    run(10);
    engine->loadSceneNow(0);
    run(30);
    const std::string reached = regular ? "levelReached" : "levelReachedVidevOdiv";
    EXPECT_EQ(SyncedInt(reached, SyncPolicy::Highest).value(), levels + 1);
    EXPECT_EQ(map().saveProgressLevelReached, levels);
    for (int level = 1; level < levels; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        SceneNode& icon = *map().lvl[static_cast<size_t>(level)].get();
        EXPECT_EQ(icon.getComponent<TextMesh>("Txt")->text, std::to_string(level)) << "a reached level shows its number";
        const bool story = icon.find("StoryMark")->activeSelf();
        EXPECT_EQ(icon.find("Star1")->activeSelf(), regular && !story) << "stars in the regular mode, never on a story level";
        if (regular && !story) {
            EXPECT_EQ(map().lvlStar3[static_cast<size_t>(level)]->color, Rgba::white()) << "three stars earned";
            EXPECT_GT(SyncedInt("topScoreLvl" + std::to_string(level), SyncPolicy::Highest).value(), 0);
        }
    }
    // The top score of the level under the camera shows in the bottom bar (regular mode only):
    // as if back from the last rated level played (a story level has no score to show).
    int rated = levels - 1;
    while (rated > 1 && map().lvl[static_cast<size_t>(rated)]->find("StoryMark")->activeSelf()) --rated;
    engine->loadSceneNow(0);
    RootScript::lastPlayedLevel = rated + 1;
    engine->loadSceneNow(0);
    run(30);
    SceneNode* topScore = engine->find("HUD/Canvas/LineBottom/TopScore");
    ASSERT_TRUE(topScore);
    EXPECT_EQ(topScore->activeSelf(), regular);
    if (regular) {
        int best = SyncedInt("topScoreLvl" + std::to_string(rated), SyncPolicy::Highest).value();
        EXPECT_NE(engine->find("HUD/Canvas/LineBottom/TopScore/Score")->getComponent<Label>()->text, "")
            << "best " << best;
    }
}

TEST_P(Campaign, TheLastLevelRollsTheCreditsAndUnlocksTheEndOfTheGame) {
    const bool regular = GetParam();
    ASSERT_TRUE(testing::hasSolution(kLastLevelOfTheGame)) << "the last level has its solution";
    // Every earlier level done, with three stars on each rated one, and no death on the way.
    saved::LevelReached().setValue(kLastLevelOfTheGame + 1);
    saved::LevelReachedVidevOdiv().setValue(kLastLevelOfTheGame + 1);
    for (int level = 1; level < kLastLevelOfTheGame; ++level)
        if (!AchievementsCheckScript::IsStoryLevel(level)) saved::LvlRating(level).setValue(3);
    engine->preferences().setInt("invertDrag", 0);
    RootScript::useHealthPoints = regular;
    RootScript::haveVisitedWorldScene = true;  // the clock only runs in a game started from the map
    RootScript::haventDiedSinceFirstLevel = true;
    engine->loadSceneNow(kLastLevelOfTheGame + 1);
    ASSERT_NO_FATAL_FAILURE(playSolution(kLastLevelOfTheGame));
    run(30);  // the map's start-up
    ASSERT_NO_FATAL_FAILURE(expectTheCreditsRollAndEnd());
    if (regular) {
        EXPECT_TRUE(saved::FinishedGame().value());
        EXPECT_TRUE(isUnlocked("FinishGame"));
        EXPECT_TRUE(isUnlocked("NoDeath"));
        EXPECT_TRUE(isUnlocked("AllStars")) << "three stars on the last level too";
        EXPECT_FALSE(isUnlocked("VidevOdivGame"));
    } else {
        EXPECT_TRUE(saved::FinishedGameVidevOdiv().value());
        EXPECT_TRUE(isUnlocked("VidevOdivGame"));
        EXPECT_FALSE(isUnlocked("FinishGame"));
    }
}

TEST_P(Campaign, TheWholeGamePlaysFromTheMapToTheCredits) {
    const bool regular = GetParam();
    const std::vector<int> missing = levelsMissing(*engine);
    if (!missing.empty()) {
        std::string names;
        for (int level : missing) names += (names.empty() ? "" : ", ") + std::to_string(level);
        GTEST_SKIP() << "levels not made yet (no scene in the build or no solution): " << names;
    }
    ASSERT_NO_FATAL_FAILURE(startFromTheMap(regular));
    for (int level = 0; level <= kLastLevelOfTheGame; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        ASSERT_EQ(activeIndex(), level + 1);
        ASSERT_NO_FATAL_FAILURE(playSolution(level));
        if (level < kLastLevelOfTheGame) {
            ASSERT_EQ(activeIndex(), level + 2) << "the level's exit leads into the next one";
        }
    }
    run(30);  // the map's start-up
    ASSERT_NO_FATAL_FAILURE(expectTheCreditsRollAndEnd());
    if (regular) {
        EXPECT_TRUE(isUnlocked("FinishGame"));
        EXPECT_TRUE(isUnlocked("NoDeath")) << "the hero never died on the way";
        EXPECT_TRUE(isUnlocked("AllStars")) << "every solution earns three stars";
    } else {
        EXPECT_TRUE(isUnlocked("VidevOdivGame"));
    }
}

// The second world's last level started from the map, as a player who has reached it does: its
// solution's exit earns the world's achievement of the mode and opens the third world's first level.
TEST_P(Campaign, TheSecondWorldsLastLevelFromTheMapEarnsItsAchievementAndOpensTheNextWorld) {
    constexpr int kLastLevel = 25;
    if (!testing::hasSolution(kLastLevel)) GTEST_SKIP() << "level " << kLastLevel << " is not made yet";
    const bool regular = GetParam();
    const std::string reached = regular ? "levelReached" : "levelReachedVidevOdiv";
    const std::string achievement = regular ? "DistrictNull" : "VidevOdivDistrictNull";
    WorldSceneScript::disableLevelSelect = false;
    engine->preferences().setInt("invertDrag", 0);
    SyncedInt(reached, SyncPolicy::Highest).setValue(kLastLevel + 1);
    // The mode chosen on an earlier visit, so that the map opens at that mode's furthest level.
    engine->preferences().setInt("gameMode", regular ? 0 : 1);

    engine->loadSceneNow(0);
    run(30);
    tapCentre();
    runUntilSceneChanges(300);
    ASSERT_EQ(activeIndex(), kLastLevel + 1) << "the map opens at the furthest level reached";
    ASSERT_NO_FATAL_FAILURE(playSolution(kLastLevel));
    EXPECT_EQ(activeIndex(), kLastLevel + 2) << "the exit leads into the next world";
    run(10);  // the next level's start raises the progress in the VidevOdiv mode
    const auto& unlocked = static_cast<MemoryAchievements&>(engine->achievements()).unlocked();
    EXPECT_TRUE(unlocked.count(achievement)) << achievement;
    EXPECT_FALSE(unlocked.count(regular ? "VidevOdivDistrictNull" : "DistrictNull")) << "only the mode played";
    EXPECT_GE(SyncedInt(reached, SyncPolicy::Highest).value(), kLastLevel + 2) << "the next level is open on the map";
}

INSTANTIATE_TEST_SUITE_P(FirstWorld, Campaign, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Regular" : "VidevOdiv"; });

}  // namespace
}  // namespace ht
