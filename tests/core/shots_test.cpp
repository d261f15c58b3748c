// Tapping targets, bullets, missiles and explosions in the targets range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "camera/camera_script.hpp"
#include "core/root_script.hpp"
#include "core/tap_script.hpp"
#include "level/practice_target_script.hpp"
#include "platform/audio.hpp"
#include "platform/particles.hpp"
#include "platform/physics2d.hpp"
#include "platform/render.hpp"
#include "player/player_script.hpp"
#include "support/game_fixture.hpp"

namespace ht {
namespace {

/// Notes whether a target claimed a tap, after the targets' per-frame steps and before the late
/// step clears the flag.
class ClaimProbe : public Component {
public:
    // Declares the fields() that is defined below the class.
    HT_COMPONENT(ClaimProbe)
    int executionOrder() const override { return 50; }
    // Stays true once set, so a test can read it after the frame's late step has already cleared
    // interactiveTap.
    bool sawClaim = false;
    void update() override { sawClaim = sawClaim || RootScript::interactiveTap; }
};
// The probe has no fields to describe, so the table is empty. It is static because a reference to
// it is returned.
const FieldTable& ClaimProbe::fields() {
    static const FieldTable table;
    return table;
}

// Loads the targets scene for tests that tap or call FireBullet and Explode directly. Shots and
// blasts mark a TapScript at once through bulletHit, while a PracticeTargetScript counts its hits
// in a later frame, so tests that read hitsTaken run frames first.
class ShotsTest : public testing::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine->loadSceneFileNow(testing::fixturePath("targets.json"));
        run(40);  // past the fade and the hero's input cool-down
    }
    // The results of both lookups are dereferenced unchecked, so the path must name a node that
    // carries a TapScript.
    TapScript& target(const char* path) { return *engine->find(path)->getComponent<TapScript>(); }
    Vec3 at(const char* path) { return engine->find(path)->position(); }

    /// A target made in code, so that tests choose the order targets run in.
    TapScript& makeTarget(const char* name, Vec3 pos, float radius = 1.5f) {
        SceneNode& n = engine->createNode(name);
        n.setPosition(pos);
        n.setLayer(10);
        // The collider is what bullets meet, while tapRadius sets how far away a tap still counts.
        // With the defaults, a tap 1.5 away can be near enough although a bullet has to come
        // within 0.3.
        n.addComponent<CircleCollider2D>().radius = 0.3f;
        TapScript& t = n.addComponent<TapScript>();
        t.tapRadius = radius;
        return t;
    }
};

TEST_F(ShotsTest, ATapOnATargetShootsItFromTheHero) {
    PracticeTargetScript& practice = *engine->find("EnemyNear")->getComponent<PracticeTargetScript>();
    tapWorld(at("EnemyNear"));
    // The frames give the hero time to fire and the target time to count the hit and drop its
    // tapped flag.
    run(2);
    EXPECT_EQ(practice.hitsTaken, 1);
    EXPECT_FALSE(target("EnemyNear").isTapped);
    // The streak lies from the impact back towards the muzzle.
    SceneNode* streak = root().bulletList[1].get();
    ASSERT_TRUE(streak->activeSelf());
    // The impact lies on the collider's edge, about 0.4 from the centre at (4, 1.2), not at the
    // centre itself.
    EXPECT_NEAR(Vec2::distance({RootScript::bulletHitPos.x, RootScript::bulletHitPos.y}, {4, 1.2f}), 0.4f, 0.05f);
    EXPECT_LT(streak->right().x, 0) << "the hero stands left of the target";
}

