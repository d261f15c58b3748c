// Weighted platforms and their door, the push object, the carrier, movement sounds and weapon
// pickups in the level furniture's scene.
#include <gtest/gtest.h>

#include <algorithm>

#include "level/movement_audio_script.hpp"
#include "level/objects_fixture.hpp"
#include "level/pickup_script.hpp"
#include "level/push_object_script.hpp"
#include "level/weighted_platform_door_script.hpp"
#include "level/weighted_platform_script.hpp"
#include "platform/audio.hpp"
#include "platform/particles.hpp"

namespace ht {
namespace {

using testing::ObjectsTest;

// --- Weighted platforms ------------------------------------------------------------------------------

TEST_F(ObjectsTest, AWeightedPlatformSinksUnderTheHeroAndRisesBackWithoutOvershoot) {
    WeightedPlatformScript& lift = get<WeightedPlatformScript>("LiftPlatform");
    // Free space below its collider's bottom (2.05 above the floor), less 0.1: the ray does not
    // see the platform itself.
    EXPECT_NEAR(lift.moveAmount, 1.95f, 1e-3f);
    const float top = lift.startPos.y;
    hero().node().setPosition({40.5f, top + 0.15f + 0.76f, 0});
    float previous = lift.moveSpeed;
    int accelerating = 0;
    // Gaining 0.001 per frame, the platform covers about 1.275 units in its first 50 frames, and
    // the remaining 0.675 at 0.05 takes some 14 more. The full 1.95 thus needs about 64 frames;
    // the limit of 120 only stops a platform that never arrives.
    for (int i = 0; i < 120 && at("LiftPlatform").position().y > top - lift.moveAmount; ++i) {
        run(1);
        const float change = lift.moveSpeed - previous;
        if (lift.moveSpeed > -lift.maxDownSpeed + 1e-6f) {
            // Frames in which the speed does not fall, such as any before his weight takes effect,
            // are neither checked nor counted.
            if (change < 0) {
                EXPECT_NEAR(change, -0.001f, 1e-6f) << "frame " << i;
                ++accelerating;
            }
        } else {
            EXPECT_NEAR(lift.moveSpeed, -lift.maxDownSpeed, 1e-6f);
        }
        EXPECT_EQ(hero().groundTransform.get(), &at("LiftPlatform")) << "he rides it down, frame " << i;
        previous = lift.moveSpeed;
    }
    // From rest it takes 50 steps to reach 0.05. The last one lands on the limit and goes to the
    // other branch, so about 49 are counted; asking for 45 leaves some slack but still rules out a
    // jump to full speed.
    EXPECT_GE(accelerating, 45) << "0.001 per frame up to the top speed of 0.05";
    EXPECT_NEAR(at("LiftPlatform").position().y, top - lift.moveAmount, 1e-4f);

    placeHero(32.5f);
    float highest = -999;
    for (int i = 0; i < 200; ++i) {
        run(1);
        highest = std::max(highest, at("LiftPlatform").position().y);
    }
    // The comparison is exact: the highest point of the 200 frames must be the start height
    // itself, so the rise has to end by being set onto it. A near miss fails just as a bounce
    // above it does.
    EXPECT_EQ(highest, top) << "never above where it hung";
    EXPECT_EQ(at("LiftPlatform").position().y, top);
    EXPECT_EQ(lift.moveSpeed, 0) << "at rest, no bounce";
    EXPECT_NEAR(at("LiftPlatform/Cable").localScale().z, lift.roofDist, 1e-4f);
}

TEST_F(ObjectsTest, TheCounterweightDoorRisesAsFarAsThePlatformSinks) {
    WeightedPlatformScript& platform = get<WeightedPlatformScript>("WeightedPlatform");
    WeightedPlatformDoorScript& door = get<WeightedPlatformDoorScript>("WeightedDoor");
    EXPECT_NEAR(platform.moveAmount, door.roofDist, 1e-5f) << "no further than the door can rise";
    // Reckoned as in the first test, clearance less 0.1, the floor alone would let this platform
    // sink 2.65. The door's room is smaller, so the equality above has to come from the door's
    // limit.
    EXPECT_LT(door.roofDist, 2.75f - 0.1f);
    hero().node().setPosition({44.5f, 3 + 0.15f + 0.76f, 0});
    run(120);
    const float sunk = platform.startPos.y - at("WeightedPlatform").position().y;
    EXPECT_NEAR(sunk, door.roofDist, 1e-4f);
    // One unit down for the platform is one unit up for the door. As sunk equals roofDist here,
    // the length left in the cable comes out near 0.
    EXPECT_NEAR(at("WeightedDoor").position().y - door.startPos.y, sunk, 1e-4f);
    EXPECT_NEAR(at("WeightedDoor/Cable").localScale().z, door.roofDist - sunk, 1e-4f) << "its cable is wound up";
}

TEST_F(ObjectsTest, ACableWithNoCeilingInReachRunsTwentyUnitsUp) {
    // Nothing lies over x 30, so the fallback of 20 comes back. Over x 44.5 the ceiling's
    // underside is at 8, which leaves 4.84 from 3.16.
    EXPECT_FLOAT_EQ(DistanceToCeiling({30, 5, 0}), 20);
    EXPECT_NEAR(DistanceToCeiling({44.5f, 3.16f, 0}), 8.0f - 3.16f, 1e-4f) << "up to the ceiling's underside";
}

// --- Push object -------------------------------------------------------------------------------------------

TEST_F(ObjectsTest, ThePushObjectMovesForShotsUnlessTheHeroFiresFromOnTopOfIt) {
    struct Case {
        const char* what;
        bool heroOnTop;
        float shotFromDx;
        bool bounced;
        float speed;
    };
    // The last two rows differ only in the bounced flag: with the hero on top, his direct shot
    // gives no push, while the same shot as a ricochet gives the full 0.03.
    const Case cases[] = {
        {"a shot from the left", false, -5, false, 0.03f},
        {"a shot from the right", false, 5, false, -0.03f},
        {"the hero's shot from on top", true, -1, false, 0},
        {"a ricochet while he stands on it", true, -1, true, 0.03f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets a fresh scene, so no speed or position carries over from the shot before.
        // References into the scene have to be taken after SetUp, since earlier ones belong to the
        // old scene.
        TearDown();
        SetUp();
        PushObjectScript& push = get<PushObjectScript>("PushObject");
        if (c.heroOnTop) placeHero(28, 1.6f);
        ASSERT_EQ(hero().groundTransform.get() == &at("PushObject"), c.heroOnTop);
        ParticleSystem& sparks = *root().sparkParticle2.get();
        const int sparksBefore = sparks.particleCount();
        shoot("PushObject", at("PushObject").position() + Vec3(c.shotFromDx, 0.5f, 0), c.bounced);
        run(1);
        // The frame that applies the push also damps it: 0.03 * 0.97 = 0.0291.
        EXPECT_NEAR(push.speed, c.speed * 0.97f, 1e-6f);
        EXPECT_GT(sparks.particleCount(), sparksBefore) << "it sparks in every case";
    }
}

TEST_F(ObjectsTest, APushObjectIntoAStopComesBackAtThreeTenthsOfItsSpeed) {
    PushObjectScript& push = get<PushObjectScript>("PushObject");
    // The furthest right the object's position may go. Starting 0.05 short of it at 0.2 per frame,
    // the object would pass it by about 0.15, so the frame has to put it back on the stop.
    const float stop = push.startXPos + push.rightMoveAmount - push.objWidth;
    at("PushObject").setPosition({stop - 0.05f, 0.8f, 0});
    push.speed = 0.2f;
    run(1);
    EXPECT_FLOAT_EQ(at("PushObject").position().x, stop);
    // The rebound turns the speed round, keeps three tenths of it and takes the frame's damping
    // too: -0.3 * 0.2 * 0.97 = -0.0582.
    EXPECT_NEAR(push.speed, -0.3f * 0.2f * 0.97f, 1e-6f);
    EXPECT_NEAR(at("StopR").position().x, push.startXPos + 3.1f, 1e-5f) << "the stops stay put";
}

// --- Carrier and movement sound ----------------------------------------------------------------------------

TEST_F(ObjectsTest, TheCarrierTakesTheHeroAlong) {
    placeHero(37.5f, 2.2f);
    const float gap = hero().node().position().x - at("Carrier").position().x;
    run(90);
    // Without this check the next one would also pass for a carrier that stood still.
    EXPECT_GT(37.5f - at("Carrier").position().x, 2) << "the carrier moved";
    EXPECT_NEAR(hero().node().position().x - at("Carrier").position().x, gap, 0.02f);
}

TEST_F(ObjectsTest, AMovementSoundFadesInWithMotionAndFallsSilentAtRest) {
    AudioSource& sound = get<AudioSource>("Carrier");
    MovementAudioScript& movement = get<MovementAudioScript>("Carrier");
    EXPECT_TRUE(sound.isPlaying());
    EXPECT_EQ(get<AudioSource>("PushObject").volume, 0) << "a weight at rest is silent";
    float previous = sound.volume;
    bool faded = false, silenced = false;
    for (int i = 0; i < 240; ++i) {
        run(1);
        if (movement.moveAmount > 0) {
            // The volume aimed for grows with the speed up to maxVolume. A frame counts as fading
            // in when the volume has risen since the last frame but is still short of this, so a
            // jump straight to the target does not count.
            const float target = std::min(movement.moveAmount * movement.volumeMultiplier, movement.maxVolume);
            if (sound.volume < target - 1e-4f && sound.volume > previous) faded = true;
        } else {
            EXPECT_EQ(sound.volume, 0) << "silent at once, frame " << i;
            // Only a drop from an audible volume counts; a carrier that was already silent proves
            // nothing.
            silenced = silenced || previous > 0;
        }
        previous = sound.volume;
    }
    EXPECT_TRUE(faded) << "the volume creeps up towards the speed's";
    EXPECT_TRUE(silenced) << "the carrier's pause at its far end";
}

using MovementSoundTest = testing::GameTest;

TEST_F(MovementSoundTest, AWeightAtRestIsSilentFromItsFirstFrame) {
    // Its start counts as standing still: the first frame measures no move from the origin.
    engine->loadSceneFileNow(testing::fixturePath("objects.json"));
    for (int frame = 1; frame <= 3; ++frame) {
        run(1);
        SceneNode* weight = engine->find("PushObject");
        ASSERT_NE(weight, nullptr);
        EXPECT_EQ(weight->getComponent<MovementAudioScript>()->moveAmount, 0) << frame;
        EXPECT_EQ(weight->getComponent<AudioSource>()->volume, 0) << frame;
    }
}

// --- Pickups ---------------------------------------------------------------------------------------------------

class PickupTest : public ObjectsTest {
protected:
    /// Walks the hero into the pickup and runs until it has given its weapon; the frames from
    /// the hop's peak to the weapon in hand.
    int collect(const std::string& pickup) {
        PickupScript& p = get<PickupScript>(pickup);
        // Set straight onto the pickup, he touches it in the first frame run, which the check at
        // frame 0 relies on.
        hero().node().setPosition(at(pickup).position() + Vec3(0, -0.14f, 0));
        int peak = -1, frame = 0;
        const int weaponBefore = hero().weapon;
        for (; frame < 200 && hero().weapon == weaponBefore; ++frame) {
            run(1);
            if (frame == 0) {
                EXPECT_TRUE(p.collected) << "touched";
            }
            // The peak is the first frame in which the upward speed is used up. The
            // collectedDoOnce condition keeps a pickup that has not yet begun its hop from
            // counting.
            if (peak < 0 && p.speed.y <= 0 && p.collectedDoOnce) peak = frame;
        }
        // The loop has stepped past the frame of the change. With the peak in frame 12 and the
        // weapon in frame 32 it ends at 33, giving 33 - 1 - 12 = 20. If neither is seen the result
        // is 200, far from the 20 expected.
        return frame - 1 - peak;
    }
};

TEST_F(PickupTest, APickupEquipsTwentyFramesAfterItsHopPeaksAndTheShotgunReturnsWithTheLastShell) {
    PickupScript& pickup = get<PickupScript>("ShotgunPickup");
    EXPECT_EQ(hero().weapon, 1);
    const int afterPeak = collect("ShotgunPickup");
    EXPECT_EQ(hero().weapon, 3);
    EXPECT_NEAR(afterPeak, 20, 1) << "equipped about 20 frames after the peak, not on contact";
    EXPECT_TRUE(pickup.isDisabled);
    EXPECT_EQ(at("ShotgunPickup/Wep3/Shotgun").position().z, -999) << "out of sight";
    EXPECT_EQ(PlayerScript::ammo, 20);

    // He stands away from the pickup's place, so that he does not take it again the moment it
    // returns.
    placeHero(-1);
    PlayerScript::ammo = 2;
    for (int shell = 2; shell >= 1; --shell) {
        hero().fireToPos = {-1, 5, 0};
        hero().doFire = true;
        run(1);
        EXPECT_EQ(PlayerScript::ammo, shell - 1);
        // After the first shot one shell is left and the pickup stays disabled; the second shot
        // leaves none and has to bring it back in that same frame.
        EXPECT_EQ(pickup.isDisabled, shell > 1) << "back in the frame of the last shell";
        if (shell == 1) {
            // This holds exactly only in the frame of its return: later it floats about startPos,
            // hence the 0.15 allowed below.
            EXPECT_EQ(at("ShotgunPickup/Wep3/Shotgun").position(), pickup.startPos);
        }
        run(10);
    }
    // The second collect() notices the pickup by a change of weapon, so he has to be back at 1
    // before it starts.
    EXPECT_EQ(hero().weapon, 1);
    EXPECT_LT(Vec3::distance(at("ShotgunPickup/Wep3/Shotgun").position(), pickup.startPos), 0.15f) << "floating";
    EXPECT_TRUE(at("ShotgunPickup/Wep3/Shotgun/Outline").activeSelf());
    EXPECT_EQ(get<AudioSource>("ShotgunPickup/Pickup Sound").clip, "sfx/pickup_hop") << "its contact sound again";

    // And it can be taken again.
    EXPECT_NEAR(collect("ShotgunPickup"), 20, 1);
    EXPECT_EQ(hero().weapon, 3);
}

TEST_F(PickupTest, TheDualPistolsFlyOneIntoEachHand) {
    SceneNode& right = at("UziPickup/Wep2/Uzi1");
    SceneNode& left = at("UziPickup/Wep2/Uzi2");
    EXPECT_FALSE(at("UziPickup/Wep3").activeSelf()) << "only its own weapon shows";
    collect("UziPickup");
    EXPECT_EQ(hero().weapon, 2);
    EXPECT_FALSE(at("UziPickup").activeSelf()) << "taken for good";
    const Vec3 handR = hero().handR->position(), handL = hero().handL->position();
    // Each pistol is compared with both hands, so a swapped pair fails even when the hands are
    // close together.
    EXPECT_LT(Vec3::distance(right.position(), handR), Vec3::distance(right.position(), handL));
    EXPECT_LT(Vec3::distance(left.position(), handL), Vec3::distance(left.position(), handR));
    EXPECT_LT(Vec3::distance(right.position(), handR), 0.3f);
    EXPECT_NEAR(right.localScale().x, 0.75f, 1e-4f);
}

}  // namespace
}  // namespace ht
