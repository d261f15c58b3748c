#pragma once
// SDL's finger and mouse events to the engine's touch samples and mouse state, one frame at
// a time: feed the frame's events to handle(), then emit() the frame's input.
//
// Fingers keep the order in which they went down and get the smallest free id (0, 1, ...);
// an id is free again after its Ended or Cancelled frame. A finger that went down this frame
// is Began (a tap that also lifted within the frame ends in the next one), one that moved is
// Moved, one that lifted is Ended, the others are Stationary. Positions are pixels of the
// drawable from its bottom-left corner. The primary mouse button stands in for one finger
// through Input::setMouse; mouse events that SDL makes up from touches are ignored.

#include <cstdint>
#include <vector>

#include "platform/services.hpp"

union SDL_Event;

namespace ht::gl {

class TouchTranslator {
public:
    TouchTranslator() { fingers_.reserve(16); }

    /// Window size in SDL's window units and drawable size in pixels (they differ on
    /// high-density screens).
    void setSurfaceSize(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);
    /// Takes one event; true when it was a finger or mouse event.
    bool handle(const SDL_Event& event);
    /// Every finger still down is Cancelled in the next frame; the mouse button is released.
    void cancelAll();
    /// Adds the frame's samples (in the fingers' order) and sets the mouse state; then
    /// forgets the fingers that ended. Call once per frame, after Input::clearFrame.
    void emit(Input& input);

    int fingersDown() const { return static_cast<int>(fingers_.size()); }
    bool mouseHeld() const { return mouseHeld_; }
    Vec2 mousePosition() const { return mousePosition_; }

private:
    struct Finger {
        std::int64_t device = 0, sdlId = 0;
        int id = 0;
        Vec2 position;
        bool began = false, moved = false, lifted = false, cancelled = false;
        bool liftNextFrame = false;  // lifted in the frame it went down
    };

    Finger* find(std::int64_t device, std::int64_t sdlId);
    int smallestFreeId() const;
    Vec2 fingerPixels(float x, float y) const;
    Vec2 mousePixels(int x, int y) const;

    std::vector<Finger> fingers_;
    int windowWidth_ = 1280, windowHeight_ = 720;
    int drawableWidth_ = 1280, drawableHeight_ = 720;
    bool mouseHeld_ = false;
    bool mousePressedThisFrame_ = false, mouseReleaseNextFrame_ = false;
    Vec2 mousePosition_;
};

}  // namespace ht::gl
