// Recorded drags in the hero scene, played by the headless runner.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace {

// Plays a drag, given as text, through the game run headless as a separate process, and reads the
// hero's end state from its JSON report. playHeroScene writes the text to a temporary file and
// returns the parsed report; heroFields picks the PlayerScript values out of it. Both tests replay
// the same drag and differ in the frame they stop at, one after the landing and one in mid-flight.
nlohmann::json playHeroScene(const std::string& name, const std::string& input, int frames) {
    std::string base = ::testing::TempDir() + "hero_" + name + "_" + std::to_string(getpid());
    // The unnamed stream closes at the end of this statement, so the drag is on disk before the
    // game starts reading it.
    std::ofstream(base + ".txt") << input;
    std::string command = std::string(HT_HANGTIME_EXE) + " --headless --scene " + HT_TEST_DIR +
                          "/scenes/hero.json --frames " + std::to_string(frames) + " --input " + base +
                          ".txt --report " + base + ".json --watch Player";
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    std::ifstream in(base + ".json");
    return nlohmann::json::parse(in);
}

nlohmann::json heroFields(const nlohmann::json& report) {
    for (const auto& c : report["watch"]["Player"]["components"])
        if (c["type"] == "PlayerScript") return c;
    return {};
}

// The finger moves (-0.074, 0.148) from where it went down: an aim of (-0.1, 0.2).
const char* kJumpLeft =
    "50 0 began 0.5 0.5\n"
    "51 0 moved 0.463 0.574\n"
    "52 0 moved 0.426 0.648\n"
    "56 0 ended 0.426 0.648\n";

TEST(HeroRun, ARecordedDragJumpsTheHeroAndHeLandsOnTheFloor) {
    nlohmann::json report = playHeroScene("jump", kJumpLeft, 200);
    const auto& position = report["watch"]["Player"]["position"];
    nlohmann::json hero = heroFields(report);
    EXPECT_LT(position[0].get<float>(), -2.5f);
    EXPECT_GT(position[0].get<float>(), -4.0f);
    EXPECT_NEAR(position[1].get<float>(), 0.75f, 0.02f) << "standing on the floor, whose top is at 0";
    EXPECT_TRUE(hero["onGround"].get<bool>());
    EXPECT_FALSE(hero["jumping"].get<bool>());
    EXPECT_NEAR(hero["lastJumpedFromPos"][0].get<float>(), 0, 1e-3f);
    // Only the sign counts: a faceDir of -0.4 becomes -1 and passes, while 0 becomes 1 and fails.
    EXPECT_FLOAT_EQ(hero["faceDir"].get<float>() < 0 ? -1 : 1, -1) << "facing the way he jumped";
}

TEST(HeroRun, MidFlightTheHeroIsInTheAirAndTimeRunsAgain) {
    // The finger lifts at 56, so stopping at 75 catches him about 19 frames after the release.
    nlohmann::json report = playHeroScene("flight", kJumpLeft, 75);
    nlohmann::json hero = heroFields(report);
    EXPECT_TRUE(hero["jumping"].get<bool>());
    EXPECT_GT(report["watch"]["Player"]["position"][1].get<float>(), 1.5f);
    EXPECT_NEAR(report["timescale"].get<float>(), 1, 0.2f) << "the aiming slow motion ended with the release";
}

}  // namespace
