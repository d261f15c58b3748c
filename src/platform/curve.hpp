#pragma once
// Curves that designers set as a list of keys.

#include <vector>

#include "platform/math.hpp"

namespace ht {

/// The value at x of the curve through keys (x, y), given in increasing x: straight between
/// neighbouring keys, level beyond the first and the last; 0 without keys.
inline float evaluateCurve(const std::vector<Vec2>& keys, float x) {
    if (keys.empty()) return 0;
    if (x <= keys.front().x) return keys.front().y;
    for (size_t i = 1; i < keys.size(); ++i) {
        const Vec2 a = keys[i - 1], b = keys[i];
        if (x <= b.x) return b.x > a.x ? a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x) : b.y;
    }
    return keys.back().y;
}

}  // namespace ht
