/*
 * Turns a live hero into a small pose record and converts that record to and from a fixed
 * nine-byte form. Sampling reads the scene nodes, the script's state and the shared root script;
 * packing then rounds positions to fixed steps and angles to a byte each. Writer and reader must
 * agree on field order and widths, since the bytes carry no header or version.
 */
#include "player/hero_pose.hpp"

#include <cmath>

#include "core/root_script.hpp"
#include "platform/scene_node.hpp"
#include "player/player_script.hpp"

namespace ht {

namespace {

constexpr std::int32_t kPositionLimit = (1 << 23) - 1;

// Subtracting the floor wraps negative angles: -90 gives 0.75 turns and byte 192. Rounding can
// reach 256 just below a full turn (359.5 degrees), and the mask brings that back to 0.
std::uint8_t angleByte(float degrees) {
    float turns = degrees / 360.0f;
    turns -= std::floor(turns);
    return static_cast<std::uint8_t>(static_cast<int>(std::lround(turns * 256)) & 255);
}

float byteAngle(std::uint8_t byte) { return byte * (360.0f / 256); }

// Stores the low 24 bits, lowest byte first: -1.5 becomes -768 steps, bytes 00 FD FF. Values out
// of range stick at the limit instead of wrapping to the other side.
void appendCoordinate(std::string& out, float value) {
    long steps = std::lround(value * HeroPose::kPositionSteps);
    if (steps > kPositionLimit) steps = kPositionLimit;
    if (steps < -kPositionLimit) steps = -kPositionLimit;
    auto bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(steps));
    out += static_cast<char>(bits & 255);
    out += static_cast<char>((bits >> 8) & 255);
    out += static_cast<char>((bits >> 16) & 255);
}

float readCoordinate(const std::string& in, std::size_t at) {
    // Plain char may be signed, so each byte is made unsigned before it is widened.
    std::uint32_t bits = static_cast<std::uint8_t>(in[at]) | static_cast<std::uint8_t>(in[at + 1]) << 8 |
                         static_cast<std::uint32_t>(static_cast<std::uint8_t>(in[at + 2])) << 16;
    // Without this, -1.5 would read back as 32766.5.
    if (bits & 0x800000u) bits |= 0xff000000u;  // the sign of 24 bits
    return static_cast<float>(static_cast<std::int32_t>(bits)) / HeroPose::kPositionSteps;
}

/// The turn about axis of a rotation that turns only about it (near enough), degrees.
float turnAbout(Quat rotation, Vec3 axis, Vec3 probe) {
    Vec3 turned = rotation * probe;
    // Axis and probe must be perpendicular unit vectors, so that probe and side span the plane of
    // the turn.
    Vec3 side = Vec3::cross(axis, probe);
    return std::atan2(Vec3::dot(turned, side), Vec3::dot(turned, probe)) * mathf::kRadToDeg;
}

}  // namespace

HeroPose HeroPose::Of(const PlayerScript& hero) {
    HeroPose pose;
    const SceneNode& root = hero.node();
    pose.position = Vec2(root.position().x, root.position().y);
    pose.angle = turnAbout(root.rotation(), Vec3::forward(), Vec3::right());
    // Without a figure, facing stays 0.
    if (const SceneNode* figure = hero.theVisuals.get())
        pose.facing = turnAbout(figure->localRotation(), Vec3::up(), Vec3::forward());
    RootScript* hub = RootScript::rootInstance.get();
    const bool dead = hub && hub->dead;
    // Being held by a carrier counts as standing.
    pose.flags = static_cast<std::uint8_t>((hero.onGround || hero.isStickingToObject ? kOnGround : 0) |
                                           (hero.jumping ? kJumping : 0) | (hero.isSliding ? kSliding : 0) |
                                           (hero.wallSliding ? kWallSliding : 0) | (hero.isSwinging ? kSwinging : 0) |
                                           (hero.isRailGrinding ? kRailGrinding : 0) | (dead ? kDead : 0));
    return pose;
}

void HeroPose::appendTo(std::string& out) const {
    appendCoordinate(out, position.x);
    appendCoordinate(out, position.y);
    out += static_cast<char>(angleByte(angle));
    out += static_cast<char>(angleByte(facing));
    out += static_cast<char>(flags);
}

HeroPose HeroPose::Read(const std::string& packed, int index) {
    // Frames lie back to back, so index 2 starts at byte 18.
    const std::size_t at = static_cast<std::size_t>(index) * kBytes;
    HeroPose pose;
    pose.position = Vec2(readCoordinate(packed, at), readCoordinate(packed, at + 3));
    pose.angle = byteAngle(static_cast<std::uint8_t>(packed[at + 6]));
    pose.facing = byteAngle(static_cast<std::uint8_t>(packed[at + 7]));
    pose.flags = static_cast<std::uint8_t>(packed[at + 8]);
    return pose;
}

// Applies the rounding of storage: x = 0.3 comes back as 154 / 512, about 0.3008.
HeroPose HeroPose::packed() const {
    std::string bytes;
    appendTo(bytes);
    return Read(bytes, 0);
}

}  // namespace ht
