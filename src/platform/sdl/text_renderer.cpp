#include "platform/sdl/text_renderer.hpp"

#include <SDL.h>
#include <SDL_ttf.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>

#include "platform/localisation.hpp"
#include "platform/services.hpp"
#include "platform/ui.hpp"

namespace ht::gl {

namespace {

constexpr int kMaxSize = 400;
constexpr size_t kManyTextures = 256;
constexpr long long kUnusedFrames = 120;

int pixelSize(float size) { return std::clamp(static_cast<int>(std::lround(size)), 1, kMaxSize); }

bool fileExists(const std::string& path) { return static_cast<bool>(std::ifstream(path)); }

}  // namespace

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
    if (fontPath_.empty() || !font(16)) {
        error = "no font (looked for " + candidates[1] + ")";
        log.info("text: " + error);
        release();
        return false;
    }
    key_.reserve(256);
    cString_.reserve(256);
    setTextMeasure([this](std::string_view text, float size) { return measure(text, size); });
    return true;
}

void TextRenderer::release() {
    if (!fontPath_.empty()) setTextMeasure(fixedAdvanceMeasure(0.5f));
    for (auto& [key, entry] : cache_) glDeleteTextures(1, &entry.texture.id);
    cache_.clear();
    for (Font& f : fonts_) TTF_CloseFont(static_cast<TTF_Font*>(f.font));
    fonts_.clear();
    fontPath_.clear();
    if (ttfStarted_) TTF_Quit();
    ttfStarted_ = false;
}

void* TextRenderer::font(float size) {
    int px = pixelSize(size);
    for (const Font& f : fonts_)
        if (f.size == px) return f.font;
    TTF_Font* opened = TTF_OpenFont(fontPath_.c_str(), px);
    if (!opened) return nullptr;
    fonts_.push_back({px, opened});
    return opened;
}

std::u32string TextRenderer::missingGlyphs(std::string_view text) {
    std::u32string missing;
    auto* f = static_cast<TTF_Font*>(font(16));
    if (!f) return missing;
    for (char32_t cp : decodeUtf8(text))
        if (cp >= 0x20 && !TTF_GlyphIsProvided32(f, static_cast<Uint32>(cp)) && missing.find(cp) == std::u32string::npos)
            missing.push_back(cp);
    return missing;
}

float TextRenderer::measure(std::string_view text, float size) {
    auto* f = static_cast<TTF_Font*>(font(size));
    if (!f || text.empty()) return 0;
    cString_.assign(text);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f, cString_.c_str(), &w, &h) != 0) return 0;
    return static_cast<float>(w);
}

FontMetrics TextRenderer::metrics(float size) {
    auto* f = static_cast<TTF_Font*>(font(size));
    if (!f) return {size * 0.8f, size * 0.2f, size};
    return {static_cast<float>(TTF_FontAscent(f)), static_cast<float>(-TTF_FontDescent(f)),
            static_cast<float>(TTF_FontHeight(f))};
}

const GpuTexture* TextRenderer::texture(std::string_view text, float size, int align) {
    if (text.empty() || fontPath_.empty()) return nullptr;
    int px = pixelSize(size);
    char number[16];
    auto end = std::to_chars(number, number + sizeof number, px).ptr;
    key_.assign(text);
    key_ += '\x1f';
    key_.append(number, end);
    key_ += static_cast<char>('0' + std::clamp(align, 0, 2));
    auto found = cache_.find(key_);
    if (found != cache_.end()) {
        found->second.lastUsed = frame_;
        return &found->second.texture;
    }

    auto* f = static_cast<TTF_Font*>(font(size));
    if (!f) return nullptr;
    cString_.assign(text);
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* rendered = nullptr;
    if (text.find('\n') != std::string_view::npos) {
        TTF_SetFontWrappedAlign(f, align == 1 ? TTF_WRAPPED_ALIGN_CENTER : align == 2 ? TTF_WRAPPED_ALIGN_RIGHT : TTF_WRAPPED_ALIGN_LEFT);
        rendered = TTF_RenderUTF8_Blended_Wrapped(f, cString_.c_str(), white, 0);
    } else {
        rendered = TTF_RenderUTF8_Blended(f, cString_.c_str(), white);
    }
    if (!rendered) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!rgba) return nullptr;
    const int w = rgba->w, h = rgba->h;
    const size_t row = static_cast<size_t>(w) * 4;
    pixels_.resize(row * static_cast<size_t>(h));
    SDL_LockSurface(rgba);
    // Rows come top first; textures count from the bottom.
    for (int y = 0; y < h; ++y) {
        const auto* src = static_cast<const unsigned char*>(rgba->pixels) + static_cast<size_t>(h - 1 - y) * static_cast<size_t>(rgba->pitch);
        std::copy(src, src + row, pixels_.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * row));
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    Entry& entry = cache_[key_];
    entry.texture = GpuCache::upload(pixels_.data(), w, h, false);
    entry.texture.translucent = true;
    entry.lastUsed = frame_;
    return &entry.texture;
}

void TextRenderer::endFrame() {
    ++frame_;
    if (cache_.size() < kManyTextures) return;
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (frame_ - it->second.lastUsed > kUnusedFrames) {
            glDeleteTextures(1, &it->second.texture.id);
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace ht::gl
