// Settings and progress kept in files: round trips, safe writes, the previous copy, damaged
// and unreadable files, full folders, and saves cut short at every step.
#include "platform/file_storage.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/services.hpp"

namespace ht {
namespace {

// Reads in binary so comparisons are byte for byte. A path that cannot be opened gives an empty
// string, not an error, so comparing the result with known non-empty text also proves that the
// file is there and readable.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces whatever the file held. The stream is a temporary, so it is flushed and closed at the
// end of the statement, and a service opened on the next line sees all the bytes.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Uses lstat, so a symbolic link counts as existing by itself, even when its target is missing.
// Tests that plant links depend on this.
bool exists(const std::string& path) {
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0;
}

/// Names in dir that start with prefix.
std::vector<std::string> filesStartingWith(const std::string& dir, const std::string& prefix) {
    std::vector<std::string> out;
    // A folder that cannot be opened gives an empty list, the same as one with no match. The
    // results are bare names, so callers must put the folder in front again, and their order is
    // whatever readdir gives.
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::string(e->d_name).rfind(prefix, 0) == 0) out.push_back(e->d_name);
        ::closedir(d);
    }
    return out;
}

bool logHas(const Log& log, const std::string& piece) {
    for (const std::string& line : log.lines())
        if (line.find(piece) != std::string::npos) return true;
    return false;
}

// Gives each test a fresh folder and its own log. Tests open a service, destroy it or simply open
// a second one on the same folder, and so check what reached the disk and not what the first
// object still remembers.
class FileStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time apart, and the test name
        // keeps tests within one program apart.
        dir = ::testing::TempDir() + "storage_" + std::to_string(getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // An earlier run may have had the same process id, and its leftover files would be loaded
        // as saved progress. The quotes keep a temporary path with spaces in one piece. The
        // fixture does not remove the folder afterwards, so it can be looked at after a failure.
        std::string clean = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(clean.c_str()), 0);
        // Also checks that missing parent folders are made along the way. The link tests later put
        // their target files in "deeper", outside the folder the services save to.
        ASSERT_TRUE(ensureDirectory(dir + "/deeper/still"));
    }
    // Runs even when an ASSERT has left the test early. Several hooks capture locals of the test
    // by reference, so a hook that stayed installed would reach into dead variables during the
    // next test's saves.
    void TearDown() override { setStorageFaultHook({}); }

    std::string dir;
    // Shared by the services a test opens on dir, so the line counts checked below add up over all
    // of them, including the short-lived ones used only to read a value back.
    Log log;
};

TEST_F(FileStorageTest, ValuesSurviveARestart) {
    {
        FilePreferences prefs(dir, log);
        prefs.setInt("sfxVol", 1);
        prefs.save();
        FileCloudStore store(dir, log);
        store.write("levelReached", 7, SyncPolicy::Highest, 0);
        // Under SyncPolicy::Highest the lower write must lose: 7 is written, then 3, and the
        // restart below has to read 7.
        store.write("levelReached", 3, SyncPolicy::Highest, 0);
        store.save();
        FileAchievements achievements(dir, log);
        // No save call follows, so the unlock itself has to reach the disk.
        achievements.unlock("OldTown");
    }
    FilePreferences prefs(dir, log);
    FileCloudStore store(dir, log);
    FileAchievements achievements(dir, log);
    // The fallback 3 differs from the stored 1, so a lost value cannot pass for a saved one. The
    // other reads in these tests choose their fallbacks the same way.
    EXPECT_EQ(prefs.getInt("sfxVol", 3), 1);
    EXPECT_FALSE(prefs.hasKey("musicVol"));
    EXPECT_EQ(store.get("levelReached", 0), 7);
    EXPECT_TRUE(achievements.isUnlocked("OldTown"));
    EXPECT_FALSE(exists(dir + "/progress.json.tmp")) << "no temporary file is left behind";
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(FileStorageTest, PreferencesAreWrittenAtEveryChange) {
    {
        FilePreferences prefs(dir, log);
        prefs.setInt("musicVol", 0);
        prefs.setText("syncDir", "/media/drive/hangtime");
        // No save, no orderly end: as if the game were killed right after the change.
    }
    FilePreferences again(dir, log);
    EXPECT_EQ(again.getInt("musicVol", 3), 0);
    EXPECT_EQ(again.getText("syncDir", ""), "/media/drive/hangtime");
    again.setText("syncDir", "");
    // A new object reads the file again. Getting the fallback "none" and not "" shows that the key
    // is gone, not stored with an empty text.
    EXPECT_EQ(FilePreferences(dir, log).getText("syncDir", "none"), "none") << "an empty text forgets the setting";
}

TEST_F(FileStorageTest, EverySaveKeepsThePreviousCopy) {
    FileCloudStore store(dir, log);
    store.write("levelReached", 4, SyncPolicy::Highest, 0);
    store.save();
    EXPECT_FALSE(exists(dir + "/progress.json.previous")) << "the first save has nothing to keep";
    // Taken between the saves, since the second save replaces this file. The previous copy must
    // then equal these bytes, with level 4, while the main file reads 5.
    std::string first = readBytes(dir + "/progress.json");
    store.write("levelReached", 5, SyncPolicy::Highest, 0);
    store.save();
    EXPECT_EQ(readBytes(dir + "/progress.json.previous"), first);
    EXPECT_EQ(FileCloudStore(dir, log).get("levelReached", 0), 5);
}

TEST_F(FileStorageTest, ADamagedFileIsKeptAsideAndTheGameGoesOn) {
    { std::ofstream(dir + "/progress.json") << "{\"format\": 1, \"values\": {\"levelReached\": 9"; }
    FileCloudStore store(dir, log);
    EXPECT_FALSE(store.has("levelReached"));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("damaged"), std::string::npos);
    // Has to be checked before the save below, which creates a new progress.json under the same
    // name.
    EXPECT_FALSE(exists(dir + "/progress.json")) << "moved aside, not overwritten";
    store.write("levelReached", 2, SyncPolicy::Highest, 0);
    store.save();
    FileCloudStore again(dir, log);
    EXPECT_EQ(again.get("levelReached", 0), 2);
}

