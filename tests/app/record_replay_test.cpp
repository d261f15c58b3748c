// A game played in the window with --record replays exactly in a headless run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace {

// Gives the command's exit code, or -1 when a signal ended it, so a crash can't pass for success
// or a refusal.
int run(const std::string& command) {
    int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// parse throws on a missing or empty file, which fails the test at once.
nlohmann::json readJson(const std::string& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in);
}

TEST(RecordReplay, AWindowedFightReplaysHeadlessToTheSameState) {
    std::string base = ::testing::TempDir() + "record_" + std::to_string(getpid());
    std::string scene = std::string(HT_TEST_DIR) + "/scenes/arena.json";
    // Both runs share these options, so scene, frame count, seed and watched node can't drift
    // apart.
    std::string common = " --scene " + scene + " --frames 420 --seed 7 --watch Player";
    // The window keeps its progress in a folder of its own, never the player's.
    ASSERT_EQ(run("SDL_VIDEODRIVER=offscreen " + std::string(HT_HANGTIME_EXE) + common + " --data-dir " + base + "_data --input " + HT_TEST_DIR +
                  "/inputs/arena_win.txt --record " + base + ".txt --report " + base + "_window.json"),
              0);
    // Must come second: its input is the file the window run has just written with --record.
    ASSERT_EQ(run(std::string(HT_HANGTIME_EXE) + " --headless" + common + " --input " + base + ".txt --report " + base +
                  "_headless.json"),
              0);
    nlohmann::json window = readJson(base + "_window.json"), headless = readJson(base + "_headless.json");
    // Two runs in which nothing happened would also agree, so at least one kill is required first.
    EXPECT_GT(window["kills"].get<int>(), 0) << "the recording is of a fight";
    for (const char* key : {"score", "chainScore", "multiplier", "kills", "health", "timer", "dead"})
        EXPECT_EQ(window[key], headless[key]) << key;
    EXPECT_EQ(window["watch"]["Player"]["position"], headless["watch"]["Player"]["position"]);
    // Compares the whole root object, so a field added to it is covered without a change here.
    EXPECT_EQ(window["root"], headless["root"]);
}

TEST(RecordReplay, HeadlessRunsDoNotRecord) {
    EXPECT_EQ(run(std::string(HT_HANGTIME_EXE) + " --headless --frames 1 --record /dev/null"), 2);
}

}  // namespace