TEST_F(ShotsTest, OfTwoTargetsInReachTheNearerIsTappedWhateverTheirOrder) {
    // The tap at y = 6 is 0.3 from one target and 1.2 from the other, so both are within 1.5.
    // Running both creation orders shows that distance decides, not which target steps first.
    for (bool nearFirst : {true, false}) {
        SCOPED_TRACE(nearFirst ? "nearer target runs first" : "nearer target runs second");
        TapScript* nearer = nullptr;
        TapScript* farther = nullptr;
        if (nearFirst) {
            nearer = &makeTarget("Near", {0, 6.3f, 0});
            farther = &makeTarget("Far", {0, 7.2f, 0});
        } else {
            farther = &makeTarget("Far", {0, 7.2f, 0});
            nearer = &makeTarget("Near", {0, 6.3f, 0});
        }
        ClaimProbe& probe = engine->createNode("Probe").addComponent<ClaimProbe>();
        run(1);
        tapWorld({0, 6, 0});
        EXPECT_TRUE(nearer->isTapped);
        EXPECT_FALSE(farther->isTapped);
        EXPECT_TRUE(probe.sawClaim) << "the tapped target claims the tap for itself";
        // The probe keeps what it saw, and the targets stand in the same places in both passes, so
        // all three are removed before the next one.
        engine->destroyImmediate(probe.node());
        engine->destroyImmediate(nearer->node());
        engine->destroyImmediate(farther->node());
        run(2);
    }
}

TEST_F(ShotsTest, ATapExactlyAtTheRadiusTapsNothing) {
    TapScript& t = makeTarget("Edge", {0, 7.5f, 0}, 1.5f);
    run(1);
    // Place the tap exactly 1.5 below the aim point, measured from where the tap lands.
    Vec3 screen = root().mainCamera->worldToScreenPoint({0, 6, 0});
    // The tap passes through screen coordinates and may come back slightly off (0, 6). Measuring
    // from where it really lands keeps the distance at 1.5 and not a rounding step to either side.
    Vec3 landed = root().mainCamera->screenToWorldPoint({screen.x, screen.y, -root().mainCamera->node().position().z});
    t.node().setPosition(landed + Vec3(0, 1.5f, 0));
    tapWorld({0, 6, 0});
    EXPECT_FALSE(t.isTapped);
    // The same tap counts once the radius is a ten-thousandth larger, so the distance must be
    // strictly less than the radius.
    t.tapRadius = 1.5001f;
    run(2);
    tapWorld({0, 6, 0});
    EXPECT_TRUE(t.isTapped);
}

TEST_F(ShotsTest, OnlyDetectBulletTargetsAreNeverTapped) {
    // The tap lands on the node's own position, so distance is not what keeps it from being
    // tapped.
    tapWorld(at("Sensor"));
    EXPECT_FALSE(target("Sensor").isTapped);
    EXPECT_EQ(engine->find("Sensor")->getComponent<PracticeTargetScript>()->hitsTaken, 0);
}

TEST_F(ShotsTest, TapsWhileTheHeroTakesNoInputTapNothing) {
    PlayerScript* hero = PlayerScript::playerScriptInstance.get();
    ASSERT_NE(hero, nullptr);
    hero->allowPlayerInput = false;
    tapWorld(at("EnemyNear"));
    EXPECT_FALSE(target("EnemyNear").isTapped);
    // Input is allowed again here, so only the cool-down, still running after one frame, can block
    // the second tap.
    hero->allowPlayerInput = true;
    hero->allowPlayerInputCoolDown = 10;
    run(1);
    tapWorld(at("EnemyNear"));
    EXPECT_FALSE(target("EnemyNear").isTapped);
}

TEST_F(ShotsTest, ThreeBulletsInOneFrameCountThreeAndAnExplosionAloneCountsOne) {
    TapScript& t = makeTarget("Dummy", {0, 8, 0});
    run(1);
    // The line from x = -3 to 3 at height 8 runs through the target. The three shots land without
    // a frame between them, so the count has to rise inside FireBullet.
    for (int i = 0; i < 3; ++i) root().FireBullet({-3, 8, 0}, {3, 8, 0}, 1, true, false);
    EXPECT_EQ(t.nrOfBulletHits, 3);
    run(1);
    EXPECT_EQ(t.nrOfBulletHits, 3) << "kept until the owner clears bulletHit";
    // This plays the owner's part: once bulletHit is false, the target's next step sets the count
    // back to zero.
    t.bulletHit = false;
    run(1);
    EXPECT_EQ(t.nrOfBulletHits, 0);

    // The blast is 2 units straight below the target, within its reach of 3, so the direction from
    // blast to target is +y.
    root().Explode({0, 6, 0});
    run(1);
    EXPECT_TRUE(t.bulletHit);
    EXPECT_TRUE(t.hitByExplosion);
    EXPECT_EQ(t.nrOfBulletHits, 1);
    EXPECT_NEAR(t.incomingBulletDir.y, 1, 1e-5f);
}

