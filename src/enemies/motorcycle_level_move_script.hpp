#pragma once
// The motorcycle stages' world stream. For now only its speed, which the level lights follow.

namespace ht {

class MotorcycleLevelMoveScript {
public:
    /// Speed of the world streaming towards the riding hero, world units per frame.
    static float moveSpeed;
};

}  // namespace ht
