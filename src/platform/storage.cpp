#include "platform/storage.hpp"

#include <algorithm>

#include "platform/engine.hpp"

namespace ht {

int MemoryPreferences::getInt(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

int CloudStore::addLoadListener(LoadListener listener) {
    listeners_.emplace_back(nextListenerId_, std::move(listener));
    return nextListenerId_++;
}

void CloudStore::removeLoadListener(int id) {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [&](const auto& l) { return l.first == id; }),
                     listeners_.end());
}

void CloudStore::notifyLoadComplete(bool success) {
    auto copy = listeners_;  // a listener may remove itself
    for (auto& l : copy) l.second(success);
}

int MemoryCloudStore::get(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

bool MemoryCloudStore::write(const std::string& key, int value, SyncPolicy policy, int fallback) {
    if (policy == SyncPolicy::Highest && value <= get(key, fallback)) return false;
    values_[key] = value;
    return true;
}

int SyncedInt::value() const { return Engine::current().cloudStore().get(key_, fallback_); }

void SyncedInt::setValue(int value) { Engine::current().cloudStore().write(key_, value, policy_, fallback_); }

bool SyncedBool::value() const { return Engine::current().cloudStore().get(key_, fallback_ ? 1 : 0) != 0; }

void SyncedBool::setValue(bool value) {
    Engine::current().cloudStore().write(key_, value ? 1 : 0, policy_, fallback_ ? 1 : 0);
}

}  // namespace ht
