#pragma once
// Local preferences, the synchronised store and achievements, behind interfaces.
// The in-memory implementations here serve tests and headless runs.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ht {

/// Integer settings by key that never leave the device.
class Preferences {
public:
    virtual ~Preferences() = default;
    virtual bool hasKey(const std::string& key) const = 0;
    /// The stored value, or fallback when the key is absent.
    virtual int getInt(const std::string& key, int fallback = 0) const = 0;
    virtual void setInt(const std::string& key, int value) = 0;
    /// Writes pending changes to storage.
    virtual void save() = 0;
};

class MemoryPreferences : public Preferences {
public:
    bool hasKey(const std::string& key) const override { return values_.count(key) != 0; }
    int getInt(const std::string& key, int fallback) const override;
    void setInt(const std::string& key, int value) override { values_[key] = value; }
    void save() override { ++saveCount_; }
    int saveCount() const { return saveCount_; }

private:
    std::map<std::string, int> values_;
    int saveCount_ = 0;
};

/// How a synchronised value accepts writes, and which copy survives a merge.
enum class SyncPolicy {
    Highest,  // only a greater value is accepted (true over false)
    Latest,   // every write is accepted
};

/// The synchronised store: values by key, shared by every handle on the same key.
class CloudStore {
public:
    virtual ~CloudStore() = default;
    virtual bool has(const std::string& key) const = 0;
    virtual int get(const std::string& key, int fallback) const = 0;
    /// Stores value under key if the policy accepts it; returns whether it did.
    virtual bool write(const std::string& key, int value, SyncPolicy policy, int fallback) = 0;
    /// Sends the device's copy to the cloud.
    virtual void save() = 0;

    using LoadListener = std::function<void(bool success)>;
    /// Registers for the notification that a load from the cloud has completed.
    int addLoadListener(LoadListener listener);
    void removeLoadListener(int id);
    /// Delivers the load notification (on the main thread).
    void notifyLoadComplete(bool success);

private:
    std::vector<std::pair<int, LoadListener>> listeners_;
    int nextListenerId_ = 1;
};

class MemoryCloudStore : public CloudStore {
public:
    bool has(const std::string& key) const override { return values_.count(key) != 0; }
    int get(const std::string& key, int fallback) const override;
    bool write(const std::string& key, int value, SyncPolicy policy, int fallback) override;
    void save() override { ++saveCount_; }
    int saveCount() const { return saveCount_; }

private:
    std::map<std::string, int> values_;
    int saveCount_ = 0;
};

/// A handle on an integer of the engine's synchronised store.
class SyncedInt {
public:
    SyncedInt() = default;
    SyncedInt(std::string key, SyncPolicy policy, int fallback = 0)
        : key_(std::move(key)), policy_(policy), fallback_(fallback) {}
    int value() const;
    /// Writes through the policy; a rejected write leaves the stored value.
    void setValue(int value);
    const std::string& key() const { return key_; }
    SyncPolicy policy() const { return policy_; }

private:
    std::string key_;
    SyncPolicy policy_ = SyncPolicy::Latest;
    int fallback_ = 0;
};

/// A handle on a bool of the engine's synchronised store (stored as 0 or 1).
class SyncedBool {
public:
    SyncedBool() = default;
    SyncedBool(std::string key, SyncPolicy policy, bool fallback = false)
        : key_(std::move(key)), policy_(policy), fallback_(fallback) {}
    bool value() const;
    void setValue(bool value);
    const std::string& key() const { return key_; }

private:
    std::string key_;
    SyncPolicy policy_ = SyncPolicy::Latest;
    bool fallback_ = false;
};

/// The platform's achievement service.
class Achievements {
public:
    virtual ~Achievements() = default;
    /// Unlocks the achievement; unlocking again changes nothing.
    virtual void unlock(const std::string& id) = 0;
    virtual bool isUnlocked(const std::string& id) const = 0;
};

class MemoryAchievements : public Achievements {
public:
    void unlock(const std::string& id) override {
        unlocked_.insert(id);
        ++requests_;
    }
    bool isUnlocked(const std::string& id) const override { return unlocked_.count(id) != 0; }
    const std::set<std::string>& unlocked() const { return unlocked_; }
    int requestCount() const { return requests_; }

private:
    std::set<std::string> unlocked_;
    int requests_ = 0;
};

}  // namespace ht
