#pragma once
// Meshes and pictures on the GPU, loaded once by name and kept until release().
// Pictures are PNG files: content/sprites/<name>.png, else content/textures/<name>.png, else
// the ones tools/sprites draws into the build tree.

#include <cstdint>
#include <string>

#include "platform/math.hpp"
#include <unordered_map>
#include <vector>

namespace ht {
class Log;
}

namespace ht::gl {

struct MeshData;

struct GpuMesh {
    unsigned int vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;
    int indexCount = 0;
    /// A sphere around every vertex, in the mesh's own units: what the view is tested with.
    Vec3 boundsCenter;
    float boundsRadius = 0;
    /// A flat side of at most four corners with its picture laid on evenly: `alongU` and
    /// `alongV` are how far (mesh units) one whole repeat of the picture reaches across it.
    struct Face {
        Vec3 normal, alongU, alongV;
        Vec3 corners[4];
    };
    /// Boxes, quads and other meshes made of such sides; empty for the rest (spheres,
    /// capsules, modelled meshes), whose pictures are always filtered with their mipmaps.
    static constexpr int kMaxFaces = 6;
    std::vector<Face> faces;

    /// Round primitives: the radius (mesh units) of their curve, the segments around it, and
    /// copies with half the segments, then a quarter, for when they show small. A software
    /// renderer spends on each vertex and triangle whatever the pixels they cover.
    float roundRadius = 0;
    int segments = 0;
    std::vector<GpuMesh> coarser;
    /// The coarsest copy whose outline strays from the true curve by at most `tolerance`
    /// pixels when the curve's radius shows `radiusPixels` long.
    const GpuMesh& detailFor(float radiusPixels, float tolerance) const;
};

struct GpuTexture {
    unsigned int id = 0;
    /// Pixels.
    int width = 1, height = 1;
    /// Some texel is not fully opaque: drawn with the transparent things.
    bool translucent = false;
    /// Which parts show: the picture cut into kCells × kCells cells, bit x of row y set when
    /// cell (x, y) (from the bottom-left) has a texel that is not fully transparent within
    /// kShownMargin texels of it. Drawing at half the picture's size or more may leave out the
    /// rest: the software renderer then does not blend nothing into the screen.
    static constexpr int kCells = 32;
    /// Texels: as far as filtering reaches, down to the second mipmap level.
    static constexpr int kShownMargin = 4;
    static constexpr std::uint32_t kFullRow = 0xffffffffu;
    std::uint32_t shownCells[kCells] = {kFullRow, kFullRow, kFullRow, kFullRow, kFullRow, kFullRow, kFullRow, kFullRow,
                                        kFullRow, kFullRow, kFullRow, kFullRow, kFullRow, kFullRow, kFullRow, kFullRow,
                                        kFullRow, kFullRow, kFullRow, kFullRow, kFullRow, kFullRow, kFullRow, kFullRow,
                                        kFullRow, kFullRow, kFullRow, kFullRow, kFullRow, kFullRow, kFullRow, kFullRow};
    /// The quads drawing only the shown cells takes (runs along a row, rows of the same runs
    /// together), and the share of cells left out so.
    int shownQuads = 1;
    float hiddenShare = 0;
    bool allCellsShown() const {
        for (std::uint32_t row : shownCells)
            if (row != kFullRow) return false;
        return true;
    }
    /// A picture of one colour whose alpha changes smoothly (a vignette) keeps that colour and
    /// its alpha at the corners of kGrid × kGrid cells, from the bottom-left: drawn as
    /// coloured triangles it costs a software renderer no texture read, and the cells with
    /// nothing in them are left out. Empty when triangles would not draw the same picture.
    static constexpr int kGrid = 48;
    /// Largest difference in alpha from the picture the triangles may make: under a step of
    /// 8 bits in what shows.
    static constexpr float kGridTolerance = 3.0f / 255;
    Rgba gridColor;
    std::vector<float> gridAlpha;  // (kGrid + 1)² corners, row by row
    /// Square runs of cells whose alpha two triangles across the run's corners still give
    /// within kGridTolerance: each costs the software renderer one pair of triangles to set up
    /// instead of one per cell. `most` is the largest alpha at the grid's corners inside it.
    struct GridBlock {
        std::uint8_t x, y, size;  // cells, from the bottom-left
        float most;
    };
    std::vector<GridBlock> gridBlocks;
    bool drawnAsGrid() const { return !gridAlpha.empty(); }
    float gridAt(int x, int y) const { return gridAlpha[static_cast<size_t>(y * (kGrid + 1) + x)]; }
};

class GpuCache {
public:
    /// contentDir: the folder holding meshes/, sprites/ and textures/. Needs a current context.
    /// Uploads every primitive, mesh file and picture there is, so that nothing is read from
    /// disk (nor allocated) in the middle of play when a thing first shows.
    void open(const std::string& contentDir, Log& log);
    /// Deletes everything (while the context is current: nothing is freed on destruction).
    void release();

    /// A primitive or a mesh file by name; nullptr (logged once) when it cannot be read.
    const GpuMesh* mesh(const std::string& name);
    /// A picture by name; the white one (logged once) when it cannot be read, and for "".
    const GpuTexture& texture(const std::string& name);
    const GpuTexture& white() const { return white_; }
    /// A soft round dot for particles, drawn at start-up.
    const GpuTexture& dot() const { return dot_; }
    /// Filters the full-size level only: for a picture shown at its size or larger, where the
    /// smaller levels are never read, it draws the same for less work in a software renderer.
    unsigned int level0Sampler() const { return level0Sampler_; }

    /// Uploads RGBA pixels, rows from the bottom; repeat wraps for texture offsets.
    static GpuTexture upload(const std::uint8_t* rgba, int width, int height, bool mipmaps);
    static GpuMesh upload(const MeshData& mesh);
    /// The flat sides of a mesh (GpuMesh::faces); none unless it is made of at most kMaxFaces.
    static std::vector<GpuMesh::Face> findFaces(const MeshData& mesh);
    /// Marks the cells of a translucent picture that show (GpuTexture::shownCells).
    static void findShownCells(const std::uint8_t* rgba, GpuTexture& t);
    /// Fills GpuTexture::gridAlpha when a grid of coloured triangles draws the picture.
    static void findAlphaGrid(const std::uint8_t* rgba, GpuTexture& t);
    /// Fills GpuTexture::gridBlocks from the grid findAlphaGrid made.
    static void findGridBlocks(const std::uint8_t* rgba, GpuTexture& t);

private:
    void preload();
    /// The smaller levels of the bound texture, from its full-size RGBA pixels.
    static void uploadMipmaps(const std::uint8_t* rgba, int width, int height);
    bool readMesh(const std::string& name, MeshData& out, std::string& error) const;

    std::string contentDir_;
    Log* log_ = nullptr;
    std::unordered_map<std::string, GpuMesh> meshes_;  // a failed name maps to an empty mesh
    std::unordered_map<std::string, GpuTexture> textures_;
    GpuTexture white_, dot_;
    unsigned int level0Sampler_ = 0;
};

}  // namespace ht::gl
