/*
 * Keeps settings, progress, achievements and best runs as small JSON documents, each replaced
 * whole at a save instead of being edited in place. For each kind a pair of functions turns text
 * into values and back without touching the disk, while StorageFile carries the text to and from
 * its file and keeps a second copy under ".previous". The classes on top lock the folder, load
 * what is on disk now, merge it with what they hold in memory and only then save, so games sharing
 * a folder pick up each other's changes. Progress and achievements can have a second, synced
 * folder, which is locked after the device folder and merged in the same way. Hooks placed at the
 * disk steps can make a step fail or stop a save halfway.
 */
#include "platform/file_storage.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/plain_file.hpp"
#include "platform/services.hpp"

namespace ht {

using nlohmann::json;

// --- Folders ------------------------------------------------------------------------------------

std::string defaultDataDir() {
    // A relative XDG_DATA_HOME is to be ignored: it would follow the current folder.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return std::string(xdg) + "/hangtime";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/hangtime";
    // Last resort without a usable HOME: this one does follow the current folder.
    return ".hangtime";
}

// Makes the folder and its missing parents, readable by the owner alone, with one mkdir for each
// prefix: "/a/b" gives "/a" and then "/a/b".
bool ensureDirectory(const std::string& path) {
    if (path.empty()) return false;
    // Starting at index 1 skips the leading slash of an absolute path, which would give an empty
    // first part. On the last turn slash is npos and substr returns the whole path.
    for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    // EEXIST is also what mkdir answers when a plain file stands there, so only this check tells
    // whether the result is a folder.
    return isDirectory(path);
}

// stat follows links, so a link to a folder counts as a folder.
bool isDirectory(const std::string& path) {
    struct stat st{};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Compares device and inode numbers instead of names, so a link or another spelling of the same
// folder is recognised. False when either cannot be looked up.
bool sameDirectory(const std::string& a, const std::string& b) {
    struct stat sa{}, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

std::int64_t wallClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// --- File contents ------------------------------------------------------------------------------

namespace {

constexpr std::size_t kMaxFileBytes = 1 << 20;  // the game writes a few kilobytes
constexpr int kLockWaitMs = 2000;               // a save under the lock takes milliseconds
constexpr int kLockPollMs = 2;
constexpr int kMaxNesting = 8;                  // the game writes two levels

/// The value as it stands in the file, cut to a short piece for a log line.
std::string shortDump(const json& value) {
    // With the replace handler, bytes that are not valid UTF-8 become a replacement character; the
    // default handler would throw in the middle of building an error message.
    std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
    // A text of 41 bytes or more becomes 37 bytes and three dots, 40 in all. Escaping comes after
    // the cut, so the result can grow past 40 again.
    return escapeControlCharacters(text.size() > 40 ? text.substr(0, 37) + "..." : text);  // DEL stays raw in JSON
}

/// A key as it stands in the file, quoted, its control characters escaped and cut short: a
/// key holding a line break must not split the log line that quotes it.
std::string shortKey(const std::string& key) { return shortDump(json(key)); }

/// Refuses deep nesting before the parser sees it.
bool nestingWithin(const std::string& text, int limit) {
    // Only brackets outside strings count, so the scan follows quotes and backslashes: in "a\"["
    // the escaped quote does not end the string and the bracket is ignored. Unbalanced text is
    // left for the parser to refuse.
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 8 the ninth bracket open at once is refused.
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

/// The document's top object with "format" 1, or a problem.
bool readDocument(const std::string& text, json& doc, std::string& problem) {
    // Size and nesting are checked on the raw text first, so the parser only gets input of bounded
    // length and depth.
    if (text.size() > kMaxFileBytes) return problem = "larger than the game ever writes", false;
    if (!nestingWithin(text, kMaxNesting)) return problem = "nested too deeply", false;
    try {
        // The last argument turns parse exceptions off, so bad syntax yields a discarded value.
        // The catch below turns anything still thrown into the same value, leaving one test for
        // both.
        doc = json::parse(text, nullptr, false);
    } catch (const json::exception&) {
        doc = json(json::value_t::discarded);
    }
    if (doc.is_discarded()) return problem = "not valid JSON", false;
    if (!doc.is_object()) return problem = "not a JSON object", false;
    auto format = doc.find("format");
    if (format == doc.end()) return problem = "\"format\" is missing", false;
    // The integer test is needed because the JSON library compares numbers across types: 1.0 would
    // equal 1 and pass.
    if (!format->is_number_integer() || *format != 1)
        return problem = "\"format\" is " + shortDump(*format) + ", not 1", false;
    return true;
}

/// A whole number within [min, max] (floats, strings, and numbers beyond the range are refused).
bool wholeNumber(const json& value, std::int64_t min, std::int64_t max, std::int64_t& out) {
    // The parser stores numbers without a minus sign as unsigned. Comparing with max before the
    // cast keeps values of 2^63 and more from turning negative. max itself must not be negative,
    // or its own cast would make it huge.
    if (value.is_number_unsigned()) {
        std::uint64_t u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(max)) return false;
        out = static_cast<std::int64_t>(u);
        return out >= min;
    }
    // What is left here is a negative integer or no integer at all. An integer too large for 64
    // bits was parsed as a float and is refused by this test.
    if (!value.is_number_integer()) return false;
    out = value.get<std::int64_t>();
    return out >= min && out <= max;
}

/// The object under key (absent: empty), or a problem when it is something else.
const json* optionalObject(const json& doc, const char* key, std::string& problem) {
    // Static, so the returned pointer stays valid after the call and callers can loop over an
    // absent object as over an empty one. Null is kept for the wrong type; the other pointer
    // returned points into doc and lives no longer than it.
    static const json empty = json::object();
    auto it = doc.find(key);
    if (it == doc.end()) return &empty;
    if (!it->is_object()) {
        problem = std::string("\"") + key + "\" is " + shortDump(*it) + ", not an object";
        return nullptr;
    }
    return &*it;
}

// Adds entries as it goes, so out may be partly filled when this fails; callers pass a local map
// and drop it then.
bool readInts(const json& doc, const char* key, std::map<std::string, int>& out, std::string& problem) {
    const json* object = optionalObject(doc, key, problem);
    if (!object) return false;
    for (auto it = object->begin(); it != object->end(); ++it) {
        // Read as 64 bits first, so that a number such as 4294967304 is seen to be out of range
        // instead of wrapping to 8.
        std::int64_t n = 0;
        if (!wholeNumber(*it, INT_MIN, INT_MAX, n)) {
            problem = std::string("\"") + key + "\"." + shortKey(it.key()) + " is " + shortDump(*it) +
                      ", not a whole number within the range of the game's values";
            return false;
        }
        out[it.key()] = static_cast<int>(n);
    }
    return true;
}

// The replace handler matters at a save: a text that is not valid UTF-8 is written with
// replacement characters, where the default would throw and lose the save.
std::string documentText(const json& doc) {
    return doc.dump(1, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace

// All or nothing: both maps are filled locally and swapped in at the end, so values and texts are
// unchanged when false is returned.
bool parsePreferencesText(const std::string& text, std::map<std::string, int>& values,
                          std::map<std::string, std::string>& texts, std::string& problem) {
    json doc;
    if (!readDocument(text, doc, problem)) return false;
    std::map<std::string, int> readValues;
    std::map<std::string, std::string> readTexts;
    if (!readInts(doc, "values", readValues, problem)) return false;
    const json* textObject = optionalObject(doc, "texts", problem);
    if (!textObject) return false;
    for (auto it = textObject->begin(); it != textObject->end(); ++it) {
        if (!it->is_string()) {
            problem = "\"texts\"." + shortKey(it.key()) + " is " + shortDump(*it) + ", not a string";
            return false;
        }
        readTexts[it.key()] = it->get<std::string>();
    }
    values.swap(readValues);
    texts.swap(readTexts);
    return true;
}

// "texts" is left out when there are none; parsePreferencesText takes an absent object as empty,
// so the round trip holds.
std::string preferencesText(const std::map<std::string, int>& values, const std::map<std::string, std::string>& texts) {
    json doc = {{"format", 1}, {"values", values}};
    if (!texts.empty()) doc["texts"] = texts;
    return documentText(doc);
}

// "values" decides which keys exist. "written" and "policies" only add to those keys, and an entry
// for any other key is checked for its form and then dropped. As with the preferences, the
// caller's values change only on success.
bool parseStoreText(const std::string& text, StoreValues& values, std::string& problem) {
    json doc;
    if (!readDocument(text, doc, problem)) return false;
    std::map<std::string, int> ints;
    if (!readInts(doc, "values", ints, problem)) return false;
    const json* written = optionalObject(doc, "written", problem);
    if (!written) return false;
    const json* policies = optionalObject(doc, "policies", problem);
    if (!policies) return false;
    StoreValues read;
    // The entries must exist before the two loops below, which look keys up and do not create
    // them. A key without a time or policy keeps the defaults of its entry.
    for (const auto& [key, value] : ints) read[key].value = value;
    for (auto it = written->begin(); it != written->end(); ++it) {
        std::int64_t ms = 0;
        if (!wholeNumber(*it, 0, INT64_MAX, ms)) {
            problem = "\"written\"." + shortKey(it.key()) + " is " + shortDump(*it) + ", not a time in milliseconds";
            return false;
        }
        if (auto v = read.find(it.key()); v != read.end()) v->second.writtenMs = ms;
    }
    for (auto it = policies->begin(); it != policies->end(); ++it) {
        // Checked before the key is looked up, so a bad policy refuses the document even for an
        // unknown key. After this test, anything that is not "latest" has to be "highest".
        if (*it != "highest" && *it != "latest") {
            problem = "\"policies\"." + shortKey(it.key()) + " is " + shortDump(*it) + ", not \"highest\" or \"latest\"";
            return false;
        }
        if (auto v = read.find(it.key()); v != read.end())
            v->second.policy = *it == "latest" ? SyncPolicy::Latest : SyncPolicy::Highest;
    }
    values.swap(read);
    return true;
}

// Writes three objects with the same keys side by side, so each key has its value, time and policy
// when the text is read back.
std::string storeText(const StoreValues& values) {
    json ints = json::object(), written = json::object(), policies = json::object();
    for (const auto& [key, v] : values) {
        ints[key] = v.value;
        written[key] = v.writtenMs;
        policies[key] = v.policy == SyncPolicy::Latest ? "latest" : "highest";
    }
    // "values" keeps the layout of the first saves, so older files and tools still read it.
    return documentText({{"format", 1}, {"values", ints}, {"written", written}, {"policies", policies}});
}

// An absent "unlocked" means nothing is unlocked yet and is no error. Names listed twice become
// one entry in the set.
bool parseAchievementsText(const std::string& text, std::set<std::string>& unlocked, std::string& problem) {
    json doc;
    if (!readDocument(text, doc, problem)) return false;
    std::set<std::string> read;
    if (auto it = doc.find("unlocked"); it != doc.end()) {
        if (!it->is_array()) return problem = "\"unlocked\" is " + shortDump(*it) + ", not a list", false;
        for (const json& id : *it) {
            if (!id.is_string() || id.get_ref<const std::string&>().empty())
                return problem = "\"unlocked\" holds " + shortDump(id) + ", not a name", false;
            read.insert(id.get<std::string>());
        }
    }
    unlocked.swap(read);
    return true;
}

std::string achievementsText(const std::set<std::string>& unlocked) {
    return documentText({{"format", 1}, {"unlocked", unlocked}});
}

// --- Best runs ----------------------------------------------------------------------------------

namespace {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kMaxBytesPerFrame = 64;
constexpr std::size_t kMaxZoneName = 200;

// Packs three bytes into 24 bits and writes them as four letters of 6 bits. "Hi" is 72 and 105, so
// n is 0x486900, the indexes are 18, 6 and 36, and the result is "SGk=".
std::string base64(const std::string& bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 = 2 groups, 8 letters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Through uint8_t first, because a plain char of 128 or more may be negative and would set
        // the bits above it.
        std::uint32_t n = static_cast<std::uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= static_cast<std::uint8_t>(bytes[i + 2]);
        out += kBase64[(n >> 18) & 63];
        out += kBase64[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kBase64[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kBase64[n & 63] : '=';
    }
    return out;
}

/// The bytes of a base64 text, or false for anything else (line breaks included).
bool fromBase64(const std::string& text, std::string& bytes) {
    // Groups are always four letters, padding included. Empty text passes and gives no bytes;
    // parseBestRunText refuses that case itself.
    if (text.size() % 4 != 0) return false;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t n = 0;
        int padding = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            char c = text[i + k];
            // strchr also finds the terminating zero of the alphabet, which would make a NUL byte
            // index 64, so NUL is ruled out first.
            const char* at = c ? std::strchr(kBase64, c) : nullptr;
            // Padding counts only as the third or fourth letter of the last group. Anywhere else
            // "=" is not in the alphabet and is refused below.
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                ++padding;
                n <<= 6;
                continue;
            }
            // A letter after padding, as in "QQ=A", is refused too.
            if (!at || padding) return false;
            n = (n << 6) | static_cast<std::uint32_t>(at - kBase64);
        }
        // Each padding letter takes one byte off the group: "SGk=" has one and gives two bytes,
        // "SA==" has two and gives one.
        out += static_cast<char>((n >> 16) & 255);
        if (padding < 2) out += static_cast<char>((n >> 8) & 255);
        if (padding < 1) out += static_cast<char>(n & 255);
    }
    bytes.swap(out);
    return true;
}

}  // namespace

// Fields are read in the order they depend on each other: the bytes per frame before the frames,
// and both before the splits, whose limits come from the run's frame count and seconds. run is
// only replaced once everything has passed.
bool parseBestRunText(const std::string& text, BestRun& run, std::string& problem) {
    json doc;
    if (!readDocument(text, doc, problem)) return false;
    BestRun read;
    auto seconds = doc.find("seconds");
    // The order of the tests matters: get<double> throws on a value that is not a number, so the
    // type is checked first. The frame limit serves as the upper bound for the seconds as well.
    if (seconds == doc.end() || !seconds->is_number() || !std::isfinite(seconds->get<double>()) ||
        seconds->get<double>() <= 0 || seconds->get<double>() > kBestRunMaxFrames)
        return problem = "\"seconds\" is missing or not a time the game keeps", false;
    read.seconds = seconds->get<float>();
    std::int64_t bytesPerFrame = 0;
    auto size = doc.find("bytesPerFrame");
    if (size == doc.end() || !wholeNumber(*size, 1, kMaxBytesPerFrame, bytesPerFrame))
        return problem = "\"bytesPerFrame\" is missing or not within 1..64", false;
    read.bytesPerFrame = static_cast<int>(bytesPerFrame);
    auto frames = doc.find("frames");
    if (frames == doc.end() || !frames->is_string() || !fromBase64(frames->get<std::string>(), read.frames))
        return problem = "\"frames\" is missing or not base64", false;
    // Twelve bytes at 4 per frame are 3 frames, while 13 are refused. The size was checked to be
    // at least 1 above, so the remainder never divides by zero.
    if (read.frames.empty() || read.frames.size() % read.bytesPerFrame != 0 || read.frameCount() > kBestRunMaxFrames)
        return problem = "\"frames\" does not hold whole frames within the longest run kept", false;
    // A run without "splits" is accepted and simply has none.
    if (auto splits = doc.find("splits"); splits != doc.end()) {
        if (!splits->is_array() || splits->size() > kBestRunMaxSplits)
            return problem = "\"splits\" is not a list of at most 256", false;
        for (const json& split : *splits) {
            std::int64_t frame = 0;
            // The contains tests come first because [] on a const object requires the key to be
            // there. A frame may equal the frame count, one past the last frame: with 3 frames, 0
            // to 3 pass. The negated comparisons would also turn away a NaN.
            if (!split.is_object() || !split.contains("zone") || !split["zone"].is_string() ||
                split["zone"].get_ref<const std::string&>().size() > kMaxZoneName || !split.contains("frame") ||
                !wholeNumber(split["frame"], 0, read.frameCount(), frame) || !split.contains("seconds") ||
                !split["seconds"].is_number() || !(split["seconds"].get<double>() >= 0) ||
                !(split["seconds"].get<double>() <= read.seconds))
                return problem = "\"splits\" holds " + shortDump(split) + ", not a zone, a frame and a time of the run", false;
            read.splits.push_back({split["zone"].get<std::string>(), static_cast<int>(frame), split["seconds"].get<float>()});
        }
    }
    run = std::move(read);
    return true;
}

// The frames are raw bytes that need not be valid UTF-8, so they go into the JSON text as base64.
std::string bestRunText(const BestRun& run) {
    json splits = json::array();
    for (const BestRunSplit& split : run.splits)
        splits.push_back({{"zone", split.zone}, {"frame", split.frame}, {"seconds", split.seconds}});
    return documentText({{"format", 1},
                         {"seconds", run.seconds},
                         {"bytesPerFrame", run.bytesPerFrame},
                         {"frames", base64(run.frames)},
                         {"splits", splits}});
}

// --- Faults -------------------------------------------------------------------------------------

namespace {

// Both pointers may stay null: without the first nothing is called after a write, and without the
// second savesRefused takes saving as allowed.
void (*storageWrittenHook)() = nullptr;
bool (*storageWriterCheck)() = nullptr;

// Called after a damaged file has been set aside and at the end of a completed save, not after a
// failed one.
void afterWrite() {
    if (storageWrittenHook) storageWrittenHook();
}

// A static inside the function is built at first use, so the hook can be set or asked for while
// other globals are still being initialised.
StorageFaultHook& faultHook() {
    static StorageFaultHook hook;
    return hook;
}

/// 0 to go on, an errno value to fail with, or kStopDead.
int faultAt(StorageStep step, const std::string& path) {
    // Callers take a positive result as an errno and compare with kStopDead separately, so
    // kStopDead must not be a positive number.
    const StorageFaultHook& hook = faultHook();
    return hook ? hook(step, path) : 0;
}

std::string errorText(int error) { return std::strerror(error); }

// write may take only part of the data, so the loop goes on from where it stopped. An interrupted
// call is repeated; a write of zero bytes counts as failure, or the loop might not end.
bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

/// The folder part of a path ("." when there is none).
std::string folderOf(const std::string& path) {
    // "/a/b" gives "/a", "/b" gives "/" and "b" gives ".".
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// lstat does not follow links, so a link that leads nowhere still counts as a taken name.
bool exists(const std::string& path) {
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0;
}

/// The stem of the temporary names a file's saves use ("progress.json.tmp-").
std::string temporaryStem(const std::string& path) { return path + ".tmp-"; }

/// Creates a new file of a name no one else uses, beside path: created exclusively, so
/// nothing planted under a name (a link to another file, say) is ever opened or written
/// through, and two games saving at once never share a temporary file. The file descriptor
/// (or -1 with errno set) and its name in temp.
int createTemporary(const std::string& path, std::string& temp) {
    // mkostemp overwrites the six X's in place, so the real name is known only after the call.
    // temp is set on success alone, which lets callers use it to decide what to delete.
    std::string name = temporaryStem(path) + "XXXXXX";
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) temp = name;
    return fd;
}

/// A second name for the file at path, made as a hard link under a fresh name beside
/// target; empty (errno set) when the folder takes no links.
std::string linkUnderFreshName(const std::string& path, const std::string& target) {
    // The counter keeps calls within one process apart, the process id keeps games on one computer
    // apart, and the clock digits make a clash with an old leftover unlikely.
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = temporaryStem(target) + std::to_string(::getpid()) + "-" + std::to_string(++counter) + "-" +
                           std::to_string(wallClockMs() % 100000);
        // link never follows or replaces what stands at the new name: taken names fail.
        if (::link(path.c_str(), name.c_str()) == 0) return name;
        // Only a taken name is worth another try. Any other error, such as a file system without
        // links, ends it at once so that keepPrevious can copy instead.
        if (errno != EEXIST) return "";
    }
    errno = EEXIST;
    return "";
}

}  // namespace

// An empty hook turns the faults off again.
void setStorageFaultHook(StorageFaultHook hook) { faultHook() = std::move(hook); }
void setStorageWrittenHook(void (*hook)()) { storageWrittenHook = hook; }
void setStorageWriterCheck(bool (*check)()) { storageWriterCheck = check; }

// --- Folders and files --------------------------------------------------------------------------

std::string escapeControlCharacters(const std::string& text) {
    std::string shown;
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        // Compared as unsigned, because the bytes of a UTF-8 letter may be negative as plain char
        // and would then be escaped as control characters.
        if (u >= 0x20 && u != 0x7f) shown += c;
        else if (c == '\n') shown += "\\n";
        else if (c == '\t') shown += "\\t";
        else if (c == '\r') shown += "\\r";
        else {
            // The longest result is a backslash, an x, two hex digits and the terminator, 5 of the
            // 8 bytes.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", u);
            shown += escaped;
        }
    }
    return shown;
}

// Log lines pass through here so that a path or a name holding a line break stays on one line.
void StorageFolder::say(const std::string& line) { log_.info(escapeControlCharacters(line)); }

// While the flag stands, further failures stay silent, so a full disk does not fill the log with
// one line per save.
void StorageFolder::reportSaveFailure(const std::string& path, const std::string& error) {
    if (failureReported_) return;
    failureReported_ = true;
    say("Storage: cannot save " + path + " (" + error +
              "); playing on, changes are kept until the game closes and saving is tried again at each save");
}

// Logs when the folder goes missing, not at each later call. Finding it again clears the flag, so
// a folder that disappears twice is reported twice.
bool StorageFolder::checkPresent(const std::string& what) {
    if (isDirectory(dir_)) {
        missingReported_ = false;
        return true;
    }
    if (!missingReported_) say("Storage: the " + what + " " + dir_ + " is not there (or not a folder); playing on from this computer's copy");
    missingReported_ = true;
    return false;
}

void StorageFolder::reportLockTimeout(const std::string& path) {
    if (lockTimeoutReported_) return;
    lockTimeoutReported_ = true;
    say("Storage: another game has held " + path + " for more than " + std::to_string(kLockWaitMs / 1000) +
              " s; saving without waiting for it");
}

// Waits for an exclusive lock for a limited time. It does not throw or report failure to its
// caller: without a lock held() is simply false, and the stores go on reading and saving. A null
// folder, as when no sync folder is set, takes no lock.
StorageLock::StorageLock(StorageFolder* folder) {
    if (!folder) return;
    std::string path = folder->dir() + "/saves.lock";
    // Never through a link, never a pipe or device in its place.
    const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | flags, 0600);
    if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | flags);  // a read-only folder: a lock all the same
    if (fd < 0) return;
    struct stat st{};
    // Asks the open descriptor and not the path, so what is checked is exactly what gets locked.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    // Tries without blocking and sleeps in between, since a blocking flock has no time limit. At 2
    // ms a turn, 2000 ms allow about 1000 tries.
    for (int waited = 0; ::flock(fd, LOCK_EX | LOCK_NB) != 0; waited += kLockPollMs) {
        // A lock held elsewhere and an interrupted call are tried again until the time is up. Any
        // other error, such as a file system without locks, gives up at once and without a log
        // line.
        if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= kLockWaitMs) {
            if (errno == EWOULDBLOCK) folder->reportLockTimeout(path);
            ::close(fd);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kLockPollMs));
    }
    // Set only with the lock in hand, so the destructor has nothing to close on the early returns
    // above.
    fd_ = fd;
}

