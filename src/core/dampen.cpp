/*
 * Moves values part of the way towards a target, independently of frame rate. The public overloads
 * choose a scaled or unscaled frame factor and hand it to damp or dampAdd, which get their blend
 * from Fraction and apply it with mix. damp returns the new value, while dampAdd returns just the
 * step, for callers that add it to something else, as the camera's springs do with their speed.
 */
#include "core/dampen.hpp"

#include <cmath>

#include "core/root_script.hpp"
#include "platform/engine.hpp"

namespace ht {

namespace {

float scaledFactor() { return RootScript::timescale; }
// One at 60 frames per second and 2 at 30, so smoothing values read as rates per sixtieth of a
// second.
float unscaledFactor() { return Engine::current().time().unscaledDeltaTime() * 60.0f; }

bool bad(float v) { return std::isnan(v); }
bool bad(Vec2 v) { return bad(v.x) || bad(v.y); }
bool bad(Vec3 v) { return bad(v.x) || bad(v.y) || bad(v.z); }
bool bad(Quat q) { return bad(q.x) || bad(q.y) || bad(q.z) || bad(q.w); }
bool bad(Rgba c) { return bad(c.r) || bad(c.g) || bad(c.b) || bad(c.a); }

float mix(float a, float b, float t) { return a + (b - a) * t; }
Vec2 mix(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
Vec3 mix(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
Rgba mix(Rgba a, Rgba b, float t) { return a + (b - a) * t; }
// Rotations go through slerp, since blending their components one by one would not keep unit
// length.
Quat mix(Quat a, Quat b, float t) { return Quat::slerp(a, b, t); }

template <class T>
T damp(T target, T source, float smoothing, float f) {
    float t = Dampen::Fraction(f, smoothing);
    // At t = 1 the target is returned exactly (lerp arithmetic could be off by an ulp).
    T result = t >= 1 ? target : mix(source, target, t);
    // A NaN target leaves the value where it was instead of overwriting it.
    return bad(result) ? source : result;
}

template <class T>
T dampAdd(T target, T source, float smoothing, float f) {
    float t = Dampen::Fraction(f, smoothing);
    T result = mix(source, target, t) - source;
    // Multiplying by zero gives a zero step even for a type whose default value is not zero.
    return bad(result) ? T{} * 0.0f : result;
}

}  // namespace

// The part left over is exp(-factor * smoothing), so two steps equal one of double length: at
// smoothing 0.3 a factor of 1 covers 0.26 and a factor of 2 covers 0.45, the same as 0.26 taken
// twice. A factor of 0 gives 0 and holds the value still.
float Dampen::Fraction(float frameFactor, float smoothing) {
    float t = 1.0f - std::exp(-frameFactor * smoothing);
    if (std::isnan(t)) return 0;
    return mathf::clamp01(t);
}

float Dampen::Damp(float target, float source, float s) { return damp(target, source, s, scaledFactor()); }
Vec2 Dampen::Damp(Vec2 target, Vec2 source, float s) { return damp(target, source, s, scaledFactor()); }
Vec3 Dampen::Damp(Vec3 target, Vec3 source, float s) { return damp(target, source, s, scaledFactor()); }
Quat Dampen::Damp(Quat target, Quat source, float s) { return damp(target, source, s, scaledFactor()); }
Rgba Dampen::Damp(Rgba target, Rgba source, float s) { return damp(target, source, s, scaledFactor()); }

float Dampen::DampAdd(float target, float source, float s) { return dampAdd(target, source, s, scaledFactor()); }
Vec2 Dampen::DampAdd(Vec2 target, Vec2 source, float s) { return dampAdd(target, source, s, scaledFactor()); }
Vec3 Dampen::DampAdd(Vec3 target, Vec3 source, float s) { return dampAdd(target, source, s, scaledFactor()); }
Rgba Dampen::DampAdd(Rgba target, Rgba source, float s) { return dampAdd(target, source, s, scaledFactor()); }

float Dampen::DampUnscaled(float target, float source, float s) { return damp(target, source, s, unscaledFactor()); }
Vec2 Dampen::DampUnscaled(Vec2 target, Vec2 source, float s) { return damp(target, source, s, unscaledFactor()); }
Vec3 Dampen::DampUnscaled(Vec3 target, Vec3 source, float s) { return damp(target, source, s, unscaledFactor()); }
Quat Dampen::DampUnscaled(Quat target, Quat source, float s) { return damp(target, source, s, unscaledFactor()); }
Rgba Dampen::DampUnscaled(Rgba target, Rgba source, float s) { return damp(target, source, s, unscaledFactor()); }

float Dampen::DampAddUnscaled(float target, float source, float s) {
    return dampAdd(target, source, s, unscaledFactor());
}
Vec2 Dampen::DampAddUnscaled(Vec2 target, Vec2 source, float s) {
    return dampAdd(target, source, s, unscaledFactor());
}
Vec3 Dampen::DampAddUnscaled(Vec3 target, Vec3 source, float s) {
    return dampAdd(target, source, s, unscaledFactor());
}
Rgba Dampen::DampAddUnscaled(Rgba target, Rgba source, float s) {
    return dampAdd(target, source, s, unscaledFactor());
}

}  // namespace ht
