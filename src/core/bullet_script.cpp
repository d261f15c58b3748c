/*
 * Takes the timescale off the x scale each frame, so a length of 5 lasts five frames at timescale
 * 1.
 */
#include "core/bullet_script.hpp"

#include <algorithm>

#include "core/root_script.hpp"

namespace ht {

const FieldTable& BulletScript::fields() {
    static const FieldTable table;
    return table;
}

void BulletScript::update() {
    Vec3 scale = node().localScale();
    scale.x = std::max(0.0f, scale.x - RootScript::timescale);
    node().setLocalScale(scale);
    if (scale.x <= 0) node().setActive(false);
}

}  // namespace ht