TEST_F(ShotsTest, BulletsStopAtSceneryOnEveryBlockingLayer) {
    struct Case {
        const char* scenery;
        Vec3 from, to;
    };
    const Case cases[] = {
        {"Pillar", {0, 1.2f, 0}, {-6, 1.2f, 0}},           // layer 8
        {"WoodBeam", {5.5f, 2, 0}, {5.5f, 8, 0}},         // layer 12
        {"ShotOnlyPane", {8.5f, 3, 0}, {11.5f, 3, 0}},    // layer 13
        {"Rail", {-9, 2, 0}, {-9, 6, 0}},                 // layer 16
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenery);
        ParticleSystem* sparks = engine->find("Root/SparkParticle")->getComponent<ParticleSystem>();
        // The same emitter serves all four cases, so it is emptied before each shot to tie the
        // sparks below to that shot.
        sparks->clear();
        root().FireBullet(c.from, c.to, 1, true, false);
        Collider2D* hitCollider = engine->find(c.scenery)->getComponent<Collider2D>();
        Vec2 hit{RootScript::bulletHitPos.x, RootScript::bulletHitPos.y};
        // The impact must touch the scenery's bounds, with 0.01 of slack because it lies on their
        // edge.
        EXPECT_TRUE(hitCollider->bounds().min.x - 0.01f <= hit.x && hit.x <= hitCollider->bounds().max.x + 0.01f &&
                    hitCollider->bounds().min.y - 0.01f <= hit.y && hit.y <= hitCollider->bounds().max.y + 0.01f);
        EXPECT_GT(sparks->particleCount(), 0) << "scenery throws sparks";
    }
    // The enemy counts hits in its own step, so a frame must run before zero means anything.
    run(1);
    EXPECT_EQ(engine->find("EnemyBehindPillar")->getComponent<PracticeTargetScript>()->hitsTaken, 0);
}

TEST_F(ShotsTest, EachSideHitsOnlyTheTargetsThatAcceptItsBullets) {
    ParticleSystem* sparks = engine->find("Root/SparkParticle2")->getComponent<ParticleSystem>();
    AudioSource* impact = root().bulletImpactAudio.get();
    // Sound and sparks are reset first, so that silence and a zero count below can only come from
    // this shot.
    impact->stop();
    sparks->clear();
    // An enemy bullet through an enemy-only target passes it silently and hits the wall behind.
    root().FireBullet({2, 1.2f, 0}, {4, 1.2f, 0}, 1, false, false, &target("EnemyNear"));
    EXPECT_FALSE(target("EnemyNear").bulletHit);
    EXPECT_EQ(sparks->particleCount(), 0);
    EXPECT_FALSE(impact->isPlaying());
    // The hero's bullets pass the ally; enemy bullets hit it.
    root().FireBullet({-10, 1.2f, 0}, {-8, 1.2f, 0}, 1, true, false, &target("Ally"));
    EXPECT_FALSE(target("Ally").bulletHit);
    // The line is the same as the hero's shot above. Only the fourth argument, true for the hero's
    // bullets, has changed sides.
    root().FireBullet({-10, 1.2f, 0}, {-8, 1.2f, 0}, 1, false, false);
    EXPECT_TRUE(target("Ally").bulletHit);
}

TEST_F(ShotsTest, AShotFromInsideATargetHitsItJustPastTheMuzzle) {
    Vec3 inside = at("EnemyBig") + Vec3(0.1f, 0, 0);
    root().FireBullet(inside, inside + Vec3(5, 0, 0), 1, true, false);
    EXPECT_TRUE(target("EnemyBig").bulletHit);
    // The ray starts within the collider, so there is no edge to meet on the way in. The impact is
    // put 0.05 along the shot instead.
    EXPECT_NEAR(RootScript::bulletHitPos.x, inside.x + 0.05f, 1e-4f);
    // The hero's own collider never stops his shots.
    Vec3 hero = RootScript::thePlayer->position();
    root().FireBullet(hero, at("EnemyNear"), 1, true, false);
    EXPECT_TRUE(target("EnemyNear").bulletHit);
}

