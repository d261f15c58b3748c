// The shown way: after three deaths in a level the death menu offers the level's recorded
// solution as a demonstration, which plays to the exit and comes back to the menu's choices
// without changing the saved progress, stars or achievements; the player's touch stops it; the
// pause menu offers it for a level already completed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/show_the_way.hpp"
#include "frontend/saved_progress.hpp"
#include "hud/pause_menu_script.hpp"
#include "level/exit_door_script.hpp"
#include "platform/file_storage.hpp"
#include "player/player_script.hpp"
#include "support/game_fixture.hpp"
#include "support/level_solutions.hpp"

namespace ht::testing {
namespace {

// Plays one level with real file stores in a folder of its own, because the central claim is that
// a demonstration leaves the saved files as they were. SetUp installs the stores and then loads
// the level, whose build index is this number plus one. The tests bring up the death or pause
// menu, start the demonstration with ShowMe, and follow it through the statics ShowTheWay::active
// and ShowTheWay::ended until the menu is back.
constexpr int kLevel = 2;

// A file that does not exist gives an empty string, so comparing before and after also works when
// no achievements were ever written.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ShowTheWayTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The process number and the test's name keep tests running side by side out of each
        // other's folder.
        dir = ::testing::TempDir() + "showway_" + std::to_string(getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Clears what an earlier run may have left under the same name, so the test starts with no
        // progress and no achievements.
        ASSERT_EQ(std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()), 0);
        auto folder = std::make_shared<StorageFolder>(dir, engine->log());
        // Installed before the level loads, so the level reads its progress from the empty folder
        // from its first frame.
        engine->setStorage(std::make_unique<FilePreferences>(folder), std::make_unique<FileCloudStore>(folder, nullptr),
                           std::make_unique<FileAchievements>(folder, nullptr));
        RootScript::useHealthPoints = true;
        engine->loadSceneNow(kLevel + 1);
        run(2);
    }
    void TearDown() override {
        // The base class goes first, so the folder is still there for anything the stores do while
        // the game is taken down.
        GameTest::TearDown();
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    PauseMenuScript& menu() { return *PauseMenuScript::pauseMenuScriptInstance.get(); }
    bool offered() {
        SceneNode* button = menu().node().find("PauseMenu/ShowMe");
        // A missing button counts as not offered, and so does one whose parent is hidden.
        return button && button->activeInHierarchy();
    }
    /// The hero dies and the death menu comes up.
    void die() {
        RootScript::health = 0;
        for (int i = 0; i < 300 && !PauseMenuScript::showPauseMenu; ++i) run(1);
        // A failed ASSERT leaves die() but not the test that called it, which is why the callers
        // wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(root().dead);
        ASSERT_TRUE(PauseMenuScript::showPauseMenu) << "the death menu";
        run(30);  // the menu unfolds
    }
    /// The saved values of progress.json (their time stamps aside).
    std::map<std::string, int> savedProgress() {
        // Has the store write first, so the file holds the values of this moment and not those of
        // an earlier save.
        engine->cloudStore().save();
        StoreValues values;
        std::string problem;
        EXPECT_TRUE(parseStoreText(readBytes(dir + "/progress.json"), values, problem)) << problem;
        std::map<std::string, int> plain;
        for (const auto& [key, value] : values) plain[key] = value.value;
        return plain;
    }
    std::string dir;
};

TEST_F(ShowTheWayTest, AfterThreeDeathsTheSolutionPlaysToTheExitAndNothingIsEarned) {
    for (int death = 1; death <= 3; ++death) {
        ASSERT_NO_FATAL_FAILURE(die());
        EXPECT_EQ(offered(), death >= 3) << "death " << death;
        // The level is restarted after the first two deaths but not after the third, whose death
        // menu has to stay open for ShowMe.
        if (death < 3) {
            menu().RestartLevel();
            run(2);
        }
    }
    // Taken after the deaths, so anything they change in the files is not put down to the
    // demonstration.
    const std::map<std::string, int> before = savedProgress();
    const std::string achievementsBefore = readBytes(dir + "/achievements.json");

    menu().ShowMe();
    run(1);
    ASSERT_TRUE(ShowTheWay::active) << "the demonstration starts with the level";
    EXPECT_FALSE(root().dead);
    InputScript solution;
    std::string error;
    // The solution is read for its length: its last frame plus 300 bounds the loop, so a
    // demonstration that never ends fails the test instead of hanging it.
    ASSERT_TRUE(readSolution(kLevel, solution, error)) << error;
    for (long frame = 0; frame < solution.lastFrame() + 300 && ShowTheWay::active; ++frame) {
        engine->input().clearFrame();
        run(1);
    }
    EXPECT_FALSE(ShowTheWay::active);
    EXPECT_TRUE(ShowTheWay::ended) << "the demonstration reached its end";
    EXPECT_FALSE(root().dead) << "the solution survives";
    ExitDoorScript* door = nullptr;
    for (int i = 0; i < engine->activeScene().rootCount() && !door; ++i)
        door = engine->activeScene().root(i)->getComponentInChildren<ExitDoorScript>();
    ASSERT_NE(door, nullptr);
    EXPECT_LT(door->playerDist, 1.5f) << "the hero stands at the exit";
    EXPECT_EQ(engine->activeScene().buildIndex(), kLevel + 1) << "the level stays";
    // Gives the menu time to come up by itself; the test does not open it.
    run(40);
    EXPECT_TRUE(PauseMenuScript::showPauseMenu) << "back to the menu's choices";
    EXPECT_TRUE(root().paused);
    EXPECT_FALSE(menu().node().find("PauseMenu/Play")->activeSelf()) << "no resuming at the exit";
    EXPECT_TRUE(offered()) << "the shown way once more";
    EXPECT_FALSE(root().levelCompleted);
    EXPECT_EQ(saved::LvlRating(kLevel).value(), 0) << "no stars";
    EXPECT_EQ(savedProgress(), before) << "the saved progress is as it was";
    EXPECT_EQ(readBytes(dir + "/achievements.json"), achievementsBefore);

    // Restart from the menu: the level itself again, for the player to play.
    menu().RestartLevel();
    run(120);
    EXPECT_EQ(engine->activeScene().buildIndex(), kLevel + 1);
    EXPECT_FALSE(ShowTheWay::active);
    EXPECT_FALSE(ShowTheWay::ended);
    EXPECT_FALSE(root().paused) << "the player's own try";
}

TEST_F(ShowTheWayTest, ATouchStopsTheDemonstration) {
    // For level 2 this stores 4, which makes the level count as completed, so the offer here
    // cannot come from deaths.
    saved::LevelReached().setValue(kLevel + 2);  // completed before
    menu().TogglePause();
    run(30);
    ASSERT_TRUE(offered()) << "the pause menu offers it for a completed level";
    menu().ShowMe();
    run(120);
    ASSERT_TRUE(ShowTheWay::active);
    engine->input().clearFrame();
    // A touch that has just begun, without a release, has to be enough to stop the demonstration.
    engine->input().addTouch({0, TouchPhase::Began, {640, 360}});
    run(1);
    engine->input().clearFrame();
    EXPECT_FALSE(ShowTheWay::active);
    EXPECT_TRUE(ShowTheWay::ended);
    run(30);
    EXPECT_TRUE(PauseMenuScript::showPauseMenu);
    EXPECT_TRUE(offered());

    // And the back key stops it as well.
    menu().ShowMe();
    run(60);
    ASSERT_TRUE(ShowTheWay::active);
    engine->input().clearFrame();
    engine->input().pressBackKey();
    run(1);
    engine->input().clearFrame();
    EXPECT_FALSE(ShowTheWay::active);
    EXPECT_TRUE(ShowTheWay::ended);
}

TEST_F(ShowTheWayTest, TheMenusOfferItOnlyWhereItApplies) {
    menu().TogglePause();
    run(30);
    EXPECT_FALSE(offered()) << "a level not completed yet, no deaths";
    // The second toggle closes the menu again, so the hero can die in a running game.
    menu().TogglePause();
    run(30);
    ASSERT_NO_FATAL_FAILURE(die());
    EXPECT_FALSE(offered()) << "one death is not stuck";
}

}  // namespace
}  // namespace ht::testing
