// The executable and its saves: a damaged save file is set aside in headless and windowed
// runs alike; two data folders (two computers) share their progress through a sync folder,
// which is remembered for later runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

/// Runs the game with args (or, when addExe is false, the command line as it is).
int runGame(const std::string& args, bool addExe = true) {
    // With addExe false the caller writes the whole command, which lets a variable such as
    // SDL_VIDEODRIVER stand before the executable.
    std::string command = (addExe ? std::string(HT_HANGTIME_EXE) + " " : std::string()) + args + " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Exceptions are off in this parse: bad or missing text gives a discarded value instead of
// throwing.
nlohmann::json readJson(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str(), nullptr, false);
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(StorageRun, ADamagedSaveFileIsSetAsideAndTheGameStarts) {
    // Valid JSON, but with the format as a string. The 9 differs from the scene played below, so
    // old and fresh progress can be told apart.
    const std::string bytes = "{\"format\": \"1\", \"values\": {\"levelReached\": 9}}";
    for (const char* run : {"--headless --frames 3", "--frames 3"}) {
        SCOPED_TRACE(run);
        std::string dir = ::testing::TempDir() + "damaged_run_" + std::to_string(getpid());
        // Both passes use the same folder, so it is emptied each time; otherwise the second would
        // find the file set aside by the first.
        ASSERT_EQ(std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()), 0);
        std::ofstream(dir + "/progress.json", std::ios::binary) << bytes;
        std::string report = dir + "/report.json";
        // The offscreen driver lets the windowed pass run without a display.
        ASSERT_EQ(runGame("SDL_VIDEODRIVER=offscreen " + std::string(HT_HANGTIME_EXE) + " " + run + " --scene 3 --data-dir " +
                          dir + " --report " + report, false), 0);
        nlohmann::json log = readJson(report)["log"];
        ASSERT_TRUE(log.is_array());
        bool said = false;
        for (const auto& line : log) said = said || line.get<std::string>().find("is damaged") != std::string::npos;
        EXPECT_TRUE(said) << log.dump();
        std::string listing = dir + "/listing.txt";
        // The pipeline's exit status is that of grep, which is nonzero without a match, so this
        // also asserts that a file was set aside.
        ASSERT_EQ(std::system(("ls '" + dir + "' | grep '^progress.json.damaged-' > '" + listing + "'").c_str()), 0);
        std::string aside = readBytes(listing);
        // Keeps the first name listed, without its newline.
        aside.erase(aside.find('\n'));
        EXPECT_EQ(readBytes(dir + "/" + aside), bytes) << "kept byte for byte";
        // Had the old values been kept, playing scene 3 would have left the 9 standing.
        EXPECT_EQ(readJson(dir + "/progress.json")["values"]["levelReached"], 3) << "a fresh start from the defaults";
    }
}

TEST(StorageRun, HelpNamesTheSyncFolder) {
    std::string out = ::testing::TempDir() + "help_" + std::to_string(getpid()) + ".txt";
    ASSERT_EQ(std::system((std::string(HT_HANGTIME_EXE) + " --help > " + out).c_str()), 0);
    EXPECT_NE(readBytes(out).find("--sync-dir DIR"), std::string::npos);
}

TEST(StorageRun, TwoComputersShareProgressThroughTheSyncFolder) {
    std::string root = ::testing::TempDir() + "sync_run_" + std::to_string(getpid());
    // Only the shared folder is made here; the two data folders are left to the game.
    ASSERT_EQ(std::system(("rm -rf '" + root + "' && mkdir -p '" + root + "/cloud'").c_str()), 0);
    std::string laptop = " --data-dir " + root + "/laptop", desktop = " --data-dir " + root + "/desktop";
    std::string sync = " --sync-dir " + root + "/cloud";
    // The laptop must go first, so that its 20 is already in the shared folder when the desktop
    // plays scene 3. The desktop then holds the higher level reached, 20, but its own last level,
    // 3.
    ASSERT_EQ(runGame("--headless --frames 2 --scene 20" + laptop + sync), 0);
    ASSERT_EQ(runGame("--headless --frames 2 --scene 3" + desktop + sync), 0);
    nlohmann::json desktopProgress = readJson(root + "/desktop/progress.json");
    EXPECT_EQ(desktopProgress["values"]["levelReached"], 20) << "the laptop's progress came over";
    EXPECT_EQ(desktopProgress["values"]["lastLvlPlayed"], 3) << "the desktop played last";
    // The laptop's run at scene 20 unlocked this; the comparison also fails on any further entry.
    EXPECT_EQ(readJson(root + "/cloud/achievements.json")["unlocked"], nlohmann::json::array({"OldTown"}));

    EXPECT_EQ(readJson(root + "/laptop/preferences.json")["texts"]["syncDir"], root + "/cloud");
    // The laptop remembers the folder: without the option it still merges.
    ASSERT_EQ(runGame("--headless --frames 2 --scene 1" + laptop), 0);
    EXPECT_EQ(readJson(root + "/laptop/progress.json")["values"]["lastLvlPlayed"], 1);
    // The shared copy held 3 from the desktop, so a 1 here shows that the laptop wrote to it
    // without being given the option.
    EXPECT_EQ(readJson(root + "/cloud/progress.json")["values"]["lastLvlPlayed"], 1);
    // An empty folder name forgets it.
    ASSERT_EQ(runGame("--headless --frames 2 --scene 5 --sync-dir ''" + laptop), 0);
    // The shared copy stays at 1 while the laptop's own file moves on to 5, so the run saved
    // locally only.
    EXPECT_EQ(readJson(root + "/cloud/progress.json")["values"]["lastLvlPlayed"], 1);
    EXPECT_EQ(readJson(root + "/laptop/progress.json")["values"]["lastLvlPlayed"], 5);
}

}  // namespace
