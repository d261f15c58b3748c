#pragma once
// A frame's SDL events into the engine: the screen's size, touches and the mouse, the back
// key (Escape, Android's back), focus and suspension, fullscreen (F11, Alt+Enter), quitting.

#include "platform/sdl/touch_translator.hpp"

union SDL_Event;

namespace ht {
class Engine;
}

namespace ht::gl {

class Window;

class EventPump {
public:
    /// Starts the frame's input, takes every pending event and fills the engine's input;
    /// false once the window was closed or the application is ending.
    bool pump(Engine& engine, Window& window);
    /// One event (pump calls it; tests feed their own).
    void handle(const SDL_Event& event, Engine& engine, Window& window);
    /// Makes Engine::screen() the drawable's size in pixels.
    void syncSize(Engine& engine, const Window& window);

    bool quitRequested() const { return quit_; }
    /// Minimised, or sent to the background: nothing needs drawing.
    bool suspended() const { return suspended_; }
    TouchTranslator& touches() { return touches_; }

private:
    void setSuspended(bool suspended, Engine& engine);

    TouchTranslator touches_;
    bool quit_ = false;
    bool suspended_ = false;
};

}  // namespace ht::gl
