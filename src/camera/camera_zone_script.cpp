/*
 * Switches the zone on and off from two sources, the hero's trigger contacts and the edges of an
 * optional signal, and fades its strengths in. onStart registers the zone with the camera, which
 * then reads activated and the actual strengths each frame.
 */
#include "camera/camera_zone_script.hpp"

#include "camera/camera_script.hpp"
#include "core/root_script.hpp"
#include "level/io_script.hpp"
#include "platform/physics2d.hpp"

namespace ht {

const FieldTable& CameraZoneScript::fields() {
    static const FieldTable table = {
        HT_FIELD(CameraZoneScript, activated),     HT_FIELD(CameraZoneScript, optionalInput),
        HT_FIELD(CameraZoneScript, edgeSize),      HT_FIELD(CameraZoneScript, blendInFrames),
        HT_FIELD(CameraZoneScript, blendTimer),    HT_FIELD(CameraZoneScript, moveStrength),
        HT_FIELD(CameraZoneScript, actualMoveStrength), HT_FIELD(CameraZoneScript, zoomStrength),
        HT_FIELD(CameraZoneScript, actualZoomStrength), HT_FIELD(CameraZoneScript, focusPoints),
    };
    return table;
}

void CameraZoneScript::onStart() {
    if (CameraScript* camera = CameraScript::cameraScriptInstance.get()) camera->cameraZoneList.emplace_back(this);
    BindHero();
    thisCollider = node().getComponent<Collider2D>();
    // Without a blend time the fade in update never runs, which also avoids dividing by zero, so
    // the full strengths must be set here.
    if (blendInFrames <= 0) {
        actualMoveStrength = moveStrength;
        actualZoomStrength = zoomStrength;
    }
}

void CameraZoneScript::update() {
    if (IOScript* signal = optionalInput.get()) {
        // optionalInputDoOnce holds the last seen signal state. If the hero leaves while the
        // signal stays on, the zone goes off until the signal drops and rises again.
        if (signal->activated && !optionalInputDoOnce) {
            optionalInputDoOnce = true;
            activated = true;
        } else if (!signal->activated && optionalInputDoOnce) {
            optionalInputDoOnce = false;
            Deactivate();
        }
    }
    if (activated && blendTimer < blendInFrames) {
        blendTimer += RootScript::timescaleUnscaled;
        float f = mathf::clamp01(blendTimer / blendInFrames);
        actualMoveStrength = f * moveStrength;
        actualZoomStrength = f * zoomStrength;
    }
}

void CameraZoneScript::BindHero() {
    if (SceneNode* hero = Engine::current().activeScene().find("Player")) playerCollider = hero->getComponent<Collider2D>();
}

bool CameraZoneScript::IsHero(const Collider2D& other) {
    // Trigger notices of the first frame come before the first-frame step.
    if (!playerCollider) BindHero();
    // With no hero in the scene the handle is empty and nothing matches.
    return &other == playerCollider.get();
}

void CameraZoneScript::onTriggerEnter(Collider2D& other) {
    if (IsHero(other)) activated = true;
}

void CameraZoneScript::onTriggerLeave(Collider2D& other) {
    if (IsHero(other)) Deactivate();
}

// The actual strengths are left as they are: a zone without a blend gets them only once, in
// onStart.
void CameraZoneScript::Deactivate() {
    activated = false;
    blendTimer = 0;
}

}  // namespace ht