StorageLock::~StorageLock() {
    if (fd_ >= 0) ::close(fd_);  // closing lets go of the lock
}

// Each member is built from the one before it, so the class has to declare folder_, path_ and
// previousPath_ in this order. The folder pointer must not be null.
StorageFile::StorageFile(std::shared_ptr<StorageFolder> folder, const std::string& name)
    : folder_(std::move(folder)), path_(folder_->dir() + "/" + name), previousPath_(path_ + ".previous") {}

// Whole lines are compared, so a different error on the same file is still logged.
void StorageFile::logOnce(const std::string& line) {
    // A file read at every save says what is wrong with it once, until a save goes through.
    if (!saidLines_.insert(line).second) return;
    folder_->say(line);
}

// Sorts what can go wrong into two groups that load treats differently. Damaged means the contents
// or the kind of thing found are known to be wrong, so it may be moved away; Unreadable means the
// contents are unknown and may be good, so the file must stay.
StorageFile::Read StorageFile::readAndCheck(const std::string& path, const Parser& parse, std::string& problem) {
    if (int fault = faultAt(StorageStep::Read, path); fault > 0) return problem = errorText(fault), Read::Unreadable;
    std::string text;
    int error = 0;
    switch (readPlainFile(path, kMaxFileBytes, text, error)) {
        case FileRead::Ok: return parse(text, problem) ? Read::Ok : Read::Damaged;
        case FileRead::Missing: return Read::Missing;
        case FileRead::Folder: return problem = "a folder stands in its place", Read::Damaged;
        case FileRead::NotRegular: return problem = "it is not a plain file", Read::Damaged;
        case FileRead::TooLarge: return problem = "larger than the game ever writes", Read::Damaged;
        case FileRead::Failed: break;
    }
    return problem = errorText(error), Read::Unreadable;
}

