// Fuzzes the readers of the save files (preferences, progress, achievements): any bytes are
// read or refused with a problem, never a crash; whatever is read is written back and reads
// again as the same values.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "platform/file_storage.hpp"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

/// A refusal says what is wrong in one line that quotes nothing raw: no control characters.
void requireOneLine(const std::string& problem) {
    require(!problem.empty());
    for (char c : problem) require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string problem;

    std::map<std::string, int> values, valuesAgain;
    std::map<std::string, std::string> texts, textsAgain;
    if (ht::parsePreferencesText(text, values, texts, problem)) {
        require(ht::parsePreferencesText(ht::preferencesText(values, texts), valuesAgain, textsAgain, problem));
        require(values == valuesAgain && texts == textsAgain);
    } else {
        requireOneLine(problem);
    }

    ht::StoreValues store, storeAgain;
    if (ht::parseStoreText(text, store, problem)) {
        require(ht::parseStoreText(ht::storeText(store), storeAgain, problem));
        require(store == storeAgain);
    } else {
        requireOneLine(problem);
    }

    std::set<std::string> unlocked, unlockedAgain;
    if (ht::parseAchievementsText(text, unlocked, problem)) {
        require(ht::parseAchievementsText(ht::achievementsText(unlocked), unlockedAgain, problem));
        require(unlocked == unlockedAgain);
    } else {
        requireOneLine(problem);
    }
    return 0;
}
