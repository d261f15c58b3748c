#pragma once
// An engine drawn by the desktop backend into an offscreen window, with pixel reads.
// Tests skip when no OpenGL context can be made at all.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/render.hpp"
#include "platform/sdl/desktop.hpp"

namespace ht::testing {

struct Pixel {
    int r = 0, g = 0, b = 0;
    int brightness() const { return (r + g + b) / 3; }
};

inline ::testing::AssertionResult near(Pixel got, Pixel want, int tolerance = 6) {
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance && std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << got.r << ", " << got.g << ", " << got.b << ") is not within "
                                         << tolerance << " of (" << want.r << ", " << want.g << ", " << want.b << ")";
}

inline Pixel toPixel(Rgba c) {
    auto channel = [](float v) { return static_cast<int>(v * 255 + 0.5f); };
    return {channel(c.r), channel(c.g), channel(c.b)};
}

class DesktopTest : public ::testing::Test {
protected:
    /// An engine and a window of width × height pixels; false (the test should skip) without GL.
    bool open(int width, int height, EngineConfig config = {}) {
        desktop.reset();
        engine.reset();
        engine = std::make_unique<Engine>(config);
        engine->screen().setSize(width, height);
        desktop = std::make_unique<gl::Desktop>();
        gl::WindowConfig window;
        window.width = width;
        window.height = height;
        window.vsync = false;
        window.allowOffscreen = true;  // the drawing is read back, never looked at
        if (!desktop->open(*engine, window, openError)) return false;
        return desktop->width() == width && desktop->height() == height;
    }
    void TearDown() override {
        desktop.reset();
        engine.reset();
    }

    /// Draws the engine's scenes and reads the frame back.
    void draw() {
        desktop->draw(*engine);
        frame = desktop->readFrame();
    }
    /// The drawn pixel at a screen point (pixels from the bottom-left).
    Pixel at(float x, float y) const {
        int w = desktop->width(), h = desktop->height();
        int col = std::clamp(static_cast<int>(x), 0, w - 1), row = std::clamp(h - 1 - static_cast<int>(y), 0, h - 1);
        const std::uint8_t* p = &frame[static_cast<size_t>((row * w + col) * 4)];
        return {p[0], p[1], p[2]};
    }
    Pixel at(Vec3 screenPoint) const { return at(screenPoint.x, screenPoint.y); }

    /// Plain lighting: white ambient from every side, no fog, so a lit colour shows as itself.
    void plainLighting() { ambientOnly(Rgba::white()); }
    /// No fog and no light but the ambient's, the same from every side.
    void ambientOnly(Rgba ambient) {
        RenderSettings& s = engine->renderSettings();
        s.fog = false;
        s.ambientSkyColor = s.ambientEquatorColor = s.ambientGroundColor = ambient;
    }
    Camera& addCamera(Vec3 position, Vec3 euler = {}, Rgba background = Rgba::black()) {
        SceneNode& n = engine->createNode("Camera");
        n.setPosition(position);
        n.setEulerAngles(euler);
        n.setTag("MainCamera");
        Camera& c = n.addComponent<Camera>();
        c.clearFlags = Camera::SolidColor;
        c.backgroundColor = background;
        return c;
    }
    /// Three cameras by depth: a green background that draws nothing, a front camera over it
    /// (depth only), and a blue inset over the screen's left quarter.
    struct LayeredCameras {
        Camera *front, *inset, *back;
    };
    LayeredCameras addLayeredCameras() {
        Camera& front = addCamera({0, 0, -10});
        front.clearFlags = Camera::DepthOnly;  // over the background camera
        front.depth = 0;
        Camera& inset = addCamera({0, 0, -10}, {}, {0, 0, 1, 1});
        inset.depth = 5;
        inset.viewportSize = {0.25f, 1};
        Camera& back = addCamera({0, 0, -10}, {}, {0, 1, 0, 1});
        back.depth = -1;
        back.cullingMask = 0;  // draws nothing but its colour
        return {&front, &inset, &back};
    }
    MeshRenderer& addMesh(const char* mesh, Vec3 position, Rgba color, Vec3 scale = {1, 1, 1}, int layer = 0) {
        SceneNode& n = engine->createNode(mesh);
        n.setPosition(position);
        n.setLocalScale(scale);
        n.setLayer(layer);
        MeshRenderer& m = n.addComponent<MeshRenderer>();
        m.mesh = mesh;
        m.color = color;
        return m;
    }

    std::unique_ptr<Engine> engine;
    std::unique_ptr<gl::Desktop> desktop;
    std::vector<std::uint8_t> frame;
    std::string openError;
};

#define HT_OPEN_OR_SKIP(...) \
    if (!open(__VA_ARGS__)) GTEST_SKIP() << "no OpenGL window: " << openError

}  // namespace ht::testing
