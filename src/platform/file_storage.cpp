#include "platform/file_storage.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/stat.h>

#include "platform/services.hpp"

namespace ht {

using nlohmann::json;

std::string defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/hangtime";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/hangtime";
    return ".hangtime";
}

bool ensureDirectory(const std::string& path) {
    if (path.empty()) return false;
    for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

void (*storageWrittenHook)() = nullptr;

/// Reads a JSON object file. A missing file gives an empty object; a damaged one is moved
/// aside (and logged) so that the next save does not destroy what might be recovered.
json readOrSetAside(const std::string& path, Log& log) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return json::object();
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    json doc = json::parse(text.str(), nullptr, false);
    if (!doc.is_discarded() && doc.is_object() && doc.value("format", 0) == 1) return doc;
    std::string aside = path + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::rename(path.c_str(), aside.c_str());
    log.info("Storage: " + path + " was damaged; kept as " + aside + " and started afresh");
    return json::object();
}

/// Writes atomically: the old file stays whole until the new one is complete on disk.
bool writeAtomically(const std::string& path, const json& doc, Log& log) {
    std::string temp = path + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    bool ok = f != nullptr;
    if (ok) {
        std::string text = doc.dump(1) + "\n";
        ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        ok = std::fflush(f) == 0 && ok;
        ok = std::fclose(f) == 0 && ok;
    }
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        std::remove(temp.c_str());
        log.info("Storage: could not write " + path);
    }
    if (ok && storageWrittenHook) storageWrittenHook();
    return ok;
}

void readInts(const json& doc, const char* key, std::map<std::string, int>& out) {
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_object()) return;
    for (auto v = it->begin(); v != it->end(); ++v)
        if (v->is_number_integer()) out[v.key()] = v->get<int>();
}

}  // namespace

void setStorageWrittenHook(void (*hook)()) { storageWrittenHook = hook; }

// --- Preferences -------------------------------------------------------------------------------

FilePreferences::FilePreferences(std::string dir, Log& log) : path_(dir + "/preferences.json"), log_(log) {
    ensureDirectory(dir);
    readInts(readOrSetAside(path_, log_), "values", values_);
}

int FilePreferences::getInt(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

void FilePreferences::save() { writeAtomically(path_, {{"format", 1}, {"values", values_}}, log_); }

// --- Synchronised store -------------------------------------------------------------------------

FileCloudStore::FileCloudStore(std::string dir, Log& log) : path_(dir + "/progress.json"), log_(log) {
    ensureDirectory(dir);
    readInts(readOrSetAside(path_, log_), "values", values_);
}

int FileCloudStore::get(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

bool FileCloudStore::write(const std::string& key, int value, SyncPolicy policy, int fallback) {
    if (policy == SyncPolicy::Highest && value <= get(key, fallback)) return false;
    values_[key] = value;
    return true;
}

void FileCloudStore::save() { writeAtomically(path_, {{"format", 1}, {"values", values_}}, log_); }

// --- Achievements -------------------------------------------------------------------------------

FileAchievements::FileAchievements(std::string dir, Log& log) : path_(dir + "/achievements.json"), log_(log) {
    ensureDirectory(dir);
    json doc = readOrSetAside(path_, log_);
    if (auto it = doc.find("unlocked"); it != doc.end() && it->is_array())
        for (const auto& id : *it)
            if (id.is_string()) unlocked_.insert(id.get<std::string>());
}

void FileAchievements::unlock(const std::string& id) {
    // Written at once: an unlock is rare and must not be lost.
    if (unlocked_.insert(id).second) writeAtomically(path_, {{"format", 1}, {"unlocked", unlocked_}}, log_);
}

}  // namespace ht
