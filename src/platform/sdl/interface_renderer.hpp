#pragma once
// The interface over the world, in screen pixels: canvases in draw order, each tree depth
// first (a parent under its children), images (plain, horizontal or radial fill) and labels
// (rich text runs through SDL_ttf), faded by their groups, turned and scaled as their
// rectangles are.

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/math.hpp"
#include "platform/ui.hpp"

namespace ht::gl {

class Shaders;
class GpuCache;
struct GpuTexture;
class TextRenderer;
class TriangleBatch;

class InterfaceRenderer {
public:
    void open(Shaders& shaders, GpuCache& cache, TextRenderer& text, TriangleBatch& batch);
    /// Draws every enabled canvas over a drawable of width × height pixels.
    void draw(int width, int height);

private:
    /// Pixels a software renderer blends in the time it takes to set up a quad's two triangles
    /// (about 5 ns a pixel, 1 µs a triangle).
    static constexpr float kPixelsPerQuad = 400;
    /// A label's text split into runs, kept while the label's text and style stay the same.
    struct ParsedLabel {
        std::string text;
        int fontSize = 0;
        Rgba color;
        bool richText = true;
        bool wrap = true;
        float minFontScale = 1;
        Vec2 box;
        float pixelScale = 0;  // the glyph scale it was fitted at
        RichText parsed;  // fitted into its box
        long long lastSeen = 0;
        float lastScale = 0;  // how large it showed last frame
        bool animated = false;  // its scale has changed from one frame to the next
        float largestScale = 0;  // the largest glyph scale it has shown at since
    };

    void drawTree(SceneNode& node, float alphaAbove, bool isCanvasRoot);
    void drawImage(const Image& image, const RectTransform& rect, float alpha);
    /// Where a point in pixels reaches the screen, -1..1: the plain program takes positions so.
    Vec2 toClip(Vec2 pixels) const;
    /// An image without a picture, from u0 to u1 of its width: one colour needs no texture
    /// read, and a software renderer fills such a rectangle (a screen-wide shade) for less.
    void drawColor(const Vec2 (&corners)[4], float u0, float u1, Rgba color);
    /// A picture kept as a grid of alphas (GpuTexture::drawnAsGrid), as coloured triangles.
    void drawGrid(const GpuTexture& picture, const Vec2 (&corners)[4], Rgba color);
    void drawLabel(const Label& label, const RectTransform& rect, float alpha);
    /// The label's text fitted into its box at a glyph scale; a label whose scale keeps
    /// changing keeps the fit it has until its text or its box changes.
    ParsedLabel& parsed(const Label& label, Vec2 box, float pixelScale, bool scaleChanging);

    Shaders* shaders_ = nullptr;
    GpuCache* cache_ = nullptr;
    TextRenderer* text_ = nullptr;
    TriangleBatch* batch_ = nullptr;
    std::unordered_map<const Label*, ParsedLabel> labels_;
    std::vector<Vec2> fan_;  // radial fill outline, reused
    long long frame_ = 0;
    Vec2 pixelsToClip_;  // 2 / the drawable's size
};

}  // namespace ht::gl
