// The conveyor, in the order of its frame: the belt's scroll, the motor sound, carrying the
// hero and handing him the belt's speed when he steps off.
#include "level/conveyor_script.hpp"

#include <cmath>
#include <string>

#include "camera/camera_script.hpp"
#include "core/root_script.hpp"
#include "core/scene_bindings.hpp"
#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/render.hpp"
#include "player/player_script.hpp"

namespace ht {

const FieldTable& ConveyorScript::fields() {
    static const FieldTable table = {
        HT_FIELD(ConveyorScript, width),
        HT_FIELD(ConveyorScript, moveSpeed),
        HT_FIELD(ConveyorScript, playerOnDoOnce),
        HT_FIELD(ConveyorScript, tOffset),
    };
    return table;
}

namespace {

/// The belt's texture never scrolls faster than at this belt speed; the hero is carried at any.
constexpr float kMaxScrollSpeed = 4;

}  // namespace

void ConveyorScript::onStart() {
    theAudioSourceTransform = RequireChild(&node(), "Servo Sound");
    theAudioSource = componentOf<AudioSource>(theAudioSourceTransform.get());
    if (AudioSource* motor = theAudioSource.get()) {
        motor->pitch = moveSpeed * 0.6f;
        if (!motor->isPlaying()) motor->play();
    }
    end1 = RequireChild(&node(), "End1");
    end2 = RequireChild(&node(), "End2");
    playerScript = PlayerScript::playerScriptInstance;

    // One material for the whole belt: the rollers, the belt and a copy per unit of width.
    belt_.clear();
    auto take = [this](SceneNode* piece) {
        if (MeshRenderer* r = piece ? piece->getComponentInChildren<MeshRenderer>() : nullptr) belt_.push_back(r);
    };
    take(end1.get());
    take(end2.get());
    take(RequireChild(&node(), "Visual"));
    const int pieces = static_cast<int>(std::ceil(width));
    for (int i = 1; pieces >= 2 && i < pieces; ++i) take(RequireChild(&node(), "VisualCopies/v" + std::to_string(i)));
    MeshRenderer* first = belt_.empty() ? nullptr : belt_.front().get();
    for (const Handle<MeshRenderer>& r : belt_) {
        if (!r) continue;
        if (first) {
            r->texture = first->texture;
            r->color = first->color;
        }
        r->textureOffset = {0.25f, 0};
    }
}

void ConveyorScript::update() {
    const float ts = RootScript::timescale;
    tOffset += mathf::clamp(moveSpeed, -kMaxScrollSpeed, kMaxScrollSpeed) * 0.05f * ts;
    tOffset -= std::floor(tOffset);
    for (const Handle<MeshRenderer>& r : belt_)
        if (MeshRenderer* piece = r.get()) piece->textureOffset = {tOffset, 0};

    // The motor is heard where the camera looks along the belt.
    if (SceneNode* motor = theAudioSourceTransform.get()) {
        if (CameraScript* camera = CameraScript::cameraScriptInstance.get()) {
            Vec3 cam = camera->node().position();
            float along = mathf::clamp(node().inverseTransformPoint(cam).x, 0, width);
            Vec3 p = node().position() + node().right() * along;
            p.z = 0.6f * cam.z;
            motor->setPosition(p);
        }
    }

    PlayerScript* hero = playerScript.get();
    if (!hero) return;
    const Vec3 belt = node().right() * (moveSpeed * 0.05f);
    if (hero->groundTransform.get() == &node() && hero->onGround) {
        if (!playerOnDoOnce) hero->speed = {0, 0};
        playerOnDoOnce = true;
        hero->node().setPosition(hero->node().position() + belt * ts);
        hero->dontAllowRolling = true;
        return;
    }
    if (playerOnDoOnce) {
        // Walking off keeps the belt's speed; jumping off does not.
        if (!hero->jumping) hero->speed = {belt.x, belt.y};
        playerOnDoOnce = false;
    }
}

}  // namespace ht
