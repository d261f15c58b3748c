// The grind rail, in the order of its frame: boarding, the speed along the chain, falling off
// its ends or stalling, placing the hero and his feet, the grind sound; and the frame he left.
#include "level/grind_rail_script.hpp"

#include <cmath>

#include "core/dampen.hpp"
#include "core/root_script.hpp"
#include "core/scene_bindings.hpp"
#include "level/skateboard_script.hpp"
#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "player/player_script.hpp"

namespace ht {

const FieldTable& GrindRailScript::fields() {
    static const FieldTable table = {
        HT_FIELD(GrindRailScript, maxSpeed),
        HT_FIELD(GrindRailScript, playerStickDoOnce),
        HT_FIELD(GrindRailScript, curPos),
        HT_FIELD(GrindRailScript, moveSpeed),
        HT_FIELD(GrindRailScript, moveDir),
        HT_FIELD(GrindRailScript, totalLength),
        HT_FIELD(GrindRailScript, fallOffTimer),
    };
    return table;
}

namespace {

/// Frames a rider must spend on the rail before stalling can drop him.
constexpr float kStallFrames = 100;

Vec3 segmentEnd(const SceneNode& rail) { return rail.position() + rail.right() * rail.localScale().x; }

}  // namespace

void GrindRailScript::onStart() {
    grindSoundTransform = RequireChild(&node(), "Grind Sound");
    grindSound = componentOf<AudioSource>(grindSoundTransform.get());
    playerScript = PlayerScript::playerScriptInstance;
    rails.clear();
    totalLength = 0;
    for (int i = 0; i < node().childCount(); ++i) {
        SceneNode* child = node().child(i);
        if (child->name().rfind("Rail", 0) != 0) continue;
        rails.push_back(child);
        totalLength += child->localScale().x;
    }
}

bool GrindRailScript::CarriesHero() const {
    const PlayerScript* hero = playerScript.get();
    if (!hero || !hero->isStickingToObject) return false;
    const SceneNode* segment = hero->stickTransform.get();
    return segment && segment->parent() == &node();
}

bool GrindRailScript::RidesGrindingBoard(const PlayerScript& hero) const {
    auto* board = dynamic_cast<SkateboardScript*>(hero.lastUsedSkateboardScript.get());
    return hero.jumpedFromSkateboard && board && board->isGrinding;
}

void GrindRailScript::update() {
    PlayerScript* hero = playerScript.get();
    if (!hero || rails.empty()) return;
    if (!CarriesHero()) {
        if (playerStickDoOnce) {
            if (AudioSource* sound = grindSound.get()) sound->volume = 0;
            // Off the rail by a jump on a board: he gets back on it when he lands.
            if (hero->jumpedFromSkateboard && hero->jumping) hero->specialCaseJumpingFromGrindRailWithSkateboard = true;
            playerStickDoOnce = false;
        }
        return;
    }
    if (!playerStickDoOnce) Board(*hero);

    const float ts = RootScript::timescale;
    moveSpeed = mathf::clamp(moveSpeed + (mathf::clamp(std::fabs(moveSpeed), 0, 0.0017f) + 0.00005f) * ts * moveDir * 1.5f,
                             -maxSpeed, maxSpeed);
    // The flat slows him down, unless a board grinds under him.
    if (moveDir == 0 && !RidesGrindingBoard(*hero)) moveSpeed = Dampen::Damp(0.0f, moveSpeed, 0.015f);
    curPos += moveSpeed * ts;
    fallOffTimer += ts;

    const bool offAnEnd = curPos < 0 || curPos > totalLength;
    const bool stalled = std::fabs(moveSpeed) < 0.01f && fallOffTimer > kStallFrames && !hero->doJump;
    if (offAnEnd || stalled) {
        // He drops off with the velocity the rail gave him last.
        curPos = mathf::clamp(curPos, 0, totalLength);
        hero->dontCalcuateMomentumWhenLandingOnSkateboard = true;
        hero->isStickingToObject = false;
    }

    hero->stickPos = GetPos(curPos, true) + Vec3(0, hero->playerSize.y, 0);
    hero->footLPos = GetPos(mathf::clamp(curPos + 0.3f, 0, totalLength), false) + Vec3(0, 0.1f, 0);
    hero->footRPos = GetPos(mathf::clamp(curPos - 0.3f, 0, totalLength), false) + Vec3(0, 0.1f, 0);

    if (AudioSource* sound = grindSound.get()) {
        grindSoundTransform->setPosition(hero->stickPos);
        float pitch = mathf::clamp(2 * std::fabs(moveSpeed), 0.8f, 1.2f);
        float volume = 4 * std::fabs(moveSpeed);
        if (hero->jumpedFromSkateboard) {
            volume *= 4;
            pitch *= 1.2f;
        }
        sound->pitch = pitch;
        sound->volume = volume;
        if (!sound->isPlaying()) sound->play();
    }
    hero->isRailGrinding = true;
}

void GrindRailScript::Board(PlayerScript& hero) {
    moveDir = 0;
    curPos = 0;
    moveSpeed = hero.speed.x * 0.5f;
    const float x = hero.node().position().x;
    for (const Handle<SceneNode>& handle : rails) {
        SceneNode* rail = handle.get();
        if (!rail) continue;
        float a = rail->position().x, b = segmentEnd(*rail).x;
        if (std::fmin(a, b) <= x && x <= std::fmax(a, b)) {
            // A small push downhill on top of half his own speed.
            curPos += Vec3::distance(rail->position(), hero.landPos);
            moveSpeed += mathf::clamp(-0.1f * rail->right().y, -1, 1);
            break;
        }
        curPos += rail->localScale().x;
    }
    playerStickDoOnce = true;
    fallOffTimer = 0;
}

Vec3 GrindRailScript::GetPos(float trackValue, bool isPlayerPos) {
    SceneNode* found = nullptr;
    SceneNode* last = nullptr;
    float left = trackValue;
    for (const Handle<SceneNode>& handle : rails) {
        SceneNode* rail = handle.get();
        if (!rail) continue;
        if (left <= rail->localScale().x) {
            found = rail;
            break;
        }
        left -= rail->localScale().x;
        last = rail;
    }
    if (!found && last && trackValue <= totalLength) {
        // The chain's end: lengths subtracted one by one (1.1 + 2.2) can leave a hair more than
        // the last segment, which still covers it.
        found = last;
        left = last->localScale().x;
    }
    if (!found) {
        // Beyond the chain's end: the first segment.
        found = rails.front().get();
        left = trackValue;
    }
    if (!found) return node().position();
    const Vec3 dir = found->right();
    if (isPlayerPos) {
        moveDir = mathf::clamp(-2 * dir.y, -1, 1);
        if (PlayerScript* hero = playerScript.get()) hero->speed = {dir.x * moveSpeed, dir.y * moveSpeed};
    }
    return found->position() + dir * left;
}

}  // namespace ht
