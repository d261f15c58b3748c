// The localisation service: the term tables in content/lang, lookups, the current language
// kept across runs, and right-to-left text prepared for a left-to-right renderer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "platform/engine.hpp"
#include "platform/file_storage.hpp"
#include "platform/localisation.hpp"

namespace ht {
namespace {

// Checks the localisation service from two sides: static conversions fed with small case tables,
// and the service inside a live Engine, where a change of language must show in later lookups.
// English is the yardstick throughout: its table comes first, the others are measured against it,
// and lookups fall back to it. The tests of a remembered choice share a folder between engines or
// calls, named after the process id, and hand it over through setStorage. readText gives the term
// scan whole files, and an empty string for a file that cannot be opened.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// decodeUtf8, decodeUtf8Into and utf8Length must agree on malformed input too, where a byte that
// belongs to no complete sequence counts as one code point. The last case is two letters plus two
// bytes of an unfinished three-byte sequence, so 4.
TEST(Localisation, DecodingIntoAStringAndCountingAgreeWithDecoding) {
    struct Case {
        const char* name;
        std::string text;
        size_t codePoints;
    };
    // The literal with the stray byte is split because a hex escape takes every hex digit that
    // follows, and the b would become part of it.
    const Case cases[] = {
        {"empty", "", 0},
        {"plain", "Psst!", 5},
        {"two-byte", "drüben", 6},
        {"three-byte", "שלום", 4},
        {"four-byte", "\xF0\x9F\x98\x80!", 2},
        {"a stray continuation byte stands for itself", "a\x80" "b", 3},
        {"a cut-off sequence stands for its bytes", "ab\xE2\x82", 4},
    };
    // Starts filled and is reused by the cases, so text that decodeUtf8Into appended to or failed
    // to clear would show, most plainly in the empty case.
    std::u32string into = U"left over from before";
    for (const Case& c : cases) {
        EXPECT_EQ(utf8Length(c.text), c.codePoints) << c.name;
        decodeUtf8Into(c.text, into);
        EXPECT_EQ(into, decodeUtf8(c.text)) << c.name;
        EXPECT_EQ(into.size(), c.codePoints) << c.name;
    }
}

// Wrapping has to come before reversal: lines are filled in reading order and each is then turned
// round. Reversing the whole text first would put the last words on the top line.
TEST(Localisation, RightToLeftTextIsWrappedAndPutInVisualOrder) {
    struct RtlCase {
        const char* text;
        // Counted in characters, not bytes, and 0 means no limit. Two four-letter words and a
        // space make 9, which fits a limit of 9 although the UTF-8 text is 17 bytes long; with a
        // limit of 5 the second word moves down.
        int lineLength;
        const char* expected;
    };
    const RtlCase cases[] = {
        {"שלום עולם", 0, "םלוע םולש"},                        // read from the right
        {"שלום עולם", 5, "םולש\nםלוע"},                      // broken at the space, first line on top
        {"שלום עולם", 9, "םלוע םולש"},                        // exactly fits
        {"אבג דהו זחט", 7, "והד גבא\nטחז"},                 // greedy: as many words as fit
        {"שלב 12 הושלם", 0, "םלשוה 12 בלש"},                  // numbers keep their order
        {"מצב VidevOdiv פעיל", 0, "ליעפ VidevOdiv בצמ"},     // so do Latin words
        {"(שלום)", 0, "(םולש)"},                              // brackets mirror
        {"שורה אחת\nשורה שתיים", 0, "תחא הרוש\nםייתש הרוש"},  // paragraphs stay top to bottom
        {"ארוכהמאודמאוד קצר", 5, "דואמדואמהכורא\nרצק"},      // a longer word keeps a line of its own
        {"", 10, ""},
    };
    for (const RtlCase& c : cases)
        EXPECT_EQ(Localisation::prepareRightToLeft(c.text, c.lineLength), c.expected) << c.text << " / " << c.lineLength;
}

TEST(Localisation, EveryLanguageHasEveryTermAndTheGameNamesNoTermItLacks) {
    Engine engine;
    Localisation& loc = engine.localisation();
    // An assertion that ends the test, since front() on an empty list is undefined.
    ASSERT_GE(loc.languages().size(), 3u);
    const Language& english = loc.languages().front();
    EXPECT_EQ(english.code, "en");
    bool rightToLeft = false;
    for (const Language& language : loc.languages()) {
        rightToLeft = rightToLeft || language.rightToLeft;
        for (const auto& [key, text] : english.terms) {
            auto found = language.terms.find(key);
            ASSERT_NE(found, language.terms.end()) << language.name << " lacks " << key;
            EXPECT_FALSE(found->second.empty()) << language.name << " " << key;
        }
        // Every English key was found above, so equal sizes mean the two key sets are the same.
        EXPECT_EQ(language.terms.size(), english.terms.size()) << language.name << " has terms English lacks";
    }
    EXPECT_TRUE(rightToLeft) << "one language is written right to left";
    // The terms the interface and the code name.
    std::set<std::string> used = {"mGamMode", "mGMReg", "mGMBlRu", "mStart", "mLang", "LangName"};
    // Added by hand because the scan below reads JSON files and would not see a key that is named
    // in code.
    for (const char* tip : {"tut0", "tut1", "tut2", "tut3", "tut5", "tut6", "tut7"}) used.insert(tip);
    // Expects exactly one space after the colon, as in "term": "mStart"; the first group captures
    // the key without its quotes.
    std::regex termField("\"term\": \"([A-Za-z0-9_]+)\"");
    for (const char* folder : {"/scenes", "/templates"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(engine.contentDir() + folder)) {
            if (entry.path().extension() != ".json") continue;
            std::string text = readText(entry.path().string());
            // The iterator refers to both text and termField without copying them, so both must
            // outlive the loop.
            for (auto it = std::sregex_iterator(text.begin(), text.end(), termField); it != std::sregex_iterator(); ++it)
                used.insert((*it)[1]);
        }
    // Neither key is in the hand-written list, so this also proves that the scan found files and
    // matched fields in them.
    EXPECT_TRUE(used.count("mResume") && used.count("mLevelComplete")) << "the level's menus are localised too";
    // Thirteen keys were put in by hand, so at least eight more must come from the content files.
    EXPECT_GT(used.size(), 20u);
    for (const std::string& key : used) EXPECT_TRUE(english.terms.count(key)) << key;
}

TEST(Localisation, LookupsFallBackToEnglishThenToTheKey) {
    Engine engine;
    Localisation& loc = engine.localisation();
    EXPECT_EQ(loc.currentLanguage(), "English");
    EXPECT_EQ(loc.term("mStart"), "Start");
    EXPECT_TRUE(loc.hasTerm("tut1"));
    EXPECT_FALSE(loc.hasTerm("noSuchTerm"));
    EXPECT_EQ(loc.term("noSuchTerm"), "noSuchTerm");
    EXPECT_FALSE(loc.setCurrentLanguage("Klingon"));
    EXPECT_EQ(loc.currentLanguage(), "English") << "an unknown language changes nothing";
    // Hebrew is made current before the language without a table is tried, so the English text
    // further down shows a real fallback and not the starting state.
    ASSERT_TRUE(loc.setCurrentLanguage("Hebrew"));
    EXPECT_EQ(loc.languageCode(), "he");
    EXPECT_TRUE(loc.isRightToLeft());
    EXPECT_EQ(loc.term("mStart"), "התחל");
    // Same term as the line before, but with its letters in visual order for the renderer; term()
    // keeps the reading order.
    EXPECT_EQ(loc.termForDisplay("mStart"), "לחתה");
    loc.setLanguageCode("pt-BR");  // a platform language without a table: numbers follow it, texts are English
    EXPECT_EQ(loc.term("mStart"), "Start");
    EXPECT_FALSE(loc.isRightToLeft());
}

TEST(Localisation, TheChosenLanguageIsKeptForTheNextRun) {
    std::string dir = ::testing::TempDir() + "lang_" + std::to_string(getpid());
    ASSERT_TRUE(ensureDirectory(dir));
    {
        // The inner scope destroys the first engine before the second is made, so the choice can
        // reach it through the stored preferences alone.
        Engine engine;
        engine.setStorage(std::make_unique<FilePreferences>(dir, engine.log()), nullptr, nullptr);
        ASSERT_TRUE(engine.localisation().setCurrentLanguage("Russian"));
    }
    Engine engine;
    EXPECT_EQ(engine.localisation().currentLanguage(), "English") << "a fresh engine starts in English";
    engine.setStorage(std::make_unique<FilePreferences>(dir, engine.log()), nullptr, nullptr);
    // Nothing but setStorage ran since the English check, so handing over the storage is enough to
    // bring the choice back.
    EXPECT_EQ(engine.localisation().currentLanguage(), "Russian");
    EXPECT_EQ(engine.localisation().languageCode(), "ru");
}

TEST(Localisation, AFirstRunSpeaksTheSystemsLanguageWhereTheGameSpeaksIt) {
    struct Case {
        // In order of preference, and the first language with a table wins: French has none, so
        // fr-FR then ru gives ru, while en_GB before de stays English. Region, encoding and letter
        // case do not matter, and iw is the older code for Hebrew.
        std::vector<std::string> system;
        const char* expected;
    } cases[] = {
        {{"de_DE.UTF-8"}, "de"}, {{"ru_RU"}, "ru"},       {{"he-IL"}, "he"},     {{"iw_IL.UTF-8"}, "he"},
        {{"fr-FR", "ru"}, "ru"}, {{"ja-JP"}, "en"},       {{"C.UTF-8"}, "en"},   {{"POSIX"}, "en"},
        {{}, "en"},              {{"DE-at"}, "de"},       {{"sr_RS@latin"}, "en"}, {{"en_GB", "de"}, "en"},
    };
    for (const Case& c : cases) {
        Engine engine;
        // Russian is also what a call that did nothing would leave behind, so the cases expecting
        // en prove that English is set when no entry matches.
        engine.localisation().setLanguageCode("ru");  // whatever was current before
        EXPECT_TRUE(engine.localisation().followSystemLanguages(c.system));
        EXPECT_EQ(engine.localisation().languageCode(), c.expected) << (c.system.empty() ? "" : c.system[0]);
    }
    // A language the player chose stands.
    std::string dir = ::testing::TempDir() + "syslang_" + std::to_string(getpid());
    std::filesystem::remove_all(dir);  // an earlier process of the same number may have left its choice
    ASSERT_TRUE(ensureDirectory(dir));
    Engine engine;
    engine.setStorage(std::make_unique<FilePreferences>(dir, engine.log()), nullptr, nullptr);
    EXPECT_TRUE(engine.localisation().followSystemLanguages({"de_DE.UTF-8"}));
    EXPECT_EQ(engine.localisation().languageCode(), "de");
    EXPECT_EQ(engine.preferences().getText("language", ""), "") << "following the system stores nothing";
    ASSERT_TRUE(engine.localisation().setCurrentLanguage("Hebrew"));
    // The same call returned true a few lines up; the return value tells whether the system's
    // languages were followed, not whether one of them matched.
    EXPECT_FALSE(engine.localisation().followSystemLanguages({"de_DE.UTF-8"}));
    EXPECT_EQ(engine.localisation().languageCode(), "he");
}

// The first non-empty one of LC_ALL, LC_MESSAGES and LANG names the locale. LANGUAGE is a
// colon-separated list that goes in front of it, so de:ru with en_US.UTF-8 gives three entries.
TEST(Localisation, TheSystemsLanguagesComeFromTheLocaleVariables) {
    struct Case {
        const char *language, *all, *messages, *lang;
        std::vector<std::string> expected;
    } cases[] = {
        {"", "", "", "ru_RU.UTF-8", {"ru_RU.UTF-8"}},
        {"", "de_DE.UTF-8", "", "en_US.UTF-8", {"de_DE.UTF-8"}},
        {"", "", "he_IL.UTF-8", "en_US.UTF-8", {"he_IL.UTF-8"}},
        {"de:ru", "", "", "en_US.UTF-8", {"de", "ru", "en_US.UTF-8"}},
        {"de:ru", "", "", "C", {"C"}},  // the plain C locale ignores the list
        {"", "", "", "", {}},
    };
    const char* names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::string> kept;
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    for (const char* name : names) kept.push_back(std::getenv(name) ? std::getenv(name) : "");
    for (const Case& c : cases) {
        // The same order as names, since the loop below pairs the two arrays by index.
        const char* values[] = {c.language, c.all, c.messages, c.lang};
        for (int i = 0; i < 4; ++i) setenv(names[i], values[i], 1);
        EXPECT_EQ(Localisation::environmentLanguages(), c.expected) << c.lang;
    }
    // The environment belongs to the whole process, so later tests would see the last case's
    // values. The checks above are EXPECTs, which let a failing case carry on to this line.
    for (int i = 0; i < 4; ++i) setenv(names[i], kept[static_cast<size_t>(i)].c_str(), 1);
}

TEST(Localisation, BrokenTablesAreLeftOutWithALogLine) {
    std::string dir = ::testing::TempDir() + "badlang_" + std::to_string(getpid());
    ASSERT_TRUE(ensureDirectory(dir) && ensureDirectory(dir + "/lang"));
    // The stream is a temporary, closed and flushed at the end of the statement, so the file is
    // complete before the engine reads it. Of the four entries, xx gets no file and the third is
    // no language code.
    std::ofstream(dir + "/lang/languages.json") << R"({"format": 1, "languages": ["en", "xx", "../secret", "de"]})";
    std::ofstream(dir + "/lang/en.json") << R"({"format": 1, "name": "English", "terms": {"mStart": "Start"}})";
    std::ofstream(dir + "/lang/de.json") << "{ not json";
    Engine engine(EngineConfig{dir, 1});
    ASSERT_EQ(engine.localisation().languages().size(), 1u);
    EXPECT_EQ(engine.localisation().term("mStart"), "Start");
    std::vector<std::string> log;
    // Keeps the lines that begin with the prefix, as the engine's log may hold others; rfind with
    // position 0 tests the start of the line only.
    for (const std::string& line : engine.log().lines())
        if (line.rfind("Localisation: ", 0) == 0) log.push_back(line);
    // Must hold before the indexing below. The messages come in the order of languages.json: xx,
    // then the path, then de.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_NE(log[0].find("xx.json cannot be read"), std::string::npos) << log[0];
    EXPECT_NE(log[1].find("is not a language code"), std::string::npos) << log[1];
    EXPECT_NE(log[2].find("de.json is not a JSON object"), std::string::npos) << log[2];
}

}  // namespace
}  // namespace ht
