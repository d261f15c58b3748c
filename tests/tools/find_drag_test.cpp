// The drag finder used to write solutions: what it prints lands the hero where it says.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace {

// Runs the drag finder on the hero scene, saves what it prints as an input script, and plays that
// script in the headless game to see where the hero ends up. The two programs are linked only
// through that file, so both the printed format and the computed drag have to be right.
TEST(FindDrag, TheDragItPrintsLandsTheHeroAtTheTarget) {
    std::string base = ::testing::TempDir() + "find_drag_" + std::to_string(getpid());
    std::string scene = std::string(HT_TEST_DIR) + "/scenes/hero.json";
    std::string command = std::string(HT_FIND_DRAG_EXE) + " --scene " + scene + " --target -5,0.75 --at 50 > " + base + ".txt";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    std::string play = std::string(HT_HANGTIME_EXE) + " --headless --scene " + scene + " --frames 200 --input " + base +
                       ".txt --report " + base + ".json --watch Player";
    ASSERT_EQ(std::system(play.c_str()), 0) << play;
    std::ifstream in(base + ".json");
    nlohmann::json report = nlohmann::json::parse(in);
    const auto& position = report["watch"]["Player"]["position"];
    // x may be off by up to 0.3, while the height has to match within 0.05.
    EXPECT_NEAR(position[0].get<float>(), -5, 0.3f);
    EXPECT_NEAR(position[1].get<float>(), 0.75f, 0.05f);
}

}  // namespace
