#pragma once
// Text through SDL_ttf: the font's real measure for labels, and white text pictures on the
// GPU (tinted when drawn), cached by content and size and dropped some frames after last use.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/sdl/gpu_cache.hpp"

namespace ht {
class Log;
}

namespace ht::gl {

/// Pixels: ascent above and descent below the baseline, and the height of a rendered line.
struct FontMetrics {
    float ascent = 0, descent = 0, lineHeight = 0;
};

class TextRenderer {
public:
    /// Opens the font (DejaVu Sans) and installs its measure with setTextMeasure; false with
    /// the reason when no font opens (text is then not drawn). Needs a current context.
    bool open(const std::string& contentDir, Log& log, std::string& error);
    /// Frees textures and fonts and puts the default measure back (while the context is current).
    void release();
    bool isOpen() const { return !fontPath_.empty(); }

    /// Width in pixels of a line of UTF-8 text at a glyph size in pixels.
    float measure(std::string_view text, float size);
    FontMetrics metrics(float size);
    /// The characters of UTF-8 text that the font has no glyph for (none: it draws them all).
    std::u32string missingGlyphs(std::string_view text);
    /// The text in white at size pixels (lines split at '\n' and aligned 0 left, 1 centre,
    /// 2 right), or nullptr for empty text. One texel is one pixel.
    const GpuTexture* texture(std::string_view text, float size, int align = 0);
    /// Ends a frame: pictures unused for a while are freed once there are many.
    void endFrame();
    int cachedTextures() const { return static_cast<int>(cache_.size()); }

private:
    struct Font {
        int size;
        void* font;  // TTF_Font
    };
    struct Entry {
        GpuTexture texture;
        long long lastUsed;
    };
    void* font(float size);

    std::string fontPath_;
    std::vector<Font> fonts_;
    std::unordered_map<std::string, Entry> cache_;
    std::string key_, cString_;          // reused, so lookups do not allocate
    std::vector<unsigned char> pixels_;  // conversion buffer
    long long frame_ = 0;
    bool ttfStarted_ = false;
};

}  // namespace ht::gl