// Renames the file to a name with the UTC time in it and returns that name, or returns an empty
// string with error filled in. The bytes themselves are not changed.
std::string StorageFile::setAside(const std::string& path, std::string& error) {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::gmtime_r(&now, &parts);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &parts);
    std::string aside = path + ".damaged-" + stamp;
    // The stamp is only exact to the second and rename would replace an existing file, so a second
    // one within that second gets "-2", the next "-3".
    for (int n = 2; exists(aside); ++n) aside = path + ".damaged-" + stamp + "-" + std::to_string(n);
    int fault = faultAt(StorageStep::SetAside, path);
    if (fault > 0 || (fault == 0 && std::rename(path.c_str(), aside.c_str()) != 0)) {
        error = errorText(fault > 0 ? fault : errno);
        return "";
    }
    afterWrite();
    return aside;
}

// Reads the main file and turns to the previous copy only when the main one is damaged or
// unreadable; a missing main file is reported as Missing without looking further. parse may run
// twice, so it must leave its results unchanged when it fails, as the parse functions above do.
StorageFile::State StorageFile::load(const Parser& parse) {
    // Decided afresh at each load, so a file that could not be read once can be saved again after
    // it has been repaired. save and keepPrevious go by these flags, so a load has to come before
    // them.
    leaveAlone_ = leavePreviousAlone_ = false;
    std::string problem;
    Read main = readAndCheck(path_, parse, problem);
    if (main == Read::Missing) return State::Missing;
    if (main == Read::Ok) return State::Loaded;

    // The main file is no good: see first what the previous copy holds, to say where we go on from.
    std::string previousProblem;
    // A good previous copy also fills the caller's values here, through parse.
    Read previous = readAndCheck(previousPath_, parse, previousProblem);
    std::string goingOn = previous == Read::Ok ? "going on from the previous copy " + previousPath_ : "going on from the defaults";
    if (main == Read::Unreadable) {
        // Its contents may be perfectly good, for instance when only the permissions are wrong, so
        // save must not replace it.
        leaveAlone_ = true;
        logOnce("Storage: cannot read " + path_ + " (" + problem + "); it is left as it is and nothing is saved over it; " + goingOn);
    } else {
        std::string error;
        std::string aside = setAside(path_, error);
        if (aside.empty()) {
            leaveAlone_ = true;
            logOnce("Storage: " + path_ + " is damaged (" + problem + ") and could not be set aside (" + error +
                    "); it is left as it is and nothing is saved over it; " + goingOn);
        } else {
            logOnce("Storage: " + path_ + " is damaged (" + problem + "); kept as " + aside + "; " + goingOn);
        }
    }
    if (previous == Read::Damaged) {
        std::string error;
        std::string aside = setAside(previousPath_, error);
        // Keeps keepPrevious from replacing a damaged copy that could not be moved away.
        if (aside.empty()) leavePreviousAlone_ = true;
        folder_->say("Storage: " + previousPath_ + " is damaged too (" + previousProblem + "); " +
                            (aside.empty() ? "it could not be set aside (" + error + ") and is left as it is" : "kept as " + aside));
    } else if (previous == Read::Unreadable) {
        leavePreviousAlone_ = true;
    }
    // If the main file was set aside, the next save finds nothing under its name to keep, so the
    // good previous copy survives that save.
    if (previous == Read::Ok) return State::LoadedPrevious;
    return main == Read::Unreadable ? State::Unreadable : State::Damaged;
}

