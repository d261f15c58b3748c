#pragma once
// A shootable target: something the player can tap to shoot at, and something bullets and
// explosions can hit. It only chooses the tapped target and holds the hit flags; the owner
// component decides what a hit does and clears bulletHit once it has handled it.

#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace ht {

class TapScript : public Component {
public:
    HT_COMPONENT(TapScript)

    /// Impact sounds of a bullet hit on this target; empty: silent.
    std::vector<std::string> bulletImpactAudio;
    /// Distance of the closest target found so far in the current tap (world units).
    static float tapDist;
    /// The closest target found so far in the current tap.
    static Handle<TapScript> closestTapScript;
    /// Registers hits only; never tapped.
    bool onlyDetectBullet = false;
    bool allowHitFromFriendlyBullet = true;
    bool allowHitFromUnfriendlyBullet = false;
    bool bulletHit = false;
    /// Bullet hits since bulletHit was last clear (pellets of one frame count separately).
    int nrOfBulletHits = 0;
    bool hitByExplosion = false;
    /// This target is the one the current tap chose.
    bool isTapped = false;
    bool isBouncedBullet = false;
    /// Tap acceptance radius in world units (a fraction of the screen width in motorcycle stages).
    float tapRadius = 1.5f;
    /// Aim point offset along the node's right and up axes, in the node's local scale.
    Vec2 posOffset;
    /// A bullet's end minus start (not normalised), or the unit vector from an explosion.
    Vec3 incomingBulletDir;
    /// This target has evaluated the current tap.
    bool tapDoOnce = false;

    /// Node position plus posOffset along the node's axes, scaled by the node's scale.
    Vec3 AimPoint() const;

    void onStart() override;
    /// Room in the hub's list for a copy made ahead.
    void prepareAhead() override;
    void update() override;

private:
    /// Counted among the hub's targets made ahead.
    bool madeAhead_ = false;
    void UpdateTapSelection();
    float DistanceToTap() const;
};

}  // namespace ht
