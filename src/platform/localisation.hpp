#pragma once
// The player's language: the list of languages with their term tables (content/lang), the
// current one (kept in the local preferences by the service itself), term lookup, and the
// preparation of right-to-left text for a renderer that draws left to right.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ht {

class Log;
class Preferences;

/// One language of the game.
struct Language {
    std::string name;  // as the game names it: "English", "Russian", "Hebrew"
    std::string code;  // as the platform names it: "en", "ru", "he"; decides how numbers are written
    bool rightToLeft = false;
    std::map<std::string, std::string, std::less<>> terms;
};

/// The code points of UTF-8 text; a malformed byte stands for itself.
std::u32string decodeUtf8(std::string_view text);
/// decodeUtf8 into out, which keeps its room.
void decodeUtf8Into(std::string_view text, std::u32string& out);
/// Number of code points decodeUtf8 finds in text.
size_t utf8Length(std::string_view text);

class Localisation {
public:
    /// The current language's code ("en" until set).
    const std::string& languageCode() const { return languageCode_; }
    /// Makes the language with that code current; an unknown code is still used for numbers,
    /// with the terms of the first language. An empty code falls back to "en".
    void setLanguageCode(std::string code);

    /// Reads content/lang/languages.json (the codes in the order the settings cycle through
    /// them) and each content/lang/<code>.json. A table that cannot be read is logged and left
    /// out; the others stay usable.
    void loadTables(const std::string& contentDir, Log& log);
    const std::vector<Language>& languages() const { return languages_; }
    /// The current language's name ("" when no table is loaded and the code is unknown).
    const std::string& currentLanguage() const;
    /// Makes the named language current and remembers it; false (nothing changes) when unknown.
    bool setCurrentLanguage(std::string_view name);
    /// The current language is written right to left.
    bool isRightToLeft() const;

    /// The term exists in the current language.
    bool hasTerm(std::string_view key) const;
    /// The term in the current language, else in the first language, else the key itself.
    std::string term(std::string_view key) const;
    /// The term as drawn: right-to-left terms prepared (prepareRightToLeft with maxLineLength).
    std::string termForDisplay(std::string_view key, int maxLineLength = 0) const;

    /// Right-to-left text laid out for a renderer that draws left to right: each paragraph is
    /// broken at spaces into lines of at most maxLineLength characters (0: no breaking; a
    /// longer word keeps a line of its own), and each line is put in visual order: read from
    /// the right, with runs of left-to-right text (digits, Latin words) kept as they are and
    /// brackets mirrored. Lines stay top to bottom.
    static std::string prepareRightToLeft(std::string_view text, int maxLineLength);

    /// Where the chosen language is kept ("language", a text preference). The remembered one
    /// becomes current at once; nullptr forgets the store.
    void attachPreferences(Preferences* preferences);

    /// Until the player has chosen a language, the first of the system's languages (locale
    /// names such as "de_DE.UTF-8" or browser tags such as "pt-BR", most wanted first) that the
    /// game speaks becomes current, else English. Nothing is stored: the choice stays the
    /// player's. False when a chosen language stands.
    bool followSystemLanguages(const std::vector<std::string>& systemLanguages);
    /// The language code of a locale name or language tag ("de_DE.UTF-8" and "de-AT" give
    /// "de"; "C" and "POSIX" give ""); lower case.
    static std::string codeOfLocale(std::string_view locale);
    /// The system's languages from the environment, most wanted first: the list in LANGUAGE,
    /// then the first set of LC_ALL, LC_MESSAGES and LANG.
    static std::vector<std::string> environmentLanguages();

private:
    const Language* current() const;
    std::vector<Language> languages_;
    std::string languageCode_ = "en";
    int current_ = -1;  // index into languages_, -1 when the code names none
    Preferences* preferences_ = nullptr;
};

}  // namespace ht