// Deletes temporary files that interrupted saves left behind. The stores call it only while
// holding the folder's lock.
void StorageFile::removeLeftovers() {
    const std::string folder = folderOf(path_);
    // The previous copy has temporary names of its own, "x.previous.tmp-", which do not start with
    // the main file's stem "x.tmp-".
    const std::string stems[] = {temporaryStem(path_), temporaryStem(previousPath_)};
    DIR* d = ::opendir(folder.c_str());
    if (!d) return;
    // A save may go on without the lock after a timeout, so a recent temporary file could still be
    // in use; an hour is far beyond any save.
    const std::time_t anHourAgo = std::time(nullptr) - 3600;
    while (dirent* entry = ::readdir(d)) {
        std::string path = folder + "/" + entry->d_name;
        bool ours = false;
        for (const std::string& stem : stems) ours = ours || path.compare(0, stem.size(), stem) == 0;
        struct stat st{};
        // Never a link or anything else someone put there under such a name.
        if (ours && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_mtime <= anHourAgo)
            ::unlink(path.c_str());
    }
    ::closedir(d);
}

// Puts the current main file under the previous name before save replaces it. Failure is not
// reported: the older previous copy then stays, and the save goes on.
void StorageFile::keepPrevious() {
    // A hard link keeps the old file under its second name without a moment where the main
    // name is missing; where links are not supported the old bytes are copied.
    struct stat st{};
    // Without a main file there is nothing to keep, as on the first save or after a damaged file
    // was set aside.
    if (leavePreviousAlone_ || ::stat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    std::string temp = linkUnderFreshName(path_, previousPath_);
    if (temp.empty()) {
        int in = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (in < 0) return;
        int out = createTemporary(previousPath_, temp);
        bool ok = out >= 0;
        char buffer[8192];
        for (ssize_t n; ok && (n = ::read(in, buffer, sizeof buffer)) > 0;) ok = writeAll(out, buffer, static_cast<std::size_t>(n));
        // Flushed before the rename, so that after a power cut the previous name does not lead to
        // a file whose bytes were not yet on the disk.
        ok = ok && ::fsync(out) == 0;
        if (out >= 0) ::close(out);
        ::close(in);
        if (!ok) {
            if (out >= 0) ::unlink(temp.c_str());
            return;
        }
    }
    // rename replaces the old previous copy in one step, so that name is not missing in between.
    std::rename(temp.c_str(), previousPath_.c_str());
    // Gone after a rename, unless the previous copy was that very file already (a rename
    // between two names of one file does nothing): the name is ours either way.
    ::unlink(temp.c_str());
}

// Writes the text to a temporary file, flushes it, keeps the old file as the previous copy and
// then renames the new one into place. Until that rename the main file is untouched, so a failure
// at any earlier step loses only the new text. True means the rename was done.
bool StorageFile::save(const std::string& text) {
    if (leaveAlone_) {
        logOnce("Storage: not saving over " + path_ + ", which is left as it was found");
        return false;
    }
    std::string temp;  // empty until this save has made its own
    // The error is passed in by value because close and unlink may change errno before it is
    // reported. -1 stands for no open file.
    auto fail = [&](int error, int fd) {
        if (fd >= 0) ::close(fd);
        if (!temp.empty()) ::unlink(temp.c_str());
        folder_->reportSaveFailure(path_, errorText(error));
        return false;
    };

    int fault = faultAt(StorageStep::WriteTemporary, temporaryStem(path_));
    if (fault > 0) return fail(fault, -1);
    int fd = createTemporary(path_, temp);
    if (fd < 0) return fail(errno, -1);
    // The new file takes the place of the old one with its permissions (a file the player made
    // read-only stays read-only) and, for a game run as root, its owner.
    struct stat old{};
    if (::lstat(path_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Only root may give a file away; an ordinary player's file is theirs already.
        }
        ::fchmod(fd, old.st_mode & 0777);
    }
    // Acts as if the game were killed while writing: half the text is left in the temporary file,
    // with no cleanup and no log line.
    if (fault == kStopDead) {
        writeAll(fd, text.data(), text.size() / 2);
        ::close(fd);
        return false;
    }
    // A write of zero bytes counts as failure without setting errno, so EIO fills in when errno is
    // 0.
    if (!writeAll(fd, text.data(), text.size())) return fail(errno ? errno : EIO, fd);

    fault = faultAt(StorageStep::FlushTemporary, temp);
    if (fault == kStopDead) {
        ::close(fd);
        return false;
    }
    if (fault > 0) return fail(fault, fd);
    // The bytes must be on the disk before the rename; otherwise a crash could leave the main name
    // on an empty or partial file.
    if (::fsync(fd) != 0) return fail(errno, fd);
    // -1 here because the descriptor must not be closed a second time, even after a failed close.
    if (::close(fd) != 0) return fail(errno, -1);

    fault = faultAt(StorageStep::KeepPrevious, previousPath_);
    if (fault == kStopDead) return false;
    if (fault == 0) keepPrevious();  // the save goes on without a previous copy if this fails

    fault = faultAt(StorageStep::Replace, path_);
    if (fault == kStopDead) return false;
    if (fault > 0) return fail(fault, -1);
    // Replaces the main file in one step: a reader sees either the whole old text or the whole new
    // one.
    if (std::rename(temp.c_str(), path_.c_str()) != 0) return fail(errno, -1);

    fault = faultAt(StorageStep::FlushFolder, folder_->dir());
    if (fault == kStopDead) return false;
    // From here on the new text is in place, so a fault at this step only skips the flush and the
    // save still counts as done.
    if (fault == 0) {
        int dir = ::open(folderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);  // some file systems cannot flush a folder; the rename is done either way
            ::close(dir);
        }
    }
    folder_->reportSaveSuccess();
    saidLines_.clear();
    afterWrite();
    return true;
}

