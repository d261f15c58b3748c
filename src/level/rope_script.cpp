// The rope, in the order of its frame: whether the hero holds it, his grab, his slide down to
// the rope's grip length, then the pendulum that shapes both segments and the free end.
#include "level/rope_script.hpp"

#include <cmath>

#include "core/dampen.hpp"
#include "core/root_script.hpp"
#include "core/scene_bindings.hpp"
#include "level/segment_line.hpp"
#include "platform/engine.hpp"
#include "player/player_script.hpp"

namespace ht {

const FieldTable& RopeScript::fields() {
    static const FieldTable table = {
        HT_FIELD(RopeScript, swingWidth),
        HT_FIELD(RopeScript, targetGrabDist),
        HT_FIELD(RopeScript, slideSpeedMultiplier),
        HT_FIELD(RopeScript, endPieceSpeed),
        HT_FIELD(RopeScript, grabDist),
        HT_FIELD(RopeScript, totalDist),
        HT_FIELD(RopeScript, slideSpeed),
        HT_FIELD(RopeScript, swingPos),
        HT_FIELD(RopeScript, swingAmount),
        HT_FIELD(RopeScript, swingSpeed),
        HT_FIELD(RopeScript, swingDoOnce),
        HT_FIELD(RopeScript, ranNr),
    };
    return table;
}

namespace {

float distance2D(Vec3 a, Vec3 b) { return Vec2::distance(a.xy(), b.xy()); }

}  // namespace

void RopeScript::onStart() {
    line1 = RequireChild(&node(), "Line1");
    line2 = RequireChild(&node(), "Line2");
    endPiece = RequireChild(&node(), "End");
    if (SceneNode* l = line1.get()) line1Collider = l->getComponent<BoxCollider2D>();
    if (SceneNode* l = line2.get()) line2Collider = l->getComponent<BoxCollider2D>();
    playerScript = PlayerScript::playerScriptInstance;
    totalDist = (line1 ? line1->localScale().x : 0) + (line2 ? line2->localScale().x : 0);
    grabDist = totalDist / 2;
    ranNr = Engine::current().random().value() * 999;
    swingPos = node().position() - Vec3(0, grabDist, 0);
}

bool RopeScript::HeldByHero() const {
    const PlayerScript* hero = playerScript.get();
    if (!hero || !hero->isSwinging) return false;
    const SceneNode* held = hero->swingTransform.get();
    return held && (held == line1.get() || held == line2.get());
}

void RopeScript::update() {
    if (!line1 || !line2 || !endPiece) return;
    PlayerScript* hero = playerScript.get();
    if (!HeldByHero()) {
        if (swingDoOnce) {
            SetCollidersEnabled(true);
            swingDoOnce = false;
        }
        AdjustSwingPosSag(false);
        return;
    }
    if (!swingDoOnce) Grab(*hero);

    // Down the rope with growing speed, easing into the grip length; never upwards.
    const float ts = RootScript::timescale;
    slideSpeed = mathf::clamp(slideSpeed + (mathf::clamp(std::fabs(slideSpeed), 0, 0.0017f) + 0.00005f) * ts, 0, 0.17f);
    hero->swingSpeed = endPieceSpeed;
    float ease = targetGrabDist > 0 ? mathf::clamp01((targetGrabDist - grabDist) / targetGrabDist) : 0;
    grabDist = mathf::clamp(grabDist + slideSpeed * slideSpeedMultiplier * ease * ts, 0, totalDist);

    AdjustSwingPosSag(true);
    hero->swingPos = swingPos;
}

void RopeScript::Grab(PlayerScript& hero) {
    grabDist = distance2D(line1->position(), hero.swingPos);
    slideSpeed = 0;
    swingSpeed = hero.speed.x * 0.6f;
    const float least = swingWidth * 0.06666f;
    if (std::fabs(swingSpeed) < least) {
        // Dropped straight onto it: a random direction picks the way it starts to swing.
        if (swingSpeed == 0) swingSpeed = Engine::current().random().range(-1.0f, 1.0f);
        swingSpeed = swingSpeed < 0 ? -least : least;
    }
    hero.targetSwingFaceDir = swingSpeed < 0 ? -1.0f : 1.0f;
    // The hero's grab test must not find the rope he already holds.
    SetCollidersEnabled(false);
    swingDoOnce = true;
}

void RopeScript::AdjustSwingPosSag(bool isSwinging) {
    const float ts = RootScript::timescale;
    if (!isSwinging) {
        float t = static_cast<float>(Engine::current().time().timeSinceLevelLoad());
        swingSpeed += std::sin(ranNr + t * 1.5f) * 0.0008f * ts;
    }

    // The pendulum: a soft spring, lossless up to swingWidth while held, damped when idle.
    float a = Dampen::DampAdd(0.0f, swingAmount, isSwinging ? 0.002f : 0.01f);
    float k = isSwinging ? 0.93f + 0.07f * (1 - mathf::clamp01(std::fabs(swingAmount) - swingWidth)) : 0.97f;
    swingSpeed = (swingSpeed + a) * std::pow(k, ts);
    swingAmount += swingSpeed * ts;

    // The swing narrows near the anchor and is bent onto the circle of the held length.
    const Vec3 anchor = line1->position();
    float reach = targetGrabDist > 0 ? mathf::clamp01(grabDist / targetGrabDist) : 1;
    swingPos = anchor + Vec3(swingAmount * reach, -grabDist, 0);
    Vec3 fromAnchor = swingPos - anchor;
    if (fromAnchor.xy().length() > grabDist) swingPos = anchor + Vec3(fromAnchor.xy().normalized() * grabDist, 0);

    SpanSegment(*line1, anchor, swingPos);

    // The free end falls until the rope below the hand is taut and trails the hand sideways.
    SceneNode& end = *endPiece;
    Vec3 e = end.position();
    endPieceSpeed = (endPieceSpeed + Dampen::DampAdd(swingPos.x, e.x, 0.005f)) * std::pow(0.92f, ts);
    e += Vec3(endPieceSpeed, -0.5f, 0) * ts;
    const float below = totalDist - grabDist;
    if (distance2D(e, swingPos) > below) e = Vec3(swingPos.xy() + (e - swingPos).xy().normalized() * below, e.z);
    Vec2 toHand = (swingPos - e).xy();
    end.setRotation(Quat::angleAxis(180 + std::atan2(toHand.y, toHand.x) * mathf::kRadToDeg, Vec3::forward()));

    // Held, the rope below the hand passes behind the hero.
    Vec3 lowerStart = swingPos;
    e.z = isSwinging ? 0.3f : 0.0f;
    if (isSwinging) lowerStart += Vec3::forward() * 0.3f;
    end.setPosition(e);
    SpanSegment(*line2, lowerStart, e);
}

void RopeScript::SetCollidersEnabled(bool enabled) {
    if (BoxCollider2D* c = line1Collider.get()) c->setEnabled(enabled);
    if (BoxCollider2D* c = line2Collider.get()) c->setEnabled(enabled);
}

}  // namespace ht