// --- Damaged files ------------------------------------------------------------------------------

struct DamagedCase {
    const char* name;
    const char* file;
    // An owned string and not a pointer, because the deeply nested case is put together at run
    // time.
    std::string bytes;
};

/// Opens the service that reads the file; returns what it reports for probeKey (-1: absent).
int openAndProbe(const std::string& file, const std::string& dir, Log& log) {
    // The service lives only for this expression, so it loads the file and is gone before the
    // caller looks at the folder. A case must not store -1 itself, as that would look like an
    // absent value.
    if (file == std::string("progress.json")) return FileCloudStore(dir, log).get("levelReached", -1);
    if (file == std::string("preferences.json")) return FilePreferences(dir, log).getInt("sfxVol", -1);
    return FileAchievements(dir, log).isUnlocked("OldTown") ? 1 : -1;
}

const std::vector<DamagedCase>& damagedCases() {
    // Static, so every call returns the same vector and a case's position can be worked out from
    // its address. Where a case holds a probed value, a lenient reader would report it and not -1.
    // The range cases catch silent narrowing: 4294967305 is 2^32 + 9 and would become 9 in 32
    // bits, and 4294967299 would become 3. The case with a numeric syncDir has no sfxVol, so there
    // only the log and the set-aside file show the refusal.
    static const std::vector<DamagedCase> cases = {
        {"cut short", "progress.json", "{\"format\": 1, \"values\": {\"levelReached\": 9"},
        {"not JSON", "progress.json", "levelReached=9\n"},
        {"empty", "progress.json", ""},
        {"a list", "progress.json", "[1, 2]"},
        {"format as a string", "progress.json", "{\"format\": \"1\", \"values\": {\"levelReached\": 9}}"},
        {"format null", "progress.json", "{\"format\": null, \"values\": {\"levelReached\": 9}}"},
        {"format missing", "progress.json", "{\"values\": {\"levelReached\": 9}}"},
        {"format of a later game", "progress.json", "{\"format\": 2, \"values\": {\"levelReached\": 9}}"},
        {"value as a string", "progress.json", "{\"format\": 1, \"values\": {\"levelReached\": \"9\"}}"},
        {"value as a fraction", "progress.json", "{\"format\": 1, \"values\": {\"levelReached\": 9.0}}"},
        {"values as a list", "progress.json", "{\"format\": 1, \"values\": [9]}"},
        {"value beyond the range", "progress.json", "{\"format\": 1, \"values\": {\"levelReached\": 4294967305}}"},
        {"value far below the range", "progress.json", "{\"format\": 1, \"values\": {\"levelReached\": -4294967305}}"},
        {"value too large for any number", "progress.json", "{\"format\": 1, \"values\": {\"levelReached\": 1e400}}"},
        {"negative write time", "progress.json",
         "{\"format\": 1, \"values\": {\"levelReached\": 9}, \"written\": {\"levelReached\": -5}}"},
        {"unknown policy", "progress.json",
         "{\"format\": 1, \"values\": {\"levelReached\": 9}, \"policies\": {\"levelReached\": \"lowest\"}}"},
        {"nested deeply", "progress.json", "{\"format\": 1, \"values\": {\"a\": " + std::string(5000, '[') + "}}"},
        {"preference as a string", "preferences.json", "{\"format\": 1, \"values\": {\"sfxVol\": \"3\"}}"},
        {"preference beyond the range", "preferences.json", "{\"format\": 1, \"values\": {\"sfxVol\": 4294967299}}"},
        {"preferences format null", "preferences.json", "{\"format\": null, \"values\": {\"sfxVol\": 1}}"},
        {"text setting as a number", "preferences.json", "{\"format\": 1, \"values\": {}, \"texts\": {\"syncDir\": 5}}"},
        {"unlocked as an object", "achievements.json", "{\"format\": 1, \"unlocked\": {\"OldTown\": true}}"},
        {"unlocked holding a number", "achievements.json", "{\"format\": 1, \"unlocked\": [\"OldTown\", 7]}"},
        {"achievements format as a string", "achievements.json", "{\"format\": \"one\", \"unlocked\": [\"OldTown\"]}"},
    };
    return cases;
}

