// The synchronised store with a cloud copy: merging value by value by policy, the load
// notification, and a sync folder that is missing or holds a damaged file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/engine.hpp"
#include "platform/file_storage.hpp"
#include "platform/services.hpp"

namespace ht {
namespace {

// Runs the synchronised store, the achievements and the preferences against real folders on disk,
// with several instances standing for several computers or several running games. The first test
// merges value maps in memory; the others go through a fixture that makes a laptop, a desktop and
// a cloud folder and a clock the test sets by hand. Data travels from a write into one store,
// through its save into the files, and into another store when that one opens or saves. Instances
// share nothing but the folders, the log and the clock, so a value seen in a second instance has
// come through a file.
TEST(StoreMerge, EachValueFollowsItsPolicy) {
    struct MergeCase {
        const char* name;
        StoredValue ours, theirs;
        int expected;
    };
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
        mergeStoreValues(ours, theirs);
        EXPECT_EQ(ours.at("k").value, c.expected) << c.name;
    }
    // The two maps have no key in common. The merge returns 1, for the one value taken over, and
    // leaves the key that only our copy has as it was.
    StoreValues ours = {{"mine", {1, 0, SyncPolicy::Highest}}};
    EXPECT_EQ(mergeStoreValues(ours, {{"theirs", {2, 0, SyncPolicy::Highest}}}), 1);
    EXPECT_EQ(ours.at("mine").value, 1);
    EXPECT_EQ(ours.at("theirs").value, 2) << "a key only one copy has is taken";
}

class SyncedStoreTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so no test starts on folders that are
    // only half made.
    void SetUp() override {
        // Process id and test name together give every test its own directory, so test programs
        // running side by side do not touch each other's files. Leftovers under the same path are
        // deleted before the three folders are made.
        root = ::testing::TempDir() + "sync_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_EQ(std::system(("rm -rf '" + root + "'").c_str()), 0);
        ASSERT_TRUE(ensureDirectory(root + "/laptop") && ensureDirectory(root + "/desktop") &&
                    ensureDirectory(root + "/cloud"));
    }
    // Every call makes a new folder object on the same directory. Two stores opened on "laptop"
    // therefore meet only through the files, as two separate processes would.
    std::shared_ptr<StorageFolder> folder(const std::string& name) {
        return std::make_shared<StorageFolder>(root + "/" + name, log);
    }
    /// A store with a clock that reads now.
    std::unique_ptr<FileCloudStore> open(const std::string& device, bool withCloud = true) {
        // Without the cloud the store gets a null folder and works on the device's own copy alone.
        // The clock captures the fixture, not a number, so a later change of now also reaches
        // stores that are already open.
        return std::make_unique<FileCloudStore>(folder(device), withCloud ? folder("cloud") : nullptr,
                                                [this] { return now; });
    }
    std::string root;
    // Collects the lines reported through every folder of the test. As a fixture member it
    // outlives the stores, which are locals of the test bodies.
    Log log;
    std::int64_t now = 1000;
};

