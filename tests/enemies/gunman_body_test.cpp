// The gunman's body in the arena: his patrol, his steps, the hop of surprise.
#include <gtest/gtest.h>

#include "enemies/arena_fixture.hpp"
#include "enemies/enemy_type1_script.hpp"

namespace ht {
namespace {

using testing::ArenaTest;

class GunmanTest : public ArenaTest {
protected:
    // The gunman has two components on one node: enemy() returns the brain, which decides, and
    // body() the part that walks, aims and fires.
    EnemyType1Script& body(const char* name) { return *engine->find(name)->getComponent<EnemyType1Script>(); }
};

TEST_F(GunmanTest, APatrolNeverTakesHimOutOfHisRange) {
    // Far from the hero's sight, the near gunman only patrols: x 6 − 1.5 .. 6 + 1.5.
    engine->find("Player")->setPosition({-30, 0.76f, 0});
    EnemyType1Script& b = body("GunmanNear");
    bool walked = false;
    for (int i = 0; i < 3000; ++i) {
        run(1);
        float x = b.node().position().x;
        ASSERT_GE(x, 4.5f - 1e-4f) << "frame " << i;
        ASSERT_LE(x, 7.5f + 1e-4f) << "frame " << i;
        // Without this a gunman who never moved would pass the range checks.
        walked = walked || std::fabs(x - 6) > 0.5f;
    }
    EXPECT_TRUE(walked) << "he does walk about";
}

TEST_F(GunmanTest, WithoutWalkingHeNeverStepsButStillAims) {
    EnemyType1Script& b = body("GunmanLedge");
    engine->destroyImmediate(*engine->find("GunmanNear"));
    Vec3 start = engine->find("GunmanLedge")->position();
    bool aimed = false;
    for (int i = 0; i < 900; ++i) {
        run(1);
        EXPECT_FLOAT_EQ(b.walkSpeed, 0);
        aimed = aimed || b.doAim;
    }
    EXPECT_NEAR(engine->find("GunmanLedge")->position().x, start.x, 0.3f);
    EXPECT_TRUE(aimed) << "he turned and raised his gun at the hero";
}

TEST_F(GunmanTest, SeeingTheHeroAfterALongTimeStartlesHim) {
    EnemyType1Script& b = body("GunmanLedge");
    engine->destroyImmediate(*engine->find("GunmanNear"));
    SceneNode& player = *engine->find("Player");
    player.setPosition({-30, 0.76f, 0});
    // Long enough for timeSincePlayerSeen to pass 300, as asserted below; a shorter absence would
    // not show the startled reaction.
    run(400);
    ASSERT_FALSE(enemy("GunmanLedge").engagedWithPlayer);
    ASSERT_GT(b.timeSincePlayerSeen, 300);
    player.setPosition({0, 0.76f, 0});
    int frames = 0;
    while (!enemy("GunmanLedge").engagedWithPlayer && frames++ < 600) run(1);
    ASSERT_TRUE(enemy("GunmanLedge").engagedWithPlayer);
    // The loop ends in the very frame he engages, so the upward speed of the hop is read before it
    // has had time to fade.
    EXPECT_GT(b.legLSpeed.y, 0.03f) << "both feet hop";
    EXPECT_GT(b.legRSpeed.y, 0.03f);
}

TEST_F(GunmanTest, HisShotComesFromHisGunAndKicksItBack) {
    EnemyType1Script& b = body("GunmanNear");
    // The body fires in the frame the brain raises the flag, and clears it then.
    int frames = 0;
    // The kick-back is at its full value of 1 in the frame of the shot. Stopping there makes the
    // muzzle position below the one the bullet left from.
    while (b.fireKickBack < 1 && frames < 2000) {
        run(1);
        ++frames;
    }
    ASSERT_FLOAT_EQ(b.fireKickBack, 1) << "he never fired";
    // Already cleared by the body, so the brain's one request cannot produce a second bullet.
    EXPECT_FALSE(enemy("GunmanNear").doShoot);
    Vec3 muzzle = b.firePosTransform->position();
    EXPECT_LT(Vec3::distance(muzzle, b.node().position()), 1.2f) << "the muzzle is at his hand";
    EXPECT_NEAR(muzzle.z, 0, 0.4f) << "near the play plane, where shots fly";
}

}  // namespace
}  // namespace ht
