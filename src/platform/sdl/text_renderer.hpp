#pragma once
// Text through SDL_ttf, glyph by glyph: each glyph is drawn once per size into a glyph atlas on
// the GPU, and a text is laid out from its glyphs' advances and kerning, so a text shown for
// the first time (a score that keeps changing) costs neither a new picture nor an allocation
// once its glyphs have been seen. Labels are measured by the same layout they are drawn with.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/sdl/glyph_atlas.hpp"

namespace ht {
class Log;
}

namespace ht::gl {

/// Pixels: ascent above and descent below the baseline, and the height of a rendered line.
struct FontMetrics {
    float ascent = 0, descent = 0, lineHeight = 0;
};

/// One glyph of a laid-out text, drawn white (tinted when drawn).
struct GlyphQuad {
    /// Pixels from the text's top-left corner, y downwards.
    float left = 0, top = 0, right = 0, bottom = 0;
    /// Texture coordinates of the left, bottom, right and top edges (v upwards).
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    unsigned int texture = 0;
};

/// A text laid out: its box in pixels (as wide as its widest line, as tall as its lines) and
/// its glyphs, one texel to a pixel.
struct TextLayout {
    int width = 0, height = 0;
    std::vector<GlyphQuad> glyphs;
};

class TextRenderer {
public:
    /// Opens the font (DejaVu Sans) and installs its measure with setTextMeasure; false with
    /// the reason when no font opens (text is then not drawn). Needs a current context.
    bool open(const std::string& contentDir, Log& log, std::string& error);
    /// Frees the atlas and fonts and puts the default measure back (while the context is current).
    void release();
    bool isOpen() const { return !fontPath_.empty(); }

    /// Width in pixels of a line of UTF-8 text at a glyph size in pixels: the width layout() gives it.
    float measure(std::string_view text, float size);
    FontMetrics metrics(float size);
    /// The characters of UTF-8 text that the font has no glyph for (none: it draws them all).
    std::u32string missingGlyphs(std::string_view text);
    /// The text at size pixels, lines split at '\n' and aligned 0 left, 1 centre, 2 right; no
    /// glyphs for empty text. Valid until the next call.
    const TextLayout& layout(std::string_view text, float size, int align = 0);
    /// The nearest of a ladder of sizes in pixels (whole pixels up to 12, then a twelfth apart),
    /// for text whose size keeps changing: an animation then needs a few sizes of glyphs.
    static float steppedSize(float pixels);
    /// Draws the digits (and the signs numbers use) at every size of the ladder up to maxPixels, so that a number shown at a scaled size in the middle of play (a score
    /// pop-up growing) finds its glyphs drawn. Needs a current context.
    void prepareNumbers(float maxPixels);
    /// Ends a frame: when the atlas ran out of room (some glyph was left out), it starts over.
    void endFrame();
    int cachedGlyphs() const { return static_cast<int>(glyphs_.size()); }
    int atlasPages() const { return atlas_.pages(); }

private:
    struct Font {
        int size;
        void* font;  // TTF_Font
        int height, lineSkip;
        bool digitsDrawn;  // since the atlas last started over
    };
    /// A glyph at one size. Its box reaches from `left` to `right` pixels of the pen (the
    /// advance, or further where the glyph overhangs), the font's height down from the line's top.
    struct Glyph {
        int advance = 0, left = 0, right = 0;
        bool looked = false;  // its picture has been made (or found empty) since the atlas last started over
        bool shown = false;   // it has a picture in the atlas
        int pictureX = 0, pictureY = 0, pictureWidth = 0, pictureHeight = 0;  // pixels from the box's top-left
        GlyphAtlas::Slot slot;
    };
    Font* font(float size);
    Glyph& glyph(Font& font, char32_t codepoint);
    void drawGlyph(Font& font, char32_t codepoint, Glyph& glyph);
    void drawDigits(Font& font);
    /// The width of one line (no '\n' in it), and where its box starts left of its first pen.
    int lineWidth(Font& font, std::u32string_view line, int& boxLeft);

    std::string fontPath_;
    std::vector<Font> fonts_;
    std::unordered_map<std::uint32_t, Glyph> glyphs_;  // by size and code point
    GlyphAtlas atlas_;
    TextLayout layout_;
    /// A line of the text being laid out: its code points [start, end), width and box's left.
    struct Line {
        size_t start = 0, end = 0;
        int width = 0, boxLeft = 0;
    };
    std::vector<Line> lines_;
    std::u32string codepoints_;            // reused, so laying out does not allocate
    std::vector<std::uint8_t> alphas_;     // a glyph's picture being cut out
    bool ttfStarted_ = false;
};

}  // namespace ht::gl