TEST_F(FileStorageTest, ADamagedFileIsSetAsideWithItsBytesAndTheGameGoesOnFromTheDefaults) {
    for (const DamagedCase& c : damagedCases()) {
        SCOPED_TRACE(c.name);
        // The case's index serves as its folder name, so files set aside by one case are not
        // counted in another. The subtraction is valid because c refers into the same static
        // vector.
        std::string caseDir = dir + "/" + std::to_string(&c - damagedCases().data());
        ASSERT_TRUE(ensureDirectory(caseDir));
        writeBytes(caseDir + "/" + c.file, c.bytes);
        // A log per case lets the count below be exactly one. The shared log would grow with each
        // round.
        Log caseLog;
        EXPECT_EQ(openAndProbe(c.file, caseDir, caseLog), -1) << "nothing of a damaged file is trusted";
        ASSERT_EQ(caseLog.lines().size(), 1u);
        EXPECT_NE(caseLog.lines()[0].find("is damaged"), std::string::npos) << caseLog.lines()[0];
        EXPECT_NE(caseLog.lines()[0].find("going on from the defaults"), std::string::npos) << caseLog.lines()[0];
        // The end of the name is chosen by the storage code, so the file is looked up by its
        // prefix.
        std::vector<std::string> aside = filesStartingWith(caseDir, std::string(c.file) + ".damaged-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readBytes(caseDir + "/" + aside[0]), c.bytes) << "kept byte for byte";

        // The game plays on and saves; what was set aside stays as it was.
        FileCloudStore store(caseDir, caseLog);
        store.write("levelReached", 2, SyncPolicy::Highest, 0);
        store.save();
        // All three services save here, so whichever of the three files was damaged is written
        // anew under its own name.
        FilePreferences(caseDir, caseLog).setInt("sfxVol", 2);
        FileAchievements(caseDir, caseLog).unlock("DistrictNull");
        EXPECT_EQ(readBytes(caseDir + "/" + aside[0]), c.bytes);
        // Still one: opening the services again and saving must not set aside a second file.
        EXPECT_EQ(filesStartingWith(caseDir, std::string(c.file) + ".damaged-").size(), 1u);
    }
}

TEST_F(FileStorageTest, AFolderInPlaceOfTheFileIsSetAsideWithWhatItHolds) {
    ASSERT_TRUE(ensureDirectory(dir + "/progress.json"));
    writeBytes(dir + "/progress.json/note.txt", "mine");
    FileCloudStore store(dir, log);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("a folder stands in its place"), std::string::npos) << log.lines()[0];
    std::vector<std::string> aside = filesStartingWith(dir, "progress.json.damaged-");
    ASSERT_EQ(aside.size(), 1u);
    // Reading the note under the new name shows that the folder was moved with its contents, not
    // emptied or recreated.
    EXPECT_EQ(readBytes(dir + "/" + aside[0] + "/note.txt"), "mine");
    store.write("levelReached", 3, SyncPolicy::Highest, 0);
    store.save();
    EXPECT_EQ(FileCloudStore(dir, log).get("levelReached", 0), 3);
}

