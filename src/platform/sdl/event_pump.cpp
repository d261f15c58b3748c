/*
 * Drains SDL's queue once per frame and turns it into engine input, size, focus and suspension.
 * Events that handle does not deal with itself go to the touch translator, which gathers them
 * until pump emits the result. That is why pump clears the engine's input first and emits last.
 */
#include "platform/sdl/event_pump.hpp"

#include <SDL.h>

#include "platform/engine.hpp"
#include "platform/sdl/window.hpp"

namespace ht::gl {

void EventPump::syncSize(Engine& engine, const Window& window) {
    int dw = 0, dh = 0, ww = 0, wh = 0;
    window.drawableSize(dw, dh);
    window.windowSize(ww, wh);
    if (dw <= 0 || dh <= 0) return;  // minimised: keep the last size
    // Both sizes are passed because they can differ: on a dense display a 1280 by 720 window may
    // have a 2560 by 1440 drawable.
    touches_.setSurfaceSize(ww, wh, dw, dh);
    Screen& screen = engine.screen();
    if (screen.width() != dw || screen.height() != dh) {
        screen.setSize(dw, dh);
        screen.setSafeArea(screen.insetSafeArea());  // no notches on a desktop, but a simulated one
    }
}

bool EventPump::pump(Engine& engine, Window& window) {
    engine.input().clearFrame();
    syncSize(engine, window);
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event, engine, window);
    // Picks up a size that changed while events were taken, before the touches go out.
    syncSize(engine, window);
    touches_.emit(engine.input());
    return !quit_;
}

void EventPump::setSuspended(bool suspended, Engine& engine) {
    // Reports changes only, so being minimised and then sent to the background notifies the engine
    // once.
    if (suspended == suspended_) return;
    suspended_ = suspended;
    if (suspended) touches_.cancelAll();
    engine.notifySuspend(suspended);
}

void EventPump::handle(const SDL_Event& event, Engine& engine, Window& window) {
    switch (event.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
        quit_ = true;
        return;
    case SDL_APP_WILLENTERBACKGROUND:
        setSuspended(true, engine);
        return;
    case SDL_APP_DIDENTERFOREGROUND:
        setSuspended(false, engine);
        return;
    case SDL_WINDOWEVENT:
        if (event.window.windowID != window.id()) return;
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // The release may never reach a window without focus, so touches in progress end here.
            touches_.cancelAll();
            engine.notifyFocus(false);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            engine.notifyFocus(true);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            setSuspended(true, engine);
            break;
        // A minimised window can also come back maximised; if it was not suspended, the call does
        // nothing.
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            setSuspended(false, engine);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            syncSize(engine, window);
            break;
        default:
            break;
        }
        return;
    case SDL_KEYDOWN: {
        // A held key counts once; otherwise holding F11 would keep switching fullscreen back and
        // forth.
        if (event.key.repeat) return;
        SDL_Keycode key = event.key.keysym.sym;
        bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
        if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) engine.input().pressBackKey();
        else if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))) window.toggleFullscreen();
        return;
    }
    default:
        touches_.handle(event);
        return;
    }
}

}  // namespace ht::gl
