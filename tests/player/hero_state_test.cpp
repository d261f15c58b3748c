// The hero as a whole: start-up, weapons, damage in both modes, the input gate and the fall
// out of the level.
#include <gtest/gtest.h>

#include "camera/camera_script.hpp"
#include "core/tap_script.hpp"
#include "platform/audio.hpp"
#include "platform/particles.hpp"
#include "platform/ui.hpp"
#include "player/hero_fixture.hpp"

namespace ht {
namespace {

using testing::HeroTest;

// Checks the hero through his public state: a test sets fields on him, his tap script or the root
// script, calls a method or runs frames, then reads what came of it. Health, clock, ammo and the
// last bullet hit are static, so they belong to no single hero, and the tests that go through a
// table set them again for each row. Some effects come from the call itself, such as the health
// display and the particles, while death and a flagged hit need a frame to run first. The tests on
// taps turn a world point into a screen fraction and send touches there.
TEST_F(HeroTest, StartUpBindsHisNodesAndLaysOutFiftyDots) {
    PlayerScript& h = hero();
    EXPECT_TRUE(h.shootAudio && h.jumpAudioSource && h.landingAudioSource && h.heartBeat);
    EXPECT_TRUE(h.hp1 && h.hp2 && h.hp3 && h.hp1Holder && h.hp3Holder);
    EXPECT_TRUE(h.head && h.back1 && h.leg2L && h.leg2R && h.handL && h.handR && h.arm1L && h.arm2R);
    EXPECT_TRUE(h.tapScript && h.theCollider && h.theAnimator && h.cameraScript);
    ASSERT_EQ(h.aimDots.size(), 50u);
    EXPECT_EQ(h.aimDots[7]->name(), "Dot7");
    EXPECT_EQ(h.aimDots[7]->parent(), h.aimDotsHolder.get());
    EXPECT_FALSE(h.aimDotsHolder->activeSelf());
    EXPECT_FALSE(h.slideArrow->activeSelf());
    EXPECT_FALSE(h.blackbars->activeSelf());
    EXPECT_EQ(h.weapon, 1);
    EXPECT_EQ(h.firePosR.get(), h.pistolR->find("FirePos"));
    EXPECT_EQ(h.firePosL.get(), h.pistolL->find("FirePos"));
    // A missing node or asset may leave nothing but a log line behind, so each line left after
    // start-up counts as a failure of its own.
    for (const std::string& line : engine->log().lines()) ADD_FAILURE() << "unexpected log line: " << line;
}

TEST_F(HeroTest, TheWeaponTableSetsModelsMuzzlesRoundsAndRates) {
    struct Row {
        int nr;
        int ammo;
        float burst, spread, delay;
        bool twoHanded;
    };
    PlayerScript& h = hero();
    // The rounds start at a number no row expects, so the first row cannot pass on a leftover
    // value.
    PlayerScript::ammo = 7;
    // The order of the rows matters: the pistols come last and must keep the 8 rounds the row
    // before them set. The count runs 7, 60, 20, 80, 8, 8.
    const Row rows[] = {
        {2, 60, 3, 1.5f, 3, false},
        {3, 20, 0, 0, 5, true},
        {4, 80, 4, 1.5f, 1.5f, true},
        {5, 8, 0, 0, 30, true},
        {1, 8, 0, 0, 1, false},  // the pistols keep the rounds as they are
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.nr);
        h.ChangeWeapon(r.nr);
        EXPECT_EQ(PlayerScript::ammo, r.ammo);
        EXPECT_FLOAT_EQ(h.targetAutomaticFireRounds, r.burst);
        EXPECT_FLOAT_EQ(h.fireSpread, r.spread);
        EXPECT_FLOAT_EQ(h.weaponFireDelay, r.delay);
        EXPECT_EQ(h.twoHandedWeapon, r.twoHanded);
        // Weapon numbers start at 1 and the sounds at index 0, so weapon 5 plays weaponSounds[4].
        EXPECT_EQ(h.shootAudio->clip, h.weaponSounds[static_cast<size_t>(r.nr - 1)]);
    }
    // The loop ended on the pistols, so this switch has to hide them as well as show the shotgun.
    // Both muzzle pointers then share the shotgun's one FirePos.
    h.ChangeWeapon(3);
    EXPECT_TRUE(h.shotgun->activeSelf());
    EXPECT_FALSE(h.pistolR->activeSelf());
    EXPECT_EQ(h.firePosR.get(), h.shotgun->find("FirePos"));
    EXPECT_EQ(h.firePosL.get(), h.shotgun->find("FirePos"));
    // An unknown number shows nothing and keeps the muzzles.
    h.ChangeWeapon(9);
    EXPECT_FALSE(h.shotgun->activeSelf());
    EXPECT_EQ(h.firePosR.get(), h.shotgun->find("FirePos"));
}

// What one hit leaves of 3 health points and 15 seconds. A bullet costs 1 point or 5 seconds, an
// explosion half a point or 3 seconds, and the resource the mode does not use stays as it was.
struct HitCase {
    bool regularMode;
    bool explosion;
    float healthAfter, timerAfter;
};

TEST_F(HeroTest, EnemyHitsCostHealthPointsOrClockSeconds) {
    const HitCase cases[] = {
        {true, false, 2.0f, 15},
        {true, true, 2.5f, 15},
        {false, false, 3.0f, 10},
        {false, true, 3.0f, 12},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(std::string(c.regularMode ? "regular" : "clock") + (c.explosion ? " explosion" : " bullet"));
        RootScript::useHealthPoints = c.regularMode;
        RootScript::health = 3;
        RootScript::timer = 15;
        // The clock mode's clock is on, but stands still until the hero's first jump.
        root().timerActivated = !c.regularMode;
        root().playerHasJumped = false;
        TapScript& own = *hero().tapScript.get();
        // A hit is handed over as flags on the tap script. The hero's next frame takes the damage
        // and clears bulletHit, so one hit is not charged twice.
        own.bulletHit = true;
        own.hitByExplosion = c.explosion;
        own.incomingBulletDir = {1, 0, 0};
        run(1);
        EXPECT_FALSE(own.bulletHit) << "handled";
        EXPECT_FLOAT_EQ(RootScript::health, c.healthAfter);
        EXPECT_FLOAT_EQ(RootScript::timer, c.timerAfter);
        EXPECT_GT(root().freezeFrameTimer, 0);
        EXPECT_FLOAT_EQ(hero().returnToNormalAudioMixerSnapShotAfterHurtTimer, 30);
        // Outlasts the 30 frames of the hurt timer, so the 30 the next case reads comes from its
        // own hit.
        run(80);
    }
}

TEST_F(HeroTest, TheHealthPointsShowHalfPointsHalfFilled) {
    RootScript::health = 1.5f;
    hero().SetHealthUI();
    EXPECT_FLOAT_EQ(hero().hp1->fillAmount, 1);
    EXPECT_FLOAT_EQ(hero().hp2->fillAmount, 0.5f);
    EXPECT_FLOAT_EQ(hero().hp3->fillAmount, 0);
}

TEST_F(HeroTest, AHitDarkensTheSceneAndStartsTheHeartbeat) {
    Rgba fogBefore = engine->renderSettings().fogColor;
    hero().HurtPlayer(10, 40, 1.5f, {1, 0, 0});
    EXPECT_NE(engine->renderSettings().fogColor, fogBefore);
    // The first argument counts tenths of a point, so 10 takes the health from 3 to 2. A third is
    // lost, and the timer starts at a third of 480, which is 160.
    EXPECT_FLOAT_EQ(hero().heartBeatTimer, (1 - 2.0f / 3) * 480);
    run(2);
    EXPECT_TRUE(hero().heartBeat->isPlaying() || hero().heartBeatTimer2 > 0);
}

// Damage comes in tenths of a point, which floats do not add up exactly: the wire's half point
// and then its tenths must empty the health to 0 and kill him, not leave a crumb he plays on with.
TEST_F(HeroTest, DamageInTenthsEmptiesTheHealthExactlyAndAnEmptyHealthKills) {
    struct Case {
        const char* name;
        float firstTenths;  // the first hit, then tenths one at a time
        int tenthsAfter;
        float left;
    };
    // The sums in points: 3 − 0.5 − 2.5, 3 − 0.1 − 2.9 and 3 − 1 − 2 all come to 0, while 3 − 0.5
    // − 2.4 leaves 0.1.
    const Case cases[] = {
        {"caught in the wire", 5, 25, 0},
        {"only the wire's tenths", 1, 29, 0},
        {"a shot, then the wire", 10, 20, 0},
        {"one tenth short of the end", 5, 24, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RootScript::useHealthPoints = true;
        RootScript::health = 3;
        // The case before this one may have killed him. The last row expects him alive and must
        // not read that old flag.
        root().dead = false;
        hero().HurtPlayer(c.firstTenths, 0, 0, {1, 0, 0});
        for (int i = 0; i < c.tenthsAfter; ++i) hero().HurtPlayer(1, 0, 0, {1, 0, 0});
        // Compared without tolerance on purpose: a rounding crumb left by the repeated tenths has
        // to fail here.
        if (c.left == 0) EXPECT_EQ(RootScript::health, 0) << "nothing left, exactly";
        else EXPECT_NEAR(RootScript::health, c.left, 1e-5f);
        EXPECT_NEAR(hero().hp1->fillAmount, c.left, 1e-5f) << "the display shows what is left";
        run(1);
        EXPECT_EQ(root().dead, c.left == 0);
    }
}

// No hit is dealt, so the frame itself has to notice the empty health. The value is still above 0,
// which a plain comparison with zero would let live.
TEST_F(HeroTest, HealthWithinAHairOfZeroCountsAsNone) {
    RootScript::useHealthPoints = true;
    RootScript::health = 1e-6f;
    run(1);
    EXPECT_TRUE(root().dead);
}

TEST_F(HeroTest, BloodShowsOnlyWhereItMayAndTheDustAlways) {
    struct Case {
        bool regular;
        float timer;
        int blood;
        bool anyBlood, dust;
    };
    // Rows one and two differ in the blood setting, rows three and four in the seconds left, so a
    // failure points at the condition that broke.
    const Case cases[] = {
        {true, 15, 1, true, true},
        {true, 15, 0, false, true},
        {false, 20, 1, true, true},
        {false, 9, 1, false, false},  // low on time and no bonus running: nothing at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.regular) + " " + ::testing::PrintToString(c.timer));
        RootScript::useHealthPoints = c.regular;
        RootScript::timer = c.timer;
        RootScript::bloodEnabled = c.blood;
        ParticleSystem* blood = root().bloodParticles.get();
        ParticleSystem* dust = root().deadParticles2.get();
        // No frame runs between the cases, so particles of the hit before would still be there and
        // be counted again.
        blood->clear();
        dust->clear();
        hero().HurtPlayer(5, 0, 0, {1, 0, 0});
        EXPECT_EQ(blood->particleCount() > 0, c.anyBlood);
        EXPECT_EQ(dust->particleCount() > 0, c.dust);
        if (c.dust) {
            // The size of the burst is not fixed; 15 to 24 particles are accepted.
            EXPECT_GE(dust->particleCount(), 15);
            EXPECT_LE(dust->particleCount(), 24);
        }
    }
}

// The second hit comes at frame 20 and starts the 30 frames again. At frame 45 the first hit's
// count would be over but the second has 5 left; by frame 55 both have run out.
TEST_F(HeroTest, TheHurtMixReturnsToNormalAfterThirtyQuietFrames) {
    hero().HurtPlayer(5, 0, 0, {1, 0, 0});
    run(20);
    hero().HurtPlayer(5, 0, 0, {1, 0, 0});
    run(25);
    EXPECT_TRUE(hero().returnToNormalAudioMixerSnapShotAfterHurtDoOnce) << "the second hit kept it on";
    run(10);
    EXPECT_FALSE(hero().returnToNormalAudioMixerSnapShotAfterHurtDoOnce);
}

TEST_F(HeroTest, WithoutInputTheBarsShowAndTapsWaitThirtyFramesAfterItReturns) {
    // Rounds of a burst still to be fired, which must be dropped once input is taken away.
    hero().autoFireRoundsR = 3;
    hero().allowPlayerInput = false;
    run(1);
    EXPECT_TRUE(hero().blackbars->activeSelf());
    EXPECT_FLOAT_EQ(hero().autoFireRoundsR, 0);
    hero().allowPlayerInput = true;
    run(1);
    EXPECT_FALSE(hero().blackbars->activeSelf());
    // The wait is 30 frames, and the frame just run may already have counted towards it.
    EXPECT_GT(hero().allowPlayerInputCoolDown, 28);
    // A tap in the cool-down shoots nothing.
    Vec3 screen = root().mainCamera->worldToScreenPoint({3, 4, 0});
    // Touches are given as fractions of the 1280 × 720 screen, so the projected pixels are divided
    // by its size.
    Vec2 at{screen.x / 1280, screen.y / 720};
    Vec3 lastHit = RootScript::bulletHitPos;
    touch(TouchPhase::Began, at);
    touch(TouchPhase::Ended, at);
    // Guards the checks below: had the wait run out during the touches, a missing shot would mean
    // something else.
    ASSERT_GT(hero().allowPlayerInputCoolDown, 0) << "still cooling down";
    EXPECT_FALSE(hero().tappedThisFrame);
    EXPECT_FALSE(hero().doFire);
    EXPECT_EQ(RootScript::bulletHitPos, lastHit) << "no shot";
    run(30);
    EXPECT_LE(hero().allowPlayerInputCoolDown, 0);
    // Once it is over the same tap fires.
    touch(TouchPhase::Began, at);
    touch(TouchPhase::Ended, at);
    EXPECT_TRUE(hero().tappedThisFrame);
    EXPECT_GT(RootScript::bulletHitPos.x, 2);
}

TEST_F(HeroTest, ATapOnNothingMakesHimShootAtIt) {
    Vec3 screen = root().mainCamera->worldToScreenPoint({3, 4, 0});
    touch(TouchPhase::Began, {screen.x / 1280, screen.y / 720});
    touch(TouchPhase::Ended, {screen.x / 1280, screen.y / 720});
    EXPECT_TRUE(hero().tappedThisFrame);
    // A cleared doFire alone could also mean that no shot was asked for; the hit position below
    // shows that one was fired.
    EXPECT_FALSE(hero().doFire) << "fired in the late step";
    EXPECT_GT(RootScript::bulletHitPos.x, 2);
}

TEST_F(HeroTest, AFallOutOfTheLevelPutsHimBackWhereHeLastJumpedFrom) {
    engine->destroyImmediate(*engine->find("Floor"));
    float startY = heroPos().y;
    bool respawned = false;
    for (int i = 0; i < 400 && !respawned; ++i) {
        float before = heroPos().y;
        run(1);
        // Falling only lowers him, so a rise of more than 100 units within one frame can only be
        // the respawn. The loop stops there, and the checks below see the state of that very
        // frame.
        if (heroPos().y > before + 100) respawned = true;
    }
    ASSERT_TRUE(respawned);
    EXPECT_NEAR(heroPos().y, startY, 0.05f);
    // After so deep a fall he would still be dropping fast if the respawn moved him without
    // clearing his speed.
    EXPECT_GT(hero().speed.y, -0.05f) << "speed was reset";
    CameraScript& camera = *CameraScript::cameraScriptInstance.get();
    EXPECT_NEAR(camera.fakePos.z, -20, 1e-3f);
    // The camera has to arrive together with him; easing up from the depth of the fall would leave
    // it far from startY in this frame.
    EXPECT_NEAR(camera.focusPosSmoothed.y, startY, 0.5f);
    EXPECT_FLOAT_EQ(RootScript::health, 3) << "falling costs nothing";
}

TEST_F(HeroTest, InTheFirstTwoFramesOnlyFacingAndAnimationRun) {
    SetUp();  // a fresh level
    // Loaded again and left unstepped, so the frames run below are counted from the scene's own
    // start.
    engine->loadSceneFileNow(testing::rigPath());
    engine->find("Player")->setPosition({0, 3, 0});
    run(1);
    EXPECT_NEAR(engine->find("Player")->position().y, 3, 1e-6f) << "no gravity yet";
    // Makes four frames in all, past the two held ones, so gravity has had time to move him.
    run(3);
    EXPECT_LT(engine->find("Player")->position().y, 3);
}

}  // namespace
}  // namespace ht