TEST_F(ShotsTest, AShotIntoNothingStillSparksAndSoundsAtItsEnd) {
    AudioSource* impact = root().bulletImpactAudio.get();
    root().FireBullet({0, 8, 0}, {0, 12, 0}, 1, true, false);
    EXPECT_NEAR(RootScript::bulletHitPos.y, 12, 1e-5f);
    // With no target hit, the sound starts within the call; a hit on a target delays it, as the
    // impact sound test below checks.
    EXPECT_TRUE(impact->isPlaying());
    EXPECT_NEAR(impact->node().position().y, 12, 1e-5f);
}

TEST_F(ShotsTest, ARicochetAsksForAFreezeOnlyWhenNoneRuns) {
    // The last argument marks the ricochet. No frame runs between the two shots, so a value of 3
    // and not 6 shows that the freezes do not add up.
    root().FireBullet({0, 8, 0}, {0, 12, 0}, 1, true, true);
    EXPECT_FLOAT_EQ(root().freezeFrameTimer, 3);
    root().FireBullet({0, 8, 0}, {0, 12, 0}, 1, true, true);
    EXPECT_FLOAT_EQ(root().freezeFrameTimer, 3);
}

TEST_F(ShotsTest, TheTwentyFirstStreakReusesTheFirst) {
    std::vector<SceneNode*> used;
    for (int i = 0; i < 21; ++i) {
        root().FireBullet({0, 8, 0}, {0, 12, 0}, 1, true, false);
        // bulletNr still holds the slot of the shot just fired. The pool has 20 streaks, so the
        // 21st shot comes back to the first one while the 20th still has its own.
        used.push_back(root().bulletList[static_cast<size_t>(root().bulletNr)].get());
    }
    EXPECT_EQ(used[0], used[20]);
    EXPECT_NE(used[0], used[19]);
    // Streaks shrink by a unit per frame and then switch off.
    run(5);
    EXPECT_FALSE(used[20]->activeSelf());
}

TEST_F(ShotsTest, ExplosionsReachThreeUnitsFromTheNodeOrTheAimPoint) {
    struct Case {
        float distance;
        bool hit;
    };
    // 2.9 is inside and exactly 3.0 is outside, so the distance must be strictly less than 3.
    for (Case c : {Case{2.9f, true}, Case{3.0f, false}}) {
        SCOPED_TRACE(c.distance);
        TapScript& t = makeTarget("Blasted", {0, 8, 0});
        // The aim point is at y = 11. A blast at 5.1 is 5.9 from it but 2.9 from the node, and the
        // nearer of the two counts.
        t.posOffset = {0, 3};  // the aim point is farther away than the node
        run(1);
        root().Explode({0, 8 - c.distance, 0});
        EXPECT_EQ(t.bulletHit, c.hit);
        engine->destroyImmediate(t.node());
        // Users skip entries whose node is gone.
        root().Explode({0, 8, 0});
        run(1);
    }
    root().motorcycleLevel = true;
    // The blast is centred on the enemy, so distance cannot be what spares it.
    root().Explode(at("EnemyNear"));
    EXPECT_FALSE(target("EnemyNear").bulletHit) << "motorcycle blasts hit nothing";
}

TEST_F(ShotsTest, AMissileFlysStraightAndExplodesOnWhatItMeetsOrAfterSixtyFrames) {
    PlayerScript* hero = PlayerScript::playerScriptInstance.get();
    // Weapon 5 makes FireBullet launch a missile from missileList instead of a streak. It stays
    // selected for the second shot below.
    hero->weapon = 5;
    // Aimed into open sky: it times out and explodes in the air.
    root().FireBullet({0, 8, 0}, {0, 30, 0}, 1, true, false);
    SceneNode* missile = root().missileList[static_cast<size_t>(root().missileNr)].get();
    ASSERT_TRUE(missile->activeSelf());
    EXPECT_NEAR(missile->right().y, -1, 1e-4f) << "it flies along its negative right axis";
    run(30);
    EXPECT_TRUE(missile->activeSelf());
    EXPECT_GT(missile->position().y, 20);
    // That makes 65 frames in all, just past the 60 after which a missile explodes by itself.
    run(35);
    EXPECT_FALSE(missile->activeSelf());

    // Aimed at an enemy: it explodes there and the blast hits the enemy.
    root().FireBullet({0, 1.2f, 0}, at("EnemyNear"), 1, true, false);
    // Fifteen frames are far short of the 60-frame limit, so the explosion has to come from
    // meeting the enemy.
    run(15);
    EXPECT_EQ(engine->find("EnemyNear")->getComponent<PracticeTargetScript>()->explosionHitsTaken, 1);
}

