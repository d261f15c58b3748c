#pragma once
// Durable preferences, synchronised store and achievements: JSON files in the player's data
// folder, and a second copy of progress and achievements in a folder the player names for
// synchronising (a synchronised drive, for instance).
//
// A save writes a temporary file of its own (a fresh name, created exclusively: never a file or
// link someone else put there), flushes it, keeps the file it replaces as "<name>.previous",
// renames the temporary file over the old one and flushes the folder: a kill at any moment
// leaves the old or the new file, whole. A damaged file (bad JSON, wrong types, values out of
// range, a folder in its place) is renamed aside as "<name>.damaged-<time>" with one log line,
// and the game goes on from the previous copy or the defaults. A file that cannot be read, or
// a damaged one that cannot be moved aside, is left exactly as it is and never saved over.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/storage.hpp"

namespace ht {

class Log;

/// The folder for settings and progress: $XDG_DATA_HOME/hangtime, else ~/.local/share/hangtime.
std::string defaultDataDir();
/// Creates the folder (and its parents); false when that fails.
bool ensureDirectory(const std::string& path);
/// Called after each change the game makes in a storage folder (a file saved, a damaged one set
/// aside), e.g. to copy the folder to the browser's durable storage; nullptr for none.
void setStorageWrittenHook(void (*hook)());
/// Asked whether this game may keep its folders now (in the browser: the one tab that holds
/// the data folder); while it says no, the store refuses saves. nullptr: always.
void setStorageWriterCheck(bool (*check)());
bool isDirectory(const std::string& path);
/// Both paths name the same existing folder.
bool sameDirectory(const std::string& a, const std::string& b);
/// The text with its control characters escaped ("\n", "\x01"), for a log line that quotes
/// names from outside (folders, keys): each message stays one line.
std::string escapeControlCharacters(const std::string& text);

// --- File contents ------------------------------------------------------------------------------
// Each parser accepts only what the game itself writes (format 1, every value of its type and
// range) and fills its outputs only on success; otherwise problem says what is wrong, in one line.

bool parsePreferencesText(const std::string& text, std::map<std::string, int>& values,
                          std::map<std::string, std::string>& texts, std::string& problem);
std::string preferencesText(const std::map<std::string, int>& values, const std::map<std::string, std::string>& texts);
bool parseStoreText(const std::string& text, StoreValues& values, std::string& problem);
std::string storeText(const StoreValues& values);
bool parseAchievementsText(const std::string& text, std::set<std::string>& unlocked, std::string& problem);
std::string achievementsText(const std::set<std::string>& unlocked);
bool parseBestRunText(const std::string& text, BestRun& run, std::string& problem);
std::string bestRunText(const BestRun& run);

// --- Faults, for tests --------------------------------------------------------------------------

/// The steps of reading and saving a file, in order.
enum class StorageStep { Read, SetAside, WriteTemporary, FlushTemporary, KeepPrevious, Replace, FlushFolder };
/// Returned by a fault hook: the save ends at this step as if the process were killed there
/// (a temporary file being written is left half written).
constexpr int kStopDead = -1;
/// Called before each step with the file it touches: 0 lets the step run, an errno value
/// makes it fail with that error, kStopDead ends the save there.
using StorageFaultHook = std::function<int(StorageStep step, const std::string& path)>;
/// Installs a hook (an empty one removes it).
void setStorageFaultHook(StorageFaultHook hook);

// --- Folders and files --------------------------------------------------------------------------

/// A folder that several files share, so that a read-only or full folder is reported once.
class StorageFolder {
public:
    StorageFolder(std::string dir, Log& log) : dir_(std::move(dir)), log_(log) {}
    const std::string& dir() const { return dir_; }
    /// Logs one line, its control characters escaped.
    void say(const std::string& line);
    /// Logs a failed save once, until a save in the folder succeeds again.
    void reportSaveFailure(const std::string& path, const std::string& error);
    void reportSaveSuccess() { failureReported_ = false; }
    /// Logs that the folder is not there (once, until it is there again); false when missing.
    bool checkPresent(const std::string& what);
    /// Logs once that the lock could not be had in time.
    void reportLockTimeout(const std::string& path);

private:
    std::string dir_;
    Log& log_;
    bool failureReported_ = false, missingReported_ = false, lockTimeoutReported_ = false;
};

/// The folder's lock file ("saves.lock") held exclusively while alive, so that two games on
/// one folder never save between each other's reading and writing: each save reads what is on
/// disk, merges it in and writes, all under the lock. Locks are taken data folder first, then
/// sync folder. A lock that cannot be had (a read-only folder, another game stuck holding it
/// for seconds) is gone without, with one log line for the latter.
class StorageLock {
public:
    explicit StorageLock(StorageFolder* folder);  // nullptr: nothing to lock
    ~StorageLock();
    StorageLock(const StorageLock&) = delete;
    StorageLock& operator=(const StorageLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

/// One JSON file kept safely in a folder, with its previous copy.
class StorageFile {
public:
    enum class State { Missing, Loaded, LoadedPrevious, Damaged, Unreadable };
    using Parser = std::function<bool(const std::string& text, std::string& problem)>;

    StorageFile(std::shared_ptr<StorageFolder> folder, const std::string& name);
    /// Reads the file through parse. A damaged file is set aside and the previous copy is
    /// tried; Damaged and Unreadable mean that neither gave anything.
    State load(const Parser& parse);
    /// Writes text safely; false (reported once per folder) when it could not.
    bool save(const std::string& text);
    /// False while the file must be left as it is (it could not be read or set aside).
    bool writable() const { return !leaveAlone_; }
    /// Removes temporary files of this file's saves that a killed game left behind: plain
    /// files, an hour old or more. Called with the folder's lock held, when no save of ours
    /// can be running.
    void removeLeftovers();
    const std::string& path() const { return path_; }

private:
    enum class Read { Missing, Ok, Damaged, Unreadable };
    Read readAndCheck(const std::string& path, const Parser& parse, std::string& problem);
    /// Moves a damaged file aside; the new name, or empty with error set.
    std::string setAside(const std::string& path, std::string& error);
    void keepPrevious();
    void logOnce(const std::string& line);

    std::shared_ptr<StorageFolder> folder_;
    std::string path_, previousPath_;
    bool leaveAlone_ = false, leavePreviousAlone_ = false;
    std::set<std::string> saidLines_;
};

// --- The services -------------------------------------------------------------------------------

/// Milliseconds since 1970: when a write happened, for the policy latest.
using StoreClock = std::function<std::int64_t()>;
std::int64_t wallClockMs();

/// Settings: a save keeps what another game on the folder saved, except the keys this game
/// has changed itself.
class FilePreferences : public Preferences {
public:
    /// Reads dir/preferences.json if it is there.
    FilePreferences(std::string dir, Log& log);
    explicit FilePreferences(std::shared_ptr<StorageFolder> folder);
    bool hasKey(const std::string& key) const override { return values_.count(key) != 0; }
    int getInt(const std::string& key, int fallback) const override;
    /// Written at once: a change made just before a crash is not lost.
    void setInt(const std::string& key, int value) override;
    std::string getText(const std::string& key, const std::string& fallback) const override;
    void setText(const std::string& key, const std::string& value) override;
    void save() override;

private:
    /// Reads the file into values_ and texts_, keeping this game's own changes over it.
    void read();

    std::shared_ptr<StorageFolder> folder_;
    StorageFile file_;
    std::map<std::string, int> values_;
    std::map<std::string, std::string> texts_;
    std::set<std::string> changedValues_, changedTexts_;  // by this game, since it started
};

/// The synchronised store: this computer's copy in the data folder and, when a sync folder is
/// named, a cloud copy there. The two are merged value by value at start (the load
/// notification follows at the next frame) and at every save; a save also merges what is in
/// this computer's copy on disk first, which another game on the same folder may have saved.
class FileCloudStore : public CloudStore {
public:
    /// Reads dir/progress.json if it is there; no cloud copy.
    FileCloudStore(std::string dir, Log& log);
    /// cloud may be null (no sync folder); clock stamps the writes (empty: the wall clock).
    FileCloudStore(std::shared_ptr<StorageFolder> device, std::shared_ptr<StorageFolder> cloud, StoreClock clock = {});
    bool has(const std::string& key) const override { return values_.count(key) != 0; }
    int get(const std::string& key, int fallback) const override;
    bool write(const std::string& key, int value, SyncPolicy policy, int fallback) override;
    /// Merges in the cloud copy, then writes both copies.
    void save() override;
    bool savesRefused() const override;
    const StoreValues& values() const { return values_; }

private:
    /// Reads this computer's copy and merges it in.
    void pullDevice();
    /// Reads the cloud copy and merges it in; false when there was nothing usable to read.
    bool pullCloud();

    std::shared_ptr<StorageFolder> deviceFolder_;
    StorageFile device_;
    std::shared_ptr<StorageFolder> cloudFolder_;
    std::unique_ptr<StorageFile> cloud_;
    StoreClock clock_;
    StoreValues values_;
};

/// Unlocked achievements, kept in the data folder and, with a sync folder, there too.
class FileAchievements : public Achievements {
public:
    FileAchievements(std::string dir, Log& log);
    FileAchievements(std::shared_ptr<StorageFolder> device, std::shared_ptr<StorageFolder> cloud);
    /// Written at once: an unlock is rare and must not be lost.
    bool unlock(const std::string& id) override;
    bool isUnlocked(const std::string& id) const override { return unlocked_.count(id) != 0; }

private:
    void pullDevice();
    void pullCloud();

    std::shared_ptr<StorageFolder> deviceFolder_;
    StorageFile device_;
    std::shared_ptr<StorageFolder> cloudFolder_;
    std::unique_ptr<StorageFile> cloud_;
    std::set<std::string> unlocked_;
};

/// The best run of each level, one file a level ("best_run_NN.json") in the data folder; a
/// run is only kept on this computer.
class FileBestRuns : public BestRuns {
public:
    explicit FileBestRuns(std::shared_ptr<StorageFolder> folder);
    bool find(int level, BestRun& run) override;
    /// Written at once, under the folder's lock, against what is on disk then.
    bool offer(int level, const BestRun& run) override;
    static std::string fileName(int level);

private:
    StorageFile& file(int level);

    std::shared_ptr<StorageFolder> folder_;
    std::map<int, std::unique_ptr<StorageFile>> files_;
};

}  // namespace ht
