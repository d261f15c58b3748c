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

float toleranceAt(size_t i) {
    const size_t inCamera = i % 36;
    if (inCamera >= 32) return kSameRect;                    // the camera's rectangle, pixels
    if (inCamera >= 12 && inCamera <= 14) return kSamePlace;  // the view's translation
    return kSameTurn;                                         // rotation, projection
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
    constexpr int kSide = 16;
    keep(true, kSide, kSide);
    kept_ = false;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, kSide, kSide, 0, 0, kSide, kSide, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    release();
}

bool StillWorld::show(bool worldStill, int width, int height) {
    if (!worldStill) kept_ = false;  // the world moves again: the next still frame is drawn afresh
    if (!kept_ || width != width_ || height != height_) return false;
    const View now = currentView();
    for (size_t i = 0; i < now.size(); ++i)
        if (std::fabs(now[i] - keptView_[i]) > toleranceAt(i)) {
            kept_ = false;  // a camera moved
            return false;
        }
    glDisable(GL_SCISSOR_TEST);  // a copy of the whole frame
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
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
