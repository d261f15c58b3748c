#pragma once
// The stretched segments of ropes, cables and rails: a node whose visible length runs along its
// local x axis from its position, drawn from a point to another by turning its right axis there
// and scaling its x by the distance.

#include "platform/math.hpp"

namespace ht {

class SceneNode;

/// Places the segment at from and stretches it to reach to (a zero-length segment keeps its turn).
void SpanSegment(SceneNode& segment, Vec3 from, Vec3 to);
/// Turns the segment's right axis along dir, keeping its x scale.
void PointSegment(SceneNode& segment, Vec3 dir);

}  // namespace ht
