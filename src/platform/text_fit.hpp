#pragma once
// Text fitted into its box: lines that are too wide break at spaces, and text still too large
// is scaled down (every size in it alike) in small steps to a floor. Right-to-left lines come
// already in visual order, so they are filled from their end: the reading start stays on top.

#include "platform/math.hpp"

namespace ht {

struct RichText;

/// How a text was fitted.
struct TextFit {
    /// Factor applied to every size in the text.
    float scale = 1;
    /// False when the text is larger than its box even at the smallest scale.
    bool fits = true;
};

/// Parameters of a fit. Widths are measured at sizes × pixelScale and divided back, as a
/// label shown scaled on the screen draws its glyphs.
struct TextFitRules {
    bool wrap = true;
    float minScale = 0.5f;
    float lineSpacing = 1;
    float baseSize = 14;
    float pixelScale = 1;
};

/// Fits text into a box of box.x × box.y pixels, changing text in place. A box with no width or
/// no height takes the text as it is.
TextFit fitRichText(RichText& text, Vec2 box, const TextFitRules& rules);

/// Width and height of laid-out text as fitRichText measures it (pixelScale as there).
Vec2 measuredTextSize(const RichText& text, float baseSize, float lineSpacing, float pixelScale);

/// True when the UTF-8 text holds a Hebrew letter: such a line was prepared in visual order.
bool holdsRightToLeftLetters(const char* begin, const char* end);

}  // namespace ht
