// The spawn doors' and the riding stage's test scenes played by the headless runner from their
// recorded input: three gunmen shot as they come out of their door, and a ride that ends with
// the truck blown up and the end crate broken on the road, and a jump against the road's wall that
// leaves the hero within the truck's bombs' reach, a wall across the road hopped over and a tough
// rider shot twice; a roadblock of the night road reaches a hero who hugs the wall.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/run_report.hpp"

namespace {

using ht::testing::component;

nlohmann::json play(const std::string& scene, const std::string& input, int frames, const std::string& options,
                    const std::string& watches) {
    std::string report = ::testing::TempDir() + scene + "_" + std::to_string(frames) + "_" + std::to_string(getpid()) + ".json";
    std::string command = std::string(HT_HANGTIME_EXE) + " --headless " + options + " --scene " + HT_TEST_DIR + "/scenes/" +
                          scene + ".json --frames " + std::to_string(frames) + " --input " + HT_TEST_DIR + "/inputs/" +
                          input + " --report " + report + " " + watches;
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    std::ifstream in(report);
    return nlohmann::json::parse(in);
}

TEST(SpawnsRun, TheThreeGunmenOfTheDoorAreShotAsTheyComeOut) {
    nlohmann::json report = play("spawns", "spawns_clear.txt", 400, "",
                                 "--watch SpawnDoor --watch ClosedDoor --watch SpawnDoor_3");
    EXPECT_EQ(report["kills"].get<int>(), 3);
    EXPECT_EQ(component(report, "SpawnDoor", "SpawnDoorScript")["spawnedCount"].get<int>(), 3);
    EXPECT_TRUE(component(report, "SpawnDoor_3", "EnemyScript")["dead"].get<bool>());
    EXPECT_EQ(component(report, "ClosedDoor", "SpawnDoorScript")["spawnedCount"].get<int>(), 0);
    EXPECT_FALSE(report["dead"].get<bool>());
}

TEST(RideRun, TheRecordedRideEndsWithTheTruckDestroyedAndTheEndCrateBroken) {
    nlohmann::json report = play("ride", "ride_truck.txt", 5080, "--mode videvodiv",
                                 "--watch Truck --watch EndCrateHolder --watch EndCrateHolder/CrateBig --watch Truck/Round3Gunman");
    nlohmann::json truck = component(report, "Truck", "TruckBossScript");
    EXPECT_TRUE(truck["dead"].get<bool>());
    EXPECT_FLOAT_EQ(truck["round"].get<float>(), 3);
    EXPECT_EQ(truck["bombsThrown"].get<int>(), 7 + 4 * 4 + 10 + 5 * 4 + 13);
    EXPECT_TRUE(component(report, "Truck/Round3Gunman", "EnemyScript")["dead"].get<bool>());
    EXPECT_TRUE(component(report, "EndCrateHolder", "IOScript")["activated"].get<bool>());
    EXPECT_TRUE(component(report, "EndCrateHolder/CrateBig", "CrateScript")["dead"].get<bool>());
    // Two wave riders, and per round a gunman and two riders, but only the gunman in round 3.
    EXPECT_EQ(report["kills"].get<int>(), 2 + 3 + 3 + 1);
    EXPECT_FALSE(report["dead"].get<bool>());
    EXPECT_GT(report["timer"].get<float>(), 0);
    const auto& log = report["log"];
    EXPECT_NE(std::find(log.begin(), log.end(), "Do Change Level"), log.end()) << "the end crate's signal ends the stage";
}

// The truck lands its bombs at most 5.8 from the road's middle; the road's walls must not let
// the hero ride out of their reach, or hugging a wall would sit out the whole fight.
TEST(RideRun, JumpingAgainstTheRoadsWallKeepsTheHeroWithinTheBombsReach) {
    const float bombReach = 5.8f + 1.3f / 2;  // the outermost landing line and half a bomb
    nlohmann::json report = play("ride", "ride_wall_jump.txt", 200, "--mode videvodiv", "--watch Player");
    const float x = report["watch"]["Player"]["position"][0].get<float>();
    EXPECT_GT(x, 5.8f) << "he rides along the wall";
    EXPECT_LT(x, bombReach);
}

// A wall across the whole road leaves no lane to slide to: a hop clears it, riding on does not.
TEST(RideRun, AHopClearsAWallAcrossTheRoadAndRidingIntoTheNextOneHurts) {
    nlohmann::json cleared = play("ride_wall", "ride_wall_hop.txt", 200, "", "--watch Walls_0");
    EXPECT_LT(cleared["watch"]["Walls_0"]["position"][2].get<float>(), -1) << "the first wall is past him";
    EXPECT_FLOAT_EQ(cleared["health"].get<float>(), 3);
    nlohmann::json hit = play("ride_wall", "ride_wall_hop.txt", 300, "", "--watch Walls_1");
    EXPECT_LT(hit["watch"]["Walls_1"]["position"][2].get<float>(), -1);
    EXPECT_FLOAT_EQ(hit["health"].get<float>(), 2);
}

// The night road's roadblocks shut an outer lane out to the road's wall: one on the far side
// passes the hero by, one on his side reaches him even as he rides along the wall.
TEST(RideRun, ANightRoadblockShutsItsLaneOutToTheWall) {
    nlohmann::json passed = play("ride_night", "ride_wall_jump.txt", 200, "", "--watch Blocks_0 --watch Player");
    EXPECT_LT(passed["watch"]["Blocks_0"]["position"][2].get<float>(), -1) << "the far block is past him";
    EXPECT_GT(passed["watch"]["Player"]["position"][0].get<float>(), 5.8f) << "he rides along the right wall";
    EXPECT_FLOAT_EQ(passed["health"].get<float>(), 3);
    nlohmann::json hit = play("ride_night", "ride_wall_jump.txt", 300, "", "--watch Blocks_1");
    EXPECT_LT(hit["watch"]["Blocks_1"]["position"][2].get<float>(), -1);
    EXPECT_FLOAT_EQ(hit["health"].get<float>(), 2);
}

TEST(RideRun, AToughRiderTakesTwoShots) {
    auto brain = [](const nlohmann::json& report) { return component(report, "Riders_0", "EnemyScript"); };
    nlohmann::json once = play("ride_wall", "ride_wall_hop.txt", 455, "", "--watch Riders_0");
    EXPECT_EQ(brain(once)["health"].get<int>(), 1);
    EXPECT_FALSE(brain(once)["dead"].get<bool>());
    nlohmann::json twice = play("ride_wall", "ride_wall_hop.txt", 480, "", "--watch Riders_0");
    EXPECT_TRUE(brain(twice)["dead"].get<bool>());
    EXPECT_EQ(twice["kills"].get<int>(), 1);
}

TEST(RideRun, AfterTheTruckTheNextLevelTakesOver) {
    nlohmann::json report = play("ride", "ride_truck.txt", 5200, "--mode videvodiv", "");
    EXPECT_EQ(report["buildIndex"].get<int>(), 4);
}

}  // namespace
