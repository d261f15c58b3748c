/*
 * Builds rotations from an axis, Euler angles or a viewing direction, blends and compares them,
 * and turns them back into Euler angles. euler multiplies three angleAxis turns, and eulerAngles
 * reads the same y, x, z product back out of its matrix terms, so the order in both must stay
 * matched. Callers deal in degrees; radians appear only inside.
 */
#include "platform/math.hpp"

namespace ht {

Quat Quat::angleAxis(float angleDeg, Vec3 axis) {
    Vec3 n = axis.normalized();
    if (n.lengthSquared() == 0) return identity();
    // A quaternion holds half the angle: 90 degrees about z gives (0, 0, 0.707, 0.707).
    float half = angleDeg * mathf::kDegToRad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::euler(float xDeg, float yDeg, float zDeg) {
    // Applied to a vector: z first, then x, then y.
    return angleAxis(yDeg, Vec3::up()) * angleAxis(xDeg, Vec3::right()) *
           angleAxis(zDeg, Vec3::forward());
}

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.normalized();
    if (f.lengthSquared() == 0) return identity();
    Vec3 r = Vec3::cross(up, f).normalized();
    if (r.lengthSquared() == 0) {
        // up and forward are parallel: pick any right axis perpendicular to forward.
        r = Vec3::cross(std::fabs(f.y) < 0.9f ? Vec3::up() : Vec3::right(), f).normalized();
    }
    // Already of unit length, as f and r are perpendicular unit vectors.
    Vec3 u = Vec3::cross(f, r);
    // Rotation matrix with columns r, u, f.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    // Each branch divides by four times a component that is large there, so s stays well away from
    // zero. Looking along (0, 0, -1) gives diagonal -1, 1, -1, takes the m11 branch with s = 4 and
    // yields (0, 1, 0, 0), a half turn about y.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Quat Quat::slerp(Quat a, Quat b, float t) {
    t = mathf::clamp01(t);
    float d = dot(a, b);
    if (d < 0) {  // take the shorter arc
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Below about 3.6 degrees of rotation sinTheta nears zero, so a straight blend, normalised
    // again, replaces the division.
    if (d > 0.9995f) {
        Quat q{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
               a.w + (b.w - a.w) * t};
        return q.normalized();
    }
    float theta = std::acos(mathf::clamp(d, -1.0f, 1.0f));
    float sinTheta = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / sinTheta;
    float wb = std::sin(t * theta) / sinTheta;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

float Quat::angle(Quat a, Quat b) {
    // q and -q are the same rotation, hence the absolute value.
    float d = std::fabs(dot(a.normalized(), b.normalized()));
    return 2.0f * std::acos(mathf::clamp(d, 0.0f, 1.0f)) * mathf::kRadToDeg;
}

Vec3 Quat::eulerAngles() const {
    // Inverse of q = Ry * Rx * Rz: m12 = -sin(x).
    Quat q = normalized();
    float m12 = 2 * (q.y * q.z - q.w * q.x);
    float sx = mathf::clamp(-m12, -1.0f, 1.0f);
    float ex, ey, ez;
    if (std::fabs(sx) > 0.99999f) {
        // Gimbal lock: y and z turn about the same axis; fold z into y.
        ex = std::asin(sx);
        // At x = 90 only y - z can be recovered: euler(90, 50, 20) comes back as (90, 30, 0).
        float m20 = 2 * (q.x * q.z - q.w * q.y);
        float m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
        ey = std::atan2(-m20, m00);
        ez = 0;
    } else {
        ex = std::asin(sx);
        // Both pairs share the factor cos(x), positive here, so it cancels in atan2 without
        // changing the quadrant.
        float m02 = 2 * (q.x * q.z + q.w * q.y);
        float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
        float m10 = 2 * (q.x * q.y + q.w * q.z);
        float m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    }
    auto wrap = [](float rad) {
        float d = rad * mathf::kRadToDeg;
        d = std::fmod(d, 360.0f);
        if (d < 0) d += 360.0f;
        // A tiny negative angle plus 360 can round to exactly 360, which must become 0.
        if (d >= 360.0f) d -= 360.0f;
        return d;
    };
    return {wrap(ex), wrap(ey), wrap(ez)};
}

}  // namespace ht
