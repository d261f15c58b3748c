/*
 * Turns UTF-8 text into widths and textured quads, opening one font per pixel size and keeping one
 * glyph record per size and code point. After open() succeeds, measure() and layout() both take
 * line widths from lineWidth(), which is why they agree. layout() then places the glyphs, and one
 * met for the first time is rendered by SDL_ttf, cut to its inked part and put into the atlas.
 * Once the atlas is full, undrawn glyphs are left out of the quads until endFrame() empties it.
 * Measuring and laying out reuse the same buffers, so calls must not overlap.
 */
#include "platform/sdl/text_renderer.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/localisation.hpp"
#include "platform/services.hpp"
#include "platform/ui.hpp"

namespace ht::gl {

namespace {

// Bounds both the glyph key, where the size must fit above 21 bits, and the number of fonts that
// can be open at once.
constexpr int kMaxSize = 400;
/// Glyphs kept before any is seen: the characters of a few languages at a few sizes.
constexpr size_t kGlyphRoom = 4096;

int pixelSize(float size) { return std::clamp(static_cast<int>(std::lround(size)), 1, kMaxSize); }

// 21 bits hold any Unicode code point (the highest is 0x10FFFF), which leaves 11 bits for the
// size, enough for 400. Size 16 and 'A' (65) give 16 * 2097152 + 65 = 33554497.
std::uint32_t glyphKey(int size, char32_t codepoint) {
    return static_cast<std::uint32_t>(size) << 21 | (static_cast<std::uint32_t>(codepoint) & 0x1fffffu);
}

bool fileExists(const std::string& path) { return static_cast<bool>(std::ifstream(path)); }

}  // namespace

// Starts from a released state, so it may be called again on an open renderer. Each failure after
// SDL_ttf has started goes through release(), which leaves isOpen() false.
bool TextRenderer::open(const std::string& contentDir, Log& log, std::string& error) {
    release();
    if (TTF_Init() != 0) {
        error = std::string("SDL_ttf: ") + TTF_GetError();
        return false;
    }
    ttfStarted_ = true;
    const std::string candidates[] = {contentDir + "/fonts/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
    for (const std::string& path : candidates)
        if (fileExists(path)) {
            fontPath_ = path;
            break;
        }
    // Opening size 16 proves that the file found really loads as a font. That font stays in the
    // list as the first entry.
    if (fontPath_.empty() || !font(16)) {
        error = "no font (looked for " + candidates[1] + ")";
        log.info("text: " + error);
        release();
        return false;
    }
    glyphs_.reserve(kGlyphRoom);
    // font() adds one entry per whole size from 1 to kMaxSize, so this capacity is never exceeded
    // and pointers into the vector hold until release().
    fonts_.reserve(kMaxSize);  // a font is never moved while a layout holds it
    layout_.glyphs.reserve(256);
    lines_.reserve(16);
    codepoints_.reserve(256);
    // The installed measure holds this object's address, so the object must stay in place until
    // release() installs the default measure.
    setTextMeasure([this](std::string_view text, float size) { return measure(text, size); });
    return true;
}

void TextRenderer::release() {
    // Without a font path this renderer's measure is not installed, so whatever measure is in use
    // is left alone.
    if (!fontPath_.empty()) setTextMeasure(fixedAdvanceMeasure(0.5f));
    atlas_.release();
    glyphs_.clear();
    // Fonts have to be closed before TTF_Quit() shuts the library down.
    for (Font& f : fonts_) TTF_CloseFont(static_cast<TTF_Font*>(f.font));
    fonts_.clear();
    fontPath_.clear();
    if (ttfStarted_) TTF_Quit();
    ttfStarted_ = false;
}

// Finds the font by its rounded, clamped size, so 15.6 and 16.2 share one entry. A size that fails
// to open returns null and is not remembered, so the next call tries again.
TextRenderer::Font* TextRenderer::font(float size) {
    int px = pixelSize(size);
    for (Font& f : fonts_)
        if (f.size == px) return &f;
    TTF_Font* opened = TTF_OpenFont(fontPath_.c_str(), px);
    if (!opened) return nullptr;
    fonts_.push_back({px, opened, TTF_FontHeight(opened), TTF_FontLineSkip(opened), false});
    return &fonts_.back();
}

// Which characters a font covers does not depend on its size, so any size would do. Control
// characters are skipped and each missing character is listed once, in order of first appearance.
// A font that fails to open also gives an empty result.
std::u32string TextRenderer::missingGlyphs(std::string_view text) {
    std::u32string missing;
    Font* f = font(16);
    if (!f) return missing;
    for (char32_t cp : decodeUtf8(text))
        if (cp >= 0x20 && !TTF_GlyphIsProvided32(static_cast<TTF_Font*>(f->font), static_cast<Uint32>(cp)) &&
            missing.find(cp) == std::u32string::npos)
            missing.push_back(cp);
    return missing;
}

FontMetrics TextRenderer::metrics(float size) {
    Font* f = font(size);
    // Without a font the line is split 80 to 20 about the baseline: size 20 gives ascent 16,
    // descent 4 and height 20.
    if (!f) return {size * 0.8f, size * 0.2f, size};
    auto* ttf = static_cast<TTF_Font*>(f->font);
    // SDL_ttf reports the descent as a negative number, while FontMetrics wants the distance below
    // the baseline.
    return {static_cast<float>(TTF_FontAscent(ttf)), static_cast<float>(-TTF_FontDescent(ttf)), static_cast<float>(f->height)};
}

// --- Glyphs ---------------------------------------------------------------------------------------------------

TextRenderer::Glyph& TextRenderer::glyph(Font& font, char32_t codepoint) {
    // Metrics are asked for once per size and code point, and nothing is drawn here. The returned
    // reference survives later insertions, because an unordered_map does not move its elements. If
    // the metrics fail, the glyph stays zero wide.
    auto [it, added] = glyphs_.try_emplace(glyphKey(font.size, codepoint));
    Glyph& g = it->second;
    if (added) {
        int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
        if (TTF_GlyphMetrics32(static_cast<TTF_Font*>(font.font), static_cast<Uint32>(codepoint), &minX, &maxX, &minY, &maxY, &advance) == 0) {
            g.advance = advance;
            // The box covers both the advance and any ink beyond it: minX -2, maxX 9 and advance 8
            // give left -2 and right 9.
            g.left = std::min(0, minX);
            g.right = std::max(advance, maxX);
        }
    }
    return g;
}

void TextRenderer::drawGlyph(Font& font, char32_t codepoint, Glyph& g) {
    // Set before rendering, so a glyph that fails to render or has no ink is not tried again for
    // each text that uses it.
    g.looked = true;
    g.shown = false;
    const SDL_Color white{255, 255, 255, 255};
    // Rendered white, so the alpha channel alone carries the shape and the colour can be applied
    // when drawing.
    SDL_Surface* rendered = TTF_RenderGlyph32_Blended(static_cast<TTF_Font*>(font.font), static_cast<Uint32>(codepoint), white);
    if (!rendered) return;
    // Blended glyphs come as 32-bit pixels (read in place); anything else is converted first.
    SDL_Surface* picture = rendered;
    if (rendered->format->BytesPerPixel != 4 || rendered->format->Amask == 0) {
        picture = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(rendered);
        if (!picture) return;
    }
    // The picture spans the glyph's box and the font's height; only its inked part is kept.
    SDL_LockSurface(picture);
    const auto* pixels = static_cast<const std::uint8_t*>(picture->pixels);
    const Uint32 mask = picture->format->Amask;
    const int shift = picture->format->Ashift;
    auto alphaAt = [&](int x, int y) {
        Uint32 pixel;
        // Rows are pitch bytes apart, which may be more than four times the width. Copying the
        // bytes avoids reading a 32-bit value through a byte pointer.
        std::memcpy(&pixel, pixels + static_cast<size_t>(y) * static_cast<size_t>(picture->pitch) + static_cast<size_t>(x) * 4, sizeof pixel);
        return static_cast<std::uint8_t>((pixel & mask) >> shift);
    };
    // The bounds start inside out, so a picture without ink, such as a space, leaves x1 below x0
    // and takes no atlas room.
    int x0 = picture->w, y0 = picture->h, x1 = -1, y1 = -1;
    for (int y = 0; y < picture->h; ++y)
        for (int x = 0; x < picture->w; ++x)
            if (alphaAt(x, y) > 0) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (x1 >= x0) {
        const int w = x1 - x0 + 1, h = y1 - y0 + 1;
        alphas_.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) alphas_[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = alphaAt(x0 + x, y0 + y);
        if (atlas_.place(alphas_.data(), w, h, g.slot)) {
            g.shown = true;
            g.pictureX = x0, g.pictureY = y0, g.pictureWidth = w, g.pictureHeight = h;
        } else {
            g.looked = false;  // left out this frame; the atlas starts over at its end
        }
    }
    SDL_UnlockSurface(picture);
    SDL_FreeSurface(picture);
}

void TextRenderer::drawDigits(Font& font) {
    // Numbers are the texts that keep changing (scores, clocks): the first number laid out at
    // a size brings every digit along, so a number never seen before costs nothing later.
    font.digitsDrawn = true;
    // Glyphs that find no room are skipped although the size is already marked as done; endFrame()
    // clears that mark along with the atlas, so the set is drawn again later.
    for (char32_t cp : std::u32string_view(U"0123456789+-.,:x% ")) {
        Glyph& g = glyph(font, cp);
        if (!g.looked && !atlas_.full()) drawGlyph(font, cp, g);
    }
}

// --- Layout -----------------------------------------------------------------------------------------------------

int TextRenderer::lineWidth(Font& font, std::u32string_view line, int& boxLeft) {
    // The width runs from the leftmost to the rightmost edge of the glyph boxes, not just to the
    // final pen. Two glyphs of advance 8 without kerning, the first reaching to -1 and the second
    // to 10, give left -1, right 18 and width 19.
    auto* ttf = static_cast<TTF_Font*>(font.font);
    int pen = 0, left = 0, right = 0;
    char32_t previous = 0;
    for (char32_t cp : line) {
        if (previous) pen += TTF_GetFontKerningSizeGlyphs32(ttf, static_cast<Uint32>(previous), static_cast<Uint32>(cp));
        const Glyph& g = glyph(font, cp);
        left = std::min(left, pen + g.left);
        right = std::max(right, pen + g.right);
        pen += g.advance;
        previous = cp;
    }
    boxLeft = left;
    return right - left;
}

// Uses metrics only, so it draws nothing into the atlas and leaves the last layout() result
// untouched.
float TextRenderer::measure(std::string_view text, float size) {
    Font* f = font(size);
    if (!f || text.empty()) return 0;
    decodeUtf8Into(text, codepoints_);
    std::u32string_view all = codepoints_;
    int widest = 0, boxLeft = 0;
    for (size_t start = 0; start <= all.size();) {
        size_t end = std::min(all.find(U'\n', start), all.size());
        widest = std::max(widest, lineWidth(*f, all.substr(start, end - start), boxLeft));
        start = end + 1;
    }
    return static_cast<float>(widest);
}

// Works in two passes, because aligning a line needs the width of the widest one. The returned
// reference is to a member that the next call overwrites.
const TextLayout& TextRenderer::layout(std::string_view text, float size, int align) {
    layout_.width = layout_.height = 0;
    layout_.glyphs.clear();
    Font* f = text.empty() || fontPath_.empty() ? nullptr : font(size);
    if (!f) return layout_;
    if (!f->digitsDrawn && std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) drawDigits(*f);
    decodeUtf8Into(text, codepoints_);
    std::u32string_view all = codepoints_;

    lines_.clear();
    // The <= lets a trailing newline count as a further, empty line: "a\n" has size 2 and gives
    // the ranges [0, 1) and [2, 2). At least one line results, which the height below relies on.
    for (size_t start = 0; start <= all.size();) {
        size_t end = std::min(all.find(U'\n', start), all.size());
        Line& line = lines_.emplace_back();
        line.start = start, line.end = end;
        line.width = lineWidth(*f, all.substr(start, end - start), line.boxLeft);
        layout_.width = std::max(layout_.width, line.width);
        start = end + 1;
    }
    // Line skips separate the tops of the lines and the last line adds its full height: three
    // lines with skip 19 and height 18 make 56.
    layout_.height = static_cast<int>(lines_.size() - 1) * f->lineSkip + f->height;

    auto* ttf = static_cast<TTF_Font*>(f->font);
    const float texel = 1.0f / static_cast<float>(GlyphAtlas::kPageSize);
    int top = 0;
    for (const Line& extent : lines_) {
        std::u32string_view line = all.substr(extent.start, extent.end - extent.start);
        // In a layout 100 wide, a line of 60 is shifted by 0, 20 or 40 for align 0, 1 or 2.
        int shift = std::clamp(align, 0, 2) * (layout_.width - extent.width) / 2;
        // boxLeft is zero or negative, so the pen moves right by the overhang and the line's box,
        // rather than its first pen position, starts at the shift.
        int pen = shift - extent.boxLeft;
        char32_t previous = 0;
        for (char32_t cp : line) {
            // Must step the pen exactly as lineWidth() does, or the quads would no longer fit the
            // measured width.
            if (previous) pen += TTF_GetFontKerningSizeGlyphs32(ttf, static_cast<Uint32>(previous), static_cast<Uint32>(cp));
            Glyph& g = glyph(*f, cp);
            if (!g.looked && !atlas_.full()) drawGlyph(*f, cp, g);
            if (g.looked && g.shown) {
                // The quad takes in the clear texel round the picture, so a glyph drawn larger
                // than its texels still fades out past its edge.
                constexpr int pad = GlyphAtlas::kPadding;
                GlyphQuad q;
                q.left = static_cast<float>(pen + g.left + g.pictureX - pad);
                q.top = static_cast<float>(top + g.pictureY - pad);
                q.right = q.left + static_cast<float>(g.pictureWidth + 2 * pad);
                q.bottom = q.top + static_cast<float>(g.pictureHeight + 2 * pad);
                q.u0 = static_cast<float>(g.slot.x - pad) * texel;
                q.u1 = static_cast<float>(g.slot.x + g.pictureWidth + pad) * texel;
                q.v0 = static_cast<float>(g.slot.y - pad) * texel;
                q.v1 = static_cast<float>(g.slot.y + g.pictureHeight + pad) * texel;
                q.texture = g.slot.texture;
                layout_.glyphs.push_back(q);
            }
            // Applies to glyphs without a quad too, so spaces and glyphs left out of a full atlas
            // keep their place in the line.
            pen += g.advance;
            previous = cp;
        }
        top += f->lineSkip;
    }
    return layout_;
}

// Above 12 the sizes grow by a constant ratio, so the nearest step is found on a log scale. For
// 20, log(20/12) / log(13/12) is about 6.4, so 6 steps give 12 * (13/12)^6, about 19.4, and the
// result is 19.
float TextRenderer::steppedSize(float pixels) {
    constexpr float kSmall = 12, kStep = 13.0f / 12;
    if (pixels <= kSmall) return std::max(1.0f, std::round(pixels));
    float steps = std::round(std::log(pixels / kSmall) / std::log(kStep));
    return std::round(kSmall * std::pow(kStep, steps));
}

void TextRenderer::prepareNumbers(float maxPixels) {
    float previous = 0;
    // Steps 0 to 11 give sizes 1 to 12 and step 12 gives 13. Larger rungs pass through
    // steppedSize() so that they equal the sizes it hands out for scaled text.
    for (int step = 0;; ++step) {
        // The ladder's rungs: whole pixels up to 12, then a twelfth apart (see steppedSize).
        const float size = step < 12 ? static_cast<float>(step + 1) : steppedSize(12 * std::pow(13.0f / 12, static_cast<float>(step - 11)));
        if (size > maxPixels) break;
        if (size == previous) continue;
        previous = size;
        if (Font* f = font(size); f && !f->digitsDrawn) drawDigits(*f);
    }
}

// Call it after the frame's quads have been drawn, since clearing the atlas gives up the slots
// they refer to. Metrics and fonts are kept, so measured widths do not change.
void TextRenderer::endFrame() {
    if (!atlas_.full()) return;
    // Some glyph found no room: every glyph is drawn again as it is next needed.
    atlas_.clear();
    for (auto& [key, g] : glyphs_) g.looked = g.shown = false;
    for (Font& f : fonts_) f.digitsDrawn = false;
}

}  // namespace ht::gl