TEST_F(SyncedStoreTest, TwoComputersMergeToTheBetterOfEachValue) {
    {
        // Written at time 1000. The block ends the laptop's store after its save, so its values
        // live on only in the laptop and cloud files.
        auto laptop = open("laptop");
        laptop->write("levelReached", 9, SyncPolicy::Highest, 0);
        laptop->write("lvlRating3", 2, SyncPolicy::Highest, 0);
        laptop->write("lastLvlPlayed", 9, SyncPolicy::Latest, 0);
        laptop->save();
    }
    // The later time decides lastLvlPlayed: the desktop's 4 at 2000 beats the laptop's 9 at 1000.
    // The Highest values ignore time, so levelReached becomes 9 from 9 and 5, and lvlRating3
    // becomes 3 from 2 and 3.
    now = 2000;
    auto desktop = open("desktop", false);  // played without the sync folder for a while
    desktop->write("levelReached", 5, SyncPolicy::Highest, 0);
    desktop->write("lvlRating3", 3, SyncPolicy::Highest, 0);
    desktop->write("lastLvlPlayed", 4, SyncPolicy::Latest, 0);
    desktop->write("finishedGame", 1, SyncPolicy::Highest, 0);
    desktop->save();
    // The store ends before the same folder is opened again, so what the next one knows comes from
    // the files.
    desktop.reset();

    auto merged = open("desktop");
    EXPECT_EQ(merged->get("levelReached", 0), 9);
    EXPECT_EQ(merged->get("lvlRating3", 0), 3);
    EXPECT_EQ(merged->get("lastLvlPlayed", 0), 4) << "the desktop wrote it last";
    EXPECT_EQ(merged->get("finishedGame", 0), 1);
    std::vector<bool> heard;
    merged->addLoadListener([&](bool ok) { heard.push_back(ok); });
    EXPECT_TRUE(heard.empty()) << "the notification waits for the frame";
    // The first call hands the load result to the listener and the second finds nothing queued,
    // which is why exactly one true is heard.
    merged->deliverQueuedLoadNotification();
    merged->deliverQueuedLoadNotification();
    EXPECT_EQ(heard, std::vector<bool>{true});

    merged->save();  // both copies now hold the merge
    // The laptop's own file still holds a rating of 2 and a last level of 9. Getting 3 and 4 shows
    // that the desktop's save carried the merge into the cloud.
    auto laptopAgain = open("laptop");
    EXPECT_EQ(laptopAgain->get("lvlRating3", 0), 3);
    EXPECT_EQ(laptopAgain->get("lastLvlPlayed", 0), 4);
    // The streamed message is evaluated only when the expectation fails, so the first line is not
    // read from an empty log.
    EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
}

TEST_F(SyncedStoreTest, LatestKeepsTheNewestWriteAcrossASave) {
    // Both stores are open before either saves, so neither has loaded the other's value. The
    // laptop writes 12 at 1000 and the desktop 3 at 1500.
    auto laptop = open("laptop");
    auto desktop = open("desktop");
    laptop->write("lastLvlPlayed", 12, SyncPolicy::Latest, 0);
    now = 1500;
    desktop->write("lastLvlPlayed", 3, SyncPolicy::Latest, 0);
    desktop->save();
    laptop->save();  // the laptop's write is older: the cloud's newer one comes in instead
    EXPECT_EQ(laptop->get("lastLvlPlayed", 0), 3);
    // Opened without the cloud, so the 3 must come from the laptop's own file: the save wrote the
    // incoming value there and did not just keep it in memory.
    EXPECT_EQ(open("laptop", false)->get("lastLvlPlayed", 0), 3);
}

TEST_F(SyncedStoreTest, AMissingSyncFolderFailsTheLoadAndThePlayerGoesOnFromThisComputer) {
    {
        auto laptop = open("laptop", false);
        laptop->write("levelReached", 7, SyncPolicy::Highest, 0);
        laptop->save();
    }
    // SetUp made this folder, so it has to be removed before the store opens. The block above has
    // already left a 7 in the laptop's own file.
    ASSERT_EQ(std::system(("rm -rf '" + root + "/cloud'").c_str()), 0);
    auto laptop = open("laptop");
    std::vector<bool> heard;
    laptop->addLoadListener([&](bool ok) { heard.push_back(ok); });
    laptop->deliverQueuedLoadNotification();
    EXPECT_EQ(heard, std::vector<bool>{false});
    EXPECT_EQ(laptop->get("levelReached", 0), 7);
    laptop->write("levelReached", 8, SyncPolicy::Highest, 0);
    laptop->save();
    laptop->save();
    // The load and two saves all meet the missing folder, yet together they add a single line to
    // the log.
    EXPECT_EQ(log.lines().size(), 1u) << "said once";
    EXPECT_FALSE(isDirectory(root + "/cloud")) << "a drive that is not mounted is not made up";
    EXPECT_EQ(open("laptop", false)->get("levelReached", 0), 8);
}

TEST_F(SyncedStoreTest, ADamagedCloudCopyIsSetAsideThereAndReplacedAtTheNextSave) {
    // This is well-formed JSON, but the value is a list where the store expects its own form of
    // entry. The damage is therefore in the content, not in the syntax.
    std::string bytes = "{\"format\": 1, \"values\": {\"levelReached\": [30]}}";
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the store opens it.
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
    // The desktop folder is empty, so the 2 can only come from the cloud file. Had the 30 been
    // picked out of the damaged copy, it would have won under Highest.
    EXPECT_EQ(open("desktop")->get("levelReached", 0), 2);
}

