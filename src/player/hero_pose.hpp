#pragma once
// The hero's pose in one frame, as a run keeps it: where he is, how he is turned, which way he
// faces and what his body is doing, packed into a few bytes a frame.

#include <cstdint>
#include <string>

#include "platform/math.hpp"

namespace ht {

class PlayerScript;

struct HeroPose {
    /// What the body is doing: the flags the hero's animator is driven by.
    enum Flag : std::uint8_t {
        kOnGround = 1, kJumping = 2, kSliding = 4, kWallSliding = 8, kSwinging = 16, kRailGrinding = 32, kDead = 64
    };
    Vec2 position;      ///< the hero's root, world units
    float angle = 0;    ///< the root's turn about the view axis, degrees in [0, 360)
    float facing = 0;   ///< the figure's turn about the vertical, degrees in [0, 360)
    std::uint8_t flags = 0;

    /// Bytes of one packed pose.
    static constexpr int kBytes = 9;
    /// Position steps per world unit; positions within ±16384 units are kept.
    static constexpr float kPositionSteps = 512;

    /// The hero as he stands now (after his late step has posed him).
    static HeroPose Of(const PlayerScript& hero);
    /// Appends kBytes bytes to out (reserved ahead, so no allocation).
    void appendTo(std::string& out) const;
    /// The pose of frame index in packed (which must hold it).
    static HeroPose Read(const std::string& packed, int index);
    /// The same pose as packing keeps it.
    HeroPose packed() const;
};

}  // namespace ht
