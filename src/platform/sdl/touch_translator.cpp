/*
 * Events only set flags on a list of fingers and on the mouse state; emit() turns those flags into
 * one sample per finger, drops the finished fingers and readies the flags for the next frame. A
 * press and release within one frame are spread over two, so the press is still seen. Positions
 * are converted as events arrive, so the surface size should be current before they are handled.
 */
#include "platform/sdl/touch_translator.hpp"

#include <SDL.h>

#include <algorithm>

namespace ht::gl {

// At least 1 each, since mousePixels() divides by the window size and a window can report 0.
void TouchTranslator::setSurfaceSize(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight) {
    windowWidth_ = std::max(windowWidth, 1);
    windowHeight_ = std::max(windowHeight, 1);
    drawableWidth_ = std::max(drawableWidth, 1);
    drawableHeight_ = std::max(drawableHeight, 1);
}

// A finished finger stays listed until emit() but no longer matches, so the same SDL id going down
// again in that frame starts a new entry.
TouchTranslator::Finger* TouchTranslator::find(std::int64_t device, std::int64_t sdlId) {
    for (Finger& f : fingers_)
        if (f.device == device && f.sdlId == sdlId && !f.lifted && !f.cancelled) return &f;
    return nullptr;
}

// With ids 0 and 2 in use this gives 1. Finished fingers hold their id until emit() removes them.
int TouchTranslator::smallestFreeId() const {
    for (int id = 0;; ++id)
        if (std::none_of(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; })) return id;
}

// SDL's finger coordinates are fractions of the window from its top-left corner.
Vec2 TouchTranslator::fingerPixels(float x, float y) const {
    // The y axis is flipped: on a 1280 by 720 drawable, (0.5, 0.25) becomes (640, 540).
    return {x * static_cast<float>(drawableWidth_), (1 - y) * static_cast<float>(drawableHeight_)};
}

// Mouse coordinates are window units from the top-left corner.
Vec2 TouchTranslator::mousePixels(int x, int y) const {
    // With a window 720 high and a drawable 1440 high the scale is 2, so y 100 becomes (720 - 100)
    // × 2 = 1240.
    float sx = static_cast<float>(drawableWidth_) / static_cast<float>(windowWidth_);
    float sy = static_cast<float>(drawableHeight_) / static_cast<float>(windowHeight_);
    return {static_cast<float>(x) * sx, static_cast<float>(windowHeight_ - y) * sy};
}

// True means the event was of a kind dealt with here, even if it had no effect, as with the right
// mouse button.
bool TouchTranslator::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        const SDL_TouchFingerEvent& t = event.tfinger;
        if (t.touchId == SDL_MOUSE_TOUCHID) return true;  // the mouse is reported as the mouse
        Vec2 position = fingerPixels(t.x, t.y);
        Finger* f = find(t.touchId, t.fingerId);
        if (event.type == SDL_FINGERDOWN && !f) {
            Finger added;
            added.device = t.touchId;
            added.sdlId = t.fingerId;
            added.id = smallestFreeId();
            added.position = position;
            added.began = true;
            fingers_.push_back(added);
            return true;
        }
        if (!f) return true;  // a finger that went down before we looked
        // The latest position wins, so several motions in one frame end up as one sample.
        f->position = position;
        if (event.type == SDL_FINGERUP) {
            // A sample has a single phase, and emit() ranks a lift above a start; marking the lift
            // now would hide Began.
            if (f->began) f->liftNextFrame = true;
            else f->lifted = true;
        } else if (!f->began) {
            f->moved = true;
        }
        return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // The finger events already report this touch; taking the mouse copy as well would count
        // it twice.
        if (event.button.which == SDL_TOUCH_MOUSEID) return true;
        if (event.button.button != SDL_BUTTON_LEFT) return true;
        mousePosition_ = mousePixels(event.button.x, event.button.y);
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            // A new press also drops a pending release, so press, release, press within one frame
            // stays held.
            mouseHeld_ = true;
            mousePressedThisFrame_ = true;
            mouseReleaseNextFrame_ = false;
        } else if (mousePressedThisFrame_) {
            mouseReleaseNextFrame_ = true;  // a click within one frame still shows as held once
        } else {
            mouseHeld_ = false;
        }
        return true;
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID) return true;
        mousePosition_ = mousePixels(event.motion.x, event.motion.y);
        return true;
    default:
        return false;
    }
}

void TouchTranslator::cancelAll() {
    // Fingers already lifted keep their Ended; the others remain listed until emit() has reported
    // them.
    for (Finger& f : fingers_)
        if (!f.lifted) f.cancelled = true;
    mouseHeld_ = false;
    mousePressedThisFrame_ = mouseReleaseNextFrame_ = false;
}

void TouchTranslator::emit(Input& input) {
    for (const Finger& f : fingers_) {
        TouchSample s;
        s.fingerId = f.id;
        s.position = f.position;
        // The order of the tests is the precedence when several flags are set: a cancelled finger
        // is Cancelled whatever else happened to it.
        s.phase = f.cancelled ? TouchPhase::Cancelled
                  : f.lifted  ? TouchPhase::Ended
                  : f.began   ? TouchPhase::Began
                  : f.moved   ? TouchPhase::Moved
                              : TouchPhase::Stationary;
        input.addTouch(s);
    }
    // Done after the samples are added, so the last phase is reported before the id becomes free.
    // remove_if keeps the order of the remaining fingers.
    fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(), [](const Finger& f) { return f.lifted || f.cancelled; }),
                   fingers_.end());
    for (Finger& f : fingers_) {
        f.began = f.moved = false;
        // A postponed lift becomes a real one here, to be reported as Ended by the next call.
        f.lifted = f.liftNextFrame;
        f.liftNextFrame = false;
    }
    input.setMouse(mouseHeld_, mousePosition_);
    // Comes after setMouse, so a quick click is reported as held in this frame and as released in
    // the next.
    if (mouseReleaseNextFrame_) mouseHeld_ = false;
    mousePressedThisFrame_ = mouseReleaseNextFrame_ = false;
}

}  // namespace ht::gl