// --- Preferences -------------------------------------------------------------------------------

FilePreferences::FilePreferences(std::string dir, Log& log)
    : FilePreferences(std::make_shared<StorageFolder>(std::move(dir), log)) {}

// folder is copied into folder_ and then moved into file_, so folder_ has to be declared first;
// the other way round it would be left empty. The lock is held until the first read is over.
FilePreferences::FilePreferences(std::shared_ptr<StorageFolder> folder)
    : folder_(folder), file_(std::move(folder), "preferences.json") {
    StorageLock lock(folder_.get());
    read();
}

// Takes the file as the base and lays the keys changed in this run over it. With volume 3 and
// music 5 on disk and volume set to 7 here, the result is volume 7 and music 5. If the file is
// missing the base is empty, and only the keys changed here remain.
void FilePreferences::read() {
    std::map<std::string, int> values;
    std::map<std::string, std::string> texts;
    StorageFile::State state = file_.load([&](const std::string& text, std::string& problem) {
        return parsePreferencesText(text, values, texts, problem);
    });
    // A file gone bad since it was read takes nothing away from the settings in play.
    if (state == StorageFile::State::Damaged || state == StorageFile::State::Unreadable) return;
    for (const std::string& key : changedValues_) {
        auto it = values_.find(key);
        if (it == values_.end()) values.erase(key);
        else values[key] = it->second;
    }
    for (const std::string& key : changedTexts_) {
        auto it = texts_.find(key);
        // setText removes a text that is set to empty, so a changed key without an entry has to be
        // removed from the file's version too, or the old text would come back.
        if (it == texts_.end()) texts.erase(key);
        else texts[key] = it->second;
    }
    values_.swap(values);
    texts_.swap(texts);
}

