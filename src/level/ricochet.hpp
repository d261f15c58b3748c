#pragma once
// What the two ricochet surfaces (the sign and the frying pan) share: which shootable targets a
// bounced shot may be sent to, the clear line it needs, and the bounced shot itself. A ricochet
// is aimed: the chosen target is marked hit at once and the bullet flies to it for its trail.

#include "platform/math.hpp"
#include "platform/physics2d.hpp"

namespace ht {

class SceneNode;
class TapScript;

namespace ricochet {

/// Level geometry (8) and the hero (9) block a ricochet's line of sight.
inline LayerSet SightBlockers() { return LayerSet::of({8, 9}); }
/// Reach of a ricochet ray that found no target (world units).
constexpr float kRandomRayLength = 20;

/// Whether a target may take a ricochet from surface before range and sight are tested: enabled
/// on an active node, neither the surface itself nor the hero, and, when the incoming shot was a
/// ricochet already, no other ricochet surface (tag "BulletBounce"), so a shot bounces twice at most.
bool IsCandidate(const TapScript& candidate, const SceneNode& surface, bool incomingWasBounced);
/// Nothing on the sight layers lies between from and the target's aim point along its own axes.
bool ClearLine(Vec3 from, const TapScript& candidate);
/// Sends the bounced shot from from to the target and marks the target hit at once.
void FireAt(Vec3 from, TapScript& target);
/// No target: a ray of 20 units along dir against every layer; the shot goes to what it meets,
/// or 20 units on, ending in the open with a plain impact.
void FireRandom(Vec3 from, Vec2 dir);

}  // namespace ricochet
}  // namespace ht
