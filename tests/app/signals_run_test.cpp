// The puzzle scene played by the headless runner from a recorded solution: crates, the canister
// and the gunman, the switch and the door, the jump pad and the exit.
#include <gtest/gtest.h>

#include "support/headless_report.hpp"

namespace {

using ht::testing::component;
using ht::testing::logged;

nlohmann::json playSignals(int frames) {
    return ht::testing::runHeadlessReport(
        "--scene " + std::string(HT_TEST_DIR) + "/scenes/signals.json --frames " + std::to_string(frames) + " --input " +
            HT_TEST_DIR + "/inputs/signals_solve.txt --watch StackBottom --watch StackMiddle --watch Gunman --watch Player"
            " --watch ExitDoor",
        "signals_" + std::to_string(frames));
}

TEST(SignalsRun, TheRecordedSolutionLeavesByTheExitDoor) {
    nlohmann::json report = playSignals(690);
    EXPECT_EQ(report["scene"], "Signals");
    EXPECT_TRUE(component(report, "StackBottom", "CrateScript")["dead"].get<bool>());
    EXPECT_FLOAT_EQ(report["watch"]["StackMiddle"]["position"][1].get<float>(), -0.2f) << "fell onto the floor";
    EXPECT_TRUE(component(report, "Gunman", "EnemyScript")["dead"].get<bool>()) << "caught in the canister's blast";
    EXPECT_EQ(report["kills"].get<int>(), 1);
    EXPECT_FALSE(report["dead"].get<bool>());
    EXPECT_TRUE(component(report, "ExitDoor", "ExitDoorScript")["changeLevel"].get<bool>());
    EXPECT_TRUE(report["levelCompleted"].get<bool>());
    EXPECT_TRUE(logged(report, "Level complete"));
    EXPECT_TRUE(report["paused"].get<bool>()) << "the level-complete screen holds the world";
}

TEST(SignalsRun, AfterTheExitTheNextSceneTakesOver) {
    nlohmann::json report = playSignals(900);
    // Two taps on the level-complete screen: one skips the count, the next leaves.
    EXPECT_EQ(report["buildIndex"].get<int>(), 0) << "the scene after one outside the build is the world map";
    EXPECT_TRUE(logged(report, "Ready to change level"));
}

}  // namespace
