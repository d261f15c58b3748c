// The synchronised store with a cloud copy: merging value by value by policy, the load
// notification, and a sync folder that is missing or holds a damaged file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/engine.hpp"
#include "platform/file_storage.hpp"
#include "platform/services.hpp"

namespace ht {
namespace {

// Tests how a device's saved values and its cloud copy become one. The merge is first tried alone
// on values in memory, then through stores that read and write real folders: one per device and a
// shared cloud folder. Values pass between devices only through that cloud folder, so a test
// writes on one device, saves, and opens the other to see what arrived. The clock is a plain
// number the tests set, which decides what Latest treats as newer.
TEST(StoreMerge, EachValueFollowsItsPolicy) {
    struct MergeCase {
        const char* name;
        StoredValue ours, theirs;
        int expected;
    };
    // Each stored value is given as value, write time, policy. In the first case 9 written at 100
    // beats 4 written at 900, because Highest ignores the times.
    const MergeCase cases[] = {
        {"highest: a greater copy wins", {4, 900, SyncPolicy::Highest}, {9, 100, SyncPolicy::Highest}, 9},
        {"highest: a lower copy is ignored, however recent", {9, 100, SyncPolicy::Highest}, {4, 900, SyncPolicy::Highest}, 9},
        {"highest: true over false", {0, 900, SyncPolicy::Highest}, {1, 100, SyncPolicy::Highest}, 1},
        {"latest: the newer write wins, even if lower", {9, 100, SyncPolicy::Latest}, {4, 900, SyncPolicy::Latest}, 4},
        {"latest: an older write is ignored", {4, 900, SyncPolicy::Latest}, {9, 100, SyncPolicy::Latest}, 4},
        {"latest: a tie keeps ours", {4, 500, SyncPolicy::Latest}, {9, 500, SyncPolicy::Latest}, 4},
    };
    for (const MergeCase& c : cases) {
        StoreValues ours = {{"k", c.ours}}, theirs = {{"k", c.theirs}};
        // The result lands in the first argument, which is why only ours is checked.
        mergeStoreValues(ours, theirs);
        EXPECT_EQ(ours.at("k").value, c.expected) << c.name;
    }
    StoreValues ours = {{"mine", {1, 0, SyncPolicy::Highest}}};
    // One entry came over from the other copy, and the result is 1. Our own key must survive
    // although the other copy lacks it.
    EXPECT_EQ(mergeStoreValues(ours, {{"theirs", {2, 0, SyncPolicy::Highest}}}), 1);
    EXPECT_EQ(ours.at("mine").value, 1);
    EXPECT_EQ(ours.at("theirs").value, 2) << "a key only one copy has is taken";
}

// Gives each test empty laptop, desktop and cloud folders under one root, a shared log and a clock
// set by hand. Stores opened here write to that log and read that clock, so they must not outlive
// the fixture.
class SyncedStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep test runs that go on side by side out of each
        // other's folders.
        root = ::testing::TempDir() + "sync_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // A process id can come round again, so what an earlier run left under the same name is
        // removed first.
        ASSERT_EQ(std::system(("rm -rf '" + root + "'").c_str()), 0);
        ASSERT_TRUE(ensureDirectory(root + "/laptop") && ensureDirectory(root + "/desktop") &&
                    ensureDirectory(root + "/cloud"));
    }
    std::shared_ptr<StorageFolder> folder(const std::string& name) {
        return std::make_shared<StorageFolder>(root + "/" + name, log);
    }
    /// A store with a clock that reads now.
    std::unique_ptr<FileCloudStore> open(const std::string& device, bool withCloud = true) {
        // The clock is read through the fixture at each call, so assigning now also changes the
        // time for stores already open. Without the cloud the second folder is null and the store
        // works on the device's folder alone.
        return std::make_unique<FileCloudStore>(folder(device), withCloud ? folder("cloud") : nullptr,
                                                [this] { return now; });
    }
    std::string root;
    Log log;
    std::int64_t now = 1000;
};

TEST_F(SyncedStoreTest, TwoComputersMergeToTheBetterOfEachValue) {
    {
        auto laptop = open("laptop");
        laptop->write("levelReached", 9, SyncPolicy::Highest, 0);
        laptop->write("lvlRating3", 2, SyncPolicy::Highest, 0);
        laptop->write("lastLvlPlayed", 9, SyncPolicy::Latest, 0);
        laptop->save();
    }
    // The desktop's writes are stamped 2000 against the laptop's 1000, so its lastLvlPlayed of 4
    // must win over 9 under Latest.
    now = 2000;
    auto desktop = open("desktop", false);  // played without the sync folder for a while
    desktop->write("levelReached", 5, SyncPolicy::Highest, 0);
    desktop->write("lvlRating3", 3, SyncPolicy::Highest, 0);
    desktop->write("lastLvlPlayed", 4, SyncPolicy::Latest, 0);
    desktop->write("finishedGame", 1, SyncPolicy::Highest, 0);
    desktop->save();
    // The store is closed first, so the next one can only know these values from the saved file.
    desktop.reset();

    // Opening with the cloud folder is enough to merge; no save or notification is needed before
    // the values can be read.
    auto merged = open("desktop");
    EXPECT_EQ(merged->get("levelReached", 0), 9);
    EXPECT_EQ(merged->get("lvlRating3", 0), 3);
    EXPECT_EQ(merged->get("lastLvlPlayed", 0), 4) << "the desktop wrote it last";
    EXPECT_EQ(merged->get("finishedGame", 0), 1);
    std::vector<bool> heard;
    merged->addLoadListener([&](bool ok) { heard.push_back(ok); });
    EXPECT_TRUE(heard.empty()) << "the notification waits for the frame";
    // The second delivery finds nothing queued, so the listener hears of the load once.
    merged->deliverQueuedLoadNotification();
    merged->deliverQueuedLoadNotification();
    EXPECT_EQ(heard, std::vector<bool>{true});

    merged->save();  // both copies now hold the merge
    // The laptop's own file still says 2 for lvlRating3, so the 3 can only have come through the
    // cloud.
    auto laptopAgain = open("laptop");
    EXPECT_EQ(laptopAgain->get("lvlRating3", 0), 3);
    EXPECT_EQ(laptopAgain->get("lastLvlPlayed", 0), 4);
    EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
}