TEST_F(FileStorageTest, APipeInPlaceOfTheFileDoesNotHangTheGame) {
    std::string path = dir + "/preferences.json";
    // Opening a pipe for reading normally blocks until someone opens it for writing, and nobody
    // does here. A plain open in the service would therefore make this test hang, not fail.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    FilePreferences prefs(dir, log);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("not a plain file"), std::string::npos) << log.lines()[0];
    EXPECT_EQ(filesStartingWith(dir, "preferences.json.damaged-").size(), 1u);
    prefs.setInt("sfxVol", 0);
    EXPECT_EQ(FilePreferences(dir, log).getInt("sfxVol", 3), 0);
}

TEST_F(FileStorageTest, ADamagedFileGivesWayToThePreviousCopy) {
    {
        FileCloudStore store(dir, log);
        store.write("levelReached", 6, SyncPolicy::Highest, 0);
        store.save();
        store.write("levelReached", 8, SyncPolicy::Highest, 0);
        store.save();  // progress.json.previous holds 6
    }
    std::string damaged = "{\"format\": 1, \"values\": {\"levelReached\": \"8\"}}";
    // The text is valid JSON but holds "8" as a string. The whole file must be refused and the
    // older 6 used, not the 8 picked out of it.
    writeBytes(dir + "/progress.json", damaged);
    FileCloudStore store(dir, log);
    EXPECT_EQ(store.get("levelReached", 0), 6);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("going on from the previous copy"), std::string::npos) << log.lines()[0];
    std::vector<std::string> aside = filesStartingWith(dir, "progress.json.damaged-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readBytes(dir + "/" + aside[0]), damaged);
}

TEST_F(FileStorageTest, AFileThatCannotBeReadIsLeftAloneAndNeverSavedOver) {
    // Reading the process's own memory at offset 0 fails with an I/O error, even for root.
    std::string path = dir + "/progress.json";
    ASSERT_EQ(::symlink("/proc/self/mem", path.c_str()), 0);
    FileCloudStore store(dir, log);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("cannot read"), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("left as it is"), std::string::npos) << log.lines()[0];
    store.write("levelReached", 4, SyncPolicy::Highest, 0);
    // Two saves in a row, so that the count below can tell one report from one per save: one line
    // from opening, one from the first skipped save, none from the second.
    store.save();
    store.save();
    char target[64] = {};
    // readlink fails on anything that is not a link, so a positive length proves that the link was
    // not replaced. It adds no terminator, so the buffer starts zeroed and its last byte is held
    // back for EXPECT_STREQ.
    ASSERT_GT(::readlink(path.c_str(), target, sizeof target - 1), 0) << "still the same link";
    EXPECT_STREQ(target, "/proc/self/mem");
    EXPECT_TRUE(filesStartingWith(dir, "progress.json.damaged-").empty()) << "not moved either";
    EXPECT_EQ(log.lines().size(), 2u) << "one more line for the skipped saves, not one per save";
    EXPECT_EQ(store.get("levelReached", 0), 4) << "the game plays on";
}

TEST_F(FileStorageTest, AFileWithoutReadPermissionIsLeftAlone) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
    std::string path = dir + "/preferences.json";
    std::string bytes = "{\"format\": 1, \"values\": {\"sfxVol\": 1}}";
    writeBytes(path, bytes);
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    FilePreferences prefs(dir, log);
    // Preferences are saved at every change, so this call is the attempt to write over the
    // unreadable file.
    prefs.setInt("sfxVol", 2);
    // Read permission has to come back first, or readBytes would return an empty string and the
    // comparison would fail for the wrong reason.
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    EXPECT_EQ(readBytes(path), bytes);
    EXPECT_TRUE(logHas(log, "cannot read"));
}

