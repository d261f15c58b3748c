// Ground slides aimed with low drags: where they end, when a jump wins, and the forced slide
// out from under a low ceiling.
#include <gtest/gtest.h>

#include <string>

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

TEST_F(HeroTest, LandingWithoutHeadRoomForcesASlideTheFacingWayWhateverTheDragPreference) {
    struct Case {
        bool invertDrag;
        float faceDir;
    };
    for (Case c : {Case{true, 1}, Case{false, 1}, Case{true, -1}, Case{false, -1}}) {
        SCOPED_TRACE(std::string("invertDrag ") + (c.invertDrag ? "on" : "off") + ", facing " +
                     (c.faceDir > 0 ? "right" : "left"));
        SetUp();  // a fresh rig for each case
        RootScript::invertDrag = c.invertDrag;
        // A low slab over the floor around him: the flight ended under it.
        block("Slab", -4, 4, 1.2f, 1.6f);
        hero().node().setPosition({c.faceDir * 2, 0.76f, 0});
        hero().jumping = false;
        hero().jumpingDoOnce = true;  // as in the frame a flight ends
        hero().faceDir = c.faceDir;
        hero().landCollider = nullptr;
        run(1);
        EXPECT_FLOAT_EQ(root().playerForceSlideDir, c.faceDir);
        run(1);
        EXPECT_FLOAT_EQ(root().playerForceSlideDir, 0) << "consumed by the input step";
        run(1);
        EXPECT_TRUE(hero().jumping && hero().isSliding) << "sliding out";
        EXPECT_FALSE(RootScript::isDraging) << "the drag ended with the simulated touch";
        // Each slide that still ends under the slab forces the next one, always the same way.
        float x = heroPos().x;
        for (int i = 0; i < 400; ++i) {
            run(1);
            EXPECT_GE((heroPos().x - x) * c.faceDir, -1e-4f) << "turned back at frame " << i;
            x = heroPos().x;
        }
        EXPECT_GT(heroPos().x * c.faceDir, 4) << "out from under the slab, the way he faced";
        EXPECT_FALSE(hero().isSliding);
        EXPECT_FALSE(RootScript::isDraging);
    }
}

TEST_F(HeroTest, ASlideAimedAfterAnArcOntoAMovingBlockIsNotCarriedByIt) {
    // A ledge in the void: a low aim slides to its edge and its arc falls into nothing.
    engine->destroyImmediate(*engine->find("Floor"));
    block("Ledge", -3, 3, 0, 1);
    SceneNode& mover = block("Mover", 4, 5, 2, 4);
    placeHero({2, 1.76f, 0});
    ASSERT_TRUE(hero().onGround);
    RootScript::invertDrag = false;
    touch(TouchPhase::Began, {0.5f, 0.5f});
    // First the arc comes down on the block...
    for (int i = 0; i < 25; ++i) touch(TouchPhase::Moved, Vec2(0.5f, 0.5f) + Vec2(0.15f, 0.2f) / 1.35f);
    ASSERT_EQ(hero().landTransform.get(), &mover);
    // ...then the drag drops to a slide along the ledge.
    Vec2 slideFinger = Vec2(0.5f, 0.5f) + Vec2(0.1f, 0.0f) / 1.35f;
    for (int i = 0; i < 5; ++i) touch(TouchPhase::Moved, slideFinger);
    ASSERT_TRUE(hero().doSlide);
    EXPECT_NE(hero().landTransform.get(), &mover) << "an earlier frame's landing does not stay";
    Vec3 slideEnd = hero().slidePos;
    touch(TouchPhase::Ended, slideFinger);
    flyToTheEnd(400, [&] { mover.setPosition(mover.position() + Vec3(0, 0.05f, 0)); });
    EXPECT_NEAR(heroPos().x, slideEnd.x, 0.05f);
    EXPECT_NEAR(heroPos().y, 1.76f, 0.05f) << "the block going up took him with it";
}

}  // namespace
}  // namespace ht
