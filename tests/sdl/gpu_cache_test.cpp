// What the texture cache learns of a picture as it uploads it: which of its cells show, and
// whether coloured triangles draw it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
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

/// A 512 × 288 picture (the size of the slow-motion corners) painted texel by texel: (r, g, b, a) of (u, v) in 0..1.
std::vector<std::uint8_t> painted(const std::function<Rgba(float, float)>& paint) {
    std::vector<std::uint8_t> rgba(512 * 288 * 4);
    for (int y = 0; y < 288; ++y)
        for (int x = 0; x < 512; ++x) {
            Rgba c = paint((static_cast<float>(x) + 0.5f) / 512, (static_cast<float>(y) + 0.5f) / 288);
            std::uint8_t* p = &rgba[static_cast<size_t>((y * 512 + x) * 4)];
            const float channels[4] = {c.r, c.g, c.b, c.a};
            for (int k = 0; k < 4; ++k) p[k] = static_cast<std::uint8_t>(std::lround(channels[k] * 255));
        }
    return rgba;
}

float vignette(float u, float v) {
    float reach = std::hypot(u * 2 - 1, v * 2 - 1) / std::sqrt(2.0f);
    float t = std::fmin(std::fmax((reach - 0.5f) * 2, 0.0f), 1.0f);
    float a = t * t * (3 - 2 * t);
    return 0.9f * a * std::sqrt(a);
}

TEST(GpuCacheGrid, OnlySmoothPicturesOfOneColourAreDrawnAsAGrid) {
    struct Case {
        const char* name;
        std::function<Rgba(float, float)> paint;
        bool grid;
    } cases[] = {
        {"a dark vignette", [](float u, float v) { return Rgba{0.08f, 0.12f, 0.24f, vignette(u, v)}; }, true},
        {"a ring with a sharp rim", [](float u, float v) { return Rgba{1, 1, 1, std::hypot(u - 0.5f, v - 0.5f) < 0.3f ? 0.0f : 0.8f}; }, false},
        {"a vignette of two colours", [](float u, float v) { return Rgba{u < 0.5f ? 1.0f : 0.0f, 0, 0, vignette(u, v)}; }, false},
        {"nothing at all", [](float, float) { return Rgba{1, 1, 1, 0}; }, false},
    };
    for (const Case& c : cases) {
        GpuTexture t;
        t.width = 512;
        t.height = 288;
        std::vector<std::uint8_t> rgba = painted(c.paint);
        GpuCache::findAlphaGrid(rgba.data(), t);
        EXPECT_EQ(t.drawnAsGrid(), c.grid) << c.name;
        if (!t.drawnAsGrid()) continue;
        EXPECT_NEAR(t.gridColor.b, 0.24f, 1.0f / 255) << c.name;
        EXPECT_NEAR(t.gridAt(0, 0), vignette(0, 0), 0.02f) << c.name << ": a corner";
        EXPECT_EQ(t.gridAt(GpuTexture::kGrid / 2, GpuTexture::kGrid / 2), 0.0f) << c.name << ": the middle";
    }
}

}  // namespace
}  // namespace ht::gl
