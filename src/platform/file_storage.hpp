#pragma once
// Durable preferences, synchronised store and achievements: JSON files in the player's data
// folder. Writes are atomic (a temporary file, flushed, then renamed over the old one); a
// damaged file is kept aside under a new name, reported in the log, and the game goes on
// with what it can trust.

#include <map>
#include <set>
#include <string>

#include "platform/storage.hpp"

namespace ht {

class Log;

/// The folder for settings and progress: $XDG_DATA_HOME/hangtime, else ~/.local/share/hangtime.
std::string defaultDataDir();
/// Creates the folder (and its parents); false when that fails.
bool ensureDirectory(const std::string& path);
/// Called after each file written in the data folder, e.g. to copy the folder to the
/// browser's durable storage; nullptr for none.
void setStorageWrittenHook(void (*hook)());

class FilePreferences : public Preferences {
public:
    /// Reads dir/preferences.json if it is there.
    FilePreferences(std::string dir, Log& log);
    bool hasKey(const std::string& key) const override { return values_.count(key) != 0; }
    int getInt(const std::string& key, int fallback) const override;
    void setInt(const std::string& key, int value) override { values_[key] = value; }
    void save() override;

private:
    std::string path_;
    Log& log_;
    std::map<std::string, int> values_;
};

class FileCloudStore : public CloudStore {
public:
    /// Reads dir/progress.json if it is there.
    FileCloudStore(std::string dir, Log& log);
    bool has(const std::string& key) const override { return values_.count(key) != 0; }
    int get(const std::string& key, int fallback) const override;
    bool write(const std::string& key, int value, SyncPolicy policy, int fallback) override;
    void save() override;

private:
    std::string path_;
    Log& log_;
    std::map<std::string, int> values_;
};

class FileAchievements : public Achievements {
public:
    FileAchievements(std::string dir, Log& log);
    void unlock(const std::string& id) override;
    bool isUnlocked(const std::string& id) const override { return unlocked_.count(id) != 0; }

private:
    std::string path_;
    Log& log_;
    std::set<std::string> unlocked_;
};

}  // namespace ht
