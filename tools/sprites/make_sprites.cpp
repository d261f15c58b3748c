// ht_make_sprites OUTDIR: draws the interface pictures the game names (ui/button, ui/circle,
// ...) as PNG files under OUTDIR. White shapes with soft edges: the game tints them.
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Texel {
    float r, g, b, a;
};

/// Coverage of a shape whose signed distance (pixels, negative inside) is d.
float cover(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

float smoothstep(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

/// Signed distance to a rounded rectangle of half size (hx, hy) and corner radius r, centred at 0.
float roundedBox(float x, float y, float hx, float hy, float r) {
    float qx = std::fabs(x) - (hx - r), qy = std::fabs(y) - (hy - r);
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - r;
}

using Painter = std::function<Texel(float x, float y, int w, int h)>;  // x, y: pixel centres from the top-left

bool write(const std::filesystem::path& path, int w, int h, const Painter& paint) {
    std::vector<std::uint8_t> pixels(static_cast<size_t>(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Texel t = paint(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, w, h);
            std::uint8_t* p = &pixels[static_cast<size_t>((y * w + x) * 4)];
            const float channels[4] = {t.r, t.g, t.b, t.a};
            for (int c = 0; c < 4; ++c) p[c] = static_cast<std::uint8_t>(std::lround(std::clamp(channels[c], 0.0f, 1.0f) * 255));
        }
    std::filesystem::create_directories(path.parent_path());
    if (!stbi_write_png(path.string().c_str(), w, h, 4, pixels.data(), w * 4)) {
        std::fprintf(stderr, "ht_make_sprites: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

Texel disc(float x, float y, int w, int h) {
    float cx = static_cast<float>(w) / 2, cy = static_cast<float>(h) / 2;
    return {1, 1, 1, cover(std::hypot(x - cx, y - cy) - (cx - 1))};
}

/// A ring of the given thickness inside the picture, with a faint fill.
Painter ring(float thickness, float fill) {
    return [=](float x, float y, int w, int h) {
        float cx = static_cast<float>(w) / 2, cy = static_cast<float>(h) / 2;
        float d = std::hypot(x - cx, y - cy);
        float outer = cx - 1;
        float band = cover(std::fabs(d - (outer - thickness / 2)) - thickness / 2);
        float inside = cover(d - outer) * fill;
        return Texel{1, 1, 1, std::max(band, inside)};
    };
}

Texel knob(float x, float y, int w, int h) {
    float cx = static_cast<float>(w) / 2, cy = static_cast<float>(h) / 2;
    float d = std::hypot(x - cx, y - cy), r = cx - 1;
    // Lit from above: lighter towards the top, a darker rim.
    float shade = 1 - 0.12f * (y / static_cast<float>(h)) - 0.1f * smoothstep(0.75f * r, r, d);
    return {shade, shade, shade, cover(d - r)};
}

Texel idleKnob(float x, float y, int w, int h) {
    float cx = static_cast<float>(w) / 2, cy = static_cast<float>(h) / 2;
    float d = std::hypot(x - cx, y - cy), r = cx - 1;
    float rim = cover(std::fabs(d - (r - 6)) - 6);
    float dot = cover(d - r * 0.25f);
    return {1, 1, 1, std::max(rim, dot)};
}

/// A health point: a disc inset inside its picture (so it sits within the holder's ring),
/// lit from above with a small highlight.
Texel healthPoint(float x, float y, int w, int h) {
    float cx = static_cast<float>(w) / 2, cy = static_cast<float>(h) / 2;
    float r = cx * 0.78f;
    float d = std::hypot(x - cx, y - cy);
    float shade = 1 - 0.25f * smoothstep(-r, r, y - cy);
    float highlight = 1 - smoothstep(0, r * 0.35f, std::hypot(x - (cx - r * 0.35f), y - (cy - r * 0.4f)));
    shade = std::min(1.0f, shade + 0.25f * highlight);
    return {shade, shade, shade, cover(d - r)};
}

/// A rounded panel: body at bodyShade, a lighter border of the given width.
Painter panel(float radius, float border, float bodyShade, float gradient) {
    return [=](float x, float y, int w, int h) {
        float hx = static_cast<float>(w) / 2, hy = static_cast<float>(h) / 2;
        float d = roundedBox(x - hx, y - hy, hx - 1, hy - 1, radius);
        float shade = d > -border ? 1.0f : bodyShade - gradient * (y / static_cast<float>(h));
        return Texel{shade, shade, shade, cover(d)};
    };
}

/// Signed distance (pixels) to a five-pointed star of outer radius r centred at 0, point up
/// (y grows downwards): the distance to the star's ten edges, negative inside.
float starDistance(float x, float y, float r) {
    const float kPi = 3.14159265f;
    const float inner = r * 0.45f;
    float px[10], py[10];
    for (int i = 0; i < 10; ++i) {
        float a = -kPi / 2 + static_cast<float>(i) * kPi / 5;
        float rad = i % 2 == 0 ? r : inner;
        px[i] = std::cos(a) * rad;
        py[i] = std::sin(a) * rad;
    }
    float best = 1e9f;
    bool inside = false;
    for (int i = 0, j = 9; i < 10; j = i++) {
        float ex = px[i] - px[j], ey = py[i] - py[j];
        float t = std::clamp(((x - px[j]) * ex + (y - py[j]) * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
        best = std::min(best, std::hypot(x - px[j] - ex * t, y - py[j] - ey * t));
        if ((py[i] > y) != (py[j] > y) && x < (px[j] - px[i]) * (y - py[i]) / (py[j] - py[i]) + px[i]) inside = !inside;
    }
    return inside ? -best : best;
}

Texel star(float x, float y, int w, int h) {
    float cx = static_cast<float>(w) / 2, cy = static_cast<float>(h) / 2 + static_cast<float>(h) * 0.04f;
    return {1, 1, 1, cover(starDistance(x - cx, y - cy, cx - 3))};
}

/// The star's outline: a band along its edge with a faint fill, so an unearned star still reads.
Texel starOutline(float x, float y, int w, int h) {
    float cx = static_cast<float>(w) / 2, cy = static_cast<float>(h) / 2 + static_cast<float>(h) * 0.04f;
    float d = starDistance(x - cx, y - cy, cx - 3);
    float band = cover(std::fabs(d + 4) - 4);
    float inside = cover(d) * 0.18f;
    return {1, 1, 1, std::max(band, inside)};
}

/// One segment of a seven-segment digit: a bar with pointed ends.
Texel segment(float x, float y, int w, int h) {
    float hx = static_cast<float>(w) / 2, hy = static_cast<float>(h) / 2;
    float dx = std::fabs(x - hx), dy = std::fabs(y - hy);
    float half = std::min(hx, hy);
    float length = std::max(hx, hy);
    // Along the long axis the ends taper to a point, like a lit segment of a clock.
    float along = hx >= hy ? dx : dy, across = hx >= hy ? dy : dx;
    float d = std::max(across - half + 1, along + across - length + 1);
    return {1, 1, 1, cover(d)};
}

// Level textures: light patterns that the meshes' colours tint, one look per world.

/// Rows of bricks with mortar between them.
Texel brick(float x, float y, int w, int h) {
    const float rows = 6, cols = 3;
    float ry = y / static_cast<float>(h) * rows;
    float shift = static_cast<int>(ry) % 2 == 0 ? 0.0f : 0.5f;
    float rx = x / static_cast<float>(w) * cols + shift;
    float fx = rx - std::floor(rx), fy = ry - std::floor(ry);
    float mortar = std::min({fx, 1 - fx, fy * 0.5f, (1 - fy) * 0.5f});
    float shade = mortar < 0.03f ? 0.62f : 0.92f + 0.08f * std::sin(std::floor(rx) * 12.9f + std::floor(ry) * 7.3f);
    return {shade, shade * 0.97f, shade * 0.94f, 1};
}

/// Large metal panels with dark seams and a lit strip: the district at night.
Texel panelNight(float x, float y, int w, int h) {
    float u = x / static_cast<float>(w), v = y / static_cast<float>(h);
    float fx = u * 2 - std::floor(u * 2), fy = v * 2 - std::floor(v * 2);
    float seam = std::min({fx, 1 - fx, fy, 1 - fy});
    float shade = seam < 0.025f ? 0.35f : 0.8f + 0.12f * (1 - fy);
    bool strip = std::fabs(fy - 0.5f) < 0.04f;
    return strip ? Texel{0.75f, 0.95f, 1.0f, 1} : Texel{shade, shade, shade * 1.05f, 1};
}

/// Riveted plates streaked with rust: the works.
Texel plateRust(float x, float y, int w, int h) {
    float u = x / static_cast<float>(w), v = y / static_cast<float>(h);
    float fx = u * 3 - std::floor(u * 3), fy = v * 2 - std::floor(v * 2);
    float seam = std::min({fx, 1 - fx, fy, 1 - fy});
    float rivet = std::hypot(std::min(fx, 1 - fx) - 0.08f, std::min(fy, 1 - fy) - 0.08f) < 0.03f ? 0.6f : 1.0f;
    float streak = 0.5f + 0.5f * std::sin(u * 61.0f + std::sin(v * 9.0f) * 2.0f);
    float shade = (seam < 0.02f ? 0.45f : 0.85f) * rivet;
    // Blued steel, with rust running down from the seams.
    float rust = streak * fy * fy;
    return {shade * (0.78f + 0.16f * rust), shade * (0.8f - 0.1f * rust), shade * (0.86f - 0.3f * rust), 1};
}

/// Diagonal reflections for glass: bright bands that slide as the camera moves.
Painter glass(float strength) {
    return [=](float x, float y, int w, int h) {
        float t = (x / static_cast<float>(w) + y / static_cast<float>(h)) * 3.0f;
        float band = std::pow(0.5f + 0.5f * std::sin(t * 6.2831853f), 8.0f);
        float shade = 0.7f + strength * band;
        return Texel{shade, shade, std::min(1.0f, shade + 0.05f), 1};
    };
}

/// Darkened corners that leave the middle of the screen clear.
Texel slowMotionCorners(float x, float y, int w, int h) {
    float u = x / static_cast<float>(w) * 2 - 1, v = y / static_cast<float>(h) * 2 - 1;
    float reach = std::hypot(u, v) / std::sqrt(2.0f);  // 0 in the middle, 1 in a corner
    float a = smoothstep(0.5f, 1.0f, reach);
    return {0.08f, 0.12f, 0.24f, 0.9f * a * std::sqrt(a)};
}

/// Exclamation marks, count of them side by side: a rounded bar over a dot each.
Painter exclamation(int count) {
    return [=](float x, float y, int w, int h) {
        float slot = static_cast<float>(w) / static_cast<float>(count);
        float cx = slot * (std::floor(x / slot) + 0.5f);
        float barHalf = slot * 0.16f, hh = static_cast<float>(h);
        float bar = roundedBox(x - cx, y - hh * 0.36f, barHalf, hh * 0.3f, barHalf);
        float dot = std::hypot(x - cx, y - hh * 0.84f) - barHalf * 1.15f;
        return Texel{1, 1, 1, cover(std::min(bar, dot))};
    };
}

/// A part of a weapon's silhouette: a rounded box given in a 100 × 50 frame (x to the right,
/// y down), turned by degrees about its centre.
struct Part {
    float cx, cy, hx, hy, radius, degrees;
};

/// A white silhouette made of parts, with a dark rim so it reads over bright skies.
Painter silhouette(std::vector<Part> parts) {
    return [parts](float x, float y, int w, int h) {
        float unit = static_cast<float>(w) / 100;  // pixels per frame unit
        float d = 1e9f;
        for (const Part& p : parts) {
            float a = p.degrees * 3.14159265f / 180;
            float px = x / unit - p.cx, py = y / unit - p.cy;
            float rx = std::cos(a) * px + std::sin(a) * py, ry = -std::sin(a) * px + std::cos(a) * py;
            d = std::min(d, roundedBox(rx, ry, p.hx, p.hy, p.radius) * unit);
        }
        (void)h;
        float body = cover(d + 2.5f);  // the silhouette, inset by the rim
        float all = cover(d);
        float shade = body > 0 ? 1.0f : 0.15f;
        return Texel{shade, shade, shade, std::max(body, all * 0.8f)};
    };
}

// Weapons face right, in the 100 × 50 frame.
const std::vector<Part> kPistols = {
    {30, 16, 20, 5, 2, 0}, {16, 27, 5, 9, 2, 12},      // back pistol: slide, grip
    {62, 24, 22, 5.5f, 2, 0}, {46, 36, 5.5f, 10, 2, 12},  // front pistol
};
const std::vector<Part> kUzis = {
    {48, 18, 30, 7, 2.5f, 0}, {84, 18, 8, 2.5f, 1, 0},  // body, barrel
    {50, 35, 4.5f, 12, 1.5f, 0},                         // magazine in the grip
    {22, 30, 5, 9, 2, 14},                               // rear grip
};
const std::vector<Part> kShotgun = {
    {52, 18, 40, 3.5f, 1.5f, 0},  // barrel
    {60, 26, 16, 3.5f, 1.5f, 0},  // pump under the barrel
    {25, 22, 14, 6, 2, 0},        // receiver
    {9, 27, 9, 6.5f, 2, 16},      // stock
};
const std::vector<Part> kRifle = {
    {45, 19, 24, 6, 2, 0}, {82, 18, 14, 2.5f, 1, 0},  // body, barrel
    {52, 33, 4.5f, 10, 2, 14},                         // curved magazine
    {31, 31, 4, 8, 2, 12},                             // grip
    {12, 22, 10, 6, 2, 8},                             // stock
};
const std::vector<Part> kBazooka = {
    {50, 20, 46, 8, 3, 0},             // tube
    {93, 20, 4, 10.5f, 2, 0},          // muzzle
    {40, 34, 4, 8, 2, 10},             // grip
    {58, 34, 3.5f, 7, 1.5f, 10},       // trigger grip
    {45, 9, 8, 3, 1, 0},               // sight
};


// --- World map and menus ---------------------------------------------------------------------------

struct Point {
    float x, y;
};

/// Signed distance (pixels, negative inside) to a closed polygon.
float polygon(float x, float y, const std::vector<Point>& pts) {
    float best = 1e9f;
    bool inside = false;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        Point a = pts[j], b = pts[i];
        float ex = b.x - a.x, ey = b.y - a.y, wx = x - a.x, wy = y - a.y;
        float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
        best = std::min(best, std::hypot(wx - ex * t, wy - ey * t));
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside ? -best : best;
}

/// A star in gold: the map tints earned stars white (gold shows) and missing ones black.
Texel starGold(float x, float y, int w, int h) {
    Texel t = star(x, y, w, h);
    float shade = 1 - 0.25f * (y / static_cast<float>(h));
    return {shade, 0.8f * shade, 0.2f * shade, t.a};
}

/// A soft glow: white in the middle, fading to nothing at the edges.
Texel glow(float x, float y, int w, int h) {
    float u = (x / static_cast<float>(w)) * 2 - 1, v = (y / static_cast<float>(h)) * 2 - 1;
    float a = 1 - smoothstep(0, 1, std::hypot(u, v));
    return {1, 1, 1, a * a};
}

/// A speech bubble with a tail at the lower left.
Texel bubble(float x, float y, int w, int h) {
    float fw = static_cast<float>(w), fh = static_cast<float>(h);
    float body = roundedBox(x - fw / 2, y - fh * 0.42f, fw / 2 - 2, fh * 0.36f, fh * 0.18f);
    float tail = polygon(x, y, {{fw * 0.22f, fh * 0.7f}, {fw * 0.46f, fh * 0.7f}, {fw * 0.16f, fh * 0.97f}});
    return {1, 1, 1, cover(std::min(body, tail))};
}

/// A cog wheel with a hole.
Texel gear(float x, float y, int w, int h) {
    float cx = static_cast<float>(w) / 2, cy = static_cast<float>(h) / 2, r = cx - 2;
    float dx = x - cx, dy = y - cy, d = std::hypot(dx, dy), a = std::atan2(dy, dx);
    float teeth = std::cos(a * 8) > 0.2f ? r : r * 0.78f;
    float wheel = d - teeth;
    float hole = r * 0.32f - d;
    return {1, 1, 1, cover(std::max(wheel, hole))};
}

/// A tick mark.
Texel check(float x, float y, int w, int h) {
    float s = static_cast<float>(w) / 100;
    auto segment = [&](float ax, float ay, float bx, float by) {
        float ex = bx - ax, ey = by - ay, wx = x / s - ax, wy = y / s - ay;
        float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
        return (std::hypot(wx - ex * t, wy - ey * t) - 9) * s;
    };
    (void)h;
    return {1, 1, 1, cover(std::min(segment(18, 52, 40, 76), segment(40, 76, 84, 24)))};
}

/// A loudspeaker facing right.
Texel speaker(float x, float y, int w, int h) {
    float s = static_cast<float>(w) / 100;
    float d = polygon(x / s, y / s, {{10, 36}, {30, 36}, {56, 14}, {56, 86}, {30, 64}, {10, 64}}) * s;
    (void)h;
    return {1, 1, 1, cover(d)};
}

/// A pair of quavers.
Texel note(float x, float y, int w, int h) {
    float s = static_cast<float>(w) / 100;
    float px = x / s, py = y / s;
    float head1 = std::hypot((px - 28) / 1.3f, py - 76) - 12;
    float head2 = std::hypot((px - 72) / 1.3f, py - 66) - 12;
    float stem1 = roundedBox(px - 41, py - 46, 4, 30, 1);
    float stem2 = roundedBox(px - 85, py - 36, 4, 30, 1);
    float beam = polygon(px, py, {{37, 16}, {89, 6}, {89, 20}, {37, 30}});
    (void)h;
    return {1, 1, 1, cover(std::min({head1, head2, stem1, stem2, beam}) * s)};
}

/// The marker under the selected level: a triangle pointing up.
Texel marker(float x, float y, int w, int h) {
    float fw = static_cast<float>(w), fh = static_cast<float>(h);
    return {1, 1, 1, cover(polygon(x, y, {{fw / 2, 4}, {fw - 4, fh - 4}, {4, fh - 4}}))};
}

/// A crate's side in grey, for the game to tint: planks with dark seams inside a frame of
/// darker boards and a diagonal brace. planks: how many boards run across the panel.
Painter crateSide(int planks) {
    return [planks](float x, float y, int w, int h) -> Texel {
        float u = x / static_cast<float>(w), v = y / static_cast<float>(h);
        const float frame = 0.12f;
        float grain = 0.04f * std::sin(v * 90.0f + std::sin(u * 13.0f) * 2.0f);
        bool inFrame = u < frame || u > 1 - frame || v < frame || v > 1 - frame;
        // The brace runs from the lower left to the upper right corner of the panel.
        float brace = std::fabs((u - frame) - (1 - frame - v)) / std::sqrt(2.0f);
        float shade;
        if (inFrame) {
            float edge = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
            shade = 0.62f + grain + (edge < 0.015f ? -0.25f : 0.0f);
        } else if (brace < frame * 0.5f) {
            shade = 0.7f + grain + (brace > frame * 0.42f ? -0.25f : 0.0f);
        } else {
            float board = (v - frame) / (1 - 2 * frame) * static_cast<float>(planks);
            float seam = std::fabs(board - std::round(board));
            shade = 0.9f + grain - (seam < 0.04f ? 0.45f : 0.0f);
        }
        // Inner shadow along the frame.
        float inner = std::min(std::min(u - frame, 1 - frame - u), std::min(v - frame, 1 - frame - v));
        if (!inFrame && inner < 0.02f) shade -= 0.3f;
        return {shade, shade, shade, 1};
    };
}

/// Diagonal warning stripes: white and near black, for the game to tint.
Texel warningStripes(float x, float y, int w, int h) {
    float t = (x + y) / static_cast<float>(std::max(w, h)) * 4.0f;
    float shade = t - std::floor(t) < 0.5f ? 1.0f : 0.12f;
    return {shade, shade, shade, 1};
}

}  // namespace

/// A conveyor belt's surface: dark cleats across a lighter rubber, repeating along x.
Texel beltCleats(float x, float y, int w, int h) {
    (void)y;
    (void)h;
    float u = std::fmod(x / static_cast<float>(w) * 4, 1.0f);
    float cleat = smoothstep(0.0f, 0.06f, u) * (1 - smoothstep(0.22f, 0.28f, u));
    float shade = 0.85f - 0.55f * cleat;
    return {shade, shade, shade, 1};
}

/// The companion's face for the reaction on the HUD, in its own colours: a yellow disc with a
/// dark outline, eyes and a mouth that make the expression. mood 0: grinning, 1: amazed, 2: winking.
Painter zumboFace(int mood) {
    return [mood](float x, float y, int w, int h) -> Texel {
        float s = static_cast<float>(w) / 100;
        float px = x / s, py = y / s;
        (void)h;
        float face = std::hypot(px - 50, py - 50) - 46;
        float outline = std::fabs(face + 2) - 3;
        auto eye = [&](float cx, float cy, float r) { return std::hypot(px - cx, py - cy) - r; };
        float eyes;
        if (mood == 2) eyes = std::min(eye(34, 40, 7), roundedBox(px - 66, py - 41, 9, 2.5f, 2));
        else if (mood == 1) eyes = std::min(std::fabs(eye(34, 38, 9)) - 3, std::fabs(eye(66, 38, 9)) - 3);  // wide open
        else eyes = std::min(eye(34, 40, 6.5f), eye(66, 40, 6.5f));
        float mouth;
        if (mood == 1) mouth = std::fabs(std::hypot((px - 50) / 0.75f, py - 70) - 11) - 3.5f;  // an open "oh"
        else {
            float arc = std::fabs(std::hypot(px - 50, py - 46) - 26) - 4;  // a smile: the lower half of a ring
            mouth = py < 56 ? 1e3f : arc;
        }
        float ink = std::min({outline, eyes, mouth});
        float faceCover = cover(face), inkCover = cover(ink);
        float shade = 1 - 0.2f * (py / 100);
        Texel yellow{1.0f * shade, 0.84f * shade, 0.2f * shade, faceCover};
        return {yellow.r * (1 - inkCover) + 0.15f * inkCover, yellow.g * (1 - inkCover) + 0.1f * inkCover,
                yellow.b * (1 - inkCover) + 0.05f * inkCover, std::max(faceCover, inkCover)};
    };
}

/// A thumb seen from above, pressing: a rounded tip with a nail, the thumb running down and right.
Texel thumb(float x, float y, int w, int h) {
    float s = static_cast<float>(w) / 100;
    float px = x / s, py = y / s;
    (void)h;
    float tip = std::hypot(px - 40, py - 34) - 24;
    float shaft = polygon(px, py, {{20, 40}, {60, 36}, {96, 98}, {50, 100}});
    float skin = std::min(tip, shaft);
    float nail = roundedBox(px - 40, py - 28, 11, 13, 9);
    float skinCover = cover(skin * s), nailCover = cover(nail * s) * skinCover;
    float edge = cover((std::fabs(skin + 2.5f) - 2.5f) * s);
    float v = 1 - 0.35f * edge - 0.2f * nailCover;
    return {v, v, v, std::max(skinCover, edge)};
}

/// The tail of a speech bubble: wide at the top, its tip at the bottom.
Texel bubbleTail(float x, float y, int w, int h) {
    float fw = static_cast<float>(w), fh = static_cast<float>(h);
    return {1, 1, 1, cover(polygon(x, y, {{0, 0}, {fw, 0}, {fw * 0.5f, fh}}))};
}

/// A light ray: bright at its foot, fading and narrowing outwards (its foot at the bottom).
Texel lightRay(float x, float y, int w, int h) {
    float fw = static_cast<float>(w), fh = static_cast<float>(h);
    float v = 1 - y / fh;                                 // 1 at the top, 0 at the foot
    float half = fw * 0.5f * (1 - 0.7f * v);
    float d = std::fabs(x - fw / 2) - half;
    return {1, 1, 1, cover(d) * (1 - v) * (1 - v)};
}

/// The continue arrow of a speech bubble: a chevron pointing right.
Texel nextArrow(float x, float y, int w, int h) {
    float fw = static_cast<float>(w), fh = static_cast<float>(h);
    return {1, 1, 1, cover(polygon(x, y, {{fw * 0.15f, fh * 0.1f}, {fw * 0.9f, fh * 0.5f}, {fw * 0.15f, fh * 0.9f}, {fw * 0.35f, fh * 0.5f}}))};
}

/// An arrow painted in the level, pointing right: a shaft and a head.
Texel hintArrow(float x, float y, int w, int h) {
    float fw = static_cast<float>(w), fh = static_cast<float>(h);
    float shaft = roundedBox(x - fw * 0.35f, y - fh / 2, fw * 0.33f, fh * 0.14f, fh * 0.08f);
    float head = polygon(x, y, {{fw * 0.6f, fh * 0.08f}, {fw * 0.98f, fh * 0.5f}, {fw * 0.6f, fh * 0.92f}});
    return {1, 1, 1, cover(std::min(shaft, head))};
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ht_make_sprites OUTDIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    struct Picture {
        const char* name;
        int w, h;
        Painter paint;
    };
    const Picture pictures[] = {
        {"ui/circle", 128, 128, disc},
        // Near the sizes the interface shows them at, so stretching keeps the corners round.
        {"ui/button", 300, 110, panel(30, 3, 0.9f, 0.12f)},
        {"ui/panel", 500, 150, panel(20, 3, 0.85f, 0.05f)},
        {"ui/joystick_ring", 256, 256, ring(10, 0.12f)},
        {"ui/joystick_start", 64, 64, ring(6, 0.25f)},
        {"ui/joystick_knob", 128, 128, knob},
        {"ui/joystick_idle", 128, 128, idleKnob},
        {"ui/slowmotion_corners", 512, 288, slowMotionCorners},
        {"ui/health_holder", 96, 96, ring(8, 0.18f)},
        {"ui/star", 128, 128, star},
        {"tex/brick", 256, 256, brick},
        {"tex/panel_night", 256, 256, panelNight},
        {"tex/plate_rust", 256, 256, plateRust},
        {"tex/glass", 128, 128, glass(0.2f)},
        {"tex/glass_bright", 128, 128, glass(0.3f)},
        {"ui/star_outline", 128, 128, starOutline},
        {"ui/segment_v", 16, 64, segment},
        {"ui/segment_h", 64, 16, segment},
        {"ui/health_point", 96, 96, healthPoint},
        {"ui/enemy_ring", 192, 192, ring(9, 0.0f)},
        {"ui/exclamation", 48, 128, exclamation(1)},
        {"ui/exclamation_double", 96, 128, exclamation(2)},
        {"ui/weapon_pistols", 200, 100, silhouette(kPistols)},
        {"ui/weapon_uzis", 200, 100, silhouette(kUzis)},
        {"ui/weapon_shotgun", 200, 100, silhouette(kShotgun)},
        {"ui/weapon_rifle", 200, 100, silhouette(kRifle)},
        {"ui/weapon_bazooka", 200, 100, silhouette(kBazooka)},
        {"ui/star_gold", 128, 128, starGold},
        {"ui/glow", 256, 256, glow},
        {"ui/bubble", 128, 112, bubble},
        {"ui/gear", 128, 128, gear},
        {"ui/check", 100, 100, check},
        {"ui/speaker", 100, 100, speaker},
        {"ui/note", 100, 100, note},
        {"ui/marker", 128, 96, marker},
        {"ui/zumbo_face0", 200, 200, zumboFace(0)},
        {"ui/zumbo_face1", 200, 200, zumboFace(1)},
        {"ui/zumbo_face2", 200, 200, zumboFace(2)},
        {"ui/thumb", 128, 128, thumb},
        {"ui/bubble_tail", 64, 64, bubbleTail},
        {"ui/light_ray", 32, 128, lightRay},
        {"ui/next_arrow", 64, 64, nextArrow},
        {"ui/hint_arrow", 256, 128, hintArrow},
        // Level props: textures for meshes rather than interface pictures.
        {"props/crate", 256, 256, crateSide(4)},
        {"props/crate_big", 256, 256, crateSide(6)},
        {"props/stripes", 128, 128, warningStripes},
        {"tex/belt", 128, 32, beltCleats},
    };
    for (const Picture& p : pictures)
        if (!write(out / (std::string(p.name) + ".png"), p.w, p.h, p.paint)) return 1;
    return 0;
}