TEST_F(FileStorageTest, WhenSettingAsideFailsTheLogSaysSoAndTheFileStays) {
    std::string path = dir + "/progress.json";
    std::string bytes = "{\"format\": \"1\", \"values\": {\"levelReached\": 9}}";
    writeBytes(path, bytes);
    // The hook is asked at each storage step: 0 lets the step go on, an errno value makes it fail
    // with that error. Here only the move aside fails, as on a read-only disk.
    setStorageFaultHook([](StorageStep step, const std::string&) { return step == StorageStep::SetAside ? EROFS : 0; });
    FileCloudStore store(dir, log);
    ASSERT_EQ(log.lines().size(), 1u);
    const std::string& line = log.lines()[0];
    EXPECT_NE(line.find("could not be set aside"), std::string::npos) << line;
    EXPECT_NE(line.find(std::strerror(EROFS)), std::string::npos) << line;
    // With the move refused, the log must not name a new place for the file, or the player would
    // look for a copy that does not exist.
    EXPECT_EQ(line.find("kept as"), std::string::npos) << "it was not kept anywhere else: " << line;
    store.write("levelReached", 1, SyncPolicy::Highest, 0);
    store.save();
    EXPECT_EQ(readBytes(path), bytes) << "levelReached 9 is not overwritten by 1";
    EXPECT_TRUE(logHas(log, "not saving over"));
}

TEST_F(FileStorageTest, AFullOrReadOnlyFolderIsReportedOnceAndTheGamePlaysOn) {
    int error = ENOSPC;
    // Captures error by reference, so the test can end the failure later by setting it to 0
    // without installing another hook.
    setStorageFaultHook([&](StorageStep step, const std::string&) { return step == StorageStep::WriteTemporary ? error : 0; });
    // The three services share one folder object, and the single message is expected per folder.
    // Failed writes of preferences, progress and achievements together must add only one line.
    auto folder = std::make_shared<StorageFolder>(dir, log);
    FilePreferences prefs(folder);
    FileCloudStore store(folder, nullptr);
    FileAchievements achievements(folder, nullptr);
    prefs.setInt("sfxVol", 1);
    store.write("levelReached", 5, SyncPolicy::Highest, 0);
    store.save();
    store.save();
    achievements.unlock("OldTown");
    ASSERT_EQ(log.lines().size(), 1u) << "one message for the folder";
    EXPECT_NE(log.lines()[0].find(std::strerror(ENOSPC)), std::string::npos) << log.lines()[0];
    EXPECT_EQ(prefs.getInt("sfxVol", 3), 1);
    EXPECT_EQ(store.get("levelReached", 0), 5);
    EXPECT_FALSE(exists(dir + "/progress.json.tmp"));
    error = 0;  // space again: the next save goes through
    // Nothing is written to the store again before this save, so the 5 from the failed saves must
    // still be waiting to go out.
    store.save();
    EXPECT_EQ(FileCloudStore(dir, log).get("levelReached", 0), 5);
}

// --- Temporary files ----------------------------------------------------------------------------

TEST_F(FileStorageTest, ALinkPlantedAtATemporaryNameIsNeverWrittenThrough) {
    // A shared sync folder may hold links anyone put there; the game may run with rights
    // the planter lacks.
    std::string victim = dir + "/deeper/victim.txt";
    writeBytes(victim, "VICTIM");
    // Opening one of these names for writing in the ordinary way would follow the link and
    // overwrite the victim. Both are planted because the previous copy is written through a
    // temporary file too.
    for (const char* name : {"progress.json.tmp", "progress.json.previous.tmp"})
        ASSERT_EQ(::symlink(victim.c_str(), (dir + "/" + name).c_str()), 0);
    FileCloudStore store(dir, log);
    store.write("levelReached", 4, SyncPolicy::Highest, 0);
    store.save();
    store.write("levelReached", 5, SyncPolicy::Highest, 0);
    store.save();  // keeps the first as the previous copy
    EXPECT_EQ(readBytes(victim), "VICTIM");
    for (const char* name : {"progress.json", "progress.json.previous"}) {
        struct stat st{};
        // lstat looks at the name itself. stat would follow a link to the victim and report a
        // regular file, hiding the failure.
        ASSERT_EQ(::lstat((dir + "/" + name).c_str(), &st), 0) << name;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << name << " is a file of its own, not a link";
    }
    EXPECT_EQ(FileCloudStore(dir, log).get("levelReached", 0), 5);
    EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
}

