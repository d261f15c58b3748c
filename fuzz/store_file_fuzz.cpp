// Fuzzes the readers of the save files (preferences, progress, achievements): any bytes are
// read or refused with a problem, never a crash; whatever is read is written back and reads
// again as the same values.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/file_storage.hpp"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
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
        require(!problem.empty() && problem.find('\n') == std::string::npos);
    }

    ht::StoreValues store, storeAgain;
    if (ht::parseStoreText(text, store, problem)) {
        require(ht::parseStoreText(ht::storeText(store), storeAgain, problem));
        require(store == storeAgain);
    }

    std::set<std::string> unlocked, unlockedAgain;
    if (ht::parseAchievementsText(text, unlocked, problem)) {
        require(ht::parseAchievementsText(ht::achievementsText(unlocked), unlockedAgain, problem));
        require(unlocked == unlockedAgain);
    }
    return 0;
}
