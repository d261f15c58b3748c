#include "platform/sdl/still_world.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render.hpp"

namespace ht::gl {

namespace {
/// Views this close are the same picture to a player: a camera that has moved by less than a
/// hundredth of a unit (a third of a pixel at the game's usual distance) or turned or zoomed
/// by less than a ten-thousandth. A camera settling slowly while the game is paused is drawn
/// again each time it has moved that far.
constexpr float kSamePlace = 1e-2f, kSameTurn = 1e-4f, kSameRect = 0.5f;
/// A camera that moved less than this since the frame before has come to rest: the picture it
/// sees then is drawn exactly, whatever slid pictures were shown while it settled.
constexpr float kAtRest = 1e-4f;
/// How far the kept picture may slide, in pixels at the play plane, before the world is drawn
/// again: things nearer or further than the plane slide by as much again at most.
constexpr float kMostSlide = 8;
/// A camera whose picture moved by less than this, in pixels, shows what it showed.
constexpr float kSamePixel = 0.35f;
/// A slide must move the picture's corners alike to within this, in pixels (a camera turned
/// towards the plane and moving nearer to it skews the picture instead).
constexpr float kSlideSkew = 0.5f;

constexpr bool isPlace(size_t inCamera) { return inCamera >= 12 && inCamera <= 14; }  // the view's translation

float toleranceAt(size_t i) {
    const size_t inCamera = i % 36;
    if (inCamera >= 32) return kSameRect;        // the camera's rectangle, pixels
    if (isPlace(inCamera)) return kSamePlace;    // where the camera is
    return kSameTurn;                            // rotation, projection
}

/// Where a pixel of a camera's old picture, on the plane z = 0, shows from the camera as it is
/// now, turned the same way but moved or with another field of view; false when that pixel's
/// line of sight misses the plane.
bool slidPixel(const float* before, const float* after, float x, float y, Vec2& out) {
    const float* v = before;  // column-major: (row, col) at [col * 4 + row]
    const float *p = before + 16, *p2 = after + 16;
    const float* r = before + 32;
    for (const float* lens : {p, p2})
        if (lens[11] != -1 || lens[15] != 0 || lens[0] == 0 || lens[5] == 0) return false;
    if (r[2] <= 0 || r[3] <= 0) return false;
    // The line of sight through the pixel, in the camera's axes (it looks down -z).
    const float nx = (x - r[0]) / r[2] * 2 - 1, ny = (y - r[1]) / r[3] * 2 - 1;
    const float sight[3] = {(nx + p[8]) / p[0], (ny + p[9]) / p[5], -1};
    // A point q in the camera's axes is at world z = c · (q - t), c the turn's third column and
    // t the view's translation: the plane z = 0 lies where c · q = c · t.
    const float along = v[8] * sight[0] + v[9] * sight[1] + v[10] * sight[2];
    if (std::fabs(along) < 1e-6f) return false;
    const float distance = (v[8] * v[12] + v[9] * v[13] + v[10] * v[14]) / along;
    if (distance <= 0) return false;
    float q[3];
    for (int i = 0; i < 3; ++i) q[i] = sight[i] * distance + after[12 + i] - before[12 + i];
    if (q[2] >= 0) return false;
    const float w = -q[2];
    out = {r[0] + ((p2[0] * q[0] + p2[8] * q[2]) / w + 1) * 0.5f * r[2],
           r[1] + ((p2[5] * q[1] + p2[9] * q[2]) / w + 1) * 0.5f * r[3]};
    return true;
}
}  // namespace

StillWorld::View StillWorld::currentView() {
    View view{};
    int n = 0;
    for (const Camera* camera : Camera::allCameras()) {
        if (!camera->isActiveAndEnabled() || n == kMaxCameras) continue;
        float* out = view.data() + n * kPerCamera;
        const Mat4 v = camera->viewMatrix(), p = camera->projectionMatrix();
        std::memcpy(out, v.m, sizeof v.m);
        std::memcpy(out + 16, p.m, sizeof p.m);
        const Rect r = camera->pixelRect();
        out[32] = r.x, out[33] = r.y, out[34] = r.width, out[35] = r.height;
        ++n;
    }
    view.back() = static_cast<float>(n);
    return view;
}

StillWorld::~StillWorld() = default;  // GL objects go with release(), while the context is current

void StillWorld::release() {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (texture_) glDeleteTextures(1, &texture_);
    framebuffer_ = texture_ = 0;
    width_ = height_ = 0;
    kept_ = false;
}

void StillWorld::warmUp() {
    if (framebuffer_) return;  // a picture is kept already: its copying is made, and stays
    // Not a power of two, as a window's sides seldom are: the renderer makes other copying code
    // for those.
    constexpr int kSide = 12;
    keep(true, kSide, kSide);
    kept_ = false;
    copyTo({0, 0, kSide, kSide});
    copyTo({1, 1, kSide + 1, kSide + 1});    // slid one way, with bare strips to fill
    copyTo({-1, -1, kSide - 1, kSide - 1});  // and the other, partly off the frame
    copyTo({1, 1, kSide - 1, kSide - 1});    // slid and scaled a little
    release();
}

bool StillWorld::show(bool worldStill, int width, int height) {
    if (!worldStill) kept_ = false;  // the world moves again: the next still frame is drawn afresh
    if (!kept_ || width != width_ || height != height_) {
        if (worldStill) lastView_ = currentView();
        return false;
    }
    const View now = currentView();
    bool moving = false, moved = false;
    for (size_t i = 0; i < now.size(); ++i) {
        moved = moved || std::fabs(now[i] - keptView_[i]) > toleranceAt(i);
        moving = moving || std::fabs(now[i] - lastView_[i]) > (isPlace(i % 36) ? kAtRest : 0.0f);
    }
    lastView_ = now;
    float to[4] = {0, 0, static_cast<float>(width), static_cast<float>(height)};
    if (moved && (!moving || !placement(now, width, height, to))) {
        kept_ = false;  // a camera came to rest, turned, zoomed or slid too far
        return false;
    }
    const int pixels[4] = {static_cast<int>(std::lround(to[0])), static_cast<int>(std::lround(to[1])),
                           static_cast<int>(std::lround(to[2])), static_cast<int>(std::lround(to[3]))};
    copyTo(pixels);
    return true;
}

bool StillWorld::placement(const View& now, int width, int height, float (&to)[4]) const {
    const int cameras = static_cast<int>(now.back());
    if (cameras != static_cast<int>(keptView_.back())) return false;
    // Each camera's rectangle's corners, middles of its sides and its middle, and where they
    // land; a slide (and the slight scaling of a camera moving nearer or widening its view)
    // moves them as the frame's corners move.
    struct Slide {
        float xs[3], ys[3];
        Vec2 landed[3][3];
        float farthest = 0;
    };
    std::array<Slide, kMaxCameras> slides;
    int count = 0, biggest = -1;
    for (int c = 0; c < cameras; ++c) {
        const float* before = keptView_.data() + c * kPerCamera;
        const float* after = now.data() + c * kPerCamera;
        bool changed = false;
        for (int i = 0; i < kPerCamera; ++i) {
            if (std::fabs(after[i] - before[i]) <= toleranceAt(static_cast<size_t>(i))) continue;
            if (i < 12 || i >= 32) return false;  // turned, or its rectangle changed
            changed = true;
        }
        if (!changed) continue;
        Slide& slide = slides[static_cast<size_t>(count)];
        const float* r = before + 32;
        const float xs[3] = {r[0], r[0] + r[2] * 0.5f, r[0] + r[2]}, ys[3] = {r[1], r[1] + r[3] * 0.5f, r[1] + r[3]};
        for (int i = 0; i < 3; ++i) {
            slide.xs[i] = xs[i];
            slide.ys[i] = ys[i];
        }
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                Vec2& at = slide.landed[i][j];
                if (!slidPixel(before, after, xs[i], ys[j], at)) return false;
                slide.farthest = std::max({slide.farthest, std::fabs(at.x - xs[i]), std::fabs(at.y - ys[j])});
            }
        if (slide.farthest < kSamePixel) continue;  // this camera's picture is where it was
        if (slide.farthest > kMostSlide) return false;
        if (biggest < 0 || slide.farthest > slides[static_cast<size_t>(biggest)].farthest) biggest = count;
        ++count;
    }
    if (biggest < 0) return true;  // every picture where it was
    // The picture slides as the camera's that moved most (the one nearest the play plane);
    // the other cameras' pictures land within the limit of where that puts them.
    const Slide& main = slides[static_cast<size_t>(biggest)];
    const float scaleX = (main.landed[2][1].x - main.landed[0][1].x) / (main.xs[2] - main.xs[0]);
    const float scaleY = (main.landed[1][2].y - main.landed[1][0].y) / (main.ys[2] - main.ys[0]);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    to[0] = main.landed[1][1].x - main.xs[1] * scaleX;
    to[1] = main.landed[1][1].y - main.ys[1] * scaleY;
    to[2] = to[0] + w * scaleX;
    to[3] = to[1] + h * scaleY;
    for (int c = 0; c < count; ++c) {
        const Slide& slide = slides[static_cast<size_t>(c)];
        const float limit = c == biggest ? kSlideSkew : kMostSlide;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                const Vec2 plain = {to[0] + slide.xs[i] * scaleX, to[1] + slide.ys[j] * scaleY};
                if (std::fabs(plain.x - slide.landed[i][j].x) > limit || std::fabs(plain.y - slide.landed[i][j].y) > limit)
                    return false;
            }
    }
    // The whole frame within the limit too (a camera drawing into part of it).
    return std::fabs(to[0]) <= kMostSlide && std::fabs(to[1]) <= kMostSlide && std::fabs(to[2] - w) <= kMostSlide &&
           std::fabs(to[3] - h) <= kMostSlide;
}