TEST_F(FileStorageTest, ALinkPlantedInPlaceOfTheSaveIsReplacedNeverKeptOrFollowed) {
    // Whatever the link points at stays where it is: it is neither written nor copied into the
    // folder as the previous copy (the folder may be shared with the one who planted it).
    std::string victim = dir + "/deeper/secret.txt";
    writeBytes(victim, "SECRET");
    // Opened before the link exists, so loading does not meet it and only the save has to deal
    // with it.
    FileCloudStore store(dir, log);
    store.write("levelReached", 3, SyncPolicy::Highest, 0);
    store.save();
    // Planted while the game runs, between two saves.
    ASSERT_EQ(::unlink((dir + "/progress.json").c_str()), 0);
    ASSERT_EQ(::symlink(victim.c_str(), (dir + "/progress.json").c_str()), 0);
    store.write("levelReached", 4, SyncPolicy::Highest, 0);
    store.save();
    EXPECT_EQ(readBytes(victim), "SECRET");
    struct stat st{};
    ASSERT_EQ(::lstat((dir + "/progress.json").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << "the save is a file of its own now";
    // The save may keep no previous copy at all here, and both outcomes are accepted. If there is
    // one, it must be a real file without the victim's text.
    if (::lstat((dir + "/progress.json.previous").c_str(), &st) == 0) {
        EXPECT_TRUE(S_ISREG(st.st_mode)) << "no link kept as the previous copy";
        EXPECT_EQ(readBytes(dir + "/progress.json.previous").find("SECRET"), std::string::npos);
    }
    EXPECT_EQ(FileCloudStore(dir, log).get("levelReached", 0), 4);
}

TEST_F(FileStorageTest, TwoSavesOfOneFileAtOnceBothGoThrough) {
    // A second game saves the same file while the first is between writing and renaming.
    auto folder = std::make_shared<StorageFolder>(dir, log);
    StorageFile first(folder, "progress.json"), second(folder, "progress.json");
    const std::string a = storeText({{"levelReached", {4, 0, SyncPolicy::Highest}}});
    const std::string b = storeText({{"levelReached", {5, 0, SyncPolicy::Highest}}});
    // The second save is run whole inside the first one at three points: before the temporary file
    // is flushed, around keeping the previous copy, and at the final rename.
    for (StorageStep during : {StorageStep::FlushTemporary, StorageStep::KeepPrevious, StorageStep::Replace}) {
        SCOPED_TRACE(static_cast<int>(during));
        bool inside = false, secondSaved = false;
        setStorageFaultHook([&](StorageStep step, const std::string&) {
            // The nested save calls this same hook and reaches the same step. Without the inside
            // flag it would start another save each time and recurse without end.
            if (step == during && !inside) {
                inside = true;
                secondSaved = second.save(b);
            }
            return 0;
        });
        EXPECT_TRUE(first.save(a));
        // Removed in each round, because the hook refers to inside and secondSaved, which end with
        // the round.
        setStorageFaultHook({});
        EXPECT_TRUE(secondSaved);
        // The nested save of 5 has finished before the first goes on to its own rename, so the
        // file must end as exactly a, with level 4 and no mix of the two.
        EXPECT_EQ(readBytes(dir + "/progress.json"), a) << "the later rename wins, whole";
    }
    EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
    EXPECT_EQ(filesStartingWith(dir, "progress.json.tmp").size(), 0u) << "no temporary file is left behind";
    EXPECT_EQ(filesStartingWith(dir, "progress.json.previous.tmp").size(), 0u);
}

TEST_F(FileStorageTest, ASaveKeepsTheModeOfTheFileItReplaces) {
    // 0444 has no write permission for anyone, so the save must replace the file and not open it
    // for writing. 0640 and 0604 differ in group and others, which shows that the exact bits are
    // carried over and not a default.
    for (mode_t mode : {0444, 0640, 0604}) {
        SCOPED_TRACE(mode);
        std::string path = dir + "/progress.json";
        ::unlink(path.c_str());
        FileCloudStore store(dir, log);
        store.write("levelReached", 2, SyncPolicy::Highest, 0);
        store.save();
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        store.write("levelReached", 3, SyncPolicy::Highest, 0);
        store.save();
        struct stat st{};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        // st_mode also holds the file type, and the mask leaves just the permission bits to
        // compare.
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(FileCloudStore(dir, log).get("levelReached", 0), 3);
    }
}

TEST_F(FileStorageTest, TemporaryFilesLeftByAKilledGameAreClearedAtALaterSave) {
    const std::string old = dir + "/progress.json.tmp-Ab12Cd", fresh = dir + "/progress.json.tmp-Ef34Gh";
    const std::string oldPrevious = dir + "/progress.json.previous.tmp-123-4-5", link = dir + "/progress.json.tmp-link";
    for (const std::string& path : {old, fresh, oldPrevious}) writeBytes(path, "{\"format\": 1, \"val");
    ASSERT_EQ(::symlink("/etc/hostname", link.c_str()), 0);
    // Sets the access and modification times one hour back. old and fresh have the same content
    // and kind of name, so only their age can explain why one is removed and the other stays.
    struct timeval hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimes(old.c_str(), hourAgo), 0);
    ASSERT_EQ(::utimes(oldPrevious.c_str(), hourAgo), 0);
    FileCloudStore store(dir, log);
    store.write("levelReached", 2, SyncPolicy::Highest, 0);
    store.save();
    EXPECT_FALSE(exists(old));
    EXPECT_FALSE(exists(oldPrevious));
    EXPECT_TRUE(exists(fresh)) << "a fresh one may be another game's save in progress";
    EXPECT_TRUE(exists(link)) << "a link is no file of ours";
}

// --- Saves cut short ----------------------------------------------------------------------------

TEST_F(FileStorageTest, ASaveCutShortAtAnyStepLeavesTheOldOrTheNewFileWhole) {
    struct StopCase {
        StorageStep step;
        int expected;  // what the next start reads
    };
    // The saves before the stop leave 5 in the file, and the interrupted one carries 6. Up to and
    // including Replace the rename has not happened, so 5 is read. At FlushFolder the new file is
    // already in place, so 6 is read.
    const StopCase cases[] = {
        {StorageStep::WriteTemporary, 5}, {StorageStep::FlushTemporary, 5}, {StorageStep::KeepPrevious, 5},
        {StorageStep::Replace, 5},        {StorageStep::FlushFolder, 6},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.step));
        std::string caseDir = dir + "/stop" + std::to_string(static_cast<int>(c.step));
        ASSERT_TRUE(ensureDirectory(caseDir));
        {
            FileCloudStore store(caseDir, log);
            store.write("levelReached", 4, SyncPolicy::Highest, 0);
            store.save();
            store.write("levelReached", 5, SyncPolicy::Highest, 0);
            store.save();
            store.write("levelReached", 6, SyncPolicy::Highest, 0);
            // kStopDead ends the save at that step as a kill would, whereas an errno value is a
            // failure the save can handle and report.
            setStorageFaultHook([&](StorageStep step, const std::string&) { return step == c.step ? kStopDead : 0; });
            store.save();
            setStorageFaultHook({});
        }
        // A separate log, so that only what the restart reports is counted. It must find nothing
        // damaged and no need for the previous copy.
        Log next;
        FileCloudStore restarted(caseDir, next);
        EXPECT_EQ(restarted.get("levelReached", 0), c.expected);
        EXPECT_TRUE(next.lines().empty()) << next.lines()[0];
        // 7 is above both 5 and 6, so under Highest it wins whichever of them the restart has
        // read.
        restarted.write("levelReached", 7, SyncPolicy::Highest, 0);
        restarted.save();  // a leftover temporary file does not get in the way
        EXPECT_EQ(FileCloudStore(caseDir, next).get("levelReached", 0), 7);
        EXPECT_TRUE(next.lines().empty());
    }
}