TEST_F(SyncedStoreTest, AchievementsUnlockedOnOneComputerAreKeptOnTheOther) {
    {
        FileAchievements laptop(folder("laptop"), folder("cloud"));
        // There is no separate save for achievements: the unlock itself writes to the folders, and
        // the next instance reads it from there.
        EXPECT_TRUE(laptop.unlock("x15"));
    }
    FileAchievements desktop(folder("desktop"), folder("cloud"));
    EXPECT_TRUE(desktop.isUnlocked("x15"));
    // Returns false because the achievement came in from the cloud when the object was made. Only
    // a new unlock returns true.
    EXPECT_FALSE(desktop.unlock("x15"));
    EXPECT_TRUE(desktop.takeNewlyUnlocked().empty()) << "shown on the laptop already";
    EXPECT_TRUE(desktop.unlock("NoDeath"));
    EXPECT_TRUE(FileAchievements(folder("laptop"), folder("cloud")).isUnlocked("NoDeath"));
}

// --- Two games on one data folder -------------------------------------------------------------

TEST_F(SyncedStoreTest, TwoGamesOnOneDataFolderKeepWhatEachSaved) {
    // The player starts the game twice (or a second game shares the synchronised folder):
    // each save merges what the other saved meanwhile, by each value's policy.
    for (bool withCloud : {false, true}) {
        SCOPED_TRACE(withCloud ? "with the sync folder" : "without");
        // The laptop folder goes entirely, but the star stands outside the quotes, so the shell
        // expands it and only the contents of the cloud folder are deleted. If that folder is
        // empty, the -f option lets the unmatched pattern pass without an error.
        ASSERT_EQ(std::system(("rm -rf '" + root + "/laptop' '" + root + "/cloud'/*").c_str()), 0);
        ASSERT_TRUE(ensureDirectory(root + "/laptop"));
        // Both are opened on empty folders before the first save, so each starts without the
        // other's values.
        auto first = open("laptop", withCloud), second = open("laptop", withCloud);
        first->write("lvlRating1", 3, SyncPolicy::Highest, 0);
        first->write("levelReached", 3, SyncPolicy::Highest, 0);
        first->write("lastLvlPlayed", 2, SyncPolicy::Latest, 0);
        first->save();
        // The second pass starts with now still at 3000 and steps back here. That does not matter
        // to the result: lastLvlPlayed, the only Latest value, is written once per pass, and
        // Highest does not look at times.
        now = 2000;
        second->write("lvlRating2", 2, SyncPolicy::Highest, 0);
        second->write("levelReached", 4, SyncPolicy::Highest, 0);
        second->save();
        now = 3000;
        first->write("lvlRating1", 3, SyncPolicy::Highest, 0);
        first->save();  // the first game saves again, knowing nothing of the second's values
        // Reads the laptop's own file only. The first game saved last with a levelReached of 3 in
        // memory, but the file must keep the second game's 4.
        auto later = open("laptop", false);
        EXPECT_EQ(later->get("lvlRating1", 0), 3);
        EXPECT_EQ(later->get("lvlRating2", 0), 2);
        EXPECT_EQ(later->get("levelReached", 0), 4);
        EXPECT_EQ(later->get("lastLvlPlayed", 0), 2);
        EXPECT_EQ(first->get("lvlRating2", 0), 2) << "the game that saved last sees both";
    }
    EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
}

