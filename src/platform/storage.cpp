/*
 * Holds settings, synchronised values, achievements and best runs in maps in memory, along with
 * the merge rules and the load notification of the synchronised store. SyncedInt and SyncedBool
 * carry a key, a policy and a fallback but no value: each read or write goes to the current
 * engine's store, and the in-memory store asks acceptsWrite before it changes anything. A finished
 * load passes from queueLoadComplete through deliverQueuedLoadNotification to the listeners.
 */
#include "platform/storage.hpp"

#include <algorithm>

#include "platform/engine.hpp"

namespace ht {

// --- Preferences -------------------------------------------------------------------------------

int MemoryPreferences::getInt(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

std::string MemoryPreferences::getText(const std::string& key, const std::string& fallback) const {
    auto it = texts_.find(key);
    return it == texts_.end() ? fallback : it->second;
}

void MemoryPreferences::setText(const std::string& key, const std::string& value) {
    // Empty text is not stored, so a later getText gives its caller's fallback.
    if (value.empty()) texts_.erase(key);
    else texts_[key] = value;
}

// --- Policies and merging ----------------------------------------------------------------------

bool acceptsWrite(SyncPolicy policy, int current, int incoming) {
    // Under Highest an equal value is refused too: over a stored 5, another 5 is rejected and 6
    // accepted.
    return policy == SyncPolicy::Latest || incoming > current;
}

int mergeStoreValues(StoreValues& values, const StoreValues& other) {
    int changed = 0;
    for (const auto& [key, theirs] : other) {
        auto it = values.find(key);
        if (it == values.end()) {
            values.emplace(key, theirs);
            ++changed;
            continue;
        }
        StoredValue& ours = it->second;
        // Ties keep our copy, so merging the same values a second time returns 0.
        bool takeTheirs = ours.policy == SyncPolicy::Highest ? theirs.value > ours.value
                                                             : theirs.writtenMs > ours.writtenMs;
        if (takeTheirs) {
            // The assignment also copies their policy and time; ours is put back because it
            // decides later merges of this key.
            SyncPolicy policy = ours.policy;
            ours = theirs;
            ours.policy = policy;
            ++changed;
        }
    }
    return changed;
}

// --- The store's notification ------------------------------------------------------------------

int CloudStore::addLoadListener(LoadListener listener) {
    listeners_.emplace_back(nextListenerId_, std::move(listener));
    // Ids count up from 1 and are not handed out again, so removing an old id twice does no harm.
    return nextListenerId_++;
}

void CloudStore::removeLoadListener(int id) {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [&](const auto& l) { return l.first == id; }),
                     listeners_.end());
}

void CloudStore::notifyLoadComplete(bool success) {
    // The copy also means that a listener removed during this round is still called, and one added
    // waits for the next.
    auto copy = listeners_;  // a listener may remove itself
    for (auto& l : copy) l.second(success);
}

void CloudStore::queueLoadComplete(bool success) {
    // One notification is held at most: queueing again before delivery replaces the result.
    loadQueued_ = true;
    queuedSuccess_ = success;
}

void CloudStore::deliverQueuedLoadNotification() {
    if (!loadQueued_) return;
    // Cleared before the listeners run, so a notification that one of them queues survives until
    // the next delivery.
    loadQueued_ = false;
    notifyLoadComplete(queuedSuccess_);
}

int MemoryCloudStore::get(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

bool MemoryCloudStore::write(const std::string& key, int value, SyncPolicy policy, int fallback) {
    // An absent key competes as its fallback: under Highest with fallback 3, writing 3 is refused
    // and the key stays absent.
    if (!acceptsWrite(policy, get(key, fallback), value)) return false;
    values_[key] = value;
    return true;
}

// --- Handles -----------------------------------------------------------------------------------

int SyncedInt::value() const { return Engine::current().cloudStore().get(key_, fallback_); }

void SyncedInt::setValue(int value) { Engine::current().cloudStore().write(key_, value, policy_, fallback_); }

bool SyncedBool::value() const { return Engine::current().cloudStore().get(key_, fallback_ ? 1 : 0) != 0; }

void SyncedBool::setValue(bool value) {
    Engine::current().cloudStore().write(key_, value ? 1 : 0, policy_, fallback_ ? 1 : 0);
}

// --- Achievements ------------------------------------------------------------------------------

std::vector<std::string> Achievements::takeNewlyUnlocked() {
    std::vector<std::string> out;
    out.swap(newlyUnlocked_);
    return out;
}

bool MemoryAchievements::unlock(const std::string& id) {
    ++requests_;
    // The request is counted even when the id is already in the set; only a first insertion is
    // announced.
    if (!unlocked_.insert(id).second) return false;
    announce(id);
    return true;
}

bool MemoryBestRuns::find(int level, BestRun& run) {
    auto it = runs_.find(level);
    if (it == runs_.end()) return false;
    run = it->second;
    return true;
}

bool MemoryBestRuns::offer(int level, const BestRun& run) {
    auto it = runs_.find(level);
    // An equal time keeps the earlier run.
    if (it != runs_.end() && it->second.seconds <= run.seconds) return false;
    runs_[level] = run;
    return true;
}

}  // namespace ht
