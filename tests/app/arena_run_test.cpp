// The arena played by the headless runner: won by tapping the gunmen, lost by letting them shoot.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "hud/level_complete_script.hpp"

namespace {

// Runs the built game headless as a separate process on the arena scene and judges the fight from
// the JSON report it writes. Each test picks a recorded input or none, and a frame count, and gets
// the parsed report back from playArena; brain then digs one gunman's EnemyScript fields out of
// the watched nodes. Those nodes are fixed in the command line, so a test can look only at the
// three gunmen named there. The pid and the run's name in the report path keep parallel runs from
// overwriting each other.
nlohmann::json playArena(const std::string& name, const std::string& inputArgs, int frames) {
    std::string report = ::testing::TempDir() + "arena_" + name + "_" + std::to_string(getpid()) + ".json";
    std::string command = std::string(HT_HANGTIME_EXE) + " --headless --scene " + HT_TEST_DIR +
                          "/scenes/arena.json --frames " + std::to_string(frames) + " " + inputArgs + " --report " +
                          report + " --watch GunmanNear --watch GunmanLedge --watch GunmanBehindCover";
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    std::ifstream in(report);
    return nlohmann::json::parse(in);
}

// Without a matching component the result is a null value, and reading a bool or an int from it
// throws, so a missing EnemyScript fails the test instead of passing as false or 0.
nlohmann::json brain(const nlohmann::json& report, const char* name) {
    for (const auto& c : report["watch"][name]["components"])
        if (c["type"] == "EnemyScript") return c;
    return {};
}

TEST(ArenaRun, TappingTheGunmenWinsTheFight) {
    nlohmann::json report =
        playArena("win", std::string("--input ") + HT_TEST_DIR + "/inputs/arena_win.txt", 1000);
    EXPECT_EQ(report["kills"].get<int>(), 3);
    for (const char* name : {"GunmanNear", "GunmanLedge", "GunmanBehindCover"}) {
        EXPECT_TRUE(brain(report, name)["dead"].get<bool>()) << name;
        EXPECT_EQ(brain(report, name)["health"].get<int>(), 0) << name;
    }
    EXPECT_FALSE(report["dead"].get<bool>());
    EXPECT_GT(report["health"].get<float>(), 0);
    EXPECT_GT(report["score"].get<float>(), 0) << "the chains were banked";
    EXPECT_FLOAT_EQ(report["chainScore"].get<float>(), 0);
    EXPECT_EQ(report["engagedEnemies"].get<int>(), 0);
}

TEST(ArenaRun, TheWonFightEndsOnTheLevelCompleteScreenAndStoresItsStars) {
    nlohmann::json report =
        playArena("complete", std::string("--input ") + HT_TEST_DIR + "/inputs/arena_win.txt", 1000);
    // Stops here short of three kills, as the score and stars below mean something only for a won
    // fight.
    ASSERT_EQ(report["kills"].get<int>(), 3);
    EXPECT_TRUE(report["levelCompleted"].get<bool>());
    EXPECT_TRUE(report["paused"].get<bool>()) << "the world stops under the screen";
    float score = report["score"].get<float>();
    // The arena's reference score is 1800; the stars its score earns on the screen's curve.
    ht::LevelCompleteScript screen;
    screen.adjustedTopReferenceScore = 0.85f * 1800;
    // The cast drops the fraction: a rating of 2.7 gives 2 whole stars, while starValue is
    // compared with the unrounded rating.
    int stars = static_cast<int>(screen.RatingFor(score));
    EXPECT_GE(stars, 1);
    EXPECT_FLOAT_EQ(report["starValue"].get<float>(), screen.RatingFor(score)) << "the count has ended";
    EXPECT_EQ(report["rating"].get<int>(), stars);
    EXPECT_EQ(report["topScore"].get<int>(), static_cast<int>(score));
    EXPECT_EQ(report["cameraZone"].get<std::string>(), "") << "the hero has left the ledge's zone, and its gunman never switched it";
}

TEST(ArenaRun, LettingThemShootLosesIt) {
    nlohmann::json report = playArena("lose", "", 3000);
    EXPECT_TRUE(report["dead"].get<bool>());
    EXPECT_LE(report["health"].get<float>(), 0);
    EXPECT_EQ(report["kills"].get<int>(), 0);
    EXPECT_LT(report["engagedEnemies"].get<int>(), 3) << "a count per frame, not a running total";
}

TEST(ArenaRun, WatchedEnemiesReportWhereTheyAreOnScreen) {
    nlohmann::json report = playArena("watch", "", 60);
    const auto& near = report["watch"]["GunmanNear"];
    // Indexing a const json does not check for a missing key, so the test must stop here before it
    // reads the viewport.
    ASSERT_TRUE(near.contains("viewport"));
    float x = near["viewport"][0].get<float>(), y = near["viewport"][1].get<float>();
    EXPECT_GT(x, 0.5f) << "right of the hero";
    EXPECT_LT(x, 1);
    EXPECT_GT(y, 0);
    EXPECT_LT(y, 0.6f);
    EXPECT_TRUE(brain(report, "GunmanNear")["engagedWithPlayer"].get<bool>());
}

}  // namespace
