// What the cache learns of a picture as it uploads it: which of its cells show, whether
// coloured triangles draw it and in how few runs of cells; and of a mesh, its flat sides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/sdl/gpu_cache.hpp"
#include "platform/sdl/mesh_data.hpp"
#include "platform/sdl/world_renderer.hpp"

namespace ht::gl {
namespace {

/// An RGBA picture, transparent but for one texel per (x, y) given.
std::vector<std::uint8_t> pictureWith(int w, int h, std::initializer_list<std::pair<int, int>> opaque) {
    std::vector<std::uint8_t> rgba(static_cast<size_t>(w * h * 4), 0);
    // Only alpha is set and the colour stays black: 40 of 255 is faint but must already count as
    // shown.
    for (auto [x, y] : opaque) rgba[static_cast<size_t>((y * w + x) * 4 + 3)] = 40;
    return rgba;
}

// The two lists are samples of cells to check, not the whole set: a cell in neither list is not
// tested.
struct CellCase {
    const char* name;
    int x, y;  // the one shown texel of a 128 × 128 picture (4 × 4 texels per cell)
    std::vector<std::pair<int, int>> shown, hidden;  // cells (column, row)
};

// The middle case in numbers: texel (66, 61) with a margin of 4 covers columns 62 to 70 and rows
// 57 to 65, which are cells 15 to 17 across and 14 to 16 up.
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
        // Each row of cells is one word with a bit per column; the shift binds tighter than the
        // mask, so this reads bit cx of row cy.
        for (auto [cx, cy] : c.shown) EXPECT_TRUE(t.shownCells[cy] >> cx & 1) << c.name << ": cell " << cx << ", " << cy;
        for (auto [cx, cy] : c.hidden) EXPECT_FALSE(t.shownCells[cy] >> cx & 1) << c.name << ": cell " << cx << ", " << cy;
    }
}

TEST(GpuCacheCells, TheRunsOfShownCellsAreCountedAsTheyAreDrawn) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> texels;  // of a 128 × 128 picture, 4 × 4 texels per cell
        // The rectangles needed to draw the shown cells: neighbouring rows with the same run share
        // one, while a row with two separate runs needs two.
        int quads;
        // The part of the 32 × 32 = 1024 cells left out; one texel shows 9 of them, two texels far
        // apart show 18.
        float hiddenShare;
    } cases[] = {
        // A texel in the middle shows the 3 × 3 cells round it: one run, three rows alike.
        {"one texel", {{66, 66}}, 1, 1 - 9.0f / 1024},
        // Two texels far apart on one row: two runs on the same rows.
        {"two on a row", {{18, 66}, {110, 66}}, 2, 1 - 18.0f / 1024},
        // One above the other, overlapping columns: rows of different runs, each its own quad.
        {"two in a column", {{66, 18}, {70, 110}}, 2, 1 - 18.0f / 1024},
    };
    for (const Case& c : cases) {
        GpuTexture t;
        t.width = t.height = 128;
        std::vector<std::uint8_t> rgba(128 * 128 * 4, 0);
        // Same marking as pictureWith, which takes an initializer list and so cannot be given this
        // vector.
        for (auto [x, y] : c.texels) rgba[static_cast<size_t>((y * 128 + x) * 4 + 3)] = 40;
        GpuCache::findShownCells(rgba.data(), t);
        EXPECT_EQ(t.shownQuads, c.quads) << c.name;
        EXPECT_NEAR(t.hiddenShare, c.hiddenShare, 1e-6f) << c.name;
    }
}

TEST(GpuCacheCells, SmallAndOpaquePicturesShowWhole) {
    GpuTexture small;
    small.width = small.height = 8;
    // Even a wholly transparent picture counts as shown here, because 32 cells across 8 texels
    // leave a quarter of a texel per cell.
    std::vector<std::uint8_t> rgba = pictureWith(8, 8, {});
    GpuCache::findShownCells(rgba.data(), small);
    EXPECT_TRUE(small.allCellsShown());  // cells smaller than a texel: nothing to leave out
    // A texture that has not been examined also draws whole, so nothing is hidden by default.
    EXPECT_TRUE(GpuTexture{}.allCellsShown());
}

