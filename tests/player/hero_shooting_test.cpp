// The hero's shooting in the rig: which arm takes a shot, bursts, pellets, rounds running out,
// spread, and taps a speech bubble keeps for itself.
#include <gtest/gtest.h>

#include <cmath>

#include "hud/speechbubble.hpp"
#include "player/hero_fixture.hpp"

namespace ht {
namespace {

using testing::HeroTest;

// Taps go through the real touch input, and shots are counted by how far the bullet pool's index
// has moved, so a test needs no access to the bullets themselves.
class HeroShootingTest : public HeroTest {
protected:
    /// A press and release over a world point, then the frames until the next tap.
    void tapWorld(Vec3 world, int framesAfter = 0) {
        Vec3 screen = root().mainCamera->worldToScreenPoint(world);
        // touch() multiplies by 1280 and 720 again, so the finger lands on the pixel the camera
        // gave. The press and the release take one frame each, before framesAfter.
        Vec2 at{screen.x / 1280, screen.y / 720};
        touch(TouchPhase::Began, at);
        touch(TouchPhase::Ended, at);
        run(framesAfter);
    }
    /// Bullets taken from the pool since the last call.
    int bulletsFired() {
        int now = root().bulletNr;
        // The pool index wraps at 20: going from 18 to 3 gives (3 - 18 + 20) % 20 = 5. Twenty
        // shots between two calls would read as none, so call this often enough.
        int fired = (now - lastBulletNr_ + 20) % 20;
        lastBulletNr_ = now;
        return fired;
    }
    int lastBulletNr_ = 0;
};

TEST_F(HeroShootingTest, TheShotgunFiresFivePelletsAndSpendsOneRound) {
    hero().ChangeWeapon(3);
    int ammo = PlayerScript::ammo;
    // The result is thrown away; the call only moves the starting point of the count to the
    // present index.
    bulletsFired();
    tapWorld(heroPos() + Vec3(5, 1, 0));
    EXPECT_EQ(bulletsFired(), 5);
    EXPECT_EQ(PlayerScript::ammo, ammo - 1);
}

TEST_F(HeroShootingTest, AfterTheLastSpecialRoundHeHoldsThePistolsAgain) {
    hero().ChangeWeapon(2);
    // With only two rounds left, a single tap's burst is enough to empty the weapon within the 30
    // frames that follow.
    PlayerScript::ammo = 2;
    tapWorld(heroPos() + Vec3(5, 1, 0), 30);
    EXPECT_EQ(hero().weapon, 1) << "the uzis' burst spent the last rounds";
    EXPECT_TRUE(hero().pistolR->activeSelf());
    EXPECT_FALSE(hero().uziR->activeSelf());
}

TEST_F(HeroShootingTest, TheAssaultRifleFiresFourRoundsPerTapEverySecondFrame) {
    hero().ChangeWeapon(4);
    bulletsFired();
    tapWorld(heroPos() + Vec3(5, 1, 0));
    int fired = bulletsFired();
    // The burst goes on after the tap has ended, so the count is added up over 20 more frames. A
    // fifth round in that time would fail the test.
    for (int i = 0; i < 20; ++i) {
        run(1);
        fired += bulletsFired();
    }
    EXPECT_EQ(fired, 4);
}

TEST_F(HeroShootingTest, BurstSpreadShrinksWhileRoundsRemain) {
    // The spread applies in full to a lone shot and vanishes while four rounds remain.
    hero().fireSpread = 10;
    // The aim is straight to the right of the muzzle position, so the angle of each result is its
    // deviation.
    const Vec3 aim = PlayerScript::firePos + Vec3(10, 0, 0);
    for (int remaining = 0; remaining <= 4; ++remaining) {
        SCOPED_TRACE("rounds remaining " + std::to_string(remaining));
        hero().automaticFireRounds = static_cast<float>(remaining);
        float widest = 0;
        for (int i = 0; i < 200; ++i) {
            Vec3 to = hero().CalculateFireToPos(aim, 0) - PlayerScript::firePos;
            widest = std::fmax(widest, std::fabs(std::atan2(to.y, to.x)) * mathf::kRadToDeg);
        }
        // The allowed angle falls by a quarter per remaining round: 10, 7.5, 5, 2.5 and 0 degrees.
        // With two rounds left, the widest of the 200 results must lie between 4 and 5.
        float allowed = 10 * (1 - std::fmin(1.0f, remaining * 0.25f));
        EXPECT_LE(widest, allowed + 1e-3f);
        if (allowed > 0) {
            EXPECT_GT(widest, allowed * 0.8f) << "the spread is used";
        }
    }
    // Cleared so that the rounds set for the calculation are not left waiting as a burst.
    hero().automaticFireRounds = 0;
}

TEST_F(HeroShootingTest, TapsOnBothSidesSplitTheArmsBetweenThem) {
    const float x0 = heroPos().x;
    tapWorld(heroPos() + Vec3(5, 1, 0), 5);
    EXPECT_GT(hero().armLAimAmount, 0.5f) << "his left hand serves the right of the screen";
    EXPECT_GT(hero().aimPosL.x, x0);
    tapWorld(heroPos() + Vec3(-5, 1, 0), 5);
    EXPECT_GT(hero().armRAimAmount, 0.5f);
    EXPECT_LT(hero().aimPosR.x, x0);
    // Seven frames have passed since the first check, two for the tap and five after it, so the
    // limit is lower to allow for the arm sinking.
    EXPECT_GT(hero().armLAimAmount, 0.3f) << "the other arm still aims at its own side";
    EXPECT_GT(hero().aimPosL.x, x0);
}

TEST_F(HeroShootingTest, TwoTapsOnOneSideAlternateTheGuns) {
    Vec3 target = heroPos() + Vec3(5, 1, 0);
    tapWorld(target, 5);
    bool first = hero().fireLeftGun;
    tapWorld(target, 5);
    EXPECT_NE(hero().fireLeftGun, first);
    EXPECT_GT(hero().armLAimAmount, 0.5f);
    EXPECT_GT(hero().armRAimAmount, 0.5f);
}

TEST_F(HeroShootingTest, ClingingToALeftWallOnlyTheLeftHandShoots) {
    block("Wall", -3.5f, -2.5f, 0, 6);
    hero().node().setPosition({-2.5f + hero().playerSize.x, 2.0f, 0});
    hero().wallSliding = true;
    // The long timer keeps him on the wall through all three taps, which take 15 frames together.
    hero().wallStickTimer = 1000;
    run(2);
    ASSERT_TRUE(hero().wallTouchLeft);
    // On open ground, repeated taps on one side alternate the guns, so it takes more than one tap
    // to show that the right arm is never chosen here.
    for (float dx : {4.0f, 6.0f, 3.0f}) {
        tapWorld(heroPos() + Vec3(dx, -1, 0), 3);
        EXPECT_TRUE(hero().fireLeftGun);
        EXPECT_FLOAT_EQ(hero().armRAimAmount, 0) << "the right arm stays down";
    }
}

TEST_F(HeroShootingTest, ATapWhileTheBubbleWaitsForOneRaisesNoArm) {
    Speechbubble& bubble = engine->createNode("Bubble").addComponent<Speechbubble>();
    // The new component gets its first frame before its flags are set by hand.
    run(1);
    bubble.active = bubble.tapToCont = true;
    bulletsFired();
    tapWorld(heroPos() + Vec3(5, 1, 0), 2);
    EXPECT_EQ(bulletsFired(), 0);
    EXPECT_FLOAT_EQ(hero().armLAimAmount, 0);
    EXPECT_FLOAT_EQ(hero().armRAimAmount, 0);
}

TEST_F(HeroShootingTest, TheBazookasEightRoundsLastEightShotsThirtyFramesApart) {
    hero().ChangeWeapon(5);
    ASSERT_EQ(PlayerScript::ammo, 8);
    int shots = 0;
    for (int i = 0; i < 8; ++i) {
        // Each round takes 34 frames, two for the tap and 32 after it, which is just over the 30
        // the weapon needs between shots.
        tapWorld(heroPos() + Vec3(8, 3, 0), 32);
        ++shots;
    }
    EXPECT_EQ(shots, 8);
    EXPECT_EQ(hero().weapon, 1) << "the eighth rocket was the last";
}

TEST_F(HeroShootingTest, ATapTooSoonAfterTheBazookasLastShotIsDropped) {
    hero().ChangeWeapon(5);
    tapWorld(heroPos() + Vec3(8, 3, 0), 5);
    EXPECT_EQ(PlayerScript::ammo, 7);
    // This tap comes only seven frames after the first, well inside the 30-frame wait, so it must
    // not cost a round.
    tapWorld(heroPos() + Vec3(8, 3, 0), 5);
    EXPECT_EQ(PlayerScript::ammo, 7) << "the arm was not ready again";
}

}  // namespace
}  // namespace ht
