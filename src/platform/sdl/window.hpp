#pragma once
// The SDL window and its OpenGL context: 3.3 core where the driver has it, else OpenGL ES 3.

#include <string>

#include "platform/window_placement.hpp"

struct SDL_Window;

namespace ht::gl {

struct WindowConfig {
    /// Window size in SDL's window units.
    int width = 1280, height = 720;
    /// The display to open on (SDL's index) and whether to open desktop fullscreen there.
    int display = 0;
    bool fullscreen = false;
    /// Fit the display and size to the displays there are (a remembered placement may name a
    /// display that is gone or a size larger than the display); an asked size is kept as asked.
    bool fitToDisplays = false;
    std::string title = "Hangtime";
    /// Wait for the display's refresh at each swap (when the driver can).
    bool vsync = true;
    /// Draw off screen when SDL finds no display. Without it (and unless SDL_VIDEODRIVER
    /// asks for "offscreen") no display is a failure: a window nobody sees helps nobody.
    bool allowOffscreen = false;
};

class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Starts SDL's video, opens a resizable window and makes its context current; false
    /// with what failed (no display, no OpenGL) in error, leaving nothing open.
    bool open(const WindowConfig& config, std::string& error);
    void close();
    bool isOpen() const { return window_ != nullptr; }

    /// OpenGL ES rather than desktop OpenGL; shaders are written for either.
    bool isGles() const { return gles_; }
    /// "OpenGL 4.5 (Core Profile) Mesa ..." and the renderer's name.
    const std::string& description() const { return description_; }
    /// Swaps wait for the refresh; otherwise the frame loop paces itself.
    bool hasVsync() const { return vsync_; }
    /// Follows the display's refresh at no more than capFps frames a second (0: as fast as
    /// the display refreshes): swaps wait for every refresh, or every second one where the
    /// display runs at twice the cap, late frames tearing rather than waiting a whole refresh
    /// where the driver offers that (adaptive vsync). Without vsync (WindowConfig) it keeps none.
    void setPacing(int capFps);
    /// The display's refresh rate in Hz (0: unknown).
    int refreshRate() const;

    /// The size drawn to, in pixels.
    void drawableSize(int& width, int& height) const;
    void windowSize(int& width, int& height) const;
    unsigned int id() const;
    SDL_Window* sdlWindow() const { return window_; }

    /// Between windowed and desktop fullscreen.
    void toggleFullscreen();
    bool fullscreen() const;
    /// Where the window is now, with the size it has (or had before going fullscreen) windowed.
    WindowPlacement placement() const;
    /// Shows the back buffer, then waits until the frame before it is drawn, so that at most
    /// one frame is queued.
    void swap();

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    void* frameFence_ = nullptr;  // GLsync of the last frame swapped
    bool gles_ = false;
    bool vsync_ = false;
    bool vsyncAllowed_ = true;
    bool videoStarted_ = false;
    int windowedWidth_ = 0, windowedHeight_ = 0;  // the size before going fullscreen
    std::string description_;
};

}  // namespace ht::gl
