#include "platform/sdl/desktop.hpp"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#ifdef HT_LEAK_CHECKED
#include <dlfcn.h>
#include <link.h>
#endif

#include "platform/engine.hpp"
#include "platform/sdl/event_pump.hpp"
#include "platform/sdl/gpu_cache.hpp"
#include "platform/sdl/interface_renderer.hpp"
#include "platform/sdl/scaled_world.hpp"
#include "platform/sdl/screenshot.hpp"
#include "platform/sdl/shaders.hpp"
#include "platform/sdl/still_world.hpp"
#include "platform/sdl/text_renderer.hpp"
#include "platform/sdl/triangle_batch.hpp"
#include "platform/sdl/world_renderer.hpp"

namespace ht::gl {

struct Desktop::Parts {
    Window window;
    EventPump events;
    Shaders shaders;
    GpuCache cache;
    TextRenderer text;
    TriangleBatch batch;
    WorldRenderer world;
    ScaledWorld scaledWorld;
    StillWorld stillWorld;
    InterfaceRenderer ui;
    bool drawing = false;  // the GL objects exist
};

#ifdef HT_LEAK_CHECKED
namespace {
// The leak checker reports what the drivers keep when they are unloaded at exit, with no
// name to suppress them by. Builds that check for leaks keep every library loaded so far
// (the GL driver among them) until the end, where the checker can name them.
int keepLoaded(dl_phdr_info* info, size_t, void*) {
    // RTLD_NOLOAD loads nothing new and only finds a library already in memory, which
    // RTLD_NODELETE then pins. The main program is listed with an empty name and is skipped.
    if (info->dlpi_name && *info->dlpi_name) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}
}  // namespace
#endif

Desktop::Desktop() : parts_(std::make_unique<Parts>()) {}

Desktop::~Desktop() { close(); }

bool Desktop::open(Engine& engine, const WindowConfig& config, std::string& error) {
    close();
    Parts& p = *parts_;
    if (!p.window.open(config, error)) return false;
    if (!p.shaders.build(p.window.isGles(), error)) {
        error = "shaders do not build on " + p.window.description() + ": " + error;
        close();
        return false;
    }
    engine.log().info("Drawing: " + p.window.description());
#ifdef HT_LEAK_CHECKED
    dl_iterate_phdr(keepLoaded, nullptr);
#endif
    p.cache.open(engine.contentDir(), engine.log());
    std::string textError;
    p.text.open(engine.contentDir(), engine.log(), textError);  // without a font the game runs, wordless
    p.batch.open();
    p.world.open(p.shaders, p.cache, p.text, p.batch);
    p.ui.open(p.shaders, p.cache, p.text, p.batch);
    p.drawing = true;
    framesDrawn_ = 0;
    p.events = EventPump();
    p.events.syncSize(engine, p.window);
    return true;
}

void Desktop::close() {
    Parts& p = *parts_;
    if (p.drawing) {  // GL objects go while their context is still current
        p.stillWorld.release();
        p.scaledWorld.release();
        p.text.release();
        p.batch.release();
        p.cache.release();
        p.shaders.release();
        p.drawing = false;
    }
    p.window.close();
}

bool Desktop::isOpen() const { return parts_->window.isOpen(); }

bool Desktop::pollEvents(Engine& engine) { return parts_->events.pump(engine, parts_->window); }

void Desktop::openWebPages(Engine& engine) {
    for (const std::string& url : engine.application().takeOpenedUrls()) {
        bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
        if (!web || url.find_first_of(" \t\r\n\"'`") != std::string::npos) {
            engine.log().info("Web page refused (only plain http and https addresses open): " + url.substr(0, 80));
            continue;
        }
        if (SDL_OpenURL(url.c_str()) != 0) engine.log().info(std::string("Web page could not be opened: ") + SDL_GetError());
    }
}

void Desktop::draw(Engine& engine) {
    Parts& p = *parts_;
    if (!p.drawing) return;
    p.events.syncSize(engine, p.window);
    int w = width(), h = height();
    if (w <= 0 || h <= 0) return;
    p.batch.beginFrame();
    warmUpForLater(h);
    const bool still = engine.renderSettings().worldStill;
    if (!p.stillWorld.show(still, w, h)) {
        drawWorld(engine, w, h);
        p.stillWorld.keep(still, w, h);
    }
    p.ui.draw(w, h);
    p.text.endFrame();
}

void Desktop::warmUpForLater(int h) {
    // What the software renderer would otherwise make in the middle of play, one piece a frame
    // from the second frame on, while a level or the map is still fading in from black (about
    // 20, 20 and 60 ms): the digits of growing score pop-ups at every rung of the size ladder
    // (up to about 42 pixels on a 720-pixel-high screen, more on taller ones), the code that
    // stretches a world drawn smaller (where the screen needs it), and the still world's copying.
    Parts& p = *parts_;
    const int step = framesDrawn_++;
    if (step < 1 || step > 3) return;
    if (step == 1) p.text.prepareNumbers(std::min(160.0f, 48.0f * std::max(1.0f, static_cast<float>(h) / 720)));
    // Only a screen that draws its world smaller needs the stretching (a window made larger
    // later pays for it once, in the frame it is resized).
    if (step == 2 && worldRenderScale(width(), h, askedScale_) < 1) p.scaledWorld.warmUp();
    if (step == 3) p.stillWorld.warmUp();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);  // nothing of the warming up stays on screen
}

void Desktop::drawWorld(Engine& engine, int w, int h) {
    Parts& p = *parts_;
    shownScale_ = worldRenderScale(w, h, askedScale_);
    const int sw = std::max(1, static_cast<int>(std::lround(w * shownScale_)));
    const int sh = std::max(1, static_cast<int>(std::lround(h * shownScale_)));
    if ((sw < w || sh < h) && p.scaledWorld.begin(sw, sh)) {
        p.world.draw(engine, sw, sh, static_cast<float>(sw) / static_cast<float>(w));
        p.scaledWorld.end(w, h);
        return;
    }
    shownScale_ = 1;
    p.world.draw(engine, w, h);
}

void Desktop::present() { parts_->window.swap(); }

void Desktop::finish() {
    if (parts_->drawing) glFinish();
}

const std::vector<std::uint8_t>& Desktop::readFrame() {
    // The gl:: prefix picks the free function, which this method's own name would otherwise hide.
    // The next call overwrites the returned buffer.
    gl::readFrame(width(), height(), frame_);
    return frame_;
}

bool Desktop::saveScreenshot(const std::string& path, std::string& error) {
    readFrame();
    return savePng(path, width(), height(), frame_, error);
}

int Desktop::width() const {
    int w = 0, h = 0;
    parts_->window.drawableSize(w, h);
    return w;
}

int Desktop::height() const {
    int w = 0, h = 0;
    parts_->window.drawableSize(w, h);
    return h;
}

bool Desktop::suspended() const { return parts_->events.suspended(); }

Window& Desktop::window() { return parts_->window; }

EventPump& Desktop::events() { return parts_->events; }

}  // namespace ht::gl