int FilePreferences::getInt(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

// The new value and its mark in changedValues_ must both be in place before save, which reads the
// file again and would otherwise bring back the old value. Setting the value already held writes
// nothing.
void FilePreferences::setInt(const std::string& key, int value) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == value) return;
    values_[key] = value;
    changedValues_.insert(key);
    save();
}

std::string FilePreferences::getText(const std::string& key, const std::string& fallback) const {
    auto it = texts_.find(key);
    return it == texts_.end() ? fallback : it->second;
}

// An empty text and an absent one are the same here: setting "" removes the entry, and doing so
// for a key that is not there saves nothing.
void FilePreferences::setText(const std::string& key, const std::string& value) {
    if (getText(key, "") == value) return;
    if (value.empty()) texts_.erase(key);
    else texts_[key] = value;
    changedTexts_.insert(key);
    save();
}

// One lock covers both the read and the write, so another game cannot save in between and have its
// change overwritten. Without the lock the save still goes ahead, but leftovers are not touched.
void FilePreferences::save() {
    StorageLock lock(folder_.get());
    if (lock.held()) file_.removeLeftovers();
    read();  // another game on the folder may have changed other settings
    file_.save(preferencesText(values_, texts_));
}

// --- Synchronised store -------------------------------------------------------------------------

FileCloudStore::FileCloudStore(std::string dir, Log& log)
    : FileCloudStore(std::make_shared<StorageFolder>(std::move(dir), log), nullptr) {}