/// A 512 × 288 picture (the size of the slow-motion corners) painted texel by texel: (r, g, b, a) of (u, v) in 0..1.
std::vector<std::uint8_t> painted(const std::function<Rgba(float, float)>& paint) {
    std::vector<std::uint8_t> rgba(512 * 288 * 4);
    for (int y = 0; y < 288; ++y)
        for (int x = 0; x < 512; ++x) {
            // Samples at texel centres, which keeps the picture symmetric about its middle.
            Rgba c = paint((static_cast<float>(x) + 0.5f) / 512, (static_cast<float>(y) + 0.5f) / 288);
            std::uint8_t* p = &rgba[static_cast<size_t>((y * 512 + x) * 4)];
            const float channels[4] = {c.r, c.g, c.b, c.a};
            // Rounds to the nearest of 256 steps; the paint functions must stay within 0..1 to fit
            // a byte. A blue of 0.24 becomes 61, read back as 0.239, hence the tolerance of 1/255
            // in the grid test.
            for (int k = 0; k < 4; ++k) p[k] = static_cast<std::uint8_t>(std::lround(channels[k] * 255));
        }
    return rgba;
}

// Alpha by distance from the middle, scaled so that a corner has reach 1. It is exactly 0 up to
// reach 0.5, then rises smoothly to 0.9 at the corners. The middle of an edge has reach 0.707,
// which gives about 0.2.
float vignette(float u, float v) {
    float reach = std::hypot(u * 2 - 1, v * 2 - 1) / std::sqrt(2.0f);
    float t = std::fmin(std::fmax((reach - 0.5f) * 2, 0.0f), 1.0f);
    float a = t * t * (3 - 2 * t);
    return 0.9f * a * std::sqrt(a);
}

TEST(GpuCacheGrid, OnlySmoothPicturesOfOneColourAreDrawnAsAGrid) {
    // Each refused picture breaks one condition: alpha that jumps from 0 to 0.8, a colour that
    // changes halfway across, or no alpha anywhere.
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
        // The colour and alpha checks below apply only to a picture accepted as a grid.
        if (!t.drawnAsGrid()) continue;
        EXPECT_NEAR(t.gridColor.b, 0.24f, 1.0f / 255) << c.name;
        EXPECT_NEAR(t.gridAt(0, 0), vignette(0, 0), 0.02f) << c.name << ": a corner";
        // Exact equality holds because the vignette is flat zero around the middle.
        EXPECT_EQ(t.gridAt(GpuTexture::kGrid / 2, GpuTexture::kGrid / 2), 0.0f) << c.name << ": the middle";
    }
}

