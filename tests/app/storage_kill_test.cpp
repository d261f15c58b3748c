// The check from outside: the game is started on a data folder again and again and killed
// with SIGKILL at random moments of its run, saves included. After every kill the files must
// load without complaint and hold either the values from before the run or the new ones.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_storage.hpp"
#include "platform/services.hpp"

namespace ht {
namespace {

/// Starts hangtime with args, its output dropped; returns the process id.
pid_t startGame(const std::vector<std::string>& args) {
    pid_t pid = ::fork();
    if (pid == 0) {
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(HT_HANGTIME_EXE));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(HT_HANGTIME_EXE, argv.data());
        ::_exit(127);
    }
    return pid;
}

struct Progress {
    int levelReached = 0, levelReachedVidevOdiv = 0, lastLvlPlayed = 0;
    bool oldTown = false;
    int gameMode = -1;  // -1: not written yet
};

/// Reads the folder as the next start would; fails the test if anything is damaged.
Progress readProgress(const std::string& dir) {
    Log log;
    FilePreferences prefs(dir, log);
    FileCloudStore store(dir, log);
    FileAchievements achievements(dir, log);
    for (const std::string& line : log.lines()) ADD_FAILURE() << line;
    return {store.get("levelReached", 0), store.get("levelReachedVidevOdiv", 0), store.get("lastLvlPlayed", 0),
            achievements.isUnlocked("OldTown"), prefs.getInt("gameMode", -1)};
}

/// The temporary files of saves in dir (each save makes one of a fresh name).
std::set<std::string> temporaryFiles(const std::string& dir) {
    std::set<std::string> out;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::string(e->d_name).find(".json.tmp") != std::string::npos) out.insert(e->d_name);
        ::closedir(d);
    }
    return out;
}

TEST(StorageKill, KilledAtAnyMomentTheGameLeavesTheOldOrTheNewProgressWhole) {
    std::string dir = ::testing::TempDir() + "kill_" + std::to_string(getpid());
    ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
    std::mt19937 random(12345);

    // A few runs to the end, to know how long a run takes.
    long runMicros = 0;
    for (int i = 0; i < 3; ++i) {
        auto start = std::chrono::steady_clock::now();
        pid_t pid = startGame({"--headless", "--scene", "2", "--frames", "2", "--data-dir", dir});
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        long micros = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
        runMicros = i == 0 ? micros : std::min(runMicros, micros);
    }
    EXPECT_EQ(readProgress(dir).lastLvlPlayed, 2);
    EXPECT_EQ(readProgress(dir).gameMode, -1);

    const int rounds = 120;
    int killedMidSave = 0, finished = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Progress before = readProgress(dir);
        std::set<std::string> temporaryBefore = temporaryFiles(dir);
        int scene = std::uniform_int_distribution<int>(0, 37)(random);  // 0: the world map writes the mode
        bool regular = random() % 3 != 0;
        pid_t pid = startGame({"--headless", "--scene", std::to_string(scene), "--frames", "2", "--mode",
                               regular ? "regular" : "videvodiv", "--data-dir", dir});
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(
            std::uniform_int_distribution<long>(0, runMicros)(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (WIFEXITED(status)) ++finished;
        bool midSave = false;  // a temporary file written in this run and not yet renamed
        for (const std::string& file : temporaryFiles(dir)) midSave = midSave || !temporaryBefore.count(file);
        killedMidSave += midSave;

        Progress after = readProgress(dir);
        EXPECT_TRUE(after.lastLvlPlayed == before.lastLvlPlayed || after.lastLvlPlayed == scene) << after.lastLvlPlayed;
        EXPECT_TRUE(after.gameMode == before.gameMode || (before.gameMode == -1 && after.gameMode == 0)) << after.gameMode;
        if (scene == 0) continue;  // the map writes no progress
        int& reachedBefore = regular ? before.levelReached : before.levelReachedVidevOdiv;
        int reachedAfter = regular ? after.levelReached : after.levelReachedVidevOdiv;
        EXPECT_TRUE(reachedAfter == reachedBefore || reachedAfter == std::max(reachedBefore, scene)) << reachedAfter;
        EXPECT_EQ(regular ? after.levelReachedVidevOdiv : after.levelReached,
                  regular ? before.levelReachedVidevOdiv : before.levelReached) << "the other mode is untouched";
        EXPECT_TRUE(after.oldTown == before.oldTown || (regular && scene >= 14 && after.oldTown));
    }
    std::cout << "killed " << rounds - finished << " of " << rounds << " runs, " << killedMidSave
              << " of them in the middle of a save; one run takes " << runMicros / 1000 << " ms\n";
    EXPECT_GT(rounds - finished, rounds / 10) << "most runs must really be killed";
}

}  // namespace
}  // namespace ht
