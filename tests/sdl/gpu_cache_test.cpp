// What the texture cache learns of a picture as it uploads it: which of its cells show.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/sdl/gpu_cache.hpp"

namespace ht::gl {
namespace {

/// An RGBA picture, transparent but for one texel per (x, y) given.
std::vector<std::uint8_t> pictureWith(int w, int h, std::initializer_list<std::pair<int, int>> opaque) {
    std::vector<std::uint8_t> rgba(static_cast<size_t>(w * h * 4), 0);
    for (auto [x, y] : opaque) rgba[static_cast<size_t>((y * w + x) * 4 + 3)] = 40;
    return rgba;
}

struct CellCase {
    const char* name;
    int x, y;  // the one shown texel of a 128 × 128 picture (4 × 4 texels per cell)
    std::vector<std::pair<int, int>> shown, hidden;  // cells (column, row)
};

TEST(GpuCacheCells, CellsWithinTheMarginOfAShownTexelShowAndNothingElse) {
    static_assert(GpuTexture::kCells == 32 && GpuTexture::kShownMargin == 4, "the cases below count cells of 4 texels");
    const CellCase cases[] = {
        {"bottom-left corner", 0, 0, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {{2, 0}, {0, 2}, {31, 31}, {16, 16}}},
        {"middle", 66, 61, {{15, 14}, {17, 16}, {16, 15}, {15, 16}, {17, 14}}, {{14, 15}, {18, 15}, {16, 13}, {16, 17}, {0, 0}}},
        {"top-right corner", 127, 127, {{31, 31}, {30, 30}, {31, 30}}, {{29, 31}, {31, 29}, {0, 0}}},
    };
    for (const CellCase& c : cases) {
        GpuTexture t;
        t.width = t.height = 128;
        std::vector<std::uint8_t> rgba = pictureWith(128, 128, {{c.x, c.y}});
        GpuCache::findShownCells(rgba.data(), t);
        EXPECT_FALSE(t.allCellsShown()) << c.name;
        for (auto [cx, cy] : c.shown) EXPECT_TRUE(t.shownCells[cy] >> cx & 1) << c.name << ": cell " << cx << ", " << cy;
        for (auto [cx, cy] : c.hidden) EXPECT_FALSE(t.shownCells[cy] >> cx & 1) << c.name << ": cell " << cx << ", " << cy;
    }
}

TEST(GpuCacheCells, SmallAndOpaquePicturesShowWhole) {
    GpuTexture small;
    small.width = small.height = 8;
    std::vector<std::uint8_t> rgba = pictureWith(8, 8, {});
    GpuCache::findShownCells(rgba.data(), small);
    EXPECT_TRUE(small.allCellsShown());  // cells smaller than a texel: nothing to leave out
    EXPECT_TRUE(GpuTexture{}.allCellsShown());
}

}  // namespace
}  // namespace ht::gl