TEST_F(FileStorageTest, AFolderThatCannotBeMadeIsReported) {
    std::string file = dir + "/plain_file";
    std::ofstream(file) << "x";
    // A path below a plain file cannot be created whatever the user's rights, so this also holds
    // when the tests run as root.
    EXPECT_FALSE(ensureDirectory(file + "/sub"));
}

// --- File contents ------------------------------------------------------------------------------

TEST(StorageText, WhatIsWrittenReadsBackTheSame) {
    // Covers the edges of the format: times too large for 32 bits, both policies, and the lowest
    // int. That is written as -2147483647 - 1 because 2147483648 does not fit an int before the
    // minus is applied.
    StoreValues values = {{"levelReached", {12, 1700000000123, SyncPolicy::Highest}},
                          {"lastLvlPlayed", {3, 1700000000456, SyncPolicy::Latest}},
                          {"lvlRating4", {-2147483647 - 1, 0, SyncPolicy::Highest}}};
    StoreValues read;
    std::string problem;
    ASSERT_TRUE(parseStoreText(storeText(values), read, problem)) << problem;
    EXPECT_EQ(read, values);

    std::map<std::string, int> prefs = {{"sfxVol", 2}, {"gameMode", 1}}, prefsRead;
    std::map<std::string, std::string> texts = {{"syncDir", "/mnt/sync/hangtime"}}, textsRead;
    ASSERT_TRUE(parsePreferencesText(preferencesText(prefs, texts), prefsRead, textsRead, problem)) << problem;
    EXPECT_EQ(prefsRead, prefs);
    EXPECT_EQ(textsRead, texts);

    std::set<std::string> unlocked = {"x15", "NoDeath"}, unlockedRead;
    ASSERT_TRUE(parseAchievementsText(achievementsText(unlocked), unlockedRead, problem)) << problem;
    EXPECT_EQ(unlockedRead, unlocked);
}

