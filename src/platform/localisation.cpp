/*
 * Holds the term tables and the chosen language, and prepares right-to-left text for drawing from
 * left to right. loadTables fills languages_ from JSON files, and setLanguageCode turns the wanted
 * code into current_, an index into that list, through which the lookups go. Whatever changes
 * languages_ must therefore call setLanguageCode afterwards. Saved and system languages are
 * matched against the loaded tables, so loading comes before attachPreferences and
 * followSystemLanguages. Text for display goes from term through decoding, line breaking and
 * reordering back to UTF-8.
 */
#include "platform/localisation.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

#include "platform/services.hpp"
#include "platform/storage.hpp"

namespace ht {

namespace {

constexpr const char* kLanguagePreference = "language";
/// Term tables are small; a bigger file is not one of ours.
constexpr std::streamoff kMaxTableBytes = 1 << 20;

}  // namespace

// --- UTF-8 ----------------------------------------------------------------------------------------

namespace {

/// Calls emit with each code point of text; a byte that starts no valid sequence stands for itself.
template <class Emit>
void forEachCodePoint(std::string_view text, Emit emit) {
    for (size_t i = 0; i < text.size();) {
        auto b = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many continuation bytes follow, and each of those adds six bits.
        // For C3 A9, extra is 1 and cp starts as 3; (3 << 6) | 0x29 gives 0xE9, "é".
        int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        char32_t cp = extra == 3 ? b & 0x07 : extra == 2 ? b & 0x0F : extra == 1 ? b & 0x1F : b;
        bool ok = true;
        for (int k = 1; ok && k <= extra; ++k) {
            if (i + static_cast<size_t>(k) >= text.size()) {
                ok = false;
                break;
            }
            auto c = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((c & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (c & 0x3F);
        }
        // Only the lead byte is used up, so the bytes after it are tried afresh: C3 41 gives
        // U+00C3 and then 'A'. i grows on both paths, so the loop ends on broken text too.
        if (!ok) {
            emit(static_cast<char32_t>(b));
            ++i;
            continue;
        }
        emit(cp);
        i += static_cast<size_t>(extra) + 1;
    }
}

}  // namespace

void decodeUtf8Into(std::string_view text, std::u32string& out) {
    out.clear();
    // A code point takes at least one byte, so the byte count is room enough.
    out.reserve(text.size());
    forEachCodePoint(text, [&out](char32_t c) { out.push_back(c); });
}

std::u32string decodeUtf8(std::string_view text) {
    std::u32string out;
    decodeUtf8Into(text, out);
    return out;
}

size_t utf8Length(std::string_view text) {
    // Counts with the decoder itself, so the result equals the size of decodeUtf8's string even
    // for broken bytes.
    size_t count = 0;
    forEachCodePoint(text, [&count](char32_t) { ++count; });
    return count;
}

namespace {

void encode(char32_t cp, std::string& out) {
    // The reverse of the decoder for valid text: U+05D0 becomes D7 90. A broken byte does not come
    // back as it was: FF was decoded as U+00FF and is written as C3 BF.
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string encode(const std::u32string& text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char32_t cp : text) encode(cp, out);
    return out;
}

// --- Direction --------------------------------------------------------------------------------------

enum class Direction { RightToLeft, LeftToRight, Neutral };

Direction directionOf(char32_t cp) {
    // Hebrew, Arabic and the scripts between them, then the two blocks of presentation forms.
    if ((cp >= 0x0590 && cp <= 0x08FF) || (cp >= 0xFB1D && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFF))
        return Direction::RightToLeft;
    // Has to come before the next test, which would make ASCII letters and digits neutral. Digits
    // count as left to right so that a number keeps its reading order inside right-to-left text.
    if ((cp >= '0' && cp <= '9') || (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z')) return Direction::LeftToRight;
    // What is left below 0xC0 is spaces, punctuation and signs; 0xD7 and 0xF7 are the × and ÷ that
    // sit among the accented Latin letters.
    if (cp < 0xC0 || cp == 0xD7 || cp == 0xF7 || (cp >= 0x2000 && cp <= 0x206F)) return Direction::Neutral;
    return Direction::LeftToRight;
}

char32_t mirrored(char32_t cp) {
    switch (cp) {
        case '(': return ')';
        case ')': return '(';
        case '[': return ']';
        case ']': return '[';
        case '{': return '}';
        case '}': return '{';
        case '<': return '>';
        case '>': return '<';
        default: return cp;
    }
}

/// One line in visual order for a right-to-left paragraph.
std::u32string visualOrder(const std::u32string& line) {
    const size_t n = line.size();
    // Neutrals take the direction of their neighbours when both sides agree on left to right;
    // anything else (and the line's ends) follows the paragraph: right to left.
    std::vector<bool> leftToRight(n, false);
    for (size_t i = 0; i < n;) {
        Direction d = directionOf(line[i]);
        if (d != Direction::Neutral) {
            leftToRight[i] = d == Direction::LeftToRight;
            ++i;
            continue;
        }
        // A run of neutrals is decided as a whole. The space in "AB 12" has left-to-right text on
        // both sides and stays inside that stretch; a space between a Hebrew letter and "12" goes
        // with the paragraph.
        size_t end = i;
        while (end < n && directionOf(line[end]) == Direction::Neutral) ++end;
        bool before = i > 0 && directionOf(line[i - 1]) == Direction::LeftToRight;
        bool after = end < n && directionOf(line[end]) == Direction::LeftToRight;
        for (size_t k = i; k < end; ++k) leftToRight[k] = before && after;
        i = end;
    }
    // The line and its flags are reversed together, then the left-to-right stretches are turned
    // back. With X and Y as right-to-left letters, "XY 12" becomes "21 YX" and then "12 YX".
    std::u32string out(line.rbegin(), line.rend());
    std::vector<bool> ltr(leftToRight.rbegin(), leftToRight.rend());
    for (size_t i = 0; i < n;) {
        if (!ltr[i]) {
            // Reversal moves an opening bracket to the right of what it encloses, so it must be
            // swapped to keep facing inwards. Brackets inside left-to-right stretches are turned
            // back below and keep their shape.
            out[i] = mirrored(out[i]);
            ++i;
            continue;
        }
        size_t end = i;
        while (end < n && ltr[end]) ++end;
        std::reverse(out.begin() + static_cast<std::ptrdiff_t>(i), out.begin() + static_cast<std::ptrdiff_t>(end));
        i = end;
    }
    return out;
}

/// Greedy breaking at spaces into lines of at most maxLength code points.
std::vector<std::u32string> breakLines(const std::u32string& paragraph, int maxLength) {
    // Without a limit the paragraph is returned untouched, repeated spaces included; the wrapping
    // below reduces these to one and drops those at the ends.
    if (maxLength <= 0) return {paragraph};
    std::vector<std::u32string> lines;
    std::u32string line;
    size_t i = 0;
    while (i <= paragraph.size()) {
        size_t end = paragraph.find(U' ', i);
        if (end == std::u32string::npos) end = paragraph.size();
        std::u32string word = paragraph.substr(i, end - i);
        if (!word.empty()) {
            // The 1 is the joining space: at a limit of 7, "one two" fits (3 + 1 + 3) and a
            // further "six" starts a new line. A word longer than the limit is not split but gets
            // a line to itself, and the test for an empty line keeps a blank one from going before
            // it.
            if (!line.empty() && line.size() + 1 + word.size() > static_cast<size_t>(maxLength)) {
                lines.push_back(line);
                line.clear();
            }
            if (!line.empty()) line.push_back(U' ');
            line += word;
        }
        i = end + 1;
    }
    // Also pushed when empty, so an empty paragraph gives one empty line and blank lines in a text
    // survive.
    lines.push_back(line);
    return lines;
}

bool readTable(const std::string& path, nlohmann::json& out, std::string& problem) {
    // Opened at the end so that tellg gives the size before anything is read; seekg then goes back
    // to the start.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        problem = "cannot be read";
        return false;
    }
    if (in.tellg() > kMaxTableBytes) {
        problem = "is larger than a term table can be";
        return false;
    }
    in.seekg(0);
    std::stringstream text;
    text << in.rdbuf();
    // The last argument turns exceptions off: malformed text gives a discarded value, which the
    // next test catches. The problem texts have no subject because the callers put the file's name
    // in front.
    out = nlohmann::json::parse(text.str(), nullptr, false);
    if (out.is_discarded() || !out.is_object()) {
        problem = "is not a JSON object";
        return false;
    }
    return true;
}

}  // namespace

// --- The service ----------------------------------------------------------------------------------

void Localisation::setLanguageCode(std::string code) {
    // The code is kept even when no loaded table has it: current_ is then -1, and a later
    // loadTables can still find it. The parameter is a copy, so passing languageCode_ itself is
    // fine. If two tables share a code, the last one wins.
    languageCode_ = code.empty() ? "en" : std::move(code);
    current_ = -1;
    for (size_t i = 0; i < languages_.size(); ++i)
        if (languages_[i].code == languageCode_) current_ = static_cast<int>(i);
}

void Localisation::loadTables(const std::string& contentDir, Log& log) {
    // From here current_ may point past the list, so the early returns below call setLanguageCode
    // too. Pointers that current() gave out earlier no longer hold.
    languages_.clear();
    const std::string dir = contentDir + "/lang/";
    if (!std::ifstream(dir + "languages.json")) {
        // A content folder without languages (a test's): terms are their keys.
        setLanguageCode(languageCode_);
        return;
    }
    nlohmann::json index;
    std::string problem;
    if (!readTable(dir + "languages.json", index, problem) || !index.contains("languages") ||
        !index["languages"].is_array()) {
        // An empty problem means the file was read as an object but had no "languages" array.
        log.info("Localisation: content/lang/languages.json " + (problem.empty() ? "has no list of languages" : problem));
        setLanguageCode(languageCode_);
        return;
    }
    // A bad entry is left out without stopping the others. The order of the index matters: the
    // first language that loads is the one term falls back to.
    for (const nlohmann::json& entry : index["languages"]) {
        if (!entry.is_string()) continue;
        std::string code = entry.get<std::string>();
        // Codes name files: letters, digits and '-' only, so no entry reaches outside lang/.
        if (code.empty() || code.size() > 16 ||
            code.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-") != std::string::npos) {
            log.info("Localisation: \"" + code.substr(0, 20) + "\" is not a language code; left out");
            continue;
        }
        nlohmann::json table;
        if (!readTable(dir + code + ".json", table, problem)) {
            log.info("Localisation: content/lang/" + code + ".json " + problem + "; left out");
            continue;
        }
        Language language;
        language.code = code;
        language.name = table.value("name", "");
        language.rightToLeft = table.value("rightToLeft", false);
        if (language.name.empty() || !table.contains("terms") || !table["terms"].is_object()) {
            log.info("Localisation: content/lang/" + code + ".json needs \"name\" and \"terms\"; left out");
            continue;
        }
        // Values that are not strings are passed over, so their keys count as missing and are
        // looked up in the fallback language.
        for (const auto& [key, value] : table["terms"].items())
            if (value.is_string()) language.terms.emplace(key, value.get<std::string>());
        languages_.push_back(std::move(language));
    }
    setLanguageCode(languageCode_);
}

const Language* Localisation::current() const {
    return current_ >= 0 ? &languages_[static_cast<size_t>(current_)] : nullptr;
}

const std::string& Localisation::currentLanguage() const {
    // Static, because the function returns a reference that has to outlive the call.
    static const std::string none;
    const Language* language = current();
    return language ? language->name : none;
}

bool Localisation::setCurrentLanguage(std::string_view name) {
    for (const Language& language : languages_)
        if (language.name == name) {
            // The match is by the table's name, but the code is what gets saved, since
            // attachPreferences and followSystemLanguages compare codes. An unknown name changes
            // neither the language nor the preference.
            setLanguageCode(language.code);
            if (preferences_) preferences_->setText(kLanguagePreference, language.code);
            return true;
        }
    return false;
}

bool Localisation::isRightToLeft() const {
    const Language* language = current();
    return language && language->rightToLeft;
}

bool Localisation::hasTerm(std::string_view key) const {
    const Language* language = current();
    // Looks in the current language only, not in the fallback; termForDisplay depends on that.
    return language && language->terms.find(key) != language->terms.end();
}

std::string Localisation::term(std::string_view key) const {
    // Tries the current language, then the first one loaded, and at last returns the key itself,
    // so a missing term shows up as its key.
    if (const Language* language = current()) {
        auto found = language->terms.find(key);
        if (found != language->terms.end()) return found->second;
    }
    if (!languages_.empty()) {
        auto found = languages_.front().terms.find(key);
        if (found != languages_.front().terms.end()) return found->second;
    }
    return std::string(key);
}

std::string Localisation::termForDisplay(std::string_view key, int maxLineLength) const {
    std::string text = term(key);
    // A term missing from a right-to-left table comes from the fallback language or is the bare
    // key, so it is not reordered. maxLineLength has no effect on text returned as it is.
    return isRightToLeft() && hasTerm(key) ? prepareRightToLeft(text, maxLineLength) : text;
}

std::string Localisation::prepareRightToLeft(std::string_view text, int maxLineLength) {
    std::u32string all = decodeUtf8(text);
    std::u32string out;
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find(U'\n', start);
        if (end == std::u32string::npos) end = all.size();
        // Lines are broken in reading order and only then reordered. Reordering first would put
        // the opening words at the end, and breaking would move them to the last line.
        std::vector<std::u32string> lines = breakLines(all.substr(start, end - start), maxLineLength);
        for (size_t i = 0; i < lines.size(); ++i) {
            // A line break goes before all lines but the very first, whether a new paragraph or a
            // wrapped line starts there. A text ending in a line break keeps it, as the empty
            // paragraph after it adds one.
            if (start > 0 || i > 0) out.push_back(U'\n');
            out += visualOrder(lines[i]);
        }
        start = end + 1;
    }
    return encode(out);
}

bool Localisation::followSystemLanguages(const std::vector<std::string>& systemLanguages) {
    if (preferences_) {
        // A saved choice wins only while its table is loaded; otherwise the system's list decides.
        const std::string chosen = preferences_->getText(kLanguagePreference, "");
        for (const Language& language : languages_)
            if (language.code == chosen) return false;
    }
    // The list is in order of preference: the first locale with a loaded table is taken.
    for (const std::string& locale : systemLanguages) {
        std::string code = codeOfLocale(locale);
        if (code == "iw") code = "he";  // the older code for Hebrew
        for (const Language& language : languages_)
            if (!code.empty() && language.code == code) {
                setLanguageCode(code);
                return true;
            }
    }
    // Set even when there is no English table; terms then come from the first language. Nothing is
    // saved here, so the next start follows the system again.
    setLanguageCode("en");
    return true;
}

std::string Localisation::codeOfLocale(std::string_view locale) {
    // Cuts off territory, encoding and variant: "pt_BR.UTF-8" gives "pt", and "C.UTF-8" gives "c",
    // which counts as no language. Without a separator the whole string is kept.
    const size_t end = locale.find_first_of("_-.@");
    std::string code(locale.substr(0, end));
    std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (code == "c" || code == "posix") return "";
    return code;
}

std::vector<std::string> Localisation::environmentLanguages() {
    std::vector<std::string> out;
    auto value = [](const char* name) {
        const char* v = std::getenv(name);
        return std::string(v ? v : "");
    };
    // GNU's list of languages first; it means nothing under the plain C locale.
    const std::string list = value("LANGUAGE");
    // The first of the three variables that is not empty decides, in the order of precedence that
    // POSIX gives them.
    std::string locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (locale.empty()) locale = value(name);
    // With LANGUAGE "he:en" and LANG "en_US.UTF-8" the result is "he", "en", "en_US.UTF-8". With
    // LANG "C" the list is ignored and only "C" is returned, which followSystemLanguages passes
    // over.
    if (!list.empty() && !codeOfLocale(locale).empty()) {
        std::istringstream parts(list);
        for (std::string part; std::getline(parts, part, ':');)
            if (!part.empty()) out.push_back(part);
    }
    if (!locale.empty()) out.push_back(locale);
    return out;
}

void Localisation::attachPreferences(Preferences* preferences) {
    // The pointer is kept for later calls, so the object must live as long as it is attached; null
    // detaches it.
    preferences_ = preferences;
    if (!preferences_) return;
    // The saved code is applied only if a loaded table has it; otherwise the present language
    // stays.
    std::string code = preferences_->getText(kLanguagePreference, "");
    for (const Language& language : languages_)
        if (language.code == code) setLanguageCode(code);
}

}  // namespace ht