TEST(GpuCacheGrid, RunsOfCellsCoverTheGridOnceAndDrawThePictureWithinTheTolerance) {
    constexpr int n = GpuTexture::kGrid, w = 512, h = 288;
    GpuTexture t;
    t.width = w;
    t.height = h;
    std::vector<std::uint8_t> rgba = painted([](float u, float v) { return Rgba{0.08f, 0.12f, 0.24f, vignette(u, v)}; });
    GpuCache::findAlphaGrid(rgba.data(), t);
    ASSERT_TRUE(t.drawnAsGrid());
    EXPECT_LT(t.gridBlocks.size(), static_cast<size_t>(n * n / 3)) << "runs of cells, not one pair of triangles per cell";
    std::vector<int> covered(static_cast<size_t>(n * n), 0);
    for (const GpuTexture::GridBlock& b : t.gridBlocks) {
        // A block is a square of cells; its far edge may touch the grid's edge but not pass it.
        ASSERT_LE(b.x + b.size, n);
        ASSERT_LE(b.y + b.size, n);
        float most = 0;
        // Alpha belongs to the corners of cells, so a block of size cells has size + 1 points each
        // way and the loops include the far edge. The coverage loops below count cells and stop
        // before it.
        for (int y = b.y; y <= b.y + b.size; ++y)
            for (int x = b.x; x <= b.x + b.size; ++x) most = std::max(most, t.gridAt(x, y));
        // The stored maximum must be exact, inner points included, not just the highest of the
        // four outer corners.
        EXPECT_EQ(b.most, most);
        for (int y = b.y; y < b.y + b.size; ++y)
            for (int x = b.x; x < b.x + b.size; ++x) ++covered[static_cast<size_t>(y * n + x)];
    }
    EXPECT_TRUE(std::all_of(covered.begin(), covered.end(), [](int c) { return c == 1; })) << "every cell once";
    // Every texel as its run's two triangles give it (split from bottom-left to top-right).
    float worst = 0;
    for (const GpuTexture::GridBlock& b : t.gridBlocks) {
        float a00 = t.gridAt(b.x, b.y), a10 = t.gridAt(b.x + b.size, b.y), a11 = t.gridAt(b.x + b.size, b.y + b.size);
        float a01 = t.gridAt(b.x, b.y + b.size);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Turns a texel's centre into a position within the block, from 0 at its near edge
                // to 1 at its far edge.
                float fx = ((static_cast<float>(x) + 0.5f) * n / w - b.x) / b.size, fy = ((static_cast<float>(y) + 0.5f) * n / h - b.y) / b.size;
                // The far edge is left out, so a texel on a shared edge is tested against one
                // block only.
                if (fx < 0 || fx >= 1 || fy < 0 || fy >= 1) continue;
                // Below the diagonal the triangle uses a00, a10 and a11, above it a00, a01 and
                // a11. At fx 0.75 and fy 0.25 the result is a quarter of a00, half of a10 and a
                // quarter of a11.
                float a = fx >= fy ? a00 + (a10 - a00) * fx + (a11 - a10) * fy : a00 + (a11 - a01) * fx + (a01 - a00) * fy;
                // Compared with the stored byte, so the rounding to 8 bits counts towards the
                // tolerance too.
                worst = std::max(worst, std::fabs(a - rgba[static_cast<size_t>((y * w + x) * 4 + 3)] / 255.0f));
            }
    }
    EXPECT_LE(worst, GpuTexture::kGridTolerance);
}

TEST(GpuCacheFaces, BoxesAndQuadsHaveFlatSidesAndRoundMeshesNone) {
    struct Case {
        const char* primitive;
        size_t faces;
    } cases[] = {{"box", 6}, {"quad", 1}, {"sphere", 0}, {"capsule", 0}, {"cylinder", 0}};
    for (const Case& c : cases) {
        MeshData data;
        ASSERT_TRUE(buildPrimitive(c.primitive, data)) << c.primitive;
        std::vector<GpuMesh::Face> faces = GpuCache::findFaces(data);
        EXPECT_EQ(faces.size(), c.faces) << c.primitive;
        for (const GpuMesh::Face& f : faces) {
            // Each side of the unit box and quad carries the picture once, facing out.
            EXPECT_NEAR(f.alongU.length(), 1, 1e-5f) << c.primitive;
            EXPECT_NEAR(f.alongV.length(), 1, 1e-5f) << c.primitive;
            EXPECT_NEAR(Vec3::dot(f.alongU, f.normal), 0, 1e-5f) << c.primitive;
            // The sides of the unit box lie 0.5 from its centre, and the positive sign proves that
            // the normal points outwards. The single face of the quad passes through the origin,
            // so its distance is 0.
            for (Vec3 corner : f.corners) EXPECT_NEAR(Vec3::dot(corner, f.normal), c.faces == 1 ? 0.0f : 0.5f, 1e-5f) << c.primitive;
        }
    }
}

