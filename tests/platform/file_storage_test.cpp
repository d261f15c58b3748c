// Settings and progress kept in files: round trips, atomic writes, damaged files.
#include "platform/file_storage.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/services.hpp"

namespace ht {
namespace {

class FileStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = ::testing::TempDir() + "storage_" + std::to_string(getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_TRUE(ensureDirectory(dir + "/deeper/still"));
    }
    bool exists(const std::string& path) { return static_cast<bool>(std::ifstream(path)); }
    std::string dir;
    Log log;
};

TEST_F(FileStorageTest, ValuesSurviveARestart) {
    {
        FilePreferences prefs(dir, log);
        prefs.setInt("sfxVol", 1);
        prefs.save();
        FileCloudStore store(dir, log);
        store.write("levelReached", 7, SyncPolicy::Highest, 0);
        store.write("levelReached", 3, SyncPolicy::Highest, 0);
        store.save();
        FileAchievements achievements(dir, log);
        achievements.unlock("OldTown");
    }
    FilePreferences prefs(dir, log);
    FileCloudStore store(dir, log);
    FileAchievements achievements(dir, log);
    EXPECT_EQ(prefs.getInt("sfxVol", 3), 1);
    EXPECT_FALSE(prefs.hasKey("musicVol"));
    EXPECT_EQ(store.get("levelReached", 0), 7);
    EXPECT_TRUE(achievements.isUnlocked("OldTown"));
    EXPECT_FALSE(exists(dir + "/progress.json.tmp")) << "no temporary file is left behind";
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(FileStorageTest, ADamagedFileIsKeptAsideAndTheGameGoesOn) {
    { std::ofstream(dir + "/progress.json") << "{\"format\": 1, \"values\": {\"levelReached\": 9"; }
    FileCloudStore store(dir, log);
    EXPECT_FALSE(store.has("levelReached"));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("damaged"), std::string::npos);
    EXPECT_FALSE(exists(dir + "/progress.json")) << "moved aside, not overwritten";
    store.write("levelReached", 2, SyncPolicy::Highest, 0);
    store.save();
    FileCloudStore again(dir, log);
    EXPECT_EQ(again.get("levelReached", 0), 2);
}

TEST_F(FileStorageTest, AFolderThatCannotBeMadeIsReported) {
    std::string file = dir + "/plain_file";
    std::ofstream(file) << "x";
    EXPECT_FALSE(ensureDirectory(file + "/sub"));
}

}  // namespace
}  // namespace ht
