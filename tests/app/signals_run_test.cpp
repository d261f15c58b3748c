// The puzzle scene played by the headless runner from a recorded solution: crates, the canister
// and the gunman, the switch and the door, the jump pad and the exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "support/headless_report.hpp"

namespace {

using ht::testing::PlayRecorded;

nlohmann::json playSignals(int frames) {
    return PlayRecorded("signals", "signals_solve.txt", frames, {"StackBottom", "StackMiddle", "Gunman", "Player", "ExitDoor"});
}

nlohmann::json component(const nlohmann::json& report, const char* node, const char* type) {
    return ht::testing::WatchedComponent(report, node, type);
}

bool logged(const nlohmann::json& report, const std::string& line) {
    const auto& log = report["log"];
    return std::find(log.begin(), log.end(), line) != log.end();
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
