// Ground slides aimed with low drags: where they end, when a jump wins, and the forced slide
// out from under a low ceiling.
#include <gtest/gtest.h>

#include "player/hero_fixture.hpp"

namespace ht {
namespace {

using testing::HeroTest;

TEST_F(HeroTest, ASlideUnderATableEndsBeyondIt) {
    for (float side : {1.0f, -1.0f}) {
        SCOPED_TRACE(side);
        placeHero({0, 0.76f, 0});
        // The table's underside is below the hero's centre, so he cannot stand up under it.
        SceneNode& table = block("Table", side > 0 ? 2 : -3.5f, side > 0 ? 3.5f : -2, 0.5f, 1.0f);
        holdAim({0.1f * side, 0});
        EXPECT_TRUE(hero().doSlide);
        EXPECT_TRUE(hero().slideArrow->activeSelf());
        EXPECT_NEAR(hero().slideArrow->localScale().x, hero().slidePos.x - heroPos().x, 1e-4f);
        release();
        ASSERT_TRUE(hero().jumping);
        ASSERT_TRUE(hero().isSliding);
        float firstStep = std::fabs(hero().jumpTrajectory[1].x - hero().jumpTrajectory[0].x);
        int n = hero().finalJumpTrajectoryNr;
        float lastStep = std::fabs(hero().jumpTrajectory[static_cast<size_t>(n - 1)].x -
                                   hero().jumpTrajectory[static_cast<size_t>(n - 2)].x);
        EXPECT_GT(firstStep, lastStep) << "fast at first, easing into its end";
        flyToTheEnd(400, [&] { EXPECT_TRUE(hero().onGround) << "a slide keeps him on the ground"; });
        run(20);
        float beyond = side > 0 ? 3.5f + 0.2f + hero().playerSize.x : -3.5f - 0.2f - hero().playerSize.x;
        EXPECT_NEAR(heroPos().x, beyond, 0.02f);
        EXPECT_NEAR(heroPos().y, 0.75f, 0.02f);
        EXPECT_FALSE(hero().isSliding);
        engine->destroyImmediate(table);
    }
}

TEST_F(HeroTest, ALowDragWhoseArcLandsOnSomethingElseIsAJump) {
    // A low block ahead: the low arc lands on it, not on the floor being slid along.
    block("Kerb", 1.2f, 2.5f, 0, 0.3f);
    holdAim({0.13f, 0.02f});
    EXPECT_FALSE(hero().doSlide);
    EXPECT_TRUE(hero().doJump);
    EXPECT_FALSE(hero().slideArrow->activeSelf());
    release();
    EXPECT_FALSE(hero().isSliding);
    flyToTheEnd();
    run(20);
    EXPECT_NEAR(heroPos().y, 0.3f + 0.75f, 0.02f) << "on the kerb";
}

TEST_F(HeroTest, ARisingDragIsNeverASlide) {
    holdAim({0.1f, 0.18f});
    EXPECT_FALSE(hero().doSlide);
    EXPECT_TRUE(hero().doJump);
    release();
}

TEST_F(HeroTest, LandingWithoutHeadRoomForcesASlideTheFacingWay) {
    RootScript::invertDrag = true;
    // A low slab over the floor ahead: the jump lands under it.
    block("Slab", 1.0f, 6, 1.2f, 1.6f);
    hero().node().setPosition({2, 0.76f, 0});
    hero().jumping = false;
    hero().jumpingDoOnce = true;  // as in the frame a flight ends
    hero().faceDir = 1;
    hero().landCollider = nullptr;
    run(1);
    EXPECT_FLOAT_EQ(root().playerForceSlideDir, 1);
    run(1);
    EXPECT_FLOAT_EQ(root().playerForceSlideDir, 0) << "consumed by the input step";
    run(1);
    EXPECT_TRUE(hero().jumping && hero().isSliding) << "sliding out";
    // Each slide that still ends under the slab forces the next one.
    run(400);
    EXPECT_GT(heroPos().x, 6) << "out from under the slab, the way he faced";
    EXPECT_FALSE(hero().isSliding);
}

}  // namespace
}  // namespace ht
