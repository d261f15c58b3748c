// Crates, small and tall canisters and the dispenser in the puzzle scene.
#include <gtest/gtest.h>

#include "enemies/enemy_script.hpp"
#include "level/canister_script.hpp"
#include "level/crate_script.hpp"
#include "level/signals_fixture.hpp"
#include "level/tall_canister_dispencer_script.hpp"
#include "level/tall_canister_script.hpp"
#include "platform/physics2d.hpp"

namespace ht {
namespace {

using testing::SignalsTest;

TEST_F(SignalsTest, CratesTakeHitsUntilTheyBreak) {
    // Bullets striking a fresh crate in one frame, and what it shows afterwards.
    struct Case {
        // The look is compared only for crates that survive; a broken one is judged by its
        // switched-off parts.
        const char* crate;
        int bullets;
        bool breaks;
        const char* look;
    };
    // BigCrate takes one bullet more than StackTop. Its first hit changes the look to crate_hurt0
    // but leaves nrOfHits at 0, so it still shows crate_hurt1 at 3 bullets and breaks at 4.
    const Case cases[] = {
        {"StackTop", 1, false, "crate_hurt0"},  {"StackTop", 2, false, "crate_hurt1"},
        {"StackTop", 3, true, "crate"},         {"BigCrate", 1, false, "crate_hurt0"},
        {"BigCrate", 3, false, "crate_hurt1"},  {"BigCrate", 4, true, "crate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.crate) + " hit by " + std::to_string(c.bullets));
        TearDown();
        SetUp();
        CrateScript& crate = get<CrateScript>(c.crate);
        // All the bullets land before the frame runs, so each has to be counted as it strikes. A
        // crate that only asked whether it was hit would take three bullets for one.
        hit(c.crate, c.bullets);
        run(1);
        EXPECT_EQ(crate.dead, c.breaks);
        EXPECT_FALSE(get<TapScript>(c.crate).bulletHit) << "the hit is used up";
        if (c.breaks) {
            // The crate's own node stays active for a while after it breaks, so the test looks at
            // the parts: the hidden Visual, the collider and the tap target.
            EXPECT_FALSE(at(std::string(c.crate) + "/Visual").activeSelf());
            EXPECT_FALSE(get<BoxCollider2D>(c.crate).enabled());
            EXPECT_FALSE(get<TapScript>(c.crate).enabled());
        } else {
            EXPECT_EQ(get<MeshRenderer>(std::string(c.crate) + "/Visual").mesh, c.look);
        }
    }
}

TEST_F(SignalsTest, ABigCratesFirstHitSwapsItsLookWithoutShaking) {
    hit("BigCrate");
    run(1);
    EXPECT_FLOAT_EQ(get<CrateScript>("BigCrate").shakeTimer, 0);
    EXPECT_EQ(get<CrateScript>("BigCrate").nrOfHits, 0);
    hit("BigCrate");
    run(1);
    EXPECT_GT(get<CrateScript>("BigCrate").shakeTimer, 0) << "the second hit shakes it";
}

TEST_F(SignalsTest, ACrateBreaksOnItsThirdHitAndIsGoneTwoSecondsLater) {
    CrateScript& crate = get<CrateScript>("StackTop");
    for (int i = 0; i < 2; ++i) {
        hit("StackTop");
        run(2);
        EXPECT_FALSE(crate.dead);
    }
    hit("StackTop");
    run(1);
    EXPECT_TRUE(crate.dead);
    // Counting the breaking frame this makes 119 frames, and the next run makes 123. The crate
    // therefore has to vanish around frame 120, two seconds at 60 frames a second.
    run(118);
    EXPECT_TRUE(at("StackTop").activeSelf());
    run(4);
    EXPECT_FALSE(at("StackTop").activeSelf());
}

TEST_F(SignalsTest, AnExplosionBreaksAnyCrateAtOnce) {
    root().Explode(at("BigCrate").position() + Vec3(0, 1, 0));
    run(1);
    EXPECT_TRUE(get<CrateScript>("BigCrate").dead);
}

TEST_F(SignalsTest, ACrateWithoutDamagedLooksStillBreaks) {
    CrateScript& crate = get<CrateScript>("StackTop");
    // With an empty list there is no mesh to swap to. The hits must still be counted without
    // indexing the list, so the crate looks untouched until the third breaks it.
    crate.hurtCrates.clear();
    for (int i = 0; i < 2; ++i) {
        hit("StackTop");
        run(2);
        EXPECT_EQ(get<MeshRenderer>("StackTop/Visual").mesh, "crate") << "keeps its look";
    }
    hit("StackTop");
    run(1);
    EXPECT_TRUE(crate.dead);
}

TEST_F(SignalsTest, BreakingTheBottomCrateOfAStackLetsTheOthersFallAndLand) {
    const float middleY = at("StackMiddle").position().y, topY = at("StackTop").position().y;
    hit("StackBottom", 3);
    run(1);
    ASSERT_TRUE(get<CrateScript>("StackBottom").dead);
    bool middleFell = false;
    for (int i = 0; i < 120; ++i) {
        run(1);
        middleFell = middleFell || at("StackMiddle").position().y < middleY - 0.1f;
        // The top crate never sinks into the one it rests on.
        ASSERT_GE(at("StackTop").position().y - at("StackMiddle").position().y, 1 - 1e-4f) << "frame " << i;
    }
    EXPECT_TRUE(middleFell);
    EXPECT_NEAR(at("StackMiddle").position().y, middleY - 1, 1e-4f) << "on the floor";
    EXPECT_NEAR(at("StackTop").position().y, topY - 1, 1e-4f) << "on the middle crate";
    // A crate's allowMotion goes off once it rests on the ground but stays on while it rests on
    // another crate, so that it can follow when that one drops or breaks.
    EXPECT_FALSE(get<CrateScript>("StackMiddle").allowMotion) << "at rest on the floor";
    EXPECT_TRUE(get<CrateScript>("StackTop").allowMotion) << "still riding the crate below";
}

TEST_F(SignalsTest, ACrateOnABrokenCrateWithNothingBelowStaysWhereItIs) {
    SceneNode& low = engine->instantiate("Crate", {-4, 30, 0}, Quat::identity());
    SceneNode& high = engine->instantiate("Crate", {-4, 31, 0}, Quat::identity());
    run(2);
    CrateScript& upper = *high.getComponent<CrateScript>();
    ASSERT_TRUE(upper.allowMotion) << "rests on the crate below";
    // Three bullets in one frame are enough for this crate. They come straight down at x -4, where
    // the upper crate is in the way, so the last argument names the lower crate's tap target as
    // the one to hit.
    root().FireBullet({-4, 32.9f, 0}, {-4, 30.7f, 0}, 1, true, false, low.getComponent<TapScript>());
    root().FireBullet({-4, 32.9f, 0}, {-4, 30.7f, 0}, 1, true, false, low.getComponent<TapScript>());
    root().FireBullet({-4, 32.9f, 0}, {-4, 30.7f, 0}, 1, true, false, low.getComponent<TapScript>());
    run(1);
    ASSERT_TRUE(low.getComponent<CrateScript>()->dead);
    run(60);
    // A fall with nowhere to land would not end, so the crate keeps its height and its motion is
    // switched off.
    EXPECT_NEAR(high.position().y, 31, 1e-4f) << "no ground within reach: it stays";
    EXPECT_FALSE(upper.allowMotion);
}

// --- Small canisters -----------------------------------------------------------------------------------

TEST_F(SignalsTest, ACanisterExplosionKillsTheGunmanAndHurtsTheHeroWithinItsRadius) {
    struct Case {
        float heroX;
        bool hurt;
    };
    for (Case c : {Case{6.5f, true}, Case{0, false}}) {
        SCOPED_TRACE("hero at " + std::to_string(c.heroX));
        TearDown();
        SetUp();
        placeHero(c.heroX);
        // The health is a static of the class and not part of the scene, so it is read after the
        // rebuild and compared with itself, not with a fixed number.
        float before = RootScript::health;
        hit("Canister");
        run(2);
        EXPECT_FALSE(at("Canister").activeSelf()) << "blown up";
        EXPECT_TRUE(get<EnemyScript>("Gunman").dead);
        EXPECT_EQ(RootScript::health < before, c.hurt);
    }
}

TEST_F(SignalsTest, ACanisterLiftedAboveItsStartTakesTheHitWithoutExploding) {
    SceneNode& can = at("Canister");
    can.setPosition(can.position() + Vec3(0, 1.2f, 0));
    get<CanisterScript>("Canister").allowMotion = false;  // held up there, as by a platform
    hit("Canister");
    run(2);
    EXPECT_TRUE(can.activeSelf());
    // The hit is used up although nothing exploded, so it is not left waiting to set the canister
    // off in a later frame.
    EXPECT_FALSE(get<TapScript>("Canister").bulletHit);
    EXPECT_FALSE(get<EnemyScript>("Gunman").dead);
}

TEST_F(SignalsTest, CanistersSetOneAnotherOff) {
    SceneNode& second = engine->instantiate("SmallCanister", {5.5f, -0.2f, 0}, Quat::identity());
    // The new canister gets its first frames before the other one blows up. The 3 frames after the
    // hit are one more than a single canister is given above, which leaves time for the blast to
    // be passed on.
    run(2);
    hit("Canister");
    run(3);
    EXPECT_FALSE(at("Canister").activeSelf());
    EXPECT_FALSE(second.activeSelf());
}

// --- Tall canisters and the dispenser --------------------------------------------------------------------

class TallCanisterTest : public SignalsTest {
protected:
    /// A tall canister lying on the floor at x, pointing right, running moveDist.
    TallCanisterScript& place(float x, float moveDist) {
        SceneNode& node = engine->instantiate("TallCanister", {x, 0.3f, 0}, Quat::identity());
        node.setName("Rocket");
        run(1);
        TallCanisterScript& can = *node.getComponent<TallCanisterScript>();
        // The distance is set after the canister's first frame, so nothing done at its start can
        // overwrite the test's value.
        can.moveDist = moveDist;
        return can;
    }
    void shoot(TallCanisterScript& can) {
        TapScript& target = *can.node().getComponent<TapScript>();
        Vec3 aim = target.AimPoint();
        root().FireBullet(aim + Vec3(-1, 1, 0), aim, 1, true, false, &target);
    }
};

TEST_F(TallCanisterTest, ItRunsItsLengthKnocksOverTheGunmanAndExplodesThirtyFramesLater) {
    at("Canister").setActive(false);  // only the run may reach the gunman
    placeHero(-2);
    TallCanisterScript& can = place(2, 7);
    shoot(can);
    run(1);
    ASSERT_TRUE(can.hasBeenShot);
    EXPECT_FALSE(can.node().getComponent<TapScript>()->enabled());
    while (!can.startTimer) run(1);
    EXPECT_TRUE(get<EnemyScript>("Gunman").dead) << "knocked over on its way";
    // Launched from x 2 with a moveDist of 7, it has to stop at 9.
    EXPECT_NEAR(can.node().position().x, 9, 1e-3f);
    EXPECT_FALSE(can.node().getComponent<BoxCollider2D>()->enabled()) << "nobody rides it";
    // The kill slows time for a moment, so the wait is counted in scaled frames.
    float waited = 0;
    for (int i = 0; i < 300 && can.node().activeSelf(); ++i) {
        run(1);
        // A frame at full speed adds 1 and a slowed one less: at a timescale of 0.5, 60 frames
        // would count as 30.
        waited += RootScript::timescale;
    }
    EXPECT_FALSE(can.node().activeSelf());
    EXPECT_NEAR(waited, 31, 1.5f);
}

TEST_F(TallCanisterTest, AnExplosionDoesNotLaunchIt) {
    TallCanisterScript& can = place(2, 5);
    root().Explode(can.node().position());
    run(2);
    EXPECT_FALSE(can.hasBeenShot);
    // No hit may be left pending either, or it could launch the canister in a later frame.
    EXPECT_FALSE(can.node().getComponent<TapScript>()->bulletHit);
}

TEST_F(TallCanisterTest, ItCarriesTheHeroAndWaitsForHimToLeaveBeforeExploding) {
    removeGunman();
    at("Canister").setActive(false);
    TallCanisterScript& can = place(-1, 5);
    placeHero(-1, 0.6f);
    run(5);
    ASSERT_EQ(hero().groundTransform.get(), &can.node()) << "standing on it";
    shoot(can);
    while (!can.startTimer) run(1);
    EXPECT_NEAR(hero().node().position().x, can.node().position().x, 0.3f) << "carried along";
    // This is more than three times the usual wait of about 30 frames, so only the hero's presence
    // can be holding the explosion off.
    run(100);
    EXPECT_TRUE(can.node().activeSelf()) << "he is still on board";
    placeHero(10);
    // The wait starts when he leaves: the canister is still there after 26 frames and gone after
    // 30. Had it run on during the 100 frames above, the explosion would follow at once.
    run(26);
    EXPECT_TRUE(can.node().activeSelf());
    run(4);
    EXPECT_FALSE(can.node().activeSelf());
}

TEST_F(SignalsTest, TheDispenserHandsOutAFreshCanisterAfterTheLastOneExploded) {
    removeGunman();
    // The canister was taken off the arm before the first frame.
    TallCanisterDispencerScript& dispenser = get<TallCanisterDispencerScript>("Dispenser");
    TallCanisterScript& can = *dispenser.tallCanisterScript.get();
    const Vec3 launchPos = can.node().position();
    TapScript& target = *can.node().getComponent<TapScript>();
    root().FireBullet(target.AimPoint() + Vec3(0, 1, 0), target.AimPoint(), 1, true, false, &target);
    int frames = 0;
    // The frames counter runs on through all three loops, so 200, 400 and 600 limit the total and
    // not each phase. They keep a dispenser that gets stuck from hanging the test.
    while (can.node().activeSelf() && frames < 200) {
        run(1);
        ++frames;
    }
    ASSERT_FALSE(can.node().activeSelf()) << "exploded at the end of its run";
    EXPECT_GT(dispenser.timer1, 0) << "the arm is on its way up";
    while (!can.beingReloaded && frames < 400) {
        run(1);
        ++frames;
    }
    ASSERT_TRUE(can.node().activeSelf()) << "a fresh one on the raised arm";
    // It is the same canister object switched on again, so the references taken at the top still
    // hold. While it is reloaded it hangs on the arm as a child and moves with it; handed over, it
    // has no parent.
    EXPECT_EQ(can.node().parent(), dispenser.theArm.get());
    EXPECT_FALSE(can.hasBeenShot);
    while (can.beingReloaded && frames < 600) {
        run(1);
        ++frames;
    }
    run(1);
    EXPECT_FLOAT_EQ(dispenser.timer1, 0) << "lowered again";
    EXPECT_EQ(can.node().parent(), nullptr) << "handed over";
    // A launch and its run switch both of these off. Without them the fresh canister could be
    // neither shot nor stood on.
    EXPECT_TRUE(target.enabled());
    EXPECT_TRUE(can.node().getComponent<BoxCollider2D>()->enabled());
    EXPECT_LT((can.node().position() - launchPos).length(), 1e-3f) << "back in the launch position";
}

}  // namespace
}  // namespace ht