TEST_F(SyncedStoreTest, TwoGamesKeepEachOthersAchievementsAndSettings) {
    FileAchievements firstUnlocks(folder("laptop"), nullptr), secondUnlocks(folder("laptop"), nullptr);
    EXPECT_TRUE(firstUnlocks.unlock("x15"));
    EXPECT_TRUE(secondUnlocks.unlock("x25"));
    // This object was made before x25 was unlocked by the other one. Writing out only what it had
    // in memory would drop x25, so the unlock has to merge the file first.
    EXPECT_TRUE(firstUnlocks.unlock("NoDeath"));
    FileAchievements later(folder("laptop"), nullptr);
    for (const char* id : {"x15", "x25", "NoDeath"}) EXPECT_TRUE(later.isUnlocked(id)) << id;

    // Each set call writes to the file by itself. The two objects take turns, so each write has to
    // keep the keys the other has put there.
    FilePreferences firstPrefs(folder("laptop")), secondPrefs(folder("laptop"));
    firstPrefs.setInt("sfxVol", 1);
    secondPrefs.setInt("musicVol", 0);
    secondPrefs.setText("syncDir", "/media/drive");
    firstPrefs.setInt("gameMode", 1);
    FilePreferences laterPrefs(folder("laptop"));
    // Every default given here differs from the expected value, so a lost setting cannot pass as a
    // kept one.
    EXPECT_EQ(laterPrefs.getInt("sfxVol", 3), 1);
    EXPECT_EQ(laterPrefs.getInt("musicVol", 3), 0);
    EXPECT_EQ(laterPrefs.getInt("gameMode", 0), 1);
    EXPECT_EQ(laterPrefs.getText("syncDir", ""), "/media/drive");
    EXPECT_TRUE(log.lines().empty()) << log.lines()[0];

    // A file damaged meanwhile is set aside and takes no setting away from a game in play.
    std::ofstream(root + "/laptop/preferences.json") << "{\"format\": 1, \"values\": ";
    secondPrefs.setInt("invertDrag", 0);
    // This object never set sfxVol: the 1 came from the other one's write, taken in at an earlier
    // set. It must stay in memory although the file can no longer supply it.
    EXPECT_EQ(secondPrefs.getInt("sfxVol", 3), 1);
    EXPECT_EQ(secondPrefs.getText("syncDir", ""), "/media/drive");
}

TEST_F(SyncedStoreTest, WhatTheSyncFolderBringsIsKeptOnThisComputerAtOnce) {
    // The sync folder may be gone by the next start (a drive unplugged): what this computer
    // has seen there is in its own copy from the start on, saved or not.
    {
        auto desktop = open("desktop");
        desktop->write("lvlRating1", 3, SyncPolicy::Highest, 0);
        desktop->save();
        FileAchievements unlocks(folder("desktop"), folder("cloud"));
        unlocks.unlock("x15");
    }
    // A temporary that ends with this statement, with no write and no save. Opening alone must
    // copy the cloud's values into the laptop's file.
    open("laptop");
    FileAchievements(folder("laptop"), folder("cloud"));
    // Both checks leave the cloud out, so they can succeed only from the laptop's own files.
    EXPECT_EQ(open("laptop", false)->get("lvlRating1", 0), 3);
    EXPECT_TRUE(FileAchievements(folder("laptop"), nullptr).isUnlocked("x15"));
}

TEST_F(SyncedStoreTest, ASaveHoldsTheFolderLocksFromItsReadingToItsLastWrite) {
    auto laptop = open("laptop");
    laptop->write("levelReached", 4, SyncPolicy::Highest, 0);
    // Gets one entry for each folder found locked at each replacement: two copies replaced times
    // two folders makes the expected 4.
    std::vector<std::string> heldDuring;
    // The hook is called from inside the save, and returning 0 lets each step go ahead. Only the
    // Replace step is looked at, the moment when a finished file takes the place of the old one.
    setStorageFaultHook([&](StorageStep step, const std::string& path) {
        if (step != StorageStep::Replace) return 0;
        for (const char* dir : {"laptop", "cloud"}) {
            // A second game's attempt to take the lock, as it would make it.
            int fd = ::open((root + "/" + dir + "/saves.lock").c_str(), O_RDWR | O_CLOEXEC);
            // A flock lock belongs to the open file description, so a second open conflicts even
            // within one process. LOCK_NB is essential: a blocking attempt would wait for a lock
            // held by the very save that is waiting for this hook.
            if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) heldDuring.push_back(path);
            if (fd >= 0) ::close(fd);
        }
        return 0;
    });
    laptop->save();
    // The hook is set for the whole process and refers to locals of this test, so it has to be
    // taken out before they go.
    setStorageFaultHook({});
    EXPECT_EQ(heldDuring.size(), 4u) << "both folders locked while either copy is replaced";
    int fd = ::open((root + "/laptop/saves.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << "and let go after the save";
    ::close(fd);
}

}  // namespace
}  // namespace ht
