// The riding stages: objects streaming past the hero (wooshes, hits, loops, retirement), waves
// built from their tables and released in order, riders closing in and veering off, thrown
// bombs, and a halted stage.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/tap_script.hpp"
#include "enemies/enemy_motorcycle_script.hpp"
#include "enemies/enemy_script.hpp"
#include "enemies/motorcycle_wave_script.hpp"
#include "level/io_script.hpp"
#include "platform/audio.hpp"
#include "platform/particles.hpp"
#include "platform/render.hpp"
#include "ride_fixture.hpp"

namespace ht::testing {
namespace {

TEST_F(RideTest, TheHeroRidesWithTheStageSpeedSetAndHisBikeUnderHim) {
    // The fixture sets the speed to 1 before loading the scene, so 0.75 proves that the hero's own
    // start has set it.
    EXPECT_FLOAT_EQ(MotorcycleLevelMoveScript::moveSpeed, 0.75f);
    EXPECT_TRUE(engine->find("Player/MainCharacter/Motorcycle")->activeSelf());
    EXPECT_TRUE(engine->find("Player/MotorcycleAudioGeneral")->getComponent<AudioSource>()->isPlaying());
    Vec3 seat = engine->find("Player/MainCharacter")->localPosition();
    EXPECT_NEAR(seat.y, 0.72f - 1.25f, 1e-4f);
    EXPECT_NEAR(seat.z, -1.361f, 1e-4f);
}

TEST_F(RideTest, ALowDragIsALaneChangeThatLeansTheBikeAndTheAimReachesIntoTheRoad) {
    PlayerScript& rider = *PlayerScript::playerScriptInstance.get();
    // Feeds one frame with finger 0 alone, turning viewport units into pixels of the current
    // screen.
    auto touch = [&](TouchPhase phase, float x, float y) {
        engine->input().clearFrame();
        engine->input().addTouch({0, phase, {x * engine->screen().width(), y * engine->screen().height()}});
        run(1);
    };
    touch(TouchPhase::Began, 0.5f, 0.5f);
    touch(TouchPhase::Moved, 0.6f, 0.49f);
    // The drag has gone 0.12 to the right and just 0.02 down, flat enough to be a slide and not a
    // jump.
    touch(TouchPhase::Moved, 0.62f, 0.48f);
    ASSERT_TRUE(rider.doSlide);
    EXPECT_GT(rider.slidePos.x, 0.5f) << "the arrow points across the road";
    EXPECT_LE(rider.slidePos.x, 6.4f);
    touch(TouchPhase::Ended, 0.62f, 0.48f);
    engine->input().clearFrame();
    float leanest = 0;
    // The first two steps run regardless, because jumping may not be set yet right after the
    // release and the loop would end at once. After that it lasts as long as the move does, up to
    // 40 frames.
    for (int i = 0; i < 40 && (rider.jumping || i < 2); ++i) {
        run(1);
        // Leaning to the right gives a negative angle, so the strongest lean is the minimum.
        leanest = std::min(leanest, rider.motorcycleAngle);
    }
    EXPECT_GT(hero().position().x, 0.5f);
    EXPECT_LT(leanest, -5) << "leaning into the lane change";
    run(120);
    EXPECT_NEAR(rider.motorcycleAngle, 0, 1) << "upright again";

    // A jump's dots go down the road, deeper the further along the arc.
    touch(TouchPhase::Began, 0.5f, 0.5f);
    touch(TouchPhase::Moved, 0.52f, 0.6f);
    // This time the finger goes up by 0.2 and hardly sideways, which makes it a jump.
    touch(TouchPhase::Moved, 0.53f, 0.7f);
    ASSERT_TRUE(rider.doJump);
    EXPECT_GT(rider.aimDots[5]->position().z, rider.aimDots[2]->position().z);
    EXPECT_GT(rider.aimDots[2]->position().z, 0);
}

TEST_F(RideTest, AnObjectPassingBesideTheHeroWooshesOnceAndLeavesHimUnhurt) {
    SceneNode& barrier = place("RoadBarrier", {3.5f, -3, 10});
    AudioSource& woosh = *root().bulletWooshAudio.get();
    runUntilBehind(barrier, -1);
    // The sound's node is moved to the passing object when it plays, so its depth is a record of
    // the moment. If it still has this value later, the sound was not triggered again.
    const float wooshedAt = woosh.node().position().z;
    EXPECT_TRUE(woosh.isPlaying());
    EXPECT_LT(wooshedAt, 0) << "played as it crossed the hero's depth";
    EXPECT_GT(wooshedAt, -1);
    // The barrier is followed almost to the retirement depth of -20, so that the check below
    // covers the rest of its pass.
    runUntilBehind(barrier, -19);
    EXPECT_FLOAT_EQ(woosh.node().position().z, wooshedAt) << "not played again in the same pass";
    EXPECT_FLOAT_EQ(RootScript::health, 3);
}

TEST_F(RideTest, AnObjectOverlappingTheHeroHurtsHimOncePerPassAndHidesItsMesh) {
    SceneNode& barrier = place("RoadBarrier", {0, -3, 10});
    runUntilBehind(barrier, -19);
    EXPECT_FLOAT_EQ(RootScript::health, 2) << "one health point for hurtOnCollision 1, once";
    EXPECT_FALSE(barrier.getComponent<MeshRenderer>()->enabled());
    // A few more frames carry it from just past -19 over the limit of -20, where it is switched
    // off.
    run(5);
    EXPECT_FALSE(barrier.activeSelf()) << "an object that does not loop retires past depth -20";
}

TEST_F(RideTest, ALoopingObjectComesBackHiddenAndHurtsAgainOnItsNextPass) {
    SceneNode& barrier = place("RoadBarrier", {0, -3, 5});
    // Set before the barrier reaches the end of the road, since that is where looping or retiring
    // is decided.
    mover(barrier).loop = true;
    runUntilBehind(barrier, -19);
    EXPECT_FLOAT_EQ(RootScript::health, 2);
    run(3);
    ASSERT_TRUE(barrier.activeSelf());
    EXPECT_GT(barrier.position().z, 100) << "back at the far end";
    EXPECT_FALSE(barrier.getComponent<MeshRenderer>()->enabled()) << "still broken";
    runUntilBehind(barrier, -1);
    // Health goes 3, 2, 1 over the two passes. The hit is armed again when the object loops, and
    // it does not depend on the mesh being visible.
    EXPECT_FLOAT_EQ(RootScript::health, 1);
}

TEST_F(RideTest, WithTheStageHaltedNothingStreamsRidersHoldAndLandedBombsStay) {
    SceneNode& barrier = place("OilDrum", {0, -3, 30});
    SceneNode& rider = place("EnemyRider", {3, -2.3f, 40});
    SceneNode& bomb = place("Bomb", {0, 1.4f, 20});
    mover(bomb).isBossBomb = true;
    mover(bomb).bossBombLandXPosTarget = 2;
    // The bomb has to land before the stage is halted, as the rule tested here is about bombs
    // already lying on the road.
    for (int i = 0; i < 600 && !mover(bomb).bossBombFinishedSpawning; ++i) run(1);
    ASSERT_TRUE(mover(bomb).bossBombFinishedSpawning);
    MotorcycleLevelMoveScript::moveSpeed = 0;
    const Vec3 b = barrier.position(), r = rider.position(), m = bomb.position();
    run(120);
    EXPECT_EQ(barrier.position(), b);
    // For the rider just the depth is compared; unlike the barrier and the bomb, he is not
    // required to stand still in x and y.
    EXPECT_FLOAT_EQ(rider.position().z, r.z);
    EXPECT_EQ(bomb.position(), m);
}

TEST_F(RideTest, AThrownBombGrowsSwervesToItsLaneLandsAndThenStreamsSlower) {
    SceneNode& bomb = place("Bomb", {0, 1.4f, 20});
    mover(bomb).isBossBomb = true;
    mover(bomb).bossBombLandXPosTarget = -5.8f;
    run(2);
    // The bomb is still growing two frames after it was placed, and its glow stays off until it
    // has landed at full size.
    EXPECT_LT(bomb.localScale().x, 0.8f);
    EXPECT_FALSE(engine->find("Bomb/Glow")->activeSelf());
    int frames = 0;
    while (!mover(bomb).bossBombFinishedSpawning && frames++ < 200) run(1);
    EXPECT_FLOAT_EQ(bomb.position().y, -3);
    EXPECT_FLOAT_EQ(bomb.position().x, -5.8f);
    EXPECT_FLOAT_EQ(bomb.localScale().x, 1);
    EXPECT_TRUE(engine->find("Bomb/Glow")->activeSelf());
    const float z = bomb.position().z;
    run(10);
    // A landed bomb moves at 0.55 of the stage speed of 0.75 per frame: 10 × 0.55 × 0.75 = 4.125
    // units, where 10 frames at the full speed would be 7.5.
    EXPECT_NEAR(z - bomb.position().z, 10 * 0.55f * 0.75f, 1e-3f);
}

TEST_F(RideTest, ARiderRidesUpToItsDepthAndVeersOffOnlyOnceLevelWithTheHero) {
    RootScript::health = 1000;  // the riders shoot him all the while
    SceneNode& ahead = place("EnemyRider", {0.5f, -2.3f, 30});
    SceneNode& behind = place("EnemyRider", {-0.5f, -2.3f, -12});
    // Nine of the ten frames count as movement. The rider ahead goes from 30 to about 30 - 6.75 =
    // 23.25, the one behind from -12 to about -12 + 0.675 = -11.325.
    run(10);
    EXPECT_NEAR(ahead.position().z, 30 - 9 * 0.75f, 0.8f) << "no faster than the scenery";
    EXPECT_NEAR(behind.position().z, -12 + 9 * 0.075f, 0.08f) << "catching up at a tenth of it";
    // Engaged riders slow time to a fifth.
    run(2500);
    EXPECT_NEAR(ahead.position().z, EnemyMotorcycleScript::kRideDepth, 0.05f);
    EXPECT_FLOAT_EQ(ahead.position().x, 0.5f) << "never closer than 1.5 in depth, so it never veers";
    EXPECT_NEAR(behind.position().z, EnemyMotorcycleScript::kRideDepth, 0.05f);
    // Coming from behind, this rider has to pass the hero's depth at a distance of 0.5, so he
    // moves out from -0.5 to -2. The sign of his x is kept, which stops him from crossing in front
    // of the hero.
    EXPECT_NEAR(behind.position().x, -2, 0.05f) << "2 units beside the hero, on its own side";
}

TEST_F(RideTest, ADeadRiderExplodesAndDriftsAwayWhileTheBlastHitsNothing) {
    SceneNode& rider = place("EnemyRider", {3, -2.3f, 2.1f});
    // A second rider at the same depth serves as the witness that the blast registers no hit.
    SceneNode& other = place("EnemyRider", {-3, -2.3f, 2.1f});
    run(2);
    EnemyScript& brain = *rider.getComponent<EnemyScript>();
    // Death is set directly on the brain, so no bullet is involved that could mark anything as
    // hit.
    brain.dead = true;
    run(1);
    EXPECT_GT(root().explosionParticle2->particleCount(), 0) << "it blew up";
    EXPECT_FALSE(other.getComponent<TapScript>()->hitByExplosion) << "blasts in a riding stage are only for show";
    EXPECT_FALSE(hero().getComponent<TapScript>()->bulletHit);
    run(200);
    EXPECT_FALSE(rider.activeSelf());
}

TEST_F(RideTest, WavesSpaceTheirTableAndReleaseOneAnotherInOrder) {
    SceneNode& holder = engine->createNode("Waves");
    auto addWave = [&](const char* name, float y) -> MotorcycleWaveScript& {
        SceneNode& w = engine->createNode(name);
        w.setParent(&holder, false);
        // The height orders the waves: the lowest one starts by itself, and a wave above it waits
        // for the one below.
        w.setLocalPosition({0, y, 0});
        // Each wave needs an IOScript on its node, because that is the link a following wave
        // listens to as its ioInput.
        w.addComponent<IOScript>();
        auto& wave = w.addComponent<MotorcycleWaveScript>();
        wave.refObj = {"RoadBarrier", "OilDrum", "EnemyRider"};
        wave.extraSpacingForEachObject = 5;
        return wave;
    };
    MotorcycleWaveScript& first = addWave("First", 1);
    // An entry holds the lane, the index into refObj and the distance. {1, 2, 10} is therefore an
    // EnemyRider in the right lane at distance 10.
    first.waveObj = {{-1, 0, 0}, {1, 1, 0}, {0, 0, 10}, {1, 2, 10}, {0, 1, 20}};
    MotorcycleWaveScript& second = addWave("Second", 2);
    second.waveObj = {{0, 1, 0}};
    run(1);

    ASSERT_EQ(first.spawnedObjects.size(), 5u);
    // Lanes are 3.5 apart, and depth is 120 plus the distance plus 5 for each new distance before
    // it: 10 gives 120 + 10 + 5 = 135 and 20 gives 120 + 20 + 2 × 5 = 150. The rider sits at -2.3,
    // the scenery at -3.
    const float expected[][3] = {{-3.5f, -3, 120}, {3.5f, -3, 120}, {0, -3, 135}, {3.5f, -2.3f, 135}, {0, -3, 150}};
    for (size_t i = 0; i < 5; ++i) {
        Vec3 p = first.spawnedObjects[i]->position();
        EXPECT_NEAR(p.x, expected[i][0], 1e-4f) << i;
        EXPECT_NEAR(p.y, expected[i][1], 1e-4f) << i;
        // The tolerance of 1 in depth leaves room for the road having moved during the frame that
        // built the wave.
        EXPECT_NEAR(p.z, expected[i][2], 1.0f) << i << ": equal distances share their spacing";
    }
    EXPECT_TRUE(first.beenActivated) << "nothing below it: released at once";
    EXPECT_FALSE(second.beenActivated) << "waits for the wave below";
    EXPECT_EQ(second.ioInput.get(), first.node().getComponent<IOScript>());

    // The first wave is over once its objects are past; its rider has to be shot first.
    first.spawnedObjects[3]->getComponent<EnemyScript>()->dead = true;
    for (int i = 0; i < 600 && !second.beenActivated; ++i) run(1);
    // The first wave reports its end through ioOutput and switches itself off; that signal is what
    // releases the second.
    EXPECT_TRUE(first.ioOutput->activated);
    EXPECT_FALSE(first.node().activeSelf());
    EXPECT_TRUE(second.beenActivated);
}

}  // namespace
}  // namespace ht::testing
