// The executable with a sync folder: two data folders (two computers) share their progress
// through it, and the folder is remembered for later runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

int runGame(const std::string& args) {
    std::string command = std::string(HT_HANGTIME_EXE) + " " + args + " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

nlohmann::json readJson(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str(), nullptr, false);
}

TEST(SyncRun, TwoComputersShareProgressThroughTheSyncFolder) {
    std::string root = ::testing::TempDir() + "sync_run_" + std::to_string(getpid());
    ASSERT_EQ(std::system(("rm -rf '" + root + "' && mkdir -p '" + root + "/cloud'").c_str()), 0);
    std::string laptop = " --data-dir " + root + "/laptop", desktop = " --data-dir " + root + "/desktop";
    std::string sync = " --sync-dir " + root + "/cloud";
    ASSERT_EQ(runGame("--headless --frames 2 --scene 20" + laptop + sync), 0);
    ASSERT_EQ(runGame("--headless --frames 2 --scene 3" + desktop + sync), 0);
    nlohmann::json desktopProgress = readJson(root + "/desktop/progress.json");
    EXPECT_EQ(desktopProgress["values"]["levelReached"], 20) << "the laptop's progress came over";
    EXPECT_EQ(desktopProgress["values"]["lastLvlPlayed"], 3) << "the desktop played last";
    EXPECT_EQ(readJson(root + "/cloud/achievements.json")["unlocked"], nlohmann::json::array({"OldTown"}));

    // The laptop remembers the folder: without the option it still merges.
    ASSERT_EQ(runGame("--headless --frames 2 --scene 1" + laptop), 0);
    EXPECT_EQ(readJson(root + "/laptop/progress.json")["values"]["lastLvlPlayed"], 1);
    EXPECT_EQ(readJson(root + "/cloud/progress.json")["values"]["lastLvlPlayed"], 1);
    // An empty folder name forgets it.
    ASSERT_EQ(runGame("--headless --frames 2 --scene 5 --sync-dir ''" + laptop), 0);
    EXPECT_EQ(readJson(root + "/cloud/progress.json")["values"]["lastLvlPlayed"], 1);
    EXPECT_EQ(readJson(root + "/laptop/progress.json")["values"]["lastLvlPlayed"], 5);
}

}  // namespace
