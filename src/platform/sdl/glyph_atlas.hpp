#pragma once
// Glyph pictures packed side by side into a few large textures (pages), row by row, so any
// text is drawn from pictures already on the GPU: a text shown for the first time costs no
// new texture, only its glyphs that were never drawn at that size.

#include <cstdint>
#include <vector>

namespace ht::gl {

class GlyphAtlas {
public:
    /// Texels: the width and height of a page.
    static constexpr int kPageSize = 1024;
    /// Pages at most (4 MB each); when they are full, the glyphs start over (see full()).
    static constexpr int kMaxPages = 4;
    /// Texels of clear kept round every picture.
    static constexpr int kPadding = 1;

    /// Where a picture went: its page's texture and its texels' corner (from the bottom-left).
    struct Slot {
        unsigned int texture = 0;
        int x = 0, y = 0;
    };

    /// Puts a white picture of width × height alphas (rows from the top) into a page, with
    /// kPadding texels of clear around it so filtering reads nothing of its neighbours; false when no
    /// page has room (full() is then set). Needs a current context.
    bool place(const std::uint8_t* alpha, int width, int height, Slot& slot);
    /// Some picture found no room since the last clear().
    bool full() const { return full_; }
    /// Empties the pages (their textures stay): every slot handed out before is stale.
    void clear();
    /// Deletes the textures (while the context is current).
    void release();
    int pages() const { return static_cast<int>(pages_.size()); }

private:
    /// A page fills in shelves: rows of pictures as tall as the tallest one in them.
    struct Page {
        unsigned int texture = 0;
        int shelfX = 0, shelfY = 0, shelfHeight = 0;
    };
    bool placeIn(Page& page, int width, int height, Slot& slot);
    static unsigned int makePage();

    std::vector<Page> pages_;
    std::vector<std::uint8_t> texels_;  // the picture being uploaded, as RGBA rows from the bottom
    bool full_ = false;
};

}  // namespace ht::gl