TEST_F(SyncedStoreTest, LatestKeepsTheNewestWriteAcrossASave) {
    // Both stores are opened before either writes, so neither learns of the other's value until a
    // save.
    auto laptop = open("laptop");
    auto desktop = open("desktop");
    laptop->write("lastLvlPlayed", 12, SyncPolicy::Latest, 0);
    now = 1500;
    desktop->write("lastLvlPlayed", 3, SyncPolicy::Latest, 0);
    desktop->save();
    // The desktop's 3, stamped 1500, is already in the cloud; saving has to merge it in before
    // writing, or the laptop's 12 from time 1000 would overwrite it.
    laptop->save();  // the laptop's write is older: the cloud's newer one comes in instead
    EXPECT_EQ(laptop->get("lastLvlPlayed", 0), 3);
    // Opened without the cloud, the laptop's own file must hold the merged value too.
    EXPECT_EQ(open("laptop", false)->get("lastLvlPlayed", 0), 3);
}

TEST_F(SyncedStoreTest, AMissingSyncFolderFailsTheLoadAndThePlayerGoesOnFromThisComputer) {
    {
        auto laptop = open("laptop", false);
        laptop->write("levelReached", 7, SyncPolicy::Highest, 0);
        laptop->save();
    }
    // The fixture made the cloud folder, so it has to be removed to act as a missing drive.
    ASSERT_EQ(std::system(("rm -rf '" + root + "/cloud'").c_str()), 0);
    auto laptop = open("laptop");
    std::vector<bool> heard;
    laptop->addLoadListener([&](bool ok) { heard.push_back(ok); });
    laptop->deliverQueuedLoadNotification();
    EXPECT_EQ(heard, std::vector<bool>{false});
    EXPECT_EQ(laptop->get("levelReached", 0), 7);
    laptop->write("levelReached", 8, SyncPolicy::Highest, 0);
    laptop->save();
    // A second save meets the same missing folder but must not add another line to the log.
    laptop->save();
    EXPECT_EQ(log.lines().size(), 1u) << "said once";
    EXPECT_FALSE(isDirectory(root + "/cloud")) << "a drive that is not mounted is not made up";
    EXPECT_EQ(open("laptop", false)->get("levelReached", 0), 8);
}

TEST_F(SyncedStoreTest, ADamagedCloudCopyIsSetAsideThereAndReplacedAtTheNextSave) {
    // This is valid JSON, but the value is a list. Were it read as 30, Highest would keep it over
    // the 2 written below and the last check would fail.
    std::string bytes = "{\"format\": 1, \"values\": {\"levelReached\": [30]}}";
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // store opens it.
    std::ofstream(root + "/cloud/progress.json", std::ios::binary) << bytes;
    auto laptop = open("laptop");
    std::vector<bool> heard;
    laptop->addLoadListener([&](bool ok) { heard.push_back(ok); });
    laptop->deliverQueuedLoadNotification();
    EXPECT_EQ(heard, std::vector<bool>{false});
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find(root + "/cloud/progress.json is damaged"), std::string::npos) << log.lines()[0];
    laptop->write("levelReached", 2, SyncPolicy::Highest, 0);
    laptop->save();
    // The desktop has no file of its own, so the 2 shows that the cloud copy was written anew.
    EXPECT_EQ(open("desktop")->get("levelReached", 0), 2);
}

TEST_F(SyncedStoreTest, AchievementsUnlockedOnOneComputerAreKeptOnTheOther) {
    {
        FileAchievements laptop(folder("laptop"), folder("cloud"));
        EXPECT_TRUE(laptop.unlock("x15"));
    }
    // No save is called on the laptop: unlock alone has to bring the achievement to the cloud
    // folder.
    FileAchievements desktop(folder("desktop"), folder("cloud"));
    EXPECT_TRUE(desktop.isUnlocked("x15"));
    // False means it was unlocked already, here through the merge and not by this object.
    EXPECT_FALSE(desktop.unlock("x15"));
    EXPECT_TRUE(desktop.takeNewlyUnlocked().empty()) << "shown on the laptop already";
    EXPECT_TRUE(desktop.unlock("NoDeath"));
    // The desktop object is still open, so NoDeath must have reached the cloud at the unlock
    // itself and not when the object closes.
    EXPECT_TRUE(FileAchievements(folder("laptop"), folder("cloud")).isUnlocked("NoDeath"));
}

}  // namespace
}  // namespace ht
