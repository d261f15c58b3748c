#pragma once
// A heavy object on a horizontal track: bullets shove it left or right between two stops, from
// which it bounces back at 0.3 of its speed. The hero cannot move it with his own shots while he
// stands on it or clings to its side; a ricochet always moves it.

#include "platform/component.hpp"

namespace ht {

class TapScript;

class PushObjectScript : public Component {
public:
    HT_COMPONENT(PushObjectScript)
    /// After the targets' own step, so that a frame's hits are seen in that frame.
    int executionOrder() const override { return 1; }
    /// Speed a shot adds, units per frame.
    static constexpr float kShove = 0.03f;

    /// The stops, as x offsets from the start.
    float rightMoveAmount = 2;
    float leftMoveAmount = -2;
    /// Half width of the object.
    float objWidth = 1.3f;
    /// x at start.
    float startXPos = 0;
    Handle<TapScript> tapScript;
    /// Horizontal speed per frame.
    float speed = 0;

    void onStart() override;
    void update() override;

private:
    /// Whether a shot counts: not one the hero fired while on the object or at its side.
    bool ShotMoves(const TapScript& target) const;
};

}  // namespace ht