// Either folder argument is used for more than one member, so deviceFolder_ must be initialised
// before device_ moves the pointer on. cloud may be null; device may not. Without a clock the wall
// clock is used.
FileCloudStore::FileCloudStore(std::shared_ptr<StorageFolder> device, std::shared_ptr<StorageFolder> cloud, StoreClock clock)
    : deviceFolder_(device), device_(std::move(device), "progress.json"), cloudFolder_(std::move(cloud)),
      clock_(clock ? clock : wallClockMs) {
    // Device first, then sync folder, as in save: two games taking them in opposite orders would
    // hold each other up until the time limit.
    StorageLock deviceLock(deviceFolder_.get()), cloudLock(cloudFolder_.get());
    pullDevice();
    if (cloudFolder_) cloud_ = std::make_unique<StorageFile>(cloudFolder_, "progress.json");
    // Taken after the device file is in and before the sync folder is read, so the comparison
    // below shows only what the sync folder changed.
    StoreValues before = values_;
    // The notification arrives at the next frame start, once the scene's listeners are there.
    queueLoadComplete(cloud_ && pullCloud());
    // What the sync folder brought stays on this computer, even if the folder is gone later.
    if (values_ != before && device_.writable()) device_.save(storeText(values_));
}

// Merges instead of replacing, so progress not saved yet stays in play. After a failed load onDisk
// is still empty, which is why the state needs no check.
void FileCloudStore::pullDevice() {
    StoreValues onDisk;
    device_.load([&](const std::string& text, std::string& problem) { return parseStoreText(text, onDisk, problem); });
    mergeStoreValues(values_, onDisk);
}

// True when the sync folder could be used, even if it holds no file yet. cloud_ must exist by now;
// both callers test it first.
bool FileCloudStore::pullCloud() {
    if (!cloudFolder_->checkPresent("sync folder")) return false;
    StoreValues theirs;
    StorageFile::State state =
        cloud_->load([&](const std::string& text, std::string& problem) { return parseStoreText(text, theirs, problem); });
    if (state == StorageFile::State::Damaged || state == StorageFile::State::Unreadable) return false;
    mergeStoreValues(values_, theirs);  // empty when there is no cloud copy yet
    return true;
}

int FileCloudStore::get(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second.value;
}

// Changes memory only; nothing reaches the disk before save. A key not stored yet is judged
// against fallback. When the write is refused the value and its time stay, but an existing key
// still takes on the new policy.
bool FileCloudStore::write(const std::string& key, int value, SyncPolicy policy, int fallback) {
    auto it = values_.find(key);
    if (!acceptsWrite(policy, it == values_.end() ? fallback : it->second.value, value)) {
        if (it != values_.end()) it->second.policy = policy;
        return false;
    }
    // The time is stored with the value because the merge of two copies works on whole entries,
    // time and policy included.
    values_[key] = {value, clock_(), policy};
    return true;
}

