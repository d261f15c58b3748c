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
        {"ui/health_point", 96, 96, healthPoint},
        {"ui/enemy_ring", 192, 192, ring(9, 0.0f)},
        {"ui/exclamation", 48, 128, exclamation(1)},
        {"ui/exclamation_double", 96, 128, exclamation(2)},
        {"ui/weapon_pistols", 200, 100, silhouette(kPistols)},
        {"ui/weapon_uzis", 200, 100, silhouette(kUzis)},
        {"ui/weapon_shotgun", 200, 100, silhouette(kShotgun)},
        {"ui/weapon_rifle", 200, 100, silhouette(kRifle)},
        {"ui/weapon_bazooka", 200, 100, silhouette(kBazooka)},
        {"tex/belt", 128, 32, beltCleats},
    };
    for (const Picture& p : pictures)
        if (!write(out / (std::string(p.name) + ".png"), p.w, p.h, p.paint)) return 1;
    return 0;
}
