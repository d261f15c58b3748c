#pragma once
// Frame-rate independent smoothing: each call moves source a fraction of the way to target.
// The fraction is t = 1 - e^(-f * smoothing), clamped to 0..1, with f the frame factor:
// the hub's scaled factor for Damp/DampAdd, the engine's raw unscaled frame time × 60 for
// the Unscaled kinds (so they keep running while paused). A result that is not a number
// falls back to source (or a zero increment).

#include "platform/math.hpp"

namespace ht {

class Dampen {
public:
    static float Damp(float target, float source, float smoothing);
    static Vec2 Damp(Vec2 target, Vec2 source, float smoothing);
    static Vec3 Damp(Vec3 target, Vec3 source, float smoothing);
    static Quat Damp(Quat target, Quat source, float smoothing);
    static Rgba Damp(Rgba target, Rgba source, float smoothing);

    /// The increment (new value − source), for values that other terms move in the same frame.
    static float DampAdd(float target, float source, float smoothing);
    static Vec2 DampAdd(Vec2 target, Vec2 source, float smoothing);
    static Vec3 DampAdd(Vec3 target, Vec3 source, float smoothing);
    static Rgba DampAdd(Rgba target, Rgba source, float smoothing);

    static float DampUnscaled(float target, float source, float smoothing);
    static Vec2 DampUnscaled(Vec2 target, Vec2 source, float smoothing);
    static Vec3 DampUnscaled(Vec3 target, Vec3 source, float smoothing);
    static Quat DampUnscaled(Quat target, Quat source, float smoothing);
    static Rgba DampUnscaled(Rgba target, Rgba source, float smoothing);

    static float DampAddUnscaled(float target, float source, float smoothing);
    static Vec2 DampAddUnscaled(Vec2 target, Vec2 source, float smoothing);
    static Vec3 DampAddUnscaled(Vec3 target, Vec3 source, float smoothing);
    static Rgba DampAddUnscaled(Rgba target, Rgba source, float smoothing);

    /// The interpolation fraction for a frame factor and a smoothing rate.
    static float Fraction(float frameFactor, float smoothing);
};

}  // namespace ht
