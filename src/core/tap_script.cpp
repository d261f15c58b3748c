/*
 * Lets the targets of a level agree on which one a tap means, and keeps their hit flags tidy
 * between frames. No central loop picks the winner: each target's update measures its own distance
 * once per tap and compares it with the shared tapDist and closestTapScript, taking the place of a
 * farther one. The choice is therefore final only after the targets have updated. When the tap
 * ends, each target that took part resets the shared pair for the next one.
 */
#include "core/tap_script.hpp"

#include <algorithm>

#include "core/root_script.hpp"
#include "platform/render.hpp"
#include "player/player_script.hpp"

namespace ht {

float TapScript::tapDist = 999;
Handle<TapScript> TapScript::closestTapScript;

const FieldTable& TapScript::fields() {
    static const FieldTable table = {
        HT_FIELD(TapScript, bulletImpactAudio),
        HT_FIELD(TapScript, onlyDetectBullet),
        HT_FIELD(TapScript, allowHitFromFriendlyBullet),
        HT_FIELD(TapScript, allowHitFromUnfriendlyBullet),
        HT_FIELD(TapScript, bulletHit),
        HT_FIELD(TapScript, nrOfBulletHits),
        HT_FIELD(TapScript, hitByExplosion),
        HT_FIELD(TapScript, isTapped),
        HT_FIELD(TapScript, isBouncedBullet),
        HT_FIELD(TapScript, tapRadius),
        HT_FIELD(TapScript, posOffset),
        HT_FIELD(TapScript, incomingBulletDir),
        HT_FIELD(TapScript, tapDoOnce),
    };
    return table;
}

Vec3 TapScript::AimPoint() const {
    const SceneNode& n = node();
    Vec3 scale = n.lossyScale();
    return n.position() + n.up() * (posOffset.y * scale.y) + n.right() * (posOffset.x * scale.x);
}

void TapScript::onStart() {
    if (RootScript* root = RootScript::rootInstance.get())
        JoinStartedList(root->allTapScripts, Handle<TapScript>(this), root->tapScriptsAhead, madeAhead_);
}

// madeAhead_ keeps a repeated call from counting the same copy twice; onStart hands the flag on
// when the target joins the list. Without a root nothing is marked, so a later call can still
// count it.
void TapScript::prepareAhead() {
    RootScript* root = RootScript::rootInstance.get();
    if (!root || madeAhead_) return;
    madeAhead_ = true;
    CountMadeAhead(root->allTapScripts, root->tapScriptsAhead);
}

void TapScript::update() {
    if (!onlyDetectBullet) UpdateTapSelection();

    // An explosion sets bulletHit without counting; it still counts as one hit.
    if (bulletHit) {
        if (nrOfBulletHits <= 0) nrOfBulletHits = 1;
    } else {
        // Runs once the owner has cleared bulletHit, so the count and the explosion flag must be
        // read before that.
        nrOfBulletHits = 0;
        hitByExplosion = false;
    }
}

void TapScript::UpdateTapSelection() {
    PlayerScript* hero = PlayerScript::playerScriptInstance.get();
    // A scene without a hero still accepts taps.
    bool heroTakesInput = !hero || (hero->allowPlayerInput && hero->allowPlayerInputCoolDown <= 0);
    if (RootScript::tap && heroTakesInput) {
        if (tapDoOnce) return;
        RootScript* root = RootScript::rootInstance.get();
        bool motorcycle = root && root->motorcycleLevel;
        // The default radius of 1.5 becomes 0.0525, about 5% of the screen width.
        float radius = motorcycle ? tapRadius * 0.035f : tapRadius;
        float d = DistanceToTap();
        // Strictly nearer replaces, so of two targets at the same distance the first keeps it.
        if (d < radius && (!closestTapScript || d < tapDist)) {
            tapDist = d;
            // Unmarking the earlier choice leaves one target tapped at a time.
            if (TapScript* previous = closestTapScript.get()) previous->isTapped = false;
            closestTapScript = this;
            isTapped = true;
            RootScript::interactiveTap = true;
        }
        // Set for a miss too, so a target that moves under a held tap is not chosen late.
        tapDoOnce = true;
    } else if (tapDoOnce) {
        tapDist = 999;
        closestTapScript = nullptr;
        tapDoOnce = false;
        isTapped = false;
    }
}

float TapScript::DistanceToTap() const {
    Vec3 aim = AimPoint();
    RootScript* root = RootScript::rootInstance.get();
    Camera* camera = root ? root->mainCamera.get() : nullptr;
    if (root && root->motorcycleLevel && camera) {
        // Measured on the screen, in screen widths, so that depth does not matter.
        Screen& screen = Engine::current().screen();
        float aspect = static_cast<float>(screen.width()) / static_cast<float>(screen.height());
        Vec3 a = camera->worldToViewportPoint(RootScript::tapPos);
        Vec3 b = camera->worldToViewportPoint(aim);
        // Dividing by the aspect turns a share of the height into screen widths: at 16:9, 0.16 of
        // the height is 0.09 widths.
        return Vec2::distance({a.x, a.y / aspect}, {b.x, b.y / aspect});
    }
    return Vec2::distance({RootScript::tapPos.x, RootScript::tapPos.y}, {aim.x, aim.y});
}

}  // namespace ht