// Uses the same scene and warm-up as ShotsTest, but reaches particle emitters by their path.
class EffectsTest : public testing::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine->loadSceneFileNow(testing::fixturePath("targets.json"));
        run(40);
    }
    ParticleSystem& emitter(const std::string& path) { return *engine->find(path)->getComponent<ParticleSystem>(); }
    // Empties the five muzzle and five explosion emitters, so that the counts a test reads belong
    // to one burst.
    void clearAll() {
        for (const char* p : {"Root/MuzzleFlash/Particle1", "Root/MuzzleFlash/Particle2", "Root/MuzzleFlash/Particle3",
                              "Root/MuzzleFlash/Particle4", "Root/MuzzleFlash/Particle5", "Root/ExplosionParticle1",
                              "Root/ExplosionParticle2", "Root/ExplosionParticle3", "Root/ExplosionParticle4",
                              "Root/ExplosionParticle5"})
            emitter(p).clear();
    }
};

TEST_F(EffectsTest, TheMuzzleFlashEmitsFromItsFiveEmittersAndPointsAlongTheShot) {
    clearAll();
    root().FireMuzzleFlash({1, 2, 0}, {0, 1, 0});
    // The counts are listed in emitter order, Particle1 to Particle5, so one emitter firing too
    // often cannot hide another that fires too little.
    const int expected[] = {10, 5, 1, 5, 1};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(emitter("Root/MuzzleFlash/Particle" + std::to_string(i + 1)).particleCount(), expected[i]) << i + 1;
    SceneNode& flash = *root().muzzleFlash.get();
    EXPECT_NEAR(flash.right().y, 1, 1e-4f);
    EXPECT_NEAR(flash.position().x, 1, 1e-5f);
    Vec3 s = flash.localScale();
    // The size is checked only by its range, 0.3 to 0.6 on each axis.
    for (float v : {s.x, s.y, s.z}) {
        EXPECT_GE(v, 0.3f);
        EXPECT_LE(v, 0.6f);
    }
    EXPECT_TRUE(root().muzzleFlashAnim->isPlaying());
}

TEST_F(EffectsTest, AnExplosionSoundsShakesAndEmitsFromItsFiveLayers) {
    clearAll();
    CameraScript& camera = *CameraScript::cameraScriptInstance.get();
    // The shake adds to what is already there, so the test compares the difference and not the
    // amount itself.
    float shakeBefore = camera.screenshakeAmount;
    root().Explode({2, 5, 0});
    const int expected[] = {10, 30, 1, 10, 15};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(emitter("Root/ExplosionParticle" + std::to_string(i + 1)).particleCount(), expected[i]) << i + 1;
    EXPECT_TRUE(root().explosionAudio->isPlaying());
    EXPECT_NEAR(root().explosionAudio->node().position().y, 5, 1e-5f);
    EXPECT_NEAR(camera.screenshakeAmount - shakeBefore, 4, 1e-5f);
    EXPECT_GT(camera.kickbackSpeed.length(), 0.3f) << "kicked away from the hero by half a unit";
}

TEST_F(EffectsTest, AHitOnATargetPlaysOneOfItsImpactSoundsAfterAShortDelay) {
    AudioSource& impact = *root().bulletImpactAudio.get();
    TapScript& t = *engine->find("EnemyNear")->getComponent<TapScript>();
    root().FireBullet({2, 1.2f, 0}, {4, 1.2f, 0}, 1, true, false);
    EXPECT_TRUE(t.bulletHit);
    // The chosen clip can be any of the target's own, so the test looks for it in the list. Clip
    // and pitch are set at once, although the sound starts later.
    EXPECT_NE(std::find(t.bulletImpactAudio.begin(), t.bulletImpactAudio.end(), impact.clip), t.bulletImpactAudio.end());
    EXPECT_FALSE(impact.isPlaying()) << "0.08 to 0.13 s later";
    EXPECT_GE(impact.pitch, 0.85f);
    EXPECT_LE(impact.pitch, 1.15f);
    // Nine frames have to outlast the longest delay of 0.13 s.
    run(9);
    EXPECT_TRUE(impact.isPlaying());
}

