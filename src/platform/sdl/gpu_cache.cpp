/*
 * Turns names into GL meshes and textures and, while uploading, works out on the CPU how they can
 * be drawn with less work. open() makes the white fallback first, then preload() sends names
 * through mesh() and texture(), which look in their maps, read from disk on a miss and store the
 * outcome, failures included. Texture upload() looks for translucency; such pictures go through
 * findShownCells() and findAlphaGrid(), and findGridBlocks() follows when the grid fits. The
 * static upload() functions hand GL names to the caller; here the members keep them until
 * release(), which like them needs the context current.
 */
#include "platform/sdl/gpu_cache.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <stb_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/sdl/mesh_data.hpp"
#include "platform/sdl/shaders.hpp"
#include "platform/services.hpp"

namespace ht::gl {

namespace {

/// Segments around the coarsest copy of a round primitive.
constexpr int kFewestRoundSegments = 8;

// The size test comes first because the subtraction is unsigned: with a shorter `s` it would wrap
// to a huge position.
bool endsWith(const std::string& s, const char* suffix) {
    std::string tail(suffix);
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// False means the file could not be opened. An empty file still gives true with empty text, which
// is then left to the parser to judge.
bool readText(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    return true;
}

// White throughout with the shape in alpha alone, so filtering at the rim blends white with white
// and brings in no dark fringe.
std::vector<std::uint8_t> dotPixels(int size) {
    std::vector<std::uint8_t> pixels(static_cast<size_t>(size * size * 4), 255);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The pixel's middle mapped to -1..1: with size 64, pixel 0 gives 0.5 / 64 * 2 - 1 =
            // -0.984 and pixel 63 gives +0.984, so the dot is symmetrical.
            float dx = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2 - 1;
            float dy = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2 - 1;
            float r = std::sqrt(dx * dx + dy * dy);
            // Clamped at the rim because the square's corners lie beyond radius 1. Halfway out s =
            // 0.5, and the curve gives 0.25 * (3 - 1) = 0.5.
            float s = r >= 1 ? 0 : 1 - r;
            float a = s * s * (3 - 2 * s);  // smooth falloff to the rim
            pixels[static_cast<size_t>((y * size + x) * 4 + 3)] = static_cast<std::uint8_t>(std::lround(a * 255));
        }
    return pixels;
}

}  // namespace

void GpuCache::open(const std::string& contentDir, Log& log) {
    // Makes a second open() start afresh instead of leaking the first one's GL objects; on a new
    // cache the names are 0 and the maps empty, so it does nothing.
    release();
    contentDir_ = contentDir;
    log_ = &log;
    const std::uint8_t whitePixel[4] = {255, 255, 255, 255};
    // Must exist before preload(): texture() stores a copy of it for each name it cannot load.
    white_ = upload(whitePixel, 1, 1, false);
    glGenSamplers(1, &level0Sampler_);
    glSamplerParameteri(level0Sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(level0Sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // A bound sampler replaces the texture's own parameters, wrapping as well as filtering, so
    // repeat has to be set again here to match what upload() gives the textures.
    glSamplerParameteri(level0Sampler_, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(level0Sampler_, GL_TEXTURE_WRAP_T, GL_REPEAT);
    std::vector<std::uint8_t> dot = dotPixels(64);
    dot_ = upload(dot.data(), 64, 64, true);
    preload();
}

void GpuCache::preload() {
    // The results are dropped on purpose: the call is made for its side effect of filling the map.
    for (const char* primitive : {"box", "quad", "sphere", "capsule", "cylinder"}) mesh(primitive);
    namespace fs = std::filesystem;
    // With an error code the iterators do not throw: a folder that is missing just ends its loop,
    // and the next one is tried.
    std::error_code error;
    for (fs::directory_iterator it(contentDir_ + "/meshes", error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == ".mesh") mesh(it->path().stem().string());
    // Pictures by their names: the path below their folder without ".png" ("ui/circle").
    std::vector<std::string> folders = {contentDir_ + "/sprites", contentDir_ + "/textures"};
#ifdef HT_GENERATED_SPRITES_DIR
    folders.emplace_back(HT_GENERATED_SPRITES_DIR);
#endif
    for (const std::string& folder : folders)
        for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            if (it->is_regular_file(error) && it->path().extension() == ".png") {
                // The extension goes and the separators become forward slashes, so the key equals
                // the name that drawing code asks for on any platform. texture() then searches the
                // folders again in its own order, so a name present in two of them is loaded once,
                // from the first that has it.
                fs::path name = it->path().lexically_relative(folder).replace_extension();
                texture(name.generic_string());
            }
}

void GpuCache::release() {
    auto remove = [](GpuMesh& m) {
        if (m.vertexArray) glDeleteVertexArrays(1, &m.vertexArray);
        if (m.vertexBuffer) glDeleteBuffers(1, &m.vertexBuffer);
        if (m.indexBuffer) glDeleteBuffers(1, &m.indexBuffer);
    };
    // The coarser copies own their own GL objects, so they are deleted along with the full mesh;
    // clearing the map alone would free just the CPU side.
    for (auto& [name, m] : meshes_) {
        remove(m);
        for (GpuMesh& c : m.coarser) remove(c);
    }
    meshes_.clear();
    // Names that failed to load share the white texture's id. They are skipped here so that it is
    // deleted once, below.
    for (auto& [name, t] : textures_)
        if (t.id && t.id != white_.id) glDeleteTextures(1, &t.id);
    textures_.clear();
    if (white_.id) glDeleteTextures(1, &white_.id);
    if (dot_.id) glDeleteTextures(1, &dot_.id);
    // Zeroed names make a repeated release() harmless.
    white_ = dot_ = {};
    if (level0Sampler_) glDeleteSamplers(1, &level0Sampler_);
    level0Sampler_ = 0;
}

bool GpuCache::readMesh(const std::string& name, MeshData& out, std::string& error) const {
    // Primitives are tried first, so a mesh file with the same name as one is not reached through
    // that name.
    if (buildPrimitive(name, out)) return true;
    // A dot anywhere in the name marks it as a complete file name: "crate" reads
    // meshes/crate.mesh, while "crate.mesh" is used as it stands.
    std::string path = contentDir_ + "/meshes/" + name + (name.find('.') == std::string::npos ? ".mesh" : "");
    std::string text;
    if (!readText(path, text)) {
        error = "cannot read " + path;
        return false;
    }
    if (!parseMeshFile(text, out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

// The pointer stays good until release(): later insertions into an unordered_map do not move its
// elements.
const GpuMesh* GpuCache::mesh(const std::string& name) {
    auto found = meshes_.find(name);
    // A stored mesh without indices is a remembered failure, so asking again neither reads the
    // disk nor logs.
    if (found != meshes_.end()) return found->second.indexCount > 0 ? &found->second : nullptr;
    MeshData data;
    std::string error;
    GpuMesh uploaded;
    if (readMesh(name, data, error)) uploaded = upload(data);
    else if (log_) log_->info("mesh \"" + name + "\": " + error);
    if (uploaded.indexCount > 0 && isRoundPrimitive(name)) {
        uploaded.roundRadius = roundRadius(name);
        uploaded.segments = kRoundSegments;
        // Halves down to kFewestRoundSegments, finest copy first; detailFor() relies on that
        // order. Starting from 32 segments, for instance, the copies would have 16 and 8.
        for (int segments = kRoundSegments / 2; segments >= kFewestRoundSegments; segments /= 2) {
            buildPrimitive(name, data, segments);
            // This reference points into the vector and holds just until the next emplace_back, so
            // the copy is completed within the same pass.
            GpuMesh& copy = uploaded.coarser.emplace_back(upload(data));
            copy.segments = segments;
            copy.roundRadius = uploaded.roundRadius;
        }
    }
    GpuMesh& stored = meshes_[name] = uploaded;
    return stored.indexCount > 0 ? &stored : nullptr;
}

// The reference stays valid until release(), as with mesh(). The key is the name as given, so
// "ui/circle" and "ui/circle.png" find the same file but are stored as two textures.
const GpuTexture& GpuCache::texture(const std::string& name) {
    if (name.empty()) return white_;
    auto found = textures_.find(name);
    if (found != textures_.end()) return found->second;
    const std::string file = endsWith(name, ".png") ? name : name + ".png";
    const std::string candidates[] = {
        contentDir_ + "/sprites/" + file,
        contentDir_ + "/textures/" + file,
#ifdef HT_GENERATED_SPRITES_DIR
        std::string(HT_GENERATED_SPRITES_DIR) + "/" + file,  // drawn by tools/sprites at build time
#endif
    };
    for (const std::string& path : candidates) {
        int w = 0, h = 0, channels = 0;
        // The last argument makes stb_image deliver four channels whatever the file holds, which
        // the row size below and upload() count on.
        stbi_uc* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
        // A file that is absent and one that cannot be decoded are treated alike: the next folder
        // gets its chance.
        if (!pixels) continue;
        // Rows come top first; textures count from the bottom.
        std::vector<std::uint8_t> flipped(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        // Bytes in a row. With h = 3, target row 0 is copied from source row 2, the range from 2 *
        // row to 3 * row.
        const size_t row = static_cast<size_t>(w) * 4;
        for (int y = 0; y < h; ++y)
            std::copy(pixels + static_cast<size_t>(h - 1 - y) * row, pixels + static_cast<size_t>(h - y) * row,
                      flipped.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * row));
        stbi_image_free(pixels);
        return textures_[name] = upload(flipped.data(), w, h, true);
    }
    if (log_) log_->info("picture \"" + name + "\" not found in " + contentDir_ + "/sprites or /textures");
    // Storing the white copy under the name keeps later requests from searching the disk and
    // logging again.
    return textures_[name] = white_;
}

// Each texel that shows marks the cells reached by a square of kShownMargin texels around it, and
// the marks are gathered with OR. Afterwards the rows are counted to tell what drawing just those
// cells would cost and save.
void GpuCache::findShownCells(const std::uint8_t* rgba, GpuTexture& t) {
    constexpr int n = GpuTexture::kCells, m = GpuTexture::kShownMargin;
    // Leaves the defaults standing: all cells shown, one quad, nothing hidden.
    if (t.width < n || t.height < n) return;  // too small to gain anything
    std::uint32_t rows[n] = {};
    for (int y = 0; y < t.height; ++y) {
        int rowLow = std::max(0, (y - m) * n / t.height), rowHigh = std::min(n - 1, (y + m) * n / t.height);
        for (int x = 0; x < t.width; ++x) {
            if (rgba[(static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x)) * 4 + 3] == 0) continue;
            // The cells of every texel within the margin.
            int low = std::max(0, (x - m) * n / t.width), high = std::min(n - 1, (x + m) * n / t.width);
            // Sets bits low to high. In a picture 64 wide, texel 10 reaches texels 6 to 14, so
            // cells 3 to 7: (1 << 8) - 1 = 0xff without the lowest three bits is 0xf8. The last
            // cell is a case of its own because shifting a 32-bit value by 32 is undefined.
            std::uint32_t bits = (high == n - 1 ? GpuTexture::kFullRow : (1u << (high + 1)) - 1) & ~((1u << low) - 1);
            for (int row = rowLow; row <= rowHigh; ++row) rows[row] |= bits;
        }
    }
    std::copy(rows, rows + n, t.shownCells);
    int quads = 0, hidden = 0;
    for (int row = 0; row < n; ++row) {
        hidden += n - __builtin_popcount(rows[row]);
        // Equal neighbouring rows merge into taller quads, so just the first of them counts. Its
        // quads are the starts of runs, set bits with a clear one before: cells 0, 2 and 3 make
        // two runs, and three such rows in succession still cost two quads.
        if (row > 0 && rows[row] == rows[row - 1]) continue;  // drawn with the row before
        for (int x = 0; x < n; ++x)
            if ((rows[row] >> x & 1) && (x == 0 || !(rows[row] >> (x - 1) & 1))) ++quads;
    }
    t.shownQuads = quads;
    // The casts matter: in whole numbers the share would be cut to 0. With 256 of 1024 cells
    // hidden it is 0.25.
    t.hiddenShare = static_cast<float>(hidden) / (n * n);
}

// All or nothing: gridAlpha is filled at the very end, so each early return leaves it empty and
// drawnAsGrid() false.
void GpuCache::findAlphaGrid(const std::uint8_t* rgba, GpuTexture& t) {
    constexpr int n = GpuTexture::kGrid;
    const int w = t.width, h = t.height;
    if (w < n || h < n) return;
    auto texel = [&](int x, int y) { return rgba + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4; };
    // One colour wherever anything shows.
    const std::uint8_t* first = nullptr;
    for (int y = 0; y < h && !first; ++y)
        for (int x = 0; x < w && !first; ++x)
            if (texel(x, y)[3] > 0) first = texel(x, y);
    // A fully transparent picture has no colour to take.
    if (!first) return;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = texel(x, y);
            // Transparent texels may hold any colour, since it does not show. A difference of one
            // step in a channel is let through as rounding.
            if (p[3] > 0 && (std::abs(p[0] - first[0]) > 1 || std::abs(p[1] - first[1]) > 1 || std::abs(p[2] - first[2]) > 1)) return;
        }
    // The alpha at each corner, filtered as the picture would be there.
    auto alphaAt = [&](float u, float v) {
        // Texel middles lie at half positions, hence the -0.5; the clamp repeats the edge texel
        // instead of wrapping. In a picture 96 wide, corner 1 is at u = 1/48, so fx = 2 - 0.5 =
        // 1.5 and the corner gets the mean of texels 1 and 2.
        float fx = std::clamp(u * static_cast<float>(w) - 0.5f, 0.0f, static_cast<float>(w - 1));
        float fy = std::clamp(v * static_cast<float>(h) - 0.5f, 0.0f, static_cast<float>(h - 1));
        int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
        int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
        float ax = fx - static_cast<float>(x0), ay = fy - static_cast<float>(y0);
        float low = texel(x0, y0)[3] * (1 - ax) + texel(x1, y0)[3] * ax;
        float high = texel(x0, y1)[3] * (1 - ax) + texel(x1, y1)[3] * ax;
        return (low * (1 - ay) + high * ay) / 255;
    };
    // One more corner than cells each way; gridAt() uses the same row length.
    std::vector<float> grid(static_cast<size_t>((n + 1) * (n + 1)));
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x)
            grid[static_cast<size_t>(y * (n + 1) + x)] = alphaAt(static_cast<float>(x) / n, static_cast<float>(y) / n);
    // Every texel as the two triangles of its cell give it (split from bottom-left to top-right).
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The texel's middle in cell units: the whole part picks the cell, the rest is the
            // position inside it.
            float gx = (static_cast<float>(x) + 0.5f) * n / static_cast<float>(w), gy = (static_cast<float>(y) + 0.5f) * n / static_cast<float>(h);
            int cx = std::min(static_cast<int>(gx), n - 1), cy = std::min(static_cast<int>(gy), n - 1);
            float fx = gx - static_cast<float>(cx), fy = gy - static_cast<float>(cy);
            auto at = [&](int dx, int dy) { return grid[static_cast<size_t>((cy + dy) * (n + 1) + cx + dx)]; };
            // Below the diagonal the triangle has corners 00, 10 and 11, above it 00, 01 and 11.
            // With 0, 0.4 and 1 at the first three, fx = 0.5 and fy = 0.25 give 0 + 0.4 * 0.5 +
            // 0.6 * 0.25 = 0.35. The drawn triangles must be split along the same diagonal for
            // this test to hold.
            float a = fx >= fy ? at(0, 0) + (at(1, 0) - at(0, 0)) * fx + (at(1, 1) - at(1, 0)) * fy
                               : at(0, 0) + (at(1, 1) - at(0, 1)) * fx + (at(0, 1) - at(0, 0)) * fy;
            if (std::fabs(a - static_cast<float>(texel(x, y)[3]) / 255) > GpuTexture::kGridTolerance) return;
        }
    t.gridColor = {first[0] / 255.0f, first[1] / 255.0f, first[2] / 255.0f, 1};
    // The grid has to be in place before findGridBlocks(), which reads it through gridAt().
    t.gridAlpha = std::move(grid);
    findGridBlocks(rgba, t);
}

// Covers the grid with squares as large as the tolerance allows: each starts at the largest size
// and is quartered until two triangles fit it. Together the blocks cover every cell once.
void GpuCache::findGridBlocks(const std::uint8_t* rgba, GpuTexture& t) {
    constexpr int n = GpuTexture::kGrid;
    const int w = t.width, h = t.height;
    // Whether the block's two triangles give every texel whose middle lies in it.
    auto fits = [&](int bx, int by, int size) {
        float a00 = t.gridAt(bx, by), a10 = t.gridAt(bx + size, by), a11 = t.gridAt(bx + size, by + size), a01 = t.gridAt(bx, by + size);
        // A generous range of texels: the start is rounded down and the end up. In a picture 100
        // wide, cell 1 gives texels 2 to 4, though the middle of texel 4 is at 4.5 * 48 / 100 =
        // 2.16, in the next cell; the test on fx and fy below drops it.
        int x0 = bx * w / n, x1 = std::min(w, (bx + size) * w / n + 1), y0 = by * h / n, y1 = std::min(h, (by + size) * h / n + 1);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                float gx = (static_cast<float>(x) + 0.5f) * n / static_cast<float>(w), gy = (static_cast<float>(y) + 0.5f) * n / static_cast<float>(h);
                float fx = (gx - static_cast<float>(bx)) / static_cast<float>(size), fy = (gy - static_cast<float>(by)) / static_cast<float>(size);
                if (fx < 0 || fx >= 1 || fy < 0 || fy >= 1) continue;
                float a = fx >= fy ? a00 + (a10 - a00) * fx + (a11 - a10) * fy : a00 + (a11 - a01) * fx + (a01 - a00) * fy;
                float texel = static_cast<float>(rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 + 3]) / 255;
                if (std::fabs(a - texel) > GpuTexture::kGridTolerance) return false;
            }
        return true;
    };
    auto most = [&](int bx, int by, int size) {
        float m = 0;
        // Inclusive ends, because a block of `size` cells has size + 1 corners along a side.
        for (int y = by; y <= by + size; ++y)
            for (int x = bx; x <= bx + size; ++x) m = std::max(m, t.gridAt(x, y));
        return m;
    };
    // Halved down to single cells, which findAlphaGrid has checked already.
    auto split = [&](auto& self, int bx, int by, int size) -> void {
        // A single cell is accepted untested, which also ends the recursion.
        if (size == 1 || fits(bx, by, size)) {
            t.gridBlocks.push_back({static_cast<std::uint8_t>(bx), static_cast<std::uint8_t>(by), static_cast<std::uint8_t>(size), most(bx, by, size)});
            return;
        }
        int half = size / 2;
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) self(self, bx + dx * half, by + dy * half, half);
    };
    // The largest power of two that divides the grid, so that halving comes down to 1 without a
    // remainder. For 48 it is 16, which gives 3 × 3 starting blocks.
    int top = 1;
    while (n % (top * 2) == 0) top *= 2;
    t.gridBlocks.clear();
    for (int by = 0; by < n; by += top)
        for (int bx = 0; bx < n; bx += top) split(split, bx, by, top);
}

// Works on whatever texture is bound to GL_TEXTURE_2D, so upload() calls it between binding and
// returning.
void GpuCache::uploadMipmaps(const std::uint8_t* rgba, int width, int height) {
    // Each level averages 2 × 2 texels of the one above (the edge texel again where a size is
    // odd). Made here rather than by glGenerateMipmap, which a software renderer does with a
    // shader it first has to build: tens of milliseconds for some pictures.
    std::vector<std::uint8_t> above(rgba, rgba + static_cast<size_t>(width) * static_cast<size_t>(height) * 4), below;
    // Goes on until both sides are 1, because a texture filtered with mipmaps is incomplete in GL
    // if a level is lacking. A 4 × 1 picture gets levels of 2 × 1 and 1 × 1.
    for (int level = 1, w = width, h = height; w > 1 || h > 1; ++level) {
        int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
        below.resize(static_cast<size_t>(nw) * static_cast<size_t>(nh) * 4);
        for (int y = 0; y < nh; ++y)
            for (int x = 0; x < nw; ++x) {
                // The clamp keeps reads inside a side that has come down to 1 while the other
                // still halves: its one texel row or column is then counted twice.
                int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
                int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
                auto at = [&](int tx, int ty, int c) { return above[(static_cast<size_t>(ty) * static_cast<size_t>(w) + static_cast<size_t>(tx)) * 4 + static_cast<size_t>(c)]; };
                for (int c = 0; c < 4; ++c)
                    below[(static_cast<size_t>(y) * static_cast<size_t>(nw) + static_cast<size_t>(x)) * 4 + static_cast<size_t>(c)] =
                        static_cast<std::uint8_t>((at(x0, y0, c) + at(x1, y0, c) + at(x0, y1, c) + at(x1, y1, c) + 2) / 4);
            }
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE, below.data());
        // The level just made is the source of the next; swapping reuses both buffers instead of
        // copying.
        above.swap(below);
        w = nw, h = nh;
    }
}

