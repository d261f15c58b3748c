#pragma once
// Local preferences, the synchronised store and achievements, behind interfaces.
// The in-memory implementations here serve tests and headless runs; file_storage.hpp keeps
// them on disk.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ht {

/// Integer settings by key that never leave the device, plus a few text settings (folders).
class Preferences {
public:
    virtual ~Preferences() = default;
    virtual bool hasKey(const std::string& key) const = 0;
    /// The stored value, or fallback when the key is absent.
    virtual int getInt(const std::string& key, int fallback = 0) const = 0;
    /// Stores the value; a durable implementation writes it to storage at once.
    virtual void setInt(const std::string& key, int value) = 0;
    /// A text setting, or fallback when it is absent.
    virtual std::string getText(const std::string& key, const std::string& fallback = "") const = 0;
    /// Stores a text setting; an empty value removes it.
    virtual void setText(const std::string& key, const std::string& value) = 0;
    /// Writes anything not yet on disk (setInt already does).
    virtual void save() = 0;
};

class MemoryPreferences : public Preferences {
public:
    bool hasKey(const std::string& key) const override { return values_.count(key) != 0; }
    int getInt(const std::string& key, int fallback) const override;
    void setInt(const std::string& key, int value) override { values_[key] = value; }
    std::string getText(const std::string& key, const std::string& fallback) const override;
    void setText(const std::string& key, const std::string& value) override;
    void save() override { ++saveCount_; }
    int saveCount() const { return saveCount_; }

private:
    std::map<std::string, int> values_;
    std::map<std::string, std::string> texts_;
    int saveCount_ = 0;
};

/// How a synchronised value accepts writes, and which copy survives a merge.
enum class SyncPolicy {
    Highest,  // only a greater value is accepted (true over false); the greater copy survives
    Latest,   // every write is accepted; the most recently written copy survives
};

/// One synchronised value as stored: the value, when it was last written (milliseconds since
/// 1970, 0 when unknown) and the policy its handles use.
struct StoredValue {
    int value = 0;
    std::int64_t writtenMs = 0;
    SyncPolicy policy = SyncPolicy::Highest;
    bool operator==(const StoredValue& o) const {
        return value == o.value && writtenMs == o.writtenMs && policy == o.policy;
    }
};
using StoreValues = std::map<std::string, StoredValue>;

/// Whether a write of incoming over current is accepted under the policy.
bool acceptsWrite(SyncPolicy policy, int current, int incoming);
/// Merges other into values, value by value, by each key's policy (the copy in values decides
/// the policy when both have the key). Returns how many values changed.
int mergeStoreValues(StoreValues& values, const StoreValues& other);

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
    /// True while saves cannot keep the player's progress (a save file that cannot be read is
    /// left alone), so the player can be told.
    virtual bool savesRefused() const { return false; }

    using LoadListener = std::function<void(bool success)>;
    /// Registers for the notification that a load from the cloud has completed.
    int addLoadListener(LoadListener listener);
    void removeLoadListener(int id);
    /// Delivers the load notification now.
    void notifyLoadComplete(bool success);
    /// Keeps a notification for the next frame start (listeners register when scenes load).
    void queueLoadComplete(bool success);
    /// Called by the engine at every frame start, on the main thread.
    void deliverQueuedLoadNotification();

private:
    std::vector<std::pair<int, LoadListener>> listeners_;
    int nextListenerId_ = 1;
    bool loadQueued_ = false, queuedSuccess_ = false;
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
    /// Unlocks the achievement; true when it was locked until now (unlocking again changes
    /// nothing).
    virtual bool unlock(const std::string& id) = 0;
    virtual bool isUnlocked(const std::string& id) const = 0;
    /// The achievements unlocked since the last call, in unlock order (for the toast).
    std::vector<std::string> takeNewlyUnlocked();
    /// How many achievements this run has unlocked (each is kept, and saved, as it comes).
    long unlockedInRun() const { return unlockedInRun_; }

protected:
    void announce(const std::string& id) {
        newlyUnlocked_.push_back(id);
        ++unlockedInRun_;
    }

private:
    std::vector<std::string> newlyUnlocked_;
    long unlockedInRun_ = 0;
};

class MemoryAchievements : public Achievements {
public:
    bool unlock(const std::string& id) override;
    bool isUnlocked(const std::string& id) const override { return unlocked_.count(id) != 0; }
    const std::set<std::string>& unlocked() const { return unlocked_; }
    int requestCount() const { return requests_; }

private:
    std::set<std::string> unlocked_;
    int requests_ = 0;
};

/// A level's best run on the clock: how long it took and the hero's pose in each of its frames,
/// packed by the game (the store only keeps the bytes).
struct BestRunSplit {
    std::string zone;  ///< the camera zone's name
    int frame = 0;     ///< the run's frame that first reached it
    float seconds = 0; ///< on the level's clock by then
};

struct BestRun {
    /// Seconds on the level's clock from its start to the exit.
    float seconds = 0;
    /// Bytes of one frame's pose in frames (1..64).
    int bytesPerFrame = 0;
    std::string frames;
    /// Where the run first reached each camera zone, in order.
    std::vector<BestRunSplit> splits;
    int frameCount() const { return bytesPerFrame > 0 ? static_cast<int>(frames.size()) / bytesPerFrame : 0; }
};

/// The longest run kept, in frames (ten minutes at 60 frames a second), and the most splits.
constexpr int kBestRunMaxFrames = 36000;
constexpr int kBestRunMaxSplits = 256;

/// The best run of each level.
class BestRuns {
public:
    virtual ~BestRuns() = default;
    /// The level's best run; false when there is none (or none that can be read).
    virtual bool find(int level, BestRun& run) = 0;
    /// Keeps run as the level's best if there is none yet or it is faster; true when it did.
    virtual bool offer(int level, const BestRun& run) = 0;
};

class MemoryBestRuns : public BestRuns {
public:
    bool find(int level, BestRun& run) override;
    bool offer(int level, const BestRun& run) override;

private:
    std::map<int, BestRun> runs_;
};

}  // namespace ht
