#include "level/segment_line.hpp"

#include "platform/scene_node.hpp"

namespace ht {

void PointSegment(SceneNode& segment, Vec3 dir) {
    if (dir.lengthSquared() < 1e-12f) return;
    // Turned about the view axis only, so that the segment's depth axis stays the world's.
    Vec3 d = dir.normalized();
    if (d.x * d.x + d.y * d.y < 1e-8f) {
        segment.setRight(d);
        return;
    }
    float angle = std::atan2(d.y, d.x) * mathf::kRadToDeg;
    Quat flat = Quat::angleAxis(angle, Vec3::forward());
    if (d.z != 0) {
        // A little depth (the rope below the hand passes behind the hero): tilt out of the plane.
        float pitch = std::atan2(-d.z, std::sqrt(d.x * d.x + d.y * d.y)) * mathf::kRadToDeg;
        flat = flat * Quat::angleAxis(pitch, Vec3::up());
    }
    segment.setRotation(flat);
}

void SpanSegment(SceneNode& segment, Vec3 from, Vec3 to) {
    segment.setPosition(from);
    Vec3 d = to - from;
    PointSegment(segment, d);
    Vec3 s = segment.localScale();
    segment.setLocalScale({d.length(), s.y, s.z});
}

}  // namespace ht