/// Share of an emitter's live particles that fly within angleDeg of dir.
float shareAlong(const ParticleSystem& emitter, Vec3 dir, float angleDeg) {
    // Avoids dividing by zero, and makes an emitter that threw nothing fail an expected share
    // instead of passing it.
    if (emitter.particleCount() == 0) return 0;
    int along = 0;
    for (int i = 0; i < emitter.particleCount(); ++i) {
        Vec3 v = emitter.particle(i).velocity.normalized();
        // For two unit vectors the dot product is the cosine of the angle between them, so a
        // larger value means a smaller angle. At 30 degrees the limit is about 0.866.
        if (Vec3::dot(v, dir.normalized()) >= std::cos(angleDeg * mathf::kDegToRad)) ++along;
    }
    return static_cast<float>(along) / static_cast<float>(emitter.particleCount());
}

TEST_F(EffectsTest, SparksFlashesAndBloodSprayInThePlayPlaneAlongTheirDirection) {
    // Each effect is aimed sideways in the play plane; its particles must fly that way, not
    // into the screen.
    const float cone = 30;  // the emitters' spread with a little room
    struct Case {
        const char* what;
        // Held as a function so that the effect fires inside the loop, after its emitter has been
        // emptied.
        std::function<void()> fire;
        const char* emitterPath;
        Vec3 expectedDir;
    };
    // EmitSpark feeds two emitters, one along its second argument and one along its third, so the
    // first two rows check one each. The last row fires sideways but expects the smoke to rise.
    const Case cases[] = {
        {"spark along the shot", [&] { root().EmitSpark({1, 2, 0}, {1, 0, 0}, {0, 1, 0}); }, "Root/SparkParticle", {1, 0, 0}},
        {"spark off the surface", [&] { root().EmitSpark({1, 2, 0}, {1, 0, 0}, {-1, 0, 0}); }, "Root/SparkParticle2",
         {-1, 0, 0}},
        {"muzzle flash sparks", [&] { root().FireMuzzleFlash({1, 2, 0}, {-1, 0, 0}); }, "Root/MuzzleFlash/Particle1",
         {-1, 0, 0}},
        {"muzzle smoke rises", [&] { root().FireMuzzleFlash({1, 2, 0}, {1, 0, 0}); }, "Root/MuzzleFlash/Particle5",
         {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleSystem& e = emitter(c.emitterPath);
        e.clear();
        c.fire();
        ASSERT_GT(e.particleCount(), 0);
        EXPECT_NEAR(e.node().forward().z, 0, 1e-4f) << "aimed into the screen";
        EXPECT_FLOAT_EQ(shareAlong(e, c.expectedDir, cone), 1);
    }
}

TEST_F(EffectsTest, BloodSpraysBackAlongTheHitAndAFewDropsForward) {
    // Switched on here so that the test does not depend on the setting it finds.
    RootScript::bloodEnabled = 1;
    ParticleSystem& blood = *root().bloodParticles.get();
    ParticleSystem& small = *root().bloodParticlesSmall.get();
    blood.clear();
    small.clear();
    PlayerScript::playerScriptInstance->HurtPlayer(5, 0, 0, {1, 0, 0});
    // 20–24 drops against the hit's direction and 2–4 along it; the small emitter the other way round.
    EXPECT_GE(shareAlong(blood, {-1, 0, 0}, 30), 20.0f / 28);
    // The floor takes the fewest drops the right way over the largest possible total, so an
    // unlucky draw still passes.
    EXPECT_GE(shareAlong(small, {1, 0, 0}, 30), 8.0f / 13);
    // The two cones do not overlap, so shares that add up to 1 leave no drop flying outside them.
    EXPECT_FLOAT_EQ(shareAlong(blood, {-1, 0, 0}, 30) + shareAlong(blood, {1, 0, 0}, 30), 1) << "all in the play plane";
}

}  // namespace
}  // namespace ht
