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
        target->bulletHit = false;
        flash_ = 1;
    }
    if (MeshRenderer* mesh = mesh_.get()) {
        flash_ = Dampen::DampUnscaled(0.0f, flash_, 0.15f);
        mesh->color = Rgba::lerp(restColor_, flashColor, flash_);
    }
}

void PracticeTargetScript::lateUpdate() {
    TapScript* target = target_.get();
    RootScript* root = RootScript::rootInstance.get();
    SceneNode* hero = RootScript::thePlayer.get();
    if (!shootWhenTapped || !target || !target->isTapped || !root || !hero) return;
    Vec3 from = hero->position() + Vec3(0, 0.2f, 0);
    Vec3 to = target->AimPoint();
    root->FireMuzzleFlash(from, (to - from).normalized());
    root->FireBullet(from, to, 1, true, false);
    if (CameraScript* camera = CameraScript::cameraScriptInstance.get()) camera->Kickback((from - to).normalized() * 0.05f);
}

}  // namespace ht