void StillWorld::copyTo(const int (&to)[4]) const {
    glDisable(GL_SCISSOR_TEST);  // a copy of the whole frame
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Nine parts: the picture in the middle; beside it, as far as the frame's edges, the
    // picture's outermost row or column stretched (its corner pixel in a corner).
    const int w = width_, h = height_;
    const int fromX[3][2] = {{0, 1}, {0, w}, {w - 1, w}}, fromY[3][2] = {{0, 1}, {0, h}, {h - 1, h}};
    const int toX[3][2] = {{0, to[0]}, {to[0], to[2]}, {to[2], w}}, toY[3][2] = {{0, to[1]}, {to[1], to[3]}, {to[3], h}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            if (toX[i][1] <= toX[i][0] || toY[j][1] <= toY[j][0]) continue;
            glBlitFramebuffer(fromX[i][0], fromY[j][0], fromX[i][1], fromY[j][1], toX[i][0], toY[j][0], toX[i][1], toY[j][1],
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void StillWorld::keep(bool worldStill, int width, int height) {
    if (!worldStill) return;
    if (width != width_ || height != height_ || !framebuffer_) {
        // A texture of the frame's size (made when the game first stands still, and again
        // only when the window's size changes).
        if (!texture_) glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        if (!framebuffer_) glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            release();
            return;  // drawn in full every frame, as before
        }
        width_ = width;
        height_ = height;
    }
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    keptView_ = currentView();
    kept_ = true;
}

}  // namespace ht::gl
