// The hook after each change in the data folder (the browser copies the folder to IndexedDB
// there): called once per file written, after the file is complete, once per damaged file set
// aside, and never for a write that failed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file_storage.hpp"
#include "platform/services.hpp"

namespace ht {
namespace {

std::string hookDir;
std::vector<std::string> seenByHook;  // the progress file's text at each call

void recordWrite() {
    std::ifstream in(hookDir + "/progress.json");
    std::stringstream text;
    text << in.rdbuf();
    seenByHook.push_back(text.str());
}

class StorageWrittenHookTest : public ::testing::Test {
protected:
    void SetUp() override {
        hookDir = ::testing::TempDir() + "hook_" + std::to_string(getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // A folder left by an earlier run whose process had the same number would hold its saves.
        std::filesystem::remove_all(hookDir);
        ASSERT_TRUE(ensureDirectory(hookDir));
        seenByHook.clear();
        setStorageWrittenHook(recordWrite);
    }
    void TearDown() override {
        setStorageWrittenHook(nullptr);
        setStorageFaultHook({});
    }
    Log log;
};

TEST_F(StorageWrittenHookTest, EachWriteCallsItOnceTheFileIsComplete) {
    FileCloudStore store(hookDir, log);
    FilePreferences prefs(hookDir, log);
    FileAchievements achievements(hookDir, log);
    EXPECT_TRUE(seenByHook.empty()) << "reading writes nothing";
    store.write("levelReached", 4, SyncPolicy::Highest, 0);
    store.save();
    ASSERT_EQ(seenByHook.size(), 1u);
    EXPECT_NE(seenByHook[0].find("\"levelReached\": 4"), std::string::npos) << seenByHook[0];
    prefs.setInt("sfxVol", 2);  // preferences are written at once
    achievements.unlock("OldTown");
    achievements.unlock("OldTown");  // already unlocked: nothing to write
    EXPECT_EQ(seenByHook.size(), 3u);
}

TEST_F(StorageWrittenHookTest, AFailedWriteDoesNotCallIt) {
    FileCloudStore store(hookDir, log);
    setStorageFaultHook([](StorageStep step, const std::string&) { return step == StorageStep::WriteTemporary ? ENOSPC : 0; });
    store.write("levelReached", 4, SyncPolicy::Highest, 0);
    store.save();
    EXPECT_TRUE(seenByHook.empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("cannot save"), std::string::npos) << log.lines()[0];
}

TEST_F(StorageWrittenHookTest, ADamagedFileSetAsideCallsIt) {
    { std::ofstream(hookDir + "/progress.json") << "{\"format\": 1, \"values\": "; }
    FileCloudStore store(hookDir, log);
    ASSERT_EQ(seenByHook.size(), 1u) << "the damaged file's new name must reach durable storage";
    EXPECT_EQ(seenByHook[0], "") << "progress.json itself is gone until the next save";
}

}  // namespace
}  // namespace ht
