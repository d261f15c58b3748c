/*
 * Picks how much smaller than the screen the world is drawn, and owns the offscreen framebuffer it
 * is drawn into. A frame calls begin() with the reduced size, draws if that returned true, then
 * calls end(), which stretches the picture onto the default framebuffer and leaves that one bound.
 * The framebuffer is kept from frame to frame; release() frees it and must run before the context
 * goes.
 */
#include "platform/sdl/scaled_world.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

namespace ht::gl {

float worldRenderScale(int width, int height, float asked) {
    if (asked > 0) return std::clamp(asked, 0.25f, 1.0f);
    // Multiplied as double, so that huge sides cannot overflow int.
    const double pixels = static_cast<double>(width) * height;
    if (pixels <= kFullScalePixels) return 1;
    // For 2560 × 1440 the ratio is 2073600 / 3686400 = 0.5625, whose root gives 0.75 per side:
    // 1920 × 1080. From 3840 × 2160 up the floor of 0.5 holds.
    return std::max(0.5f, static_cast<float>(std::sqrt(kFullScalePixels / pixels)));
}

ScaledWorld::~ScaledWorld() = default;  // GL objects go with release(), while the context is current

void ScaledWorld::release() {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (colour_) glDeleteRenderbuffers(1, &colour_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    framebuffer_ = colour_ = depth_ = 0;
    width_ = height_ = 0;
}

bool ScaledWorld::begin(int width, int height) {
    if (failed_ || width <= 0 || height <= 0) return false;
    if (width != width_ || height != height_ || !framebuffer_) {
        // Made when the world is first drawn smaller, and again only when the size changes.
        if (!colour_) glGenRenderbuffers(1, &colour_);
        if (!depth_) glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        if (!framebuffer_) glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            // release() leaves failed_ alone; once set below, it turns later begin() calls away
            // before they touch OpenGL.
            release();
            failed_ = true;
            return false;
        }
        width_ = width;
        height_ = height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    return true;
}

void ScaledWorld::end(int screenWidth, int screenHeight) {
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Only colour is copied: OpenGL refuses GL_LINEAR for a blit that includes depth.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, screenWidth, screenHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screenWidth, screenHeight);
}

void ScaledWorld::warmUp() {
    if (framebuffer_) return;  // already drawing the world smaller: nothing to warm, nothing to lose
    if (!begin(8, 8)) return;
    end(16, 16);
    release();
}

}  // namespace ht::gl
