// Spring followers: when they move, how far they may lag, and how they turn.
#include <gtest/gtest.h>

#include "core/root_script.hpp"
#include "level/wobble_script.hpp"
#include "support/game_fixture.hpp"

namespace ht {
namespace {

// Checks how a spring follower trails its target node: when it starts to move, how far it may lag,
// how it turns, and how it gets a target when none was given. The fixture puts target and follower
// at the same point, so any gap seen later comes from a test moving the target. A test then steps
// frames and compares the two nodes. The last two tests leave this pair alone and build followers
// without a target.
class WobbleTest : public testing::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        loadRig();
        target = &engine->createNode("Bone");
        target->setPosition({1, 2, 0});
        SceneNode& part = engine->createNode("Part");
        part.setPosition({1, 2, 0});
        follower = &part.addComponent<WobbleScript>();
        follower->target = target;
    }
    SceneNode* target = nullptr;
    WobbleScript* follower = nullptr;
};

TEST_F(WobbleTest, AFollowerRestsInTheFirstFiveFramesAndWhileSwitchedOff) {
    run(1);
    target->setPosition({3, 2, 0});
    // The check follows each step, so the last one is made when the count has already reached 5,
    // and the follower must still be at its old place then.
    while (RootScript::framesRendered < 5) {
        run(1);
        EXPECT_EQ(follower->node().position(), Vec3(1, 2, 0)) << "frame " << RootScript::framesRendered;
    }
    follower->allowWobble = false;
    // The five-frame rest is over by now and the target still stands at x = 3, so only the switch
    // can hold the follower back.
    run(20);
    EXPECT_EQ(follower->node().position(), Vec3(1, 2, 0));
    follower->allowWobble = true;
    run(60);
    EXPECT_NEAR(follower->node().position().x, 3, 0.05f) << "then it springs after its target";
}

TEST_F(WobbleTest, WithAMaximumDistanceItNeverLagsFurther) {
    follower->maxDist = 0.5f;
    run(10);
    // The ten frames before this get past the starting rest. The jump of 2 units is four times
    // maxDist, so a single frame must pull the follower up to about x = 2.5.
    target->setPosition({3, 2, 0});
    run(1);
    EXPECT_NEAR(Vec3::distance(follower->node().position(), target->position()), 0.5f, 1e-4f);
    EXPECT_LT(follower->node().position().x, 3) << "behind the target, on the side it came from";
}

TEST_F(WobbleTest, WithoutTiltItCopiesTheTargetsRotation) {
    run(10);
    target->setRotation(Quat::euler(10, 20, 30));
    target->setPosition({2, 2, 0});
    run(1);
    Quat a = follower->node().rotation(), b = target->rotation();
    // A quaternion and its negative are the same rotation, so the dot product is compared by its
    // absolute value.
    EXPECT_NEAR(std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w), 1, 1e-5f);
}

TEST_F(WobbleTest, WithoutATargetOneIsMadeInItsPlace) {
    SceneNode& loose = engine->createNode("Loose");
    loose.setPosition({-2, 1, 0});
    WobbleScript& w = loose.addComponent<WobbleScript>();
    w.unparentAtStart = true;
    run(1);
    ASSERT_TRUE(w.target);
    EXPECT_EQ(w.target->name(), "LooseTarget");
    EXPECT_EQ(w.target->position(), Vec3(-2, 1, 0));
    // A detached follower whose target goes away goes with it.
    w.target->setActive(false);
    run(10);
    EXPECT_FALSE(loose.activeSelf());
}

TEST_F(WobbleTest, ATargetMadeAheadIsPlacedBesideItsFollowerAsOneMadeAtTheStart) {
    // Two followers under one parent, the second prepared ahead: their targets end up alike.
    SceneNode& holder = engine->createNode("Holder");
    // Set inactive before the parts are added, so that neither follower starts until the holder is
    // switched on below.
    holder.setActive(false);
    for (const char* name : {"Fresh", "Ready"}) {
        SceneNode& part = engine->createNode(name);
        part.setParent(&holder, false);
        part.setPosition({-2, 1, 0});
        part.addComponent<WobbleScript>();
    }
    SceneNode& ready = *holder.find("Ready");
    engine->prepareAhead(ready);
    EXPECT_EQ(ready.getComponent<WobbleScript>()->target.get(), nullptr) << "made, but not yet in the scene";
    holder.setActive(true);
    run(1);
    for (const char* name : {"Fresh", "Ready"}) {
        SceneNode* target = holder.getComponent<WobbleScript>(name)->target.get();
        ASSERT_TRUE(target) << name;
        EXPECT_EQ(target->name(), std::string(name) + "Target");
        EXPECT_EQ(target->parent(), &holder) << name;
        EXPECT_EQ(target->position(), Vec3(-2, 1, 0)) << name;
    }
    // Two followers and one target each. A second target made for "Ready" at its start would bring
    // the count to five.
    EXPECT_EQ(holder.childCount(), 4);
}

}  // namespace
}  // namespace ht
