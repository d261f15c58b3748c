#include "platform/localisation.hpp"

#include <utility>

namespace ht {

void Localisation::setLanguageCode(std::string code) {
    languageCode_ = code.empty() ? "en" : std::move(code);
}

}  // namespace ht
