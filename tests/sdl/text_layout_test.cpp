// Text laid out glyph by glyph from the atlas: new numbers cost nothing once their digits are
// drawn, labels are measured as wide as they are drawn, lines keep their alignment, and a full
// atlas starts over rather than leaving text out for good.
#include <gtest/gtest.h>

#include <string>

#include "platform/sdl/text_renderer.hpp"
#include "sdl/desktop_fixture.hpp"
#include "support/allocation_count.hpp"

namespace ht {
namespace {

class TextLayoutTest : public testing::DesktopTest {
protected:
    bool openText() {
        if (!open(64, 64)) return false;
        std::string error;
        opened = text.open(engine->contentDir(), engine->log(), error);
        EXPECT_TRUE(opened) << error;
        return opened;
    }
    void TearDown() override {
        if (opened) text.release();
        DesktopTest::TearDown();
    }
    static int visibleCharacters(const std::string& s) {
        int n = 0;
        for (char c : s) n += c != ' ' && c != '\n';
        return n;
    }

    gl::TextRenderer text;
    bool opened = false;
};

TEST_F(TextLayoutTest, ANewNumberIsComposedFromDigitsAlreadyDrawn) {
    if (!openText()) GTEST_SKIP() << "no OpenGL window: " << openError;
    text.layout("7", 30);  // the first number at a size brings every digit along
    const int glyphs = text.cachedGlyphs();
    for (const char* number : {"31415", "2718281", "+9000", "-0.5", "12:30", "x4"}) {
        testing::startCountingAllocations();
        const gl::TextLayout& laidOut = text.layout(number, 30);
        long allocations = testing::stopCountingAllocations();
        EXPECT_EQ(allocations, 0) << number;
        EXPECT_EQ(static_cast<int>(laidOut.glyphs.size()), visibleCharacters(number)) << number;
        EXPECT_EQ(text.cachedGlyphs(), glyphs) << number;
    }
    EXPECT_EQ(text.atlasPages(), 1);
}

TEST_F(TextLayoutTest, PreparedNumbersGrowThroughTheLadderWithoutDrawingAGlyph) {
    // A score pop-up grows through the ladder's sizes: prepared at start-up, no size of it
    // opens a font or draws a digit in the middle of play.
    if (!openText()) GTEST_SKIP() << "no OpenGL window: " << openError;
    text.prepareNumbers(48);
    const int glyphs = text.cachedGlyphs();
    for (float pixels = 0.5f; pixels <= 48; pixels *= 1.03f) {
        const float size = gl::TextRenderer::steppedSize(pixels);
        testing::startCountingAllocations();
        text.layout("+1,250 x4", size);
        const long allocations = testing::stopCountingAllocations();
        EXPECT_EQ(allocations, 0) << size << " pixels";
    }
    EXPECT_EQ(text.cachedGlyphs(), glyphs);
}

TEST_F(TextLayoutTest, ATextIsMeasuredAsWideAsItIsDrawn) {
    if (!openText()) GTEST_SKIP() << "no OpenGL window: " << openError;
    // Kerned pairs, glyphs that overhang their advance, other scripts, a leading space.
    const char* texts[] = {"AVATAR", "jjj", "ff", "Tap to continue", "\xD0\x9D\xD0\xB0\xD0\xB7\xD0\xB0\xD0\xB4",
                           "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", " 12:34.56", "W"};
    for (const char* s : texts)
        for (float size : {14.0f, 40.0f, 120.0f}) {
            const gl::TextLayout& laidOut = text.layout(s, size);
            EXPECT_FLOAT_EQ(text.measure(s, size), static_cast<float>(laidOut.width)) << s << " at " << size;
            EXPECT_EQ(laidOut.height, static_cast<int>(text.metrics(size).lineHeight)) << s;
            ASSERT_FALSE(laidOut.glyphs.empty()) << s;
            // Every glyph inside the box (its quad takes in a texel of clear round it).
            const float pad = gl::GlyphAtlas::kPadding;
            for (const gl::GlyphQuad& g : laidOut.glyphs) {
                EXPECT_GE(g.left, -pad) << s;
                EXPECT_LE(g.right, static_cast<float>(laidOut.width) + pad) << s;
                EXPECT_GE(g.top, -pad) << s;
                EXPECT_LE(g.bottom, static_cast<float>(laidOut.height) + pad) << s;
            }
        }
    EXPECT_GT(text.measure("WWWW", 40), 2 * text.measure("iiii", 40));
    EXPECT_EQ(text.measure("", 40), 0);
    EXPECT_TRUE(text.layout("", 40).glyphs.empty());
}

TEST_F(TextLayoutTest, LinesAreStackedAndAlignedInTheirBox) {
    if (!openText()) GTEST_SKIP() << "no OpenGL window: " << openError;
    const float lineHeight = text.metrics(64).lineHeight;
    for (int align : {0, 1, 2}) {
        const gl::TextLayout& laidOut = text.layout("WWWW\ni", 64, align);
        ASSERT_EQ(laidOut.glyphs.size(), 5u);
        EXPECT_EQ(laidOut.height, static_cast<int>(2 * lineHeight));
        EXPECT_FLOAT_EQ(static_cast<float>(laidOut.width), text.measure("WWWW", 64));
        const gl::GlyphQuad& i = laidOut.glyphs.back();
        EXPECT_GE(i.top, lineHeight - 1) << "the second line starts a line lower";
        float centre = (i.left + i.right) * 0.5f, width = static_cast<float>(laidOut.width);
        float want = align == 0 ? text.measure("i", 64) * 0.5f : align == 1 ? width * 0.5f : width - text.measure("i", 64) * 0.5f;
        EXPECT_NEAR(centre, want, 4) << "align " << align;
    }
}

TEST_F(TextLayoutTest, AFullAtlasStartsOverWhenTheFrameEnds) {
    if (!openText()) GTEST_SKIP() << "no OpenGL window: " << openError;
    std::string letters;
    for (char c = '!'; c <= '~'; ++c) letters += c;
    // Large letters at ever more sizes until some are left out.
    int size = 200, shown = 0;
    for (; size <= 400; size += 20) {
        shown = static_cast<int>(text.layout(letters, static_cast<float>(size)).glyphs.size());
        if (shown < static_cast<int>(letters.size())) break;
    }
    ASSERT_LT(shown, static_cast<int>(letters.size())) << "the atlas never filled";
    EXPECT_EQ(text.atlasPages(), gl::GlyphAtlas::kMaxPages);
    text.endFrame();
    EXPECT_EQ(text.layout(letters, static_cast<float>(size)).glyphs.size(), letters.size());
    EXPECT_EQ(text.layout("0123", 20).glyphs.size(), 4u) << "glyphs drawn before start over are drawn again";
}

}  // namespace
}  // namespace ht
