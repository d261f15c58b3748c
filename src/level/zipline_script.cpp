// The zipline, in the order of its frame: whether the hero holds it, his grab, the slide
// downhill, the let-go at either end, then the sagging cable.
#include "level/zipline_script.hpp"

#include <cmath>

#include "core/dampen.hpp"
#include "core/root_script.hpp"
#include "core/scene_bindings.hpp"
#include "level/segment_line.hpp"
#include "platform/engine.hpp"
#include "player/player_script.hpp"

namespace ht {

const FieldTable& ZiplineScript::fields() {
    static const FieldTable table = {
        HT_FIELD(ZiplineScript, setPlayerSpeedWhenReachingEnd),
        HT_FIELD(ZiplineScript, swingSagAmount),
        HT_FIELD(ZiplineScript, maxSlideSpeed),
        HT_FIELD(ZiplineScript, grabDist),
        HT_FIELD(ZiplineScript, totalDist),
        HT_FIELD(ZiplineScript, endPos),
        HT_FIELD(ZiplineScript, slideSpeed),
        HT_FIELD(ZiplineScript, slideDir),
        HT_FIELD(ZiplineScript, swingPos),
        HT_FIELD(ZiplineScript, swingSag),
        HT_FIELD(ZiplineScript, swingDoOnce),
        HT_FIELD(ZiplineScript, slideSign),
    };
    return table;
}

namespace {

/// Below this slope a cable counts as level.
constexpr float kLevelCable = 1e-3f;

}  // namespace

void ZiplineScript::onStart() {
    line1 = RequireChild(&node(), "Line1");
    line2 = RequireChild(&node(), "Line2");
    end = RequireChild(&node(), "End");
    lineCollisionTransform = RequireChild(&node(), "LineCollision");
    playerScript = PlayerScript::playerScriptInstance;
    if (!line1 || !line2) return;
    slideDir = line1->right();
    totalDist = line1->localScale().x + line2->localScale().x;
    endPos = line2->position() + line2->right() * line2->localScale().x;
    grabDist = totalDist / 2;
    swingPos = line1->position() + slideDir * grabDist;
}

bool ZiplineScript::HeldByHero() const {
    const PlayerScript* hero = playerScript.get();
    if (!hero || !hero->isSwinging) return false;
    const SceneNode* held = hero->swingTransform.get();
    return held && (held == lineCollisionTransform.get() || held == &node() || held == end.get());
}

void ZiplineScript::update() {
    if (!line1 || !line2) return;
    PlayerScript* hero = playerScript.get();
    if (!HeldByHero()) {
        if (swingDoOnce) {
            if (SceneNode* grab = lineCollisionTransform.get()) grab->setActive(true);
            swingDoOnce = false;
        }
        AdjustSwingPosSag(false);
        return;
    }
    if (!swingDoOnce) Grab(*hero);

    // Slowly from rest, faster once moving, downhill (or on the way he came on a level cable).
    const float ts = RootScript::timescale;
    slideSpeed = mathf::clamp(slideSpeed + (mathf::clamp(std::fabs(slideSpeed), 0, 0.0017f) + 0.00005f) * ts * slideSign,
                              -maxSlideSpeed, maxSlideSpeed);
    hero->swingSpeed = slideSpeed;
    grabDist = mathf::clamp(grabDist + slideSpeed * ts, 0, totalDist);

    if (grabDist <= 0 || grabDist >= totalDist) {
        // The end of the cable lets him go, launched the way he rode when asked to.
        Vec2 launch = setPlayerSpeedWhenReachingEnd;
        if (launch != Vec2(0, 0)) {
            const bool ridingRight = slideDir.x * slideSign >= 0;
            hero->speed = {ridingRight ? launch.x : -launch.x, launch.y};
        }
        slideSpeed = 0;
        hero->isSwinging = false;
    }

    AdjustSwingPosSag(true);
    hero->swingPos = swingPos;
}

void ZiplineScript::Grab(PlayerScript& hero) {
    grabDist = mathf::clamp(Vec2::distance(line1->position().xy(), hero.swingPos.xy()), 0.1f, totalDist - 0.1f);
    slideSpeed = 0;
    if (std::fabs(slideDir.y) >= kLevelCable) {
        slideSign = slideDir.y <= 0 ? 1.0f : -1.0f;
    } else {
        // No downhill: on along the way he was moving, along Line1 if he came straight down.
        float along = hero.speed.x * slideDir.x;
        slideSign = along < 0 ? -1.0f : 1.0f;
    }
    // He faces the way he rides, whichever way Line1 points.
    hero.targetSwingFaceDir = slideDir.x * slideSign < 0 ? -1.0f : 1.0f;
    if (SceneNode* grab = lineCollisionTransform.get()) grab->setActive(false);
    swingDoOnce = true;
}

void ZiplineScript::AdjustSwingPosSag(bool isSwinging) {
    // The cable dips under him with a short bounce and springs back with a few swings after.
    const float ts = RootScript::timescale;
    float target = isSwinging ? swingSagAmount : 0;
    swingSagSpeed = (swingSagSpeed + Dampen::DampAdd(target, swingSag, 0.3f)) * std::pow(isSwinging ? 0.75f : 0.92f, ts);
    swingSag += swingSagSpeed * ts;

    // The sag is deepest at mid-span and nothing at the stations.
    const Vec3 start = line1->position();
    float along = totalDist > 0 ? grabDist / totalDist : 0;
    swingPos = start + slideDir * grabDist - Vec3(0, 1, 0) * (std::sin(mathf::kPi * along) * swingSag);
    SpanSegment(*line1, start, swingPos);
    SpanSegment(*line2, swingPos, endPos);
}

}  // namespace ht
