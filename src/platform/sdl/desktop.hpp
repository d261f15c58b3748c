#pragma once
// The desktop backend as one piece: the window, its input, and drawing the engine's scenes
// (world, then interface). Per frame: pollEvents, Engine::step, draw, then present.
//
// Window shapes: every camera keeps its vertical field of view and its view widens or
// narrows with the window's width (no letterbox), and Engine::screen() is the drawable's
// size in pixels, so touches, cameras and the interface all share one pixel space.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/window.hpp"

namespace ht {
class Engine;
}

namespace ht::gl {

class EventPump;

class Desktop {
public:
    Desktop();
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    /// Opens the window and everything that draws into it, and installs the font's text
    /// measure; false with the reason (no display, no OpenGL 3.3 or ES 3) in error.
    bool open(Engine& engine, const WindowConfig& config, std::string& error);
    void close();
    bool isOpen() const;

    /// The frame's events into the engine's input; false once the window was closed.
    bool pollEvents(Engine& engine);
    /// Draws the engine's scenes into the back buffer.
    void draw(Engine& engine);
    /// Shows the drawn frame.
    void present();
    /// Opens the web pages the game asked for in the system's browser (http and https
    /// addresses only, handed to the platform as they are, never through a shell).
    void openWebPages(Engine& engine);
    /// Waits until the GPU has finished every frame so far (for timing).
    void finish();

    /// The drawn, not yet presented frame: RGBA rows from the top, width() × height().
    const std::vector<std::uint8_t>& readFrame();
    /// The drawn frame as a PNG file; false with the reason.
    bool saveScreenshot(const std::string& path, std::string& error);

    /// The world's pixels per screen pixel along each side: 0 lets the game pick by the
    /// screen's size (full resolution up to 1920 × 1080, fewer pixels stretched over larger
    /// screens); 0.25 to 1 fixes it. The interface is always drawn at the screen's pixels.
    void setWorldScale(float asked) { askedScale_ = asked; }
    /// The scale the last frame's world was drawn at.
    float worldScale() const { return shownScale_; }

    /// Drawable size in pixels.
    int width() const;
    int height() const;
    /// Minimised or in the background.
    bool suspended() const;
    Window& window();
    EventPump& events();

private:
    /// The world into the back buffer, at the render scale.
    void drawWorld(Engine& engine, int w, int h);
    /// One piece of warming up a frame, over the first frames (screen h pixels high).
    void warmUpForLater(int h);

    struct Parts;
    std::unique_ptr<Parts> parts_;
    std::vector<std::uint8_t> frame_;
    float askedScale_ = 0, shownScale_ = 1;
    int framesDrawn_ = 0;
};

}  // namespace ht::gl