TEST(StorageText, FilesOfTheFirstSavesStillRead) {
    // Written before writes carried times: every value counts as written at time 0.
    StoreValues read;
    std::string problem;
    // The text has no "written" and no "policies" part though its format is also 1, so both have
    // to stay optional when the parser changes.
    ASSERT_TRUE(parseStoreText("{\n \"format\": 1,\n \"values\": {\n  \"levelReached\": 6\n }\n}\n", read, problem));
    EXPECT_EQ(read.at("levelReached").value, 6);
    EXPECT_EQ(read.at("levelReached").writtenMs, 0);
}

TEST(StorageText, AProblemNamesTheFieldAndStaysOnOneShortLine) {
    // Filled beforehand to show that a parser must not clear or half fill its output before it has
    // accepted the whole text.
    StoreValues read = {{"kept", {1, 0, SyncPolicy::Highest}}};
    std::string problem;
    EXPECT_FALSE(parseStoreText("{\"format\": 1, \"values\": {\"levelReached\": \"" + std::string(5000, '9') + "\"}}",
                                read, problem));
    EXPECT_NE(problem.find("\"values\".\"levelReached\""), std::string::npos) << problem;
    // The bad value alone has 5000 characters, so the message cannot simply repeat it.
    EXPECT_LT(problem.size(), 160u);
    EXPECT_EQ(problem.find('\n'), std::string::npos);
    EXPECT_EQ(read.count("kept"), 1u) << "a refused file leaves the output alone";
}

TEST(StorageText, KeysFromTheFileAreQuotedWithTheirControlCharactersEscaped) {
    // A key holding a line break must not split the log line that quotes it.
    const char* const files[] = {
        "{\"format\":1,\"texts\":{\"a\\nb\":3}}",
        "{\"format\":1,\"values\":{\"a\\nb\":\"x\"}}",
        "{\"format\":1,\"written\":{\"a\\nb\":-1}}",
        "{\"format\":1,\"policies\":{\"a\\nb\":\"most\"}}",
        "{\"format\":1,\"unlocked\":[\"a\\nb\",\"\"]}",
        "{\"format\":1,\"texts\":{\"a\\u007fb\":3}}",
    };
    for (const char* file : files) {
        SCOPED_TRACE(file);
        std::map<std::string, int> values;
        std::map<std::string, std::string> texts;
        StoreValues store;
        std::set<std::string> unlocked;
        std::string problem;
        // Evaluation stops at the first parser that refuses, so problem holds that parser's
        // message and no later call can change it.
        bool refused = !parsePreferencesText(file, values, texts, problem) || !parseStoreText(file, store, problem) ||
                       !parseAchievementsText(file, unlocked, problem);
        ASSERT_TRUE(refused);
        // The cast matters where char is signed: bytes from 0x80 up would be negative and fail the
        // test against 0x20. 0x7f lies above that limit but is a control character too, so it has
        // its own check.
        for (char c : problem) EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) << problem;
    }
    std::map<std::string, int> values;
    std::map<std::string, std::string> texts;
    std::string problem;
    EXPECT_FALSE(parsePreferencesText(files[0], values, texts, problem));
    // Here \\n means a backslash and the letter n: the break is shown in escaped form, not
    // dropped.
    EXPECT_NE(problem.find("\"texts\".\"a\\nb\""), std::string::npos) << problem;
    EXPECT_FALSE(parsePreferencesText("{\"format\":1,\"texts\":{\"" + std::string(5000, 'k') + "\":3}}", values, texts, problem));
    EXPECT_LT(problem.size(), 160u) << "a long key is cut short";
}

TEST_F(FileStorageTest, LogLinesEscapeControlCharactersInFolderNames) {
    // This is a real line break in the folder name, while the text looked for below has a
    // backslash and an n. Paths need the same escaping in log lines as keys from a file.
    std::string odd = dir + "/line\nbreak";
    ASSERT_TRUE(ensureDirectory(odd));
    writeBytes(odd + "/progress.json", "{\"format\": 1, \"values\": ");
    FileCloudStore store(odd, log);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].find('\n'), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("line\\nbreak/progress.json is damaged"), std::string::npos) << log.lines()[0];
}

}  // namespace
}  // namespace ht
