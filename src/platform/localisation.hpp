#pragma once
// The player's language. For now only its code ("en", "de", "fr-CA", ...), which decides
// how numbers are written; translated texts join it later.

#include <string>

namespace ht {

class Localisation {
public:
    /// The current language's code, as the platform names it ("en" until set).
    const std::string& languageCode() const { return languageCode_; }
    /// Switches the language; an empty code falls back to "en".
    void setLanguageCode(std::string code);

private:
    std::string languageCode_ = "en";
};

}  // namespace ht
