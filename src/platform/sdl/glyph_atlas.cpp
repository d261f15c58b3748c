/*
 * Packs glyph pictures into a few texture pages, filling each in horizontal shelves from left to
 * right. place looks for room on the existing pages, adds a page if allowed, then uploads the
 * picture with a transparent border. When nothing fits it sets full_, which stays set until clear
 * or release.
 */
#include "platform/sdl/glyph_atlas.hpp"

#include <epoxy/gl.h>

#include <algorithm>

namespace ht::gl {

bool GlyphAtlas::place(const std::uint8_t* alpha, int width, int height, Slot& slot) {
    const int w = width + 2 * kPadding, h = height + 2 * kPadding;
    if (w > kPageSize || h > kPageSize) {
        full_ = true;
        return false;
    }
    bool placed = false;
    for (Page& page : pages_)
        if (placeIn(page, w, h, slot)) {
            placed = true;
            break;
        }
    if (!placed && static_cast<int>(pages_.size()) < kMaxPages) {
        // The size check above ensures that the slot fits on an empty page.
        pages_.push_back({makePage()});
        placed = placeIn(pages_.back(), w, h, slot);
    }
    if (!placed) {
        full_ = true;
        return false;
    }
    // White everywhere, so filtering at a glyph's edge fades its alpha and never darkens it;
    // rows turned over, as textures count from the bottom.
    texels_.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // With a padding of 1 and a height of 12, y = 1 reads the picture's last row (11) and
            // y = 12 its first (0); y = 0 and y = 13 fall outside and stay transparent.
            int sx = x - kPadding, sy = height - 1 - (y - kPadding);
            bool inside = sx >= 0 && sx < width && sy >= 0 && sy < height;
            texels_[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 + 3] =
                inside ? alpha[static_cast<size_t>(sy) * static_cast<size_t>(width) + static_cast<size_t>(sx)] : 0;
        }
    glBindTexture(GL_TEXTURE_2D, slot.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, slot.x, slot.y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, texels_.data());
    // The caller gets the corner of the picture itself, past the border.
    slot.x += kPadding;
    slot.y += kPadding;
    return true;
}

bool GlyphAtlas::placeIn(Page& page, int width, int height, Slot& slot) {
    // On a page 100 wide with shelfX at 90, a slot 12 wide would end at 102, so it opens a new
    // shelf below the tallest slot of the current one.
    if (page.shelfX + width > kPageSize) {  // the shelf is full across: start the next one
        page.shelfY += page.shelfHeight;
        page.shelfX = 0;
        page.shelfHeight = 0;
    }
    if (page.shelfY + height > kPageSize) return false;
    slot = {page.texture, page.shelfX, page.shelfY};
    page.shelfX += width;
    page.shelfHeight = std::max(page.shelfHeight, height);
    return true;
}

unsigned int GlyphAtlas::makePage() {
    unsigned int texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    std::vector<std::uint8_t> clearWhite(static_cast<size_t>(kPageSize) * kPageSize * 4, 255);
    for (size_t i = 3; i < clearWhite.size(); i += 4) clearWhite[i] = 0;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kPageSize, kPageSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, clearWhite.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The default minifying filter expects mipmaps; with level 0 alone the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    return texture;
}

// Keeps the pages and their textures but hands their space out again, so slots given earlier must
// no longer be drawn.
void GlyphAtlas::clear() {
    // Stale texels stay: every picture placed later writes its whole slot, padding included,
    // and only slots are ever read.
    for (Page& page : pages_) page.shelfX = page.shelfY = page.shelfHeight = 0;
    full_ = false;
}

// Needs the GL context to be current, as it deletes the textures.
void GlyphAtlas::release() {
    for (Page& page : pages_) glDeleteTextures(1, &page.texture);
    pages_.clear();
    full_ = false;
}

}  // namespace ht::gl