// The texture is left bound on return, and the pixels are not kept: the caller may free them
// afterwards.
GpuTexture GpuCache::upload(const std::uint8_t* rgba, int width, int height, bool mipmaps) {
    GpuTexture t;
    t.width = width;
    t.height = height;
    for (size_t i = 3; i < static_cast<size_t>(width) * static_cast<size_t>(height) * 4; i += 4)
        if (rgba[i] < 255) {
            t.translucent = true;
            break;
        }
    // Opaque pictures skip the analysis and keep the defaults, since no part of them can be left
    // out.
    if (t.translucent) {
        findShownCells(rgba, t);
        findAlphaGrid(rgba, t);
    }
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (mipmaps) {
        // Needed together with the filter set next, which reads the smaller levels.
        uploadMipmaps(rgba, width, height);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    return t;
}

GpuMesh GpuCache::upload(const MeshData& data) {
    GpuMesh m;
    glGenVertexArrays(1, &m.vertexArray);
    // Bound before the buffers because the vertex array records the index buffer binding and the
    // attribute layout.
    glBindVertexArray(m.vertexArray);
    glGenBuffers(1, &m.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, m.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(float)), data.vertices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &m.indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    // The vertices are interleaved: position at float 0, normal at 3, picture coordinates at 6.
    // findFaces() reads them with the same offsets.
    const GLsizei stride = MeshData::kFloatsPerVertex * sizeof(float);
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(kNormal);
    glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(kCoord);
    glVertexAttribPointer(kCoord, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    // Unbound so that a later index buffer binding does not change this mesh's vertex array.
    glBindVertexArray(0);
    m.indexCount = static_cast<int>(data.indices.size());
    // The box around the vertices, then the sphere through its corners.
    Vec3 low{1e30f, 1e30f, 1e30f}, high{-1e30f, -1e30f, -1e30f};
    for (size_t i = 0; i + 2 < data.vertices.size(); i += MeshData::kFloatsPerVertex) {
        Vec3 p{data.vertices[i], data.vertices[i + 1], data.vertices[i + 2]};
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    // Without vertices low and high still hold their starting extremes, so the default bounds are
    // kept. A cube of side 1 gets half its diagonal, 0.866.
    if (data.vertexCount() > 0) {
        m.boundsCenter = (low + high) * 0.5f;
        m.boundsRadius = (high - low).length() * 0.5f;
    }
    m.faces = findFaces(data);
    return m;
}

// Walks from the coarsest copy to the finest, and falls back on the full mesh. A chord's middle
// lies r * (1 - cos(pi / segments)) inside the curve: at 10 pixels, 8 segments stray by 0.76 and
// 16 by 0.19, so a tolerance of 0.5 passes over the 8 and takes the 16. The result lives inside
// this mesh.
const GpuMesh& GpuMesh::detailFor(float radiusPixels, float tolerance) const {
    for (auto c = coarser.rbegin(); c != coarser.rend(); ++c)
        if (radiusPixels * (1 - std::cos(mathf::kPi / static_cast<float>(c->segments))) <= tolerance) return *c;
    return *this;
}

// Sorts the triangles into sides by the direction they face and collects each side's distinct
// corners. Anything that does not fit the pattern makes the result empty for the whole mesh, not
// just for that side.
std::vector<GpuMesh::Face> GpuCache::findFaces(const MeshData& data) {
    struct Found {
        GpuMesh::Face face;
        int cornerCount = 0;
    };
    std::vector<Found> found;
    auto attribute = [&](std::uint32_t vertex, int offset) {
        const float* v = &data.vertices[static_cast<size_t>(vertex) * MeshData::kFloatsPerVertex + static_cast<size_t>(offset)];
        // Picture coordinates are two floats, so no third is read: it would lie past the vertex's
        // own data.
        return Vec3(v[0], v[1], offset == 6 ? 0 : v[2]);
    };
    auto coord = [&](std::uint32_t vertex) {
        Vec3 c = attribute(vertex, 6);
        return Vec2(c.x, c.y);
    };
    // The tolerance grows with the vector's length beyond 1, as rounding errors in floats do.
    auto near = [](Vec3 a, Vec3 b) { return (a - b).length() < 1e-4f * std::max(1.0f, a.length()); };
    for (size_t t = 0; t + 2 < data.indices.size(); t += 3) {
        std::uint32_t corner[3] = {data.indices[t], data.indices[t + 1], data.indices[t + 2]};
        Vec3 a = attribute(corner[0], 0), ab = attribute(corner[1], 0) - a, ac = attribute(corner[2], 0) - a;
        Vec2 ta = coord(corner[0]), tab = coord(corner[1]) - ta, tac = coord(corner[2]) - ta;
        Vec3 normal = Vec3::cross(ab, ac);
        float area = normal.length(), det = tab.x * tac.y - tab.y * tac.x;
        if (area < 1e-9f) continue;  // a sliver shows nothing
        if (std::fabs(det) < 1e-9f) return {};  // the picture squeezed to a line: not laid on evenly
        normal = normal * (1 / area);
        // Facing where its vertices' normals say (the winding may run either way); a side whose
        // normals lean away from its plane is rounded, not flat.
        Vec3 stated = attribute(corner[0], 3);
        float facing = Vec3::dot(normal, stated);
        // Allows about 2.5 degrees between the plane and the stated normal, in either direction.
        if (std::fabs(facing) < 0.999f * stated.length()) return {};
        if (facing < 0) normal = -normal;
        // The positions as a function of the coordinates: how far a whole u and a whole v reach.
        Vec3 alongU = (ab * tac.y - ac * tab.y) * (1 / det), alongV = (ac * tab.x - ab * tac.x) * (1 / det);
        auto same = std::find_if(found.begin(), found.end(), [&](const Found& f) { return Vec3::dot(f.face.normal, normal) > 0.9999f; });
        if (same == found.end()) {
            if (static_cast<int>(found.size()) == GpuMesh::kMaxFaces) return {};
            found.push_back({{normal, alongU, alongV, {a, a, a, a}}, 0});
            // Looked up again because push_back may move the elements and invalidate the iterator.
            same = found.end() - 1;
        } else if (std::fabs(Vec3::dot(same->face.normal, a - same->face.corners[0])) > 1e-4f || !near(same->face.alongU, alongU) ||
                   !near(same->face.alongV, alongV)) {
            return {};  // a second plane facing the same way, or the picture laid on differently
        }
        for (std::uint32_t i : corner) {
            Vec3 p = attribute(i, 0);
            GpuMesh::Face& f = same->face;
            // Triangles of one side share corners: a quad's first triangle adds three and its
            // second just the one that is new.
            if (std::any_of(f.corners, f.corners + same->cornerCount, [&](Vec3 c) { return near(c, p); })) continue;
            if (same->cornerCount == 4) return {};  // more than four corners
            f.corners[same->cornerCount++] = p;
        }
    }
    std::vector<GpuMesh::Face> faces;
    for (Found& f : found) {
        if (f.cornerCount < 3) return {};
        for (int i = f.cornerCount; i < 4; ++i) f.face.corners[i] = f.face.corners[0];  // a triangle: its first corner again
        faces.push_back(f.face);
    }
    return faces;
}

}  // namespace ht::gl
