/*
 * Works from the state of the TapScript on its own node. The per-frame step takes in hits, fades
 * the flash and passes a tap on to the hero; the late step fires the shot itself when there is no
 * hero script. Both share firedAtThisTap_, set by whichever step answers the tap and cleared once
 * the tap is over.
 */
#include "level/practice_target_script.hpp"

#include "camera/camera_script.hpp"
#include "core/dampen.hpp"
#include "core/root_script.hpp"
#include "core/tap_script.hpp"
#include "platform/render.hpp"
#include "player/player_script.hpp"

namespace ht {

const FieldTable& PracticeTargetScript::fields() {
    static const FieldTable table = {
        HT_FIELD(PracticeTargetScript, shootWhenTapped),
        HT_FIELD(PracticeTargetScript, hitsTaken),
        HT_FIELD(PracticeTargetScript, explosionHitsTaken),
        HT_FIELD(PracticeTargetScript, flashColor),
    };
    return table;
}

void PracticeTargetScript::onStart() {
    target_ = node().getComponent<TapScript>();
    mesh_ = node().getComponentInChildren<MeshRenderer>();
    if (MeshRenderer* mesh = mesh_.get()) restColor_ = mesh->color;
}

void PracticeTargetScript::update() {
    TapScript* target = target_.get();
    if (target && target->bulletHit) {
        hitsTaken += target->nrOfBulletHits;
        if (target->hitByExplosion) explosionHitsTaken += 1;
        // Clearing the flag also restarts the target's count, since a ricochet's MarkHit zeroes
        // nrOfBulletHits when it finds bulletHit off.
        target->bulletHit = false;
        flash_ = 1;
    }
    if (MeshRenderer* mesh = mesh_.get()) {
        // The weight starts at 1 on a hit and eases towards 0, so the mesh goes from flashColor
        // back to restColor_.
        flash_ = Dampen::DampUnscaled(0.0f, flash_, 0.15f);
        mesh->color = Rgba::lerp(restColor_, flashColor, flash_);
    }
    // Tapped: ask the hero for the shot, as every tappable object does; he fires in his late step.
    if (shootWhenTapped && target && target->isTapped && !firedAtThisTap_) {
        // The tap is marked as answered only if a hero took it; otherwise the late step still
        // finds it open.
        if (PlayerScript* hero = PlayerScript::playerScriptInstance.get()) {
            hero->fireToPos = target->AimPoint();
            hero->doFire = true;
            firedAtThisTap_ = true;
        }
    }
    if (target && !target->isTapped) firedAtThisTap_ = false;
}

void PracticeTargetScript::lateUpdate() {
    // Without a hero in the level the target shoots itself from where he would stand.
    TapScript* target = target_.get();
    RootScript* root = RootScript::rootInstance.get();
    SceneNode* from = RootScript::thePlayer.get();
    // The player's node can be there without a PlayerScript, and it is still needed as the place
    // to shoot from.
    if (!shootWhenTapped || !target || !target->isTapped || !root || !from || firedAtThisTap_) return;
    if (PlayerScript::playerScriptInstance) return;
    firedAtThisTap_ = true;
    Vec3 muzzle = from->position() + Vec3(0, 0.2f, 0);
    Vec3 to = target->AimPoint();
    root->FireMuzzleFlash(muzzle, (to - muzzle).normalized());
    root->FireBullet(muzzle, to, 1, true, false);
    // The kick points from the target back to the muzzle and is 0.05 long at any distance.
    if (CameraScript* camera = CameraScript::cameraScriptInstance.get()) camera->Kickback((muzzle - to).normalized() * 0.05f);
}

}  // namespace ht