// Merges both folders into memory first and then writes the same text to each, so after a full
// save the two copies agree.
void FileCloudStore::save() {
    StorageLock deviceLock(deviceFolder_.get()), cloudLock(cloudFolder_.get());
    if (deviceLock.held()) device_.removeLeftovers();
    if (cloud_ && cloudLock.held()) cloud_->removeLeftovers();
    pullDevice();             // another game on this computer may have saved since
    if (cloud_) pullCloud();  // and another computer there
    std::string text = storeText(values_);
    // The result is not looked at: a device that cannot be written does not stop the copy to the
    // sync folder.
    device_.save(text);
    // A sync folder that is gone is skipped, so that it is not reported as a failed save on top of
    // the line from checkPresent.
    if (cloud_ && isDirectory(cloudFolder_->dir()) && cloud_->writable()) cloud_->save(text);
}

// Refused when the device file has to be left alone, or when a check is installed and says no. The
// sync folder plays no part.
bool FileCloudStore::savesRefused() const { return !device_.writable() || (storageWriterCheck && !storageWriterCheck()); }

// --- Achievements -------------------------------------------------------------------------------

FileAchievements::FileAchievements(std::string dir, Log& log)
    : FileAchievements(std::make_shared<StorageFolder>(std::move(dir), log), nullptr) {}

FileAchievements::FileAchievements(std::shared_ptr<StorageFolder> device, std::shared_ptr<StorageFolder> cloud)
    : deviceFolder_(device), device_(std::move(device), "achievements.json"), cloudFolder_(std::move(cloud)) {
    StorageLock deviceLock(deviceFolder_.get()), cloudLock(cloudFolder_.get());
    pullDevice();
    if (cloudFolder_) {
        cloud_ = std::make_unique<StorageFile>(cloudFolder_, "achievements.json");
        // Pulling only adds names, so comparing sizes is enough to see whether the sync folder
        // brought something new to keep on this computer.
        std::size_t before = unlocked_.size();
        pullCloud();
        if (unlocked_.size() != before && device_.writable()) device_.save(achievementsText(unlocked_));
    }
}

// A union with the file, so no merge takes an achievement away; a damaged or missing file adds
// nothing.
void FileAchievements::pullDevice() {
    std::set<std::string> onDisk;
    device_.load([&](const std::string& text, std::string& problem) { return parseAchievementsText(text, onDisk, problem); });
    unlocked_.insert(onDisk.begin(), onDisk.end());  // unlocked by another game here: announced there
}

void FileAchievements::pullCloud() {
    if (!cloudFolder_->checkPresent("sync folder")) return;
    std::set<std::string> theirs;
    cloud_->load([&](const std::string& text, std::string& problem) { return parseAchievementsText(text, theirs, problem); });
    unlocked_.insert(theirs.begin(), theirs.end());  // unlocked on another computer: not announced here
}

// True only when the achievement is new after both folders have been read. This first test spares
// the locks and the disk for one already known.
bool FileAchievements::unlock(const std::string& id) {
    if (unlocked_.count(id)) return false;
    StorageLock deviceLock(deviceFolder_.get()), cloudLock(cloudFolder_.get());
    if (deviceLock.held()) device_.removeLeftovers();
    if (cloud_ && cloudLock.held()) cloud_->removeLeftovers();
    pullDevice();
    if (cloud_) pullCloud();
    // Asked again after the merge: another game may have unlocked it meanwhile, and then it is
    // neither announced nor saved here.
    if (!unlocked_.insert(id).second) return false;
    // Comes before the saves, whose results are not looked at, so the player sees the unlock even
    // when the disk refuses it.
    announce(id);
    std::string text = achievementsText(unlocked_);
    device_.save(text);
    if (cloud_ && isDirectory(cloudFolder_->dir()) && cloud_->writable()) cloud_->save(text);
    return true;
}

// --- Best runs ----------------------------------------------------------------------------------

FileBestRuns::FileBestRuns(std::shared_ptr<StorageFolder> folder) : folder_(std::move(folder)) {}

// At least two digits: level 3 gives "best_run_03.json" and level 120 "best_run_120.json". The
// longest int still fits the 32 bytes.
std::string FileBestRuns::fileName(int level) {
    char name[32];
    std::snprintf(name, sizeof name, "best_run_%02d.json", level);
    return name;
}

// Makes the file object at first use and keeps it, so its flags and the lines already logged last
// from call to call. The map holds pointers, so the returned reference stays good when other
// levels are added.
StorageFile& FileBestRuns::file(int level) {
    std::unique_ptr<StorageFile>& file = files_[level];
    if (!file) file = std::make_unique<StorageFile>(folder_, fileName(level));
    return *file;
}

// Needs the lock even for reading, since load may set a damaged file aside. run is left as it was
// when false is returned.
bool FileBestRuns::find(int level, BestRun& run) {
    StorageLock lock(folder_.get());
    BestRun read;
    StorageFile::State state =
        file(level).load([&](const std::string& text, std::string& problem) { return parseBestRunText(text, read, problem); });
    if (state != StorageFile::State::Loaded && state != StorageFile::State::LoadedPrevious) return false;
    run = std::move(read);
    return true;
}

bool FileBestRuns::offer(int level, const BestRun& run) {
    // Written as !(seconds > 0) so that NaN is refused along with zero and negative times.
    if (run.frameCount() <= 0 || run.frameCount() > kBestRunMaxFrames || !(run.seconds > 0)) return false;
    StorageLock lock(folder_.get());
    BestRun stored;
    StorageFile& f = file(level);
    // Read again under the lock at each offer, so a better run saved by another game in the
    // meantime is not overwritten.
    StorageFile::State state =
        f.load([&](const std::string& text, std::string& problem) { return parseBestRunText(text, stored, problem); });
    bool haveStored = state == StorageFile::State::Loaded || state == StorageFile::State::LoadedPrevious;
    // A tie keeps the stored run: 42.5 against 42.5 saves nothing. Without a usable stored run,
    // any run that passed the first test is taken.
    if (haveStored && stored.seconds <= run.seconds) return false;
    // Asked after the load above, which is what decides whether the file may be replaced.
    if (!f.writable()) return false;
    return f.save(bestRunText(run));
}

}  // namespace ht
