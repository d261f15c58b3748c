// The skateboard, in the order of its frame: one of flight with the hero, grinding under him, or
// rolling (on its own or ridden, after settling back down from a flight or a grind); then the
// ride itself.
#include "level/skateboard_script.hpp"

#include <cmath>

#include "core/dampen.hpp"
#include "core/root_script.hpp"
#include "core/scene_bindings.hpp"
#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/particles.hpp"
#include "player/player_script.hpp"

namespace ht {

// Runs a skateboard that the hero can ride, jump with and grind on. Each frame picks one of three
// states, flight under the hero, grinding under him, or the shared two-wheel rolling model, and
// then the ride writes the hero's position and feet from wherever that state left the board. The
// latch jumpedFromSkateboardDoOnce ties the states together: flight sets it, grinding requires it,
// and the return to rolling clears it after putting collider and wheels back in order.
const FieldTable& SkateboardScript::fields() {
    static const FieldTable table = {
        HT_FIELD(SkateboardScript, speed),
        HT_FIELD(SkateboardScript, trickSpinDir),
        HT_FIELD(SkateboardScript, jumpedFromSkateboardDoOnce),
        HT_FIELD(SkateboardScript, isGrinding),
        HT_FIELD(SkateboardScript, grindTime),
        HT_FIELD(SkateboardScript, playerStickToDoOnce),
        HT_FIELD(SkateboardScript, leftGroundPointDoOnce),
        HT_FIELD(SkateboardScript, rightGroundPointDoOnce),
    };
    return table;
}

namespace {

Random& random() { return Engine::current().random(); }
Physics2D& physics() { return Engine::current().physics2d(); }

/// Jumps with more segments than this spin the board.
constexpr float kTrickJumpSegments = 10;

}  // namespace

void SkateboardScript::onStart() {
    StartRolling({0.67f, 0.17f}, LayerSet::of({8, 12, 14}));
    theParticleSystem = componentOf<ParticleSystem>(RequireChild(&node(), "GrindSparks"));
    rollSound = componentOf<AudioSource>(RequireChild(&node(), "Roll Sound"));
    jumpSound = componentOf<AudioSource>(RequireChild(&node(), "Jump Sound"));
    landSoundFront = componentOf<AudioSource>(RequireChild(&node(), "Land Front Sound"));
    landSoundBack = componentOf<AudioSource>(RequireChild(&node(), "Land Back Sound"));
    if (ParticleSystem* sparks = theParticleSystem.get()) sparks->stop();
}

bool SkateboardScript::InFlightWithHero() const {
    const PlayerScript* hero = playerScript.get();
    return hero && hero->jumpedFromSkateboard && hero->stickTransform.get() == &node();
}

// The second half of the test keeps the grind going for the frame in which the hero jumps off the
// rail, so that Grind can hand the board over to flight. The latch means a grind can only follow a
// flight.
bool SkateboardScript::GrindingUnderHero() const {
    const PlayerScript* hero = playerScript.get();
    return hero && hero->lastUsedSkateboard.get() == &node() &&
           (hero->isRailGrinding || (isGrinding && hero->jumping)) && jumpedFromSkateboardDoOnce;
}

// Both tests hold only with a hero present, so the dereferences rest on them. Ride comes last
// because it reads the position set just before.
void SkateboardScript::update() {
    PlayerScript* hero = playerScript.get();
    if (InFlightWithHero()) FlyWithHero(*hero);
    else if (GrindingUnderHero()) Grind(*hero);
    else BackOnItsOwn(hero);
    Ride(hero);
}

void SkateboardScript::FlyWithHero(PlayerScript& hero) {
    if (!jumpedFromSkateboardDoOnce) {
        if (AudioSource* s = jumpSound.get()) {
            s->pitch = random().range(0.7f, 1.2f);
            s->volume = random().range(0.7f, 1.0f);
            s->play();
        }
        if (AudioSource* s = rollSound.get()) s->volume = 0;
        SetColliderEnabled(false);
        SetTrickSpin();
        if (ParticleSystem* sparks = theParticleSystem.get()) sparks->stop();
        // The latch is set here although the flight flag is dropped, so BackOnItsOwn still settles
        // the board. While the hero is on the wall it keeps these fall speeds instead of zeroing
        // them.
        if (hero.wallSliding) {
            // At a wall the board drops away from under him.
            leftGroundPointYSpeed += random().range(0.03f, 0.15f);
            rightGroundPointYSpeed += random().range(0.03f, 0.15f);
            hero.jumpedFromSkateboard = false;
        }
        jumpedFromSkateboardDoOnce = true;
    }
    if (hero.wallSliding) return;

    // Under his feet, spinning through whole turns that are complete when the jump ends.
    float k = mathf::clamp01(hero.jumpValueTotal * 1.1f);
    // The spin factors are whole numbers, so the board ends upright. At jumpValueTotal 0.5, k is
    // 0.55 and a factor of -1 gives -198 degrees; from about 0.91 on, k stays at 1 and the turn is
    // a full -360.
    node().setRotation(Quat::euler(trickSpinDir * (k * 360)));
    node().setPosition(hero.node().position() - Vec3(0, hero.playerSize.y, 0));
    // A landing normal pointing straight down is a ceiling, which the board does not align to. At
    // 0.95, u is 0.5, halfway to the landing pose.
    if (hero.jumpValueTotal >= 0.9f && hero.landNormal.y != -1) {
        // The last tenth meets the ground flat.
        float u = mathf::clamp01(hero.jumpValueTotal - 0.9f) / 0.1f;
        node().setPosition(Vec3::lerp(node().position(), hero.landPos + hero.landNormal * skateboardSize.y, u));
        node().setUp(Vec3::lerp(node().up(), hero.landNormal, u));
    }
}

void SkateboardScript::Grind(PlayerScript& hero) {
    if (ParticleSystem* sparks = theParticleSystem.get(); sparks && !sparks->emitting) sparks->play();
    isGrinding = true;
    SetColliderEnabled(false);
    const Vec3 heroPos = hero.node().position();
    node().setPosition(heroPos - Vec3(0, hero.playerSize.y - 0.12f, 0));

    // Across the rail, wobbling.
    const float ts = RootScript::timescale;
    Vec3 d = Vec3(hero.speed, 0).normalized();
    // The wobble's clock advances with distance covered, so a faster grind wobbles faster: speed
    // 0.3 at timescale 1 adds 0.03 per frame.
    grindTime += hero.speed.length() * 0.1f * ts;
    // Leftward travel is mirrored, so a change of direction does not turn the board around.
    Vec3 facing = d.x < 0 ? -d : d;
    if (facing.lengthSquared() < 1e-6f) facing = Vec3::right();
    const float t = static_cast<float>(Engine::current().time().timeSinceLevelLoad());
    Quat wobble = Quat::euler(std::sin(3 * t) * std::cos(t) * 5 - 10 + std::cos(grindTime) * 15,
                              std::sin(0.8f * grindTime) * 10 - 80, std::cos(1.5f * grindTime) * 7);
    node().setRotation(Dampen::Damp(Quat::lookRotation(facing, Vec3::up()) * wobble, node().rotation(), 0.3f));

    if (ParticleSystem* sparks = theParticleSystem.get()) {
        SceneNode& emitter = sparks->node();
        if (d.x <= 0) {
            emitter.setLocalPosition({0.383f, -0.141f, 0});
            emitter.setLocalEulerAngles({-163.649f, -90, 0});
        } else {
            emitter.setLocalPosition({-0.383f, -0.141f, 0});
            emitter.setLocalEulerAngles({-17.383f, -90, 0});
        }
    }
    PlaceFeet(hero);

    speed.x = hero.speed.x;
    leftGroundPointYSpeed = rightGroundPointYSpeed = hero.speed.y;

    // Next frame FlyWithHero takes over, but its start block is skipped because the latch is still
    // set. The spin and the sparks are therefore handled here.
    if (hero.jumping) {
        // The board leaves the rail with him.
        SetTrickSpin();
        if (ParticleSystem* sparks = theParticleSystem.get()) sparks->stop();
        SetColliderEnabled(false);
        hero.stickTransform = &node();
        hero.jumpedFromSkateboard = true;
    }
    if (hero.specialCaseJumpingFromGrindRailWithSkateboard && hero.wallSliding) {
        // Thrown off at a wall: the board falls away with a hop.
        isGrinding = false;
        ResetPointsAroundProp();
        leftGroundPointYSpeed = random().range(0.03f, 0.15f);
        rightGroundPointYSpeed = random().range(0.03f, 0.15f);
        speed *= 0.5f;
    }
}

void SkateboardScript::BackOnItsOwn(PlayerScript* hero) {
    if (jumpedFromSkateboardDoOnce) {
        // Settling back down after a flight or a grind, wherever it is.
        SetColliderEnabled(true);
        if (ParticleSystem* sparks = theParticleSystem.get()) sparks->stop();
        // Clearing both contacts makes the next touch count as a landing, which plays the landing
        // sounds.
        leftGroundPointDoOnce = rightGroundPointDoOnce = false;
        if (!(hero && hero->wallSliding)) {
            // The wheels' ground points stood still during the flight or grind, and RollingStep
            // takes the board's height from them. Without the reset the board would jump back to
            // its old height.
            ResetPointsAroundProp();
            leftGroundPointYSpeed = rightGroundPointYSpeed = 0;
            speed = {0, 0};
            // Out of any wall it ended in.
            const Vec3 p = node().position();
            // The probes sit 0.7 × 0.67 = 0.469 from the centre. With a level board at x 5 and a
            // wall at 5.3, the right probe is at 5.469 and the board moves left by 0.169.
            if (RayHit2D hit = physics().lineCast(p.xy(), rightPoint, layerMask))
                node().setPosition(node().position() + Vec3(hit.point - rightPoint, 0));
            if (RayHit2D hit = physics().lineCast(p.xy(), leftPoint, layerMask))
                node().setPosition(node().position() + Vec3(hit.point - leftPoint, 0));
        }
        // Must follow the reset above, which zeroes the speeds. If a ride starts in this same
        // update, Ride halves the speed again: 0.2 becomes 0.4 here and the board rolls on at 0.2.
        if (isGrinding && hero) {
            // A grind that ends without a jump hands on twice the hero's speed.
            hero->speed.x *= 2;
            speed.x = hero->speed.x;
            leftGroundPointYSpeed = rightGroundPointYSpeed = hero->speed.y;
            hero->dontCalcuateMomentumWhenLandingOnSkateboard = true;
            isGrinding = false;
        }
        jumpedFromSkateboardDoOnce = false;
    }
    RollingStep();
}

void SkateboardScript::Ride(PlayerScript* hero) {
    const bool ridden = hero && !hero->jumping && hero->isStickingToObject && hero->stickTransform.get() == &node();
    if (!ridden) {
        playerStickToDoOnce = false;
        BoxCollider2D* collider = theCollider.get();
        // FlyWithHero and Grind switch the collider off earlier in the same update; the last two
        // conditions keep this line from undoing that.
        if (collider && !collider->enabled() && !(hero && hero->isSkateboarding) && !isGrinding) collider->setEnabled(true);
        return;
    }
    // Done once per ride, since repeating it would tie the board to half the hero's speed and
    // override slope and drag.
    if (!playerStickToDoOnce) {
        hero->isSkateboarding = true;
        speed.x = hero->speed.x * 0.5f;
        SetColliderEnabled(false);
        hero->lastUsedSkateboard = &node();
        hero->lastUsedSkateboardScript = this;
        playerStickToDoOnce = true;
    }
    // A ridden board never comes to rest.
    if (std::fabs(speed.x) < 0.2f) speed.x = Dampen::Damp(speed.x < 0 ? -0.2f : 0.2f, speed.x, 0.01f);
    hero->stickPos = node().position() + Vec3(0, hero->playerSize.y, 0);
    PlaceFeet(*hero);
}

// Exactly 10 segments still gives no spin; the zero direction keeps the board level throughout the
// jump.
void SkateboardScript::SetTrickSpin() {
    const PlayerScript* hero = playerScript.get();
    if (hero && hero->jumpTimeTotal > kTrickJumpSegments)
        trickSpinDir = {static_cast<float>(random().range(-2, 1)), static_cast<float>(random().range(-1, 0)),
                        static_cast<float>(random().range(-1, 0))};
    else
        trickSpinDir = {0, 0, 0};
}

void SkateboardScript::SetColliderEnabled(bool enabled) {
    if (BoxCollider2D* c = theCollider.get()) c->setEnabled(enabled);
}

// Reads the board's current pose, so call it after position and rotation are set.
void SkateboardScript::PlaceFeet(PlayerScript& hero) {
    const Vec3 p = node().position(), r = node().right(), u = node().up();
    hero.footLPos = p + r * 0.3f + u * 0.05f;
    hero.footRPos = p - r * 0.3f + u * 0.05f;
}

// The power makes drag follow the timescale: two frames at 0.5 slow the board as much as one at 1.
float SkateboardScript::DragFactor(float ts) const { return std::pow(0.995f, ts); }

// The right wheel's push weakens with speed, from 0.0075 at rest to 0.0015 at 0.006 and above,
// while the left keeps 0.0075. With normalX 0.5 at full roll, that is 0.00075 against 0.00375.
float SkateboardScript::SlopePush(float normalX, bool rightWheel) const {
    return rightWheel ? normalX * (0.0075f - mathf::clamp(std::fabs(speed.x), 0, 0.006f)) : normalX * 0.0075f;
}

void SkateboardScript::WheelLanded(bool rightWheel) {
    AudioSource* s = (rightWheel ? landSoundFront : landSoundBack).get();
    if (!s) return;
    s->pitch = random().range(0.7f, 1.1f);
    s->volume = random().range(0.5f, 0.8f);
    s->play();
}

// In the air the sound is muted, not stopped, so it carries on at touchdown. Speed 0.35 gives
// volume 0.7 and pitch 1; at 0.1 the pitch would be 0.29 and is held at 0.4.
void SkateboardScript::Rolling(bool onGround) {
    AudioSource* s = rollSound.get();
    if (!s) return;
    if (!onGround) {
        s->volume = 0;
        return;
    }
    s->volume = 2 * std::fabs(speed.x);
    s->pitch = mathf::clamp(std::fabs(speed.x) / 0.35f, 0.4f, 1.8f);
    if (!s->isPlaying()) s->play();
}

}  // namespace ht
