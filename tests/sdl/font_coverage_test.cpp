// The font draws every character of every language's terms: no term shows as empty boxes.
#include <gtest/gtest.h>

#include "platform/engine.hpp"
#include "platform/localisation.hpp"
#include "platform/sdl/text_renderer.hpp"

namespace ht {
namespace {

TEST(FontCoverage, EveryTermOfEveryLanguageHasItsGlyphs) {
    Engine engine;
    gl::TextRenderer text;
    std::string error;
    ASSERT_TRUE(text.open(engine.contentDir(), engine.log(), error)) << error;
    ASSERT_GE(engine.localisation().languages().size(), 3u);
    for (const Language& language : engine.localisation().languages())
        for (const auto& [key, term] : language.terms) {
            std::u32string missing = text.missingGlyphs(term);
            EXPECT_TRUE(missing.empty()) << language.name << " " << key << ": U+" << std::hex
                                         << (missing.empty() ? 0u : static_cast<unsigned>(missing[0]));
        }
    EXPECT_FALSE(text.missingGlyphs("\xE4\xB8\xAD").empty()) << "the test can tell a missing glyph";  // a Chinese character: not in the font
    text.release();
}

}  // namespace
}  // namespace ht
