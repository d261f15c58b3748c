#include "platform/sdl/interface_renderer.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "platform/scene_node.hpp"
#include "platform/sdl/gpu_cache.hpp"
#include "platform/sdl/shaders.hpp"
#include "platform/sdl/text_renderer.hpp"
#include "platform/sdl/triangle_batch.hpp"

namespace ht::gl {

namespace {

constexpr long long kForgetLabelsAfter = 600;  // frames
// Labels hidden for a while (pooled pop-ups) keep their parsed text until there are many, so
// that showing them again allocates nothing.
constexpr size_t kManyLabels = 512;

/// Maps fractions (u, v) of a rectangle to where they show: the corners are bottom-left,
/// bottom-right, top-right, top-left, and turning and scaling keep them a parallelogram.
struct Parallelogram {
    Vec2 origin, across, up;
    Vec2 at(float u, float v) const { return origin + across * u + up * v; }
};

Parallelogram fromCorners(const Vec2 (&c)[4]) { return {c[0], c[1] - c[0], c[3] - c[0]}; }

/// Where a direction from the centre of the unit square meets its edge.
Vec2 squareEdge(float degrees) {
    float rad = degrees * mathf::kDegToRad;
    float x = std::cos(rad), y = std::sin(rad);
    float t = 0.5f / std::max(std::fabs(x), std::fabs(y));
    return {0.5f + x * t, 0.5f + y * t};
}

/// Degrees from a to the next square corner (45 + 90k) strictly past a in direction dir.
float toNextCorner(float a, float dir) {
    float d = std::fmod(dir > 0 ? 45 - a : a - 45, 90.0f);
    if (d < 0) d += 90;
    return d < 1e-3f ? 90 : d;
}

}  // namespace

void InterfaceRenderer::open(Shaders& shaders, GpuCache& cache, TextRenderer& text, TriangleBatch& batch) {
    shaders_ = &shaders;
    cache_ = &cache;
    text_ = &text;
    batch_ = &batch;
    fan_.reserve(8);
}

void InterfaceRenderer::draw(int width, int height) {
    ++frame_;
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(shaders_->interface.id);
    Mat4 pixels;
    pixels.at(0, 0) = 2.0f / static_cast<float>(std::max(width, 1));
    pixels.at(1, 1) = 2.0f / static_cast<float>(std::max(height, 1));
    pixels.at(0, 3) = -1;
    pixels.at(1, 3) = -1;
    glUniformMatrix4fv(shaders_->interface.projection, 1, GL_FALSE, pixels.m);
    pixelsToClip_ = {pixels.at(0, 0), pixels.at(1, 1)};

    for (Canvas* canvas : Canvas::inDrawOrder()) {
        if (!canvas->isActiveAndEnabled()) continue;
        SceneNode& root = canvas->node();
        drawTree(root, root.parent() ? effectiveAlpha(*root.parent()) : 1, true);
    }
    batch_->flush();
    glDisable(GL_BLEND);

    if (frame_ % kForgetLabelsAfter == 0 && labels_.size() > kManyLabels)
        for (auto it = labels_.begin(); it != labels_.end();)
            it = frame_ - it->second.lastSeen > kForgetLabelsAfter ? labels_.erase(it) : std::next(it);
}

void InterfaceRenderer::drawTree(SceneNode& node, float alphaAbove, bool isCanvasRoot) {
    if (!node.activeSelf()) return;
    if (!isCanvasRoot && node.getComponent<Canvas>()) return;  // a tree of its own, drawn in its turn
    float alpha = alphaAbove;
    if (const auto* group = node.getComponent<CanvasGroup>())
        if (group->enabled()) alpha *= group->alpha;
    if (alpha <= 0) return;  // groups only multiply: nothing below can show
    if (const auto* rect = node.getComponent<RectTransform>()) {
        if (const auto* image = node.getComponent<Image>())
            if (image->enabled()) drawImage(*image, *rect, alpha);
        if (const auto* label = node.getComponent<Label>())
            if (label->enabled()) drawLabel(*label, *rect, alpha);
    }
    for (int i = 0; i < node.childCount(); ++i) drawTree(*node.child(i), alpha, false);
}

// --- Images ------------------------------------------------------------------------------------------------

void InterfaceRenderer::drawImage(const Image& image, const RectTransform& rect, float alpha) {
    Rgba c = image.color;
    c.a *= alpha;
    if (c.a <= 0) return;
    if (image.fillMethod != Image::Simple && image.fillAmount <= 0) return;
    Vec2 corners[4];
    rect.screenCorners(corners);
    Parallelogram shape = fromCorners(corners);
    const GpuTexture& picture = cache_->texture(image.sprite);
    if (picture.drawnAsGrid() && image.fillMethod == Image::Simple) {
        drawGrid(picture, corners, c);
        return;
    }
    float u0 = 0, u1 = 1;  // of the width, as a horizontal fill shows it
    if (image.fillMethod == Image::Horizontal) {
        Rect full = rect.screenRect();
        Rect shown = image.filledRect(full);
        if (full.width != 0) {
            u0 = (shown.x - full.x) / full.width;
            u1 = (shown.xMax() - full.x) / full.width;
        }
    }
    if (picture.id == cache_->white().id && image.fillMethod != Image::Radial360) {
        drawColor(corners, u0, u1, c);
        return;
    }
    float across = shape.across.length(), up = shape.up.length();
    bool fullSizeOrMore = across >= static_cast<float>(picture.width) && up >= static_cast<float>(picture.height);
    batch_->useTexture(picture.id, fullSizeOrMore ? cache_->level0Sampler() : 0);
    auto vertex = [&](float u, float v) { return TriangleBatch::vertex(Vec3(shape.at(u, v), 0), {u, v}, c); };

    if (image.fillMethod == Image::Radial360) {
        Image::Arc arc = image.radialArc();
        float dir = arc.sweepDegrees >= 0 ? 1.0f : -1.0f, total = std::fabs(arc.sweepDegrees);
        fan_.clear();
        fan_.push_back(squareEdge(arc.startDegrees));
        // Through every corner the sweep passes, so the fan follows the square's edges.
        for (float a = arc.startDegrees, travelled = 0;;) {
            float step = toNextCorner(a, dir);
            travelled += step;
            if (travelled >= total) break;
            a += dir * step;
            fan_.push_back(squareEdge(a));
        }
        fan_.push_back(squareEdge(arc.startDegrees + arc.sweepDegrees));
        for (size_t i = 0; i + 1 < fan_.size(); ++i)
            batch_->triangle(vertex(0.5f, 0.5f), vertex(fan_[i].x, fan_[i].y), vertex(fan_[i + 1].x, fan_[i + 1].y));
        return;
    }
    // Shown smaller than half its size, filtering reaches past the cells' margins.
    bool halfSizeOrMore = across * 2 >= static_cast<float>(picture.width) && up * 2 >= static_cast<float>(picture.height);
    // Each quad costs the software renderer about as much to set up as blending a few hundred
    // pixels: a small picture is cheaper drawn whole than in many thin runs.
    bool runsPayOff = across * up * picture.hiddenShare > static_cast<float>(picture.shownQuads) * kPixelsPerQuad;
    if (picture.allCellsShown() || !halfSizeOrMore || !runsPayOff) {
        batch_->quad(vertex(u0, 0), vertex(u1, 0), vertex(u1, 1), vertex(u0, 1));
        return;
    }
    // Only the runs of cells that show, rows with the same runs together: a screen-sized picture
    // with an empty middle (the slow-motion corners) then costs the software renderer a
    // fraction of the screen.
    constexpr int n = GpuTexture::kCells;
    for (int row = 0; row < n;) {
        std::uint32_t runs = picture.shownCells[row];
        int rowEnd = row + 1;
        while (rowEnd < n && picture.shownCells[rowEnd] == runs) ++rowEnd;
        float v0 = static_cast<float>(row) / n, v1 = static_cast<float>(rowEnd) / n;
        for (int x = 0; x < n;) {
            if (!(runs >> x & 1)) {
                ++x;
                continue;
            }
            int end = x;
            while (end < n && runs >> end & 1) ++end;
            float a = std::max(u0, static_cast<float>(x) / n), b = std::min(u1, static_cast<float>(end) / n);
            if (a < b) batch_->quad(vertex(a, v0), vertex(b, v0), vertex(b, v1), vertex(a, v1));
            x = end;
        }
        row = rowEnd;
    }
}

Vec2 InterfaceRenderer::toClip(Vec2 pixels) const { return {pixels.x * pixelsToClip_.x - 1, pixels.y * pixelsToClip_.y - 1}; }

void InterfaceRenderer::drawColor(const Vec2 (&corners)[4], float u0, float u1, Rgba color) {
    Vec2 clip[4];
    for (int i = 0; i < 4; ++i) clip[i] = toClip(corners[i]);
    Parallelogram shape = fromCorners(clip);
    auto vertex = [&](float u, float v) { return TriangleBatch::vertex(Vec3(shape.at(u, v), 0), {u, v}, color); };
    batch_->flush();
    glUseProgram(shaders_->plain.id);
    batch_->quad(vertex(u0, 0), vertex(u1, 0), vertex(u1, 1), vertex(u0, 1));
    batch_->flush();
    glUseProgram(shaders_->interface.id);
}

void InterfaceRenderer::drawGrid(const GpuTexture& picture, const Vec2 (&corners)[4], Rgba color) {
    constexpr int n = GpuTexture::kGrid;
    constexpr float kNothing = 0.5f / 255;  // blends to no change in 8 bits
    Vec2 clip[4];
    for (int i = 0; i < 4; ++i) clip[i] = toClip(corners[i]);
    Parallelogram shape = fromCorners(clip);
    Rgba tint = {color.r * picture.gridColor.r, color.g * picture.gridColor.g, color.b * picture.gridColor.b, color.a};
    auto vertex = [&](int x, int y) {
        float u = static_cast<float>(x) / n, v = static_cast<float>(y) / n;
        Rgba c = tint;
        c.a *= picture.gridAt(x, y);
        return TriangleBatch::vertex(Vec3(shape.at(u, v), 0), {u, v}, c);
    };
    batch_->flush();
    glUseProgram(shaders_->plain.id);
    for (const GpuTexture::GridBlock& block : picture.gridBlocks) {
        if (block.most * color.a < kNothing) continue;
        // Split from bottom-left to top-right, as GpuCache checked the picture.
        int x = block.x, y = block.y, size = block.size;
        batch_->quad(vertex(x, y), vertex(x + size, y), vertex(x + size, y + size), vertex(x, y + size));
    }
    batch_->flush();
    glUseProgram(shaders_->interface.id);
}

// --- Labels ---------------------------------------------------------------------------------------------------

InterfaceRenderer::ParsedLabel& InterfaceRenderer::parsed(const Label& label, Vec2 box, float pixelScale, bool scaleChanging) {
    ParsedLabel& entry = labels_[&label];
    if (entry.lastSeen == 0 || entry.text != label.text || entry.fontSize != label.fontSize || entry.color != label.color ||
        entry.richText != label.richText || entry.wrap != label.wrap || entry.minFontScale != label.minFontScale ||
        entry.box != box || (!scaleChanging && entry.pixelScale != pixelScale)) {
        entry.text = label.text;
        entry.fontSize = label.fontSize;
        entry.color = label.color;
        entry.richText = label.richText;
        entry.wrap = label.wrap;
        entry.minFontScale = label.minFontScale;
        entry.box = box;
        entry.pixelScale = pixelScale;
        label.layOut(entry.parsed, pixelScale);
    }
    entry.lastSeen = frame_;
    return entry;
}

void InterfaceRenderer::drawLabel(const Label& label, const RectTransform& rect, float alpha) {
    if (label.text.empty() || !text_->isOpen()) return;
    const float base = static_cast<float>(label.fontSize);

    // Layout space is the rectangle's plane before turning; three points give the mapping.
    Vec2 origin = rect.layoutToScreen({0, 0});
    Vec2 ex = rect.layoutToScreen({1, 0}) - origin, ey = rect.layoutToScreen({0, 1}) - origin;
    bool upright = std::fabs(ex.x - 1) < 1e-4f && std::fabs(ex.y) < 1e-4f && std::fabs(ey.x) < 1e-4f && std::fabs(ey.y - 1) < 1e-4f;
    auto toScreen = [&](float x, float y) { return origin + ex * x + ey * y; };
    // A label scaled up (an interface laid out for a smaller screen) draws its glyphs at the
    // size they show at, so they stay sharp; glyph sizes are divided back into layout units.
    // One whose scale keeps changing (a pop-up growing) takes its glyphs from a ladder of
    // sizes, so the animation draws a few sizes of glyphs once instead of new ones every
    // frame; once it holds still it shows at its own size again.
    const float shown = std::clamp(std::sqrt(ex.x * ex.x + ex.y * ex.y), 0.05f, 8.0f);
    const float glyphScale = Label::glyphScaleOf(rect);
    Rect box = rect.screenRect();
    ParsedLabel& entry = parsed(label, {box.width, box.height}, glyphScale, shown != labels_[&label].lastScale);
    const RichText& rich = entry.parsed;
    // A label that has grown or shrunk once (a pop-up, a score that jolts) keeps to one rung of
    // the ladder, the one for the largest it has shown at, and draws smaller by scaling those
    // glyphs: it stops needing new glyphs once it has been at its largest.
    if (entry.lastScale != 0 && shown != entry.lastScale) entry.animated = true;
    const bool stepped = glyphScale != 1.0f && (shown != entry.lastScale || entry.animated);
    entry.lastScale = shown;
    if (entry.animated) entry.largestScale = std::max(entry.largestScale, glyphScale);
    const float glyphsAt = entry.animated ? entry.largestScale : glyphScale;
    auto glyphPixels = [&](float size) { return stepped ? TextRenderer::steppedSize(size * glyphsAt) : size * glyphScale; };
    auto unitsPerPixel = [&](float size) { return stepped ? size / glyphPixels(size) : 1 / glyphScale; };
    auto layout = [&](const std::string& text, float size) -> const TextLayout& { return text_->layout(text, glyphPixels(size)); };
    auto ascent = [&](float size) { return text_->metrics(glyphPixels(size)).ascent * unitsPerPixel(size); };

    auto lineHeight = [&](const TextLine& line) {
        float h = line.runCount > 0 ? 0 : base;
        for (int r = line.firstRun; r < line.firstRun + line.runCount; ++r) h = std::max(h, rich.runs[static_cast<size_t>(r)].size);
        return h;
    };
    float total = 0;
    for (const TextLine& line : rich.lines) total += lineHeight(line) * label.lineSpacing;

    int column = TextAnchor::column(label.alignment), row = TextAnchor::row(label.alignment);
    float top = row == 0 ? box.yMax() : row == 1 ? box.y + box.height * 0.5f + total * 0.5f : box.y + total;
    for (const TextLine& line : rich.lines) {
        float size = lineHeight(line);
        float height = size * label.lineSpacing;
        float width = 0;
        for (int r = line.firstRun; r < line.firstRun + line.runCount; ++r) {
            const TextRun& run = rich.runs[static_cast<size_t>(r)];
            width += static_cast<float>(layout(run.text, run.size).width) * unitsPerPixel(run.size);
        }
        float x = column == 0 ? box.x : column == 1 ? box.x + (box.width - width) * 0.5f : box.xMax() - width;
        // The largest font's glyph box sits in the middle of the line's height.
        FontMetrics big = text_->metrics(glyphPixels(size));
        float baseline = top - height * 0.5f - (big.ascent - big.descent) * unitsPerPixel(size) * 0.5f;
        for (int r = line.firstRun; r < line.firstRun + line.runCount; ++r) {
            const TextRun& run = rich.runs[static_cast<size_t>(r)];
            const TextLayout& laidOut = layout(run.text, run.size);
            float x0 = x, y1 = baseline + ascent(run.size);
            if (upright) {  // whole pixels keep the glyphs sharp
                x0 = std::round(x0);
                y1 = std::round(y1);
            }
            Rgba c = run.color;
            c.a *= alpha;
            const float units = unitsPerPixel(run.size);
            // Glyph boxes count pixels down from the run's top-left corner.
            auto glyphs = [&](Vec2 offset, Rgba colour) {
                for (const GlyphQuad& g : laidOut.glyphs) {
                    float gx0 = x0 + g.left * units + offset.x, gx1 = x0 + g.right * units + offset.x;
                    float gy1 = y1 - g.top * units + offset.y, gy0 = y1 - g.bottom * units + offset.y;
                    batch_->useTexture(g.texture);
                    batch_->quad(TriangleBatch::vertex(Vec3(toScreen(gx0, gy0), 0), {g.u0, g.v0}, colour),
                                 TriangleBatch::vertex(Vec3(toScreen(gx1, gy0), 0), {g.u1, g.v0}, colour),
                                 TriangleBatch::vertex(Vec3(toScreen(gx1, gy1), 0), {g.u1, g.v1}, colour),
                                 TriangleBatch::vertex(Vec3(toScreen(gx0, gy1), 0), {g.u0, g.v1}, colour));
                }
            };
            if (label.shadowColor.a > 0) {  // the whole run's shadow first, so it falls behind every glyph
                Rgba shadow = label.shadowColor;
                shadow.a *= c.a;
                glyphs(label.shadowOffset, shadow);
            }
            glyphs({0, 0}, c);
            x += static_cast<float>(laidOut.width) * units;
        }
        top -= height;
    }
}

}  // namespace ht::gl
