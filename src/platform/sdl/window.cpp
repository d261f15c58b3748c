#include "platform/sdl/window.hpp"

#include "platform/sdl/browser.hpp"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace ht::gl {

namespace {

struct ContextRequest {
    int profile, major, minor;
    bool gles;
};

// Desktop OpenGL first; phones and some embedded boards only have ES.
constexpr ContextRequest kRequests[] = {
    {SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false},
    {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true},
};

/// Swap interval that keeps a display of refreshHz at no more than capFps (0: every refresh).
int swapIntervalFor(int refreshHz, int capFps) {
    if (refreshHz <= 0 || capFps <= 0) return 1;
    return std::max(1, static_cast<int>(std::lround(static_cast<double>(refreshHz) / capFps)));
}

/// The usable area of every display SDL knows.
std::vector<DisplayArea> displayAreas() {
    std::vector<DisplayArea> areas;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect bounds{};
        if (SDL_GetDisplayUsableBounds(i, &bounds) != 0) bounds = SDL_Rect{};
        areas.push_back({bounds.w, bounds.h});
    }
    return areas;
}

/// Longest wait for the previous frame at a swap (a lost device must not hang the game).
constexpr GLuint64 kFenceTimeoutNs = 1'000'000'000;

}  // namespace

Window::~Window() { close(); }

bool Window::open(const WindowConfig& config, std::string& error) {
    close();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    videoStarted_ = true;
    // SDL falls back to its off-screen driver when no display answers.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    bool offscreenAsked = config.allowOffscreen || (asked && std::string(asked) == "offscreen");
    if (driver && std::string(driver) == "offscreen" && !offscreenAsked) {
        error = "neither DISPLAY nor WAYLAND_DISPLAY reaches a display; SDL_VIDEODRIVER=offscreen draws off screen";
        close();
        return false;
    }
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");  // the mouse reaches the game as the mouse
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");

    WindowPlacement placement{config.display, config.width, config.height, config.fullscreen};
    if (config.fitToDisplays) placement = fitToDisplays(placement, displayAreas(), WindowPlacement{});
    windowedWidth_ = placement.width;
    windowedHeight_ = placement.height;

    std::string failures;
    for (const ContextRequest& request : kRequests) {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, request.profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, request.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, request.minor);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (placement.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        const int centred = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(placement.display));
        window_ = SDL_CreateWindow(config.title.c_str(), centred, centred, placement.width, placement.height, flags);
        if (!window_) {
            failures += std::string(failures.empty() ? "" : "; ") + SDL_GetError();
            continue;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (context_ && SDL_GL_MakeCurrent(window_, context_) == 0) {
            // What the context is, not what was asked: a browser answers any request with
            // WebGL 2 ("OpenGL ES 3.0 (WebGL 2.0)").
            const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
            gles_ = request.gles || (version && std::strncmp(version, "OpenGL ES", 9) == 0);
            break;
        }
        failures += std::string(failures.empty() ? "" : "; ") + (request.gles ? "OpenGL ES 3: " : "OpenGL 3.3: ") + SDL_GetError();
        if (context_) SDL_GL_DeleteContext(context_);
        context_ = nullptr;
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (!window_) {
        error = failures;
        close();
        return false;
    }
    int version = epoxy_gl_version();
    if (version < 30) {
        error = "the OpenGL context is version " + std::to_string(version / 10) + "." + std::to_string(version % 10);
        close();
        return false;
    }
    description_ = std::string(gles_ ? "" : "OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + ", " +
                   reinterpret_cast<const char*>(glGetString(GL_RENDERER));

    vsyncAllowed_ = config.vsync;
    setPacing(60);
    return true;
}

int Window::refreshRate() const {
    SDL_DisplayMode mode;
    if (!window_ || SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window_)), &mode) != 0) return 0;
    return mode.refresh_rate;
}

void Window::setPacing(int capFps) {
    if (!window_) return;
    vsync_ = false;
    if (!vsyncAllowed_) {
        SDL_GL_SetSwapInterval(0);
        return;
    }
    const int interval = swapIntervalFor(refreshRate(), capFps);
    // Adaptive vsync (a late frame is shown at once) exists for an interval of one only.
    if (interval == 1 && SDL_GL_SetSwapInterval(-1) == 0) vsync_ = true;
    else vsync_ = SDL_GL_SetSwapInterval(interval) == 0;
}

void Window::close() {
    if (frameFence_ && context_) glDeleteSync(static_cast<GLsync>(frameFence_));
    frameFence_ = nullptr;
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted_ = false;
}

void Window::drawableSize(int& width, int& height) const {
    width = height = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &width, &height);
}

void Window::windowSize(int& width, int& height) const {
    width = height = 0;
    if (window_) SDL_GetWindowSize(window_, &width, &height);
}

unsigned int Window::id() const { return window_ ? SDL_GetWindowID(window_) : 0; }

bool Window::fullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void Window::toggleFullscreen() {
    if (!window_) return;
    if (!fullscreen()) SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
    SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

WindowPlacement Window::placement() const {
    WindowPlacement placement;
    if (!window_) return placement;
    placement.fullscreen = fullscreen();
    placement.display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    placement.width = windowedWidth_;
    placement.height = windowedHeight_;
    if (!placement.fullscreen) SDL_GetWindowSize(window_, &placement.width, &placement.height);
    return placement;
}

void Window::swap() {
    if (!window_) return;
    SDL_GL_SwapWindow(window_);
    // The browser paces its animation frames itself, and WebGL cannot block on a fence.
    if (inBrowser()) return;
    // At most one frame in flight: some drivers (the offscreen one among them) never wait at
    // a swap, and frames queued without end hold their memory and lag behind the game.
    if (frameFence_) {
        GLsync previous = static_cast<GLsync>(frameFence_);
        glClientWaitSync(previous, GL_SYNC_FLUSH_COMMANDS_BIT, kFenceTimeoutNs);
        glDeleteSync(previous);
    }
    frameFence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

}  // namespace ht::gl