TEST(GpuCacheFaces, TwoParallelPlanesOrAPictureLaidOnUnevenlyAreNotFlatSides) {
    MeshData steps;
    // Appends eight floats per vertex: position, a normal fixed at -z, then the texture
    // coordinates.
    auto vertex = [](MeshData& m, Vec3 p, Vec2 uv) {
        for (float f : {p.x, p.y, p.z, 0.0f, 0.0f, -1.0f, uv.x, uv.y}) m.vertices.push_back(f);
    };
    auto square = [&](MeshData& m, float z, float uvScale) {
        // Indices count from the vertices already present, so several squares can share one mesh.
        auto first = static_cast<std::uint32_t>(m.vertexCount());
        vertex(m, {0, 0, z}, {0, 0});
        vertex(m, {1, 0, z}, {uvScale, 0});
        vertex(m, {1, 1, z}, {uvScale, uvScale});
        vertex(m, {0, 1, z}, {0, uvScale});
        // This order winds both triangles so that they face -z, in agreement with the vertex
        // normals.
        for (std::uint32_t i : {0u, 2u, 1u, 0u, 3u, 2u}) m.indices.push_back(first + i);
    };
    square(steps, 0, 1);
    square(steps, 1, 1);  // a second plane facing the same way
    EXPECT_TRUE(GpuCache::findFaces(steps).empty());
    MeshData uneven;
    square(uneven, 0, 1);
    square(uneven, 0, 2);  // the same plane, the picture twice as dense
    EXPECT_TRUE(GpuCache::findFaces(uneven).empty());
    // The control case: one such square alone is a flat side, so the two refusals above come from
    // the second square and not from how squares are built.
    MeshData one;
    square(one, 0, 1);
    EXPECT_EQ(GpuCache::findFaces(one).size(), 1u);
}

TEST(GpuMeshDetail, TheCoarsestCopyWhoseOutlineStaysWithinTheTolerance) {
    GpuMesh sphere;
    sphere.segments = 32;
    // The copies go from finer to coarser, 16 segments before 8.
    for (int segments : {16, 8}) sphere.coarser.emplace_back().segments = segments;
    // A circle drawn with n segments strays from the true outline by radius × (1 - cos(pi / n)).
    // At 12 px, 8 segments stray 0.91 px and 16 stray 0.23 px, so 16 is the coarsest within 0.25.
    struct Case {
        float radiusPixels;
        int segments;
    } cases[] = {
        {1000, 32}, {40, 32},  // 16 segments stray 0.77 px at 40 px
        {12, 16},  {3, 8},      // 8 segments stray 0.23 px at 3 px
        {0, 8},
    };
    for (const Case& c : cases) {
        const GpuMesh& chosen = sphere.detailFor(c.radiusPixels, 0.25f);
        EXPECT_EQ(chosen.segments, c.segments) << c.radiusPixels;
        // The full sphere is exempt: at 1000 px its 32 segments stray about 4.8 px, but there is
        // nothing finer to choose.
        if (&chosen != &sphere) {
            EXPECT_LE(c.radiusPixels * (1 - std::cos(mathf::kPi / static_cast<float>(chosen.segments))), 0.25f) << c.radiusPixels;
        }
    }
    GpuMesh box;  // no coarser copies: always itself
    // Compares addresses: the mesh itself must come back, not an equal copy.
    EXPECT_EQ(&box.detailFor(0, 0.25f), &box);
}

TEST(ParticleReach, BeyondItsReachADotChangesNoColour) {
    for (float alpha : {1.0f, 0.5f, 0.1f, 0.02f, 0.005f}) {
        float reach = WorldRenderer::particleReach(alpha);
        ASSERT_GT(reach, 0) << alpha;
        ASSERT_LE(reach, 1) << alpha;
        // The distance left between the reach and the quad's edge, as a share of its half width;
        // the smooth falloff gives the dot's alpha there.
        float s = 1 - reach;
        // Half of one 8-bit colour step, so what lies beyond the reach rounds away. For alpha 1
        // this needs a reach of about 0.974 or more.
        EXPECT_LE(alpha * s * s * (3 - 2 * s), 0.5f / 255) << alpha;
    }
    EXPECT_GT(WorldRenderer::particleReach(1), 0.95f) << "a bright dot keeps almost all of its quad";
    // Even the centre of this dot stays below half a step, so the reach is exactly 0 and there is
    // nothing to draw.
    EXPECT_EQ(WorldRenderer::particleReach(0.4f / 255), 0) << "a dot too faint to show is not drawn";
}

}  // namespace
}  // namespace ht::gl
