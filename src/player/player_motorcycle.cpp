// The hero on his motorcycle, in the riding stages: the aim projected into the depth of the
// road, the slide arrow as a lane change, the lean of the bike, its engine and brake sounds and
// the model's place on the saddle. Everything else of his moves is as on foot.
#include <cmath>

#include "camera/camera_script.hpp"
#include "core/dampen.hpp"
#include "core/root_script.hpp"
#include "enemies/motorcycle_level_move_script.hpp"
#include "platform/audio.hpp"
#include "player/player_script.hpp"

namespace ht {

namespace {

constexpr float kMaxLaneX = 6.4f;
/// Dots are placed on every second step of the aim simulation.
constexpr float kStepsPerDot = 2;

}  // namespace

void PlayerScript::StartRiding() {
    MotorcycleLevelMoveScript::moveSpeed = 0.75f;
    if (Animator* animator = theAnimator.get()) animator->play("Motorcycle");
    for (AudioSource* sound : {motorcycleAudioGeneral.get(), motorcycleAudioBreak.get()})
        if (sound) sound->play();
    SceneNode* visuals = theVisuals.get();
    if (!visuals) return;
    // The riding pose: the bike under him, his body turned to face down the road.
    if (SceneNode* bike = visuals->find("Motorcycle")) bike->setActive(true);
    if (SceneNode* armature = visuals->find("Armature"))
        armature->setLocalRotation(Quat::angleAxis(180, Vec3::up()) * armature->localRotation());
}

void PlayerScript::ProjectAimIntoRoad() {
    const float m = motorcycleJumpProjectorMultiplierValue;
    int landing = -1;
    for (int i = 0; i < kAimDotCount; ++i) {
        if (DotHidden(i)) break;
        landing = i;
    }
    for (int i = 0; i <= landing; ++i) {
        SceneNode* dot = aimDots[static_cast<size_t>(i)].get();
        const float step = kStepsPerDot * static_cast<float>(i);
        float depth = step * 0.85f * m;
        const bool isLanding = i == landing && !doSlide;
        if (isLanding) depth += (MotorcycleLevelMoveScript::moveSpeed * step - 1) * m;
        dot->setPosition(dot->position() + Vec3::forward() * depth);
        if (doSlide) {
            dot->setLocalScale(Vec3());
        } else if (isLanding) {
            dot->setLocalScale(Vec3::lerp(dot->localScale(), Vec3::one() * 2.5f, m));
        } else {
            dot->setLocalScale(dot->localScale() + Vec3::one() * ((0.05f + 0.02f * static_cast<float>(i)) * m));
        }
    }
}

void PlayerScript::PointSlideArrowAcrossRoad() {
    SceneNode* arrow = slideArrow.get();
    if (!arrow || !arrow->activeSelf()) return;
    const float m = motorcycleJumpProjectorMultiplierValue;
    Vec3 scale = arrow->localScale();
    scale.x *= m * 0.5f + 1;
    arrow->setLocalScale(scale);
    const float a = m * 45 * (scale.x > 0 ? -1.0f : 1.0f) - 180;
    arrow->setRotation(Quat::euler(-90, 0, a));
    // A slide is a change of lane: it ends where the arrow points.
    slidePos.x = mathf::clamp((arrow->position() - arrow->right() * scale.x).x, -kMaxLaneX, kMaxLaneX);
}

void PlayerScript::LeanMotorcycle() {
    const float unscaled = RootScript::timescaleUnscaled > 0 ? RootScript::timescaleUnscaled : 1;
    const float dx = node().position().x - prevPos.x;
    const float v = std::fabs(dx / unscaled);
    AudioSource* brake = motorcycleAudioBreak.get();
    if (jumping && isSliding) {
        const int last = finalJumpTrajectoryNr;
        const float endX = jumpTrajectory[static_cast<size_t>(std::max(last - 1, 0))].x;
        motorcycleAngle = Dampen::Damp(mathf::clamp((node().position().x - endX) * 20, -60.0f, 60.0f), motorcycleAngle, 0.3f);
        targetRot = Dampen::Damp(Quat::angleAxis(0.4f * motorcycleAngle, Vec3::up()), node().rotation(), 0.15f);
        node().setRotation(targetRot);
        if (brake) {
            brake->pitch = v * 0.5f + 0.8f;
            brake->volume = mathf::clamp01(v * 10);
        }
    } else if (jumping) {
        if (brake) brake->volume = 0;
        if (wallSliding) motorcycleAngle = Dampen::Damp(node().position().x < 0 ? 65.0f : -65.0f, motorcycleAngle, 0.3f);
    } else if (wallSliding) {
        motorcycleAngle = Dampen::Damp(wallTouchLeft ? 50.0f : -50.0f, motorcycleAngle, 0.3f);
    } else {
        motorcycleAngle = Dampen::Damp(0.0f, motorcycleAngle, 0.1f);
    }
}

void PlayerScript::PoseOnMotorcycle() {
    const float unscaled = RootScript::timescaleUnscaled > 0 ? RootScript::timescaleUnscaled : 1;
    const float v = std::fabs((node().position().x - prevPos.x) / unscaled);
    if (AudioSource* engine = motorcycleAudioGeneral.get()) {
        engine->pitch = onGround ? v * -0.25f + 1.2f : Dampen::Damp(1.5f, engine->pitch, 0.1f);
        engine->volume = mathf::clamp01(v * 2) + 0.8f;
    }
    if (CameraScript* camera = cameraScript.get()) camera->Screenshake(MotorcycleLevelMoveScript::moveSpeed * 0.015f);
    if (SceneNode* visuals = theVisuals.get()) {
        visuals->setLocalPosition({0, std::cos(motorcycleAngle * mathf::kDegToRad) * 0.72f - 1.25f, -1.361f});
        visuals->setLocalRotation(Quat::euler(0, 180, motorcycleAngle));
    }
}

}  // namespace ht
