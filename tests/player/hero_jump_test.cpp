// Aimed jumps: the arc, its landing, the flight along it and what ends it.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>

#include "player/hero_fixture.hpp"

namespace ht {
namespace {

using testing::HeroTest;

// Steers the hero with touches among blocks set up in code, steps the engine frame by frame and
// reads back his position, his flags and the aim dots. A typical test holds a drag, which lays the
// arc out as dots, releases to start the flight and calls flyToTheEnd until jumping turns false.
// What the arc should hit has to stand before the drag; several tests move or add a block after it
// to see how the flight reacts. Others write the cling state or the dots directly, where a touch
// could not set them up exactly.
TEST_F(HeroTest, AJumpOntoAFloorEndsWithThePivotHalfAHeightAboveIt) {
    block("Step", 2, 4, 0.5f, 1.5f);
    aimAndRelease({0.1f, 0.2f});
    ASSERT_TRUE(hero().jumping);
    EXPECT_TRUE(root().playerHasJumped);
    flyToTheEnd();
    // The flight ends half a height above the floor; the ground check then settles him 0.01 lower.
    EXPECT_NEAR(heroPos().y, 1.5f + hero().playerSize.y, 0.011f);
    EXPECT_GT(heroPos().x, 2);
    EXPECT_LT(heroPos().x, 4);
    run(30);
    EXPECT_TRUE(hero().onGround);
    EXPECT_NEAR(heroPos().y, 1.5f + hero().playerSize.y, 0.02f);
    EXPECT_EQ(hero().speed, Vec2(0, 0));
}

TEST_F(HeroTest, TimeSlowsWhileAimingAndTheDotsShowOnlyDuringADrag) {
    touch(TouchPhase::Began, {0.5f, 0.5f});
    EXPECT_FALSE(hero().aimDotsHolder->activeSelf()) << "pressed, not yet a drag";
    for (int i = 0; i < 30; ++i) touch(TouchPhase::Stationary, {0.5f, 0.5f});
    EXPECT_TRUE(RootScript::doDragAimSlowMotion) << "held still for 30 frames";
    touch(TouchPhase::Moved, {0.6f, 0.6f});
    EXPECT_TRUE(hero().aimDotsHolder->activeSelf());
    EXPECT_TRUE(hero().doJump);
    // The finger disappears without an Ended phase, and even so the slow motion must stop and the
    // dots must go.
    noTouch();
    EXPECT_FALSE(RootScript::doDragAimSlowMotion);
    EXPECT_FALSE(hero().aimDotsHolder->activeSelf());
}

TEST_F(HeroTest, AnArcIntoNothingShowsAllFiftyDotsAndStillFlies) {
    // Removed at once, so the aim that follows finds nothing below. The perch, with its top at the
    // floor's old height of y = 0, gives the hero something to stand on.
    engine->destroyImmediate(*engine->find("Floor"));
    block("Perch", -0.5f, 0.5f, -1, 0);
    placeHero({0, 0.76f, 0});
    holdAim({0.1f, 0.2f});
    EXPECT_EQ(visibleDots(), 50);
    release();
    EXPECT_TRUE(hero().jumping);
    // With no hit, all fifty points belong to the arc, so it ends at index 49, the last one.
    EXPECT_EQ(hero().finalJumpTrajectoryNr, 49);
}

TEST_F(HeroTest, AnArcThatHitsAtItsSecondDotDoesNotFly) {
    block("Post", 0.5f, 1.5f, 0, 6);
    holdAim({0.236f, 0.02f});
    // The first dot and the one that hits the post. An arc that short is refused on release, and
    // jumpTimeTotal is then 1.
    EXPECT_EQ(visibleDots(), 2);
    release();
    EXPECT_FALSE(hero().jumping);
    EXPECT_FLOAT_EQ(hero().jumpTimeTotal, 1);
}

TEST_F(HeroTest, AJumpIntoAWallClingsHalfAWidthOffItThenSlidesDown) {
    block("Wall", 2.5f, 3.5f, 0, 6);
    aimAndRelease({0.1f, 0.2f});
    flyToTheEnd();
    EXPECT_TRUE(hero().wallSliding);
    EXPECT_FLOAT_EQ(hero().wallStickTimer, 44) << "45 frames from the landing, which has run one";
    // playerSize holds half extents: his pivot rests one playerSize.x to the left of the wall's
    // face at 2.5.
    EXPECT_NEAR(heroPos().x, 2.5f - hero().playerSize.x, 1e-3f);
    float clungAt = heroPos().y;
    EXPECT_GT(clungAt, 1.5f);
    // 44 frames of the cling are left, so these 40 still fall within it. The 30 after them run
    // past its end by 26, long enough to see him slide.
    run(40);
    EXPECT_NEAR(heroPos().y, clungAt, 1e-4f) << "held still while the cling lasts";
    EXPECT_EQ(hero().targetFaceDir, -1) << "facing away from the wall";
    run(30);
    EXPECT_LT(heroPos().y, clungAt - 0.01f) << "then slides down";
    // The slide is slow: his speed downwards stays within 0.2.
    EXPECT_GE(hero().speed.y, -0.2f);
    run(400);
    EXPECT_TRUE(hero().onGround);
    EXPECT_FALSE(hero().wallSliding);
}

TEST_F(HeroTest, ClingingToARightWallADragIntoItKeepsOnlyItsVerticalPart) {
    block("Wall", 2.5f, 3.5f, 0, 6);
    aimAndRelease({0.1f, 0.2f});
    flyToTheEnd();
    run(5);
    ASSERT_TRUE(hero().wallSliding);
    // Has to hold for what follows, because at the top edge the part of a drag that leads into the
    // wall may be kept.
    ASSERT_FALSE(hero().atTopEdgeOfWall);
    float x = heroPos().x;
    // The wall is on his right, so the 0.12 sideways is dropped and only the upward 0.1 counts:
    // the visible dots stand in a column at his own x.
    holdAim({0.12f, 0.1f});
    for (int i = 0; i < 50; ++i) {
        SceneNode* dot = hero().aimDots[static_cast<size_t>(i)].get();
        // A z of -99 marks a dot that is not in use, so its x means nothing.
        if (dot->position().z != -99) {
            EXPECT_NEAR(dot->position().x, x, 1e-4f) << "dot " << i;
        }
    }
    // Away from the wall is free: the same drag turned outwards keeps its sideways part.
    Vec2 away = Vec2(0.5f, 0.5f) + Vec2(-0.12f, 0.1f) / 1.35f;
    // The finger crosses to the other side of its start without being lifted, to x = 0.5 - 0.12 /
    // 1.35, about 0.41. The arc has to follow the drag as it is now, not as it began.
    for (int i = 0; i < 3; ++i) touch(TouchPhase::Moved, away);
    float farthest = x;
    for (int i = 0; i < 50; ++i) {
        SceneNode* dot = hero().aimDots[static_cast<size_t>(i)].get();
        if (dot->position().z != -99) farthest = std::min(farthest, dot->position().x);
    }
    EXPECT_LT(farthest, x - 1) << "the arc leads away from the wall";
    // release() lifts the finger at lastFinger, which holdAim left at the drag into the wall.
    // Without this line the touch would end there and not where it was last held.
    lastFinger = away;
    release();
    flyToTheEnd();
    EXPECT_LT(heroPos().x, x - 1) << "he jumped off the wall";
}

TEST_F(HeroTest, AtTheTopEdgeOfAWallALevelOrRisingDragMayGoOverIt) {
    block("LowWall", 2.5f, 3.5f, 0, 2.4f);
    hero().node().setPosition({2.5f - hero().playerSize.x, 2.0f, 0});
    // The cling is written by hand, flag, timer, node and collider, because a flight would not end
    // at a chosen height. Here he hangs 0.4 below the wall's top at 2.4.
    hero().wallSliding = true;
    hero().wallStickTimer = 45;
    hero().wallSlideTransform = engine->find("LowWall");
    hero().wallSlideCollider = engine->find("LowWall")->getComponent<Collider2D>();
    run(2);
    ASSERT_TRUE(hero().atTopEdgeOfWall);
    holdAim({0.12f, 0.15f});
    EXPECT_GT(hero().aimDots[10]->position().x, heroPos().x + 0.5f) << "the rightward part is kept";
    release();
    flyToTheEnd();
    run(30);
    EXPECT_GT(heroPos().x, 3.5f) << "over the wall";
    EXPECT_TRUE(hero().onGround);
}

// Clinging near a wall's top, the hand nearer the wall rests on the top edge at the end of an
// arm bent to reach it; out of reach, the arm stretches towards the edge. The hand never leaves
// the end of its forearm, and the forearm never points past the edge.
TEST_F(HeroTest, ClingingBelowAWallsTopTheHandRestsOnTheEdgeAtTheEndOfItsArm) {
    const float top = 2.4f, edge = 2.5f;
    block("LowWall", edge, 3.5f, 0, top);
    SceneNode& shoulder = *hero().arm1L.get();
    SceneNode& elbow = *hero().arm2L.get();
    SceneNode& hand = *hero().handL.get();
    // Both lengths are measured before he is put at the wall, so they serve as the fixed sizes
    // that each bent or stretched pose has to keep.
    const float upper = Vec3::distance(shoulder.position(), elbow.position());
    const float forearm = Vec3::distance(elbow.position(), hand.position());
    // Runs from just below the top to almost a whole unit down. Which of these are within reach is
    // not assumed but worked out below from the measured arm.
    for (float below : {0.05f, 0.3f, 0.6f, 0.95f}) {
        SCOPED_TRACE("hero " + std::to_string(below) + " below the top");
        hero().node().setPosition({edge - hero().playerSize.x, top - below, 0});
        hero().speed = {};
        hero().wallSliding = true;
        hero().wallTouchRight = true;
        hero().wallStickTimer = 45;
        hero().wallSlideTransform = engine->find("LowWall");
        hero().wallSlideCollider = engine->find("LowWall")->getComponent<Collider2D>();
        // One frame only, so the arm is posed while he still hangs where he was put.
        run(1);
        ASSERT_TRUE(hero().atTopEdgeOfWall && hero().wallSliding && !hero().jumping);
        EXPECT_NEAR(Vec3::distance(elbow.position(), hand.position()), forearm, 1e-3f) << "the hand stays on its forearm";
        EXPECT_NEAR(Vec3::distance(shoulder.position(), elbow.position()), upper, 1e-3f);
        // The edge runs along z, so the point on it at the hand's own depth is the one the hand
        // should meet.
        const Vec3 corner(edge, top, hand.position().z);
        const float reach = Vec3::distance(shoulder.position(), corner);
        // The 0.01 keeps an almost straight arm out of this branch, where the hand must lie on the
        // edge.
        if (reach < upper + forearm - 0.01f) {
            EXPECT_NEAR(hand.position().x, edge, 0.01f) << "on the edge";
            EXPECT_NEAR(hand.position().y, top, 0.01f);
        } else {
            EXPECT_LE(hand.position().y, top + 0.01f) << "reaching up towards it";
            const Vec3 along = (corner - shoulder.position()).normalized();
            // A dot product above 0.99 puts the forearm within about 8 degrees of the line from
            // the shoulder to the edge.
            EXPECT_GT(Vec3::dot((hand.position() - elbow.position()).normalized(), along), 0.99f) << "straight at the edge";
        }
        EXPECT_LE(hand.position().y, top + 0.01f) << "the forearm ends at the edge, not above it";
    }
}

TEST_F(HeroTest, ALongHighJumpFlipsTowardsItsLandingSide) {
    // Multiplying x by side mirrors the test: for a jump to the left, an up.x of -0.8 gives 0.8
    // and passes the same check as 0.8 does to the right.
    for (float side : {1.0f, -1.0f}) {
        SCOPED_TRACE(side);
        placeHero({0, 0.76f, 0});
        aimAndRelease({0.1f * side, 0.2f});
        // Makes sure the flight is a long one before a flip is expected of it.
        ASSERT_GE(hero().jumpTimeTotal, 16);
        EXPECT_EQ(hero().jumpDirRight, side > 0);
        bool seenUpsideDown = false;
        bool spunTheRightWay = false;
        flyToTheEnd(400, [&] {
            Vec3 up = hero().node().up();
            // Below -0.5 his up vector has tipped more than 120 degrees from upright, further than
            // any lean would take it.
            if (up.y < -0.5f) seenUpsideDown = true;
            // On the way to upside down, a flip to the right turns the head to the right.
            if (!seenUpsideDown && up.y < 0.3f && up.x * side > 0.5f) spunTheRightWay = true;
        });
        EXPECT_TRUE(seenUpsideDown);
        EXPECT_TRUE(spunTheRightWay);
        run(20);
        EXPECT_NEAR(hero().node().up().y, 1, 1e-4f) << "upright after landing";
    }
}

TEST_F(HeroTest, AShortHopDoesNotFlip) {
    aimAndRelease({0.1f, 0.1f});
    // Checked in every frame of the hop: he may lean, but less than 60 degrees.
    flyToTheEnd(400, [&] { EXPECT_GT(hero().node().up().y, 0.5f); });
}

TEST_F(HeroTest, AMovingLandingTargetIsMetAfterTheFirstThirdOfTheFlight) {
    SceneNode& step = block("Step", 2, 4, 0.5f, 1.5f);
    holdAim({0.1f, 0.2f});
    Vec2 lastDot;
    // The dots run from the hero to the landing, so the last one in use is where the arc meets the
    // step.
    for (auto& dot : hero().aimDots)
        if (dot->position().z != -99) lastDot = {dot->position().x, dot->position().y};
    release();
    // Moved after the release, so the arc still leads to the old place and the flight itself has
    // to make up the 1 to the right.
    step.setPosition(step.position() + Vec3(1, 0, 0));
    flyToTheEnd(400, [&] {
        // Stops a little short of a third, so the frame in which the correction sets in is not
        // held to the plain arc.
        if (hero().jumpValueTotal < 0.3f) {
            int i = hero().curJumpPoint;
            // He flies between the points i - 1 and i, with jumpValue as the fraction covered. The
            // max keeps the index from going below zero at the start, when both are point 0.
            Vec2 p = hero().jumpTrajectory[static_cast<size_t>(std::max(i - 1, 0))];
            Vec2 q = hero().jumpTrajectory[static_cast<size_t>(i)];
            Vec2 onArc = Vec2::lerp(p, q, hero().jumpValue);
            EXPECT_NEAR(heroPos().x, onArc.x, 1e-4f) << "no correction in the first third";
        }
    });
    EXPECT_NEAR(heroPos().x, lastDot.x + 1, 1e-3f);
    EXPECT_NEAR(heroPos().y, 1.5f + hero().playerSize.y, 0.011f);
}

TEST_F(HeroTest, AWoodenObstacleCutsTheFlightShort) {
    // Nothing is in the way while he aims, so the arc itself is clear and the crate has to be met
    // in flight.
    aimAndRelease({0.1f, 0.2f});
    // A crate swung into the path after the arc was aimed.
    block("Crate", 1.5f, 2.0f, 1.2f, 4, 12);
    flyToTheEnd();
    EXPECT_FLOAT_EQ(hero().jumpTimeTotal, 1);
    // He is stopped with his side at the crate's left face, half a width short of 1.5.
    EXPECT_NEAR(heroPos().x, 1.5f - hero().playerSize.x, 0.05f);
    run(120);
    EXPECT_TRUE(hero().onGround) << "falls to the floor";
    EXPECT_LT(heroPos().x, 1.5f);
}

TEST_F(HeroTest, AFloorUnderAnOverhangClampsTheArcAtTheOverhangsEdge) {
    block("Overhang", 1.5f, 6, 0.5f, 1.0f);
    holdAim({0.13f, 0});
    // The gap under the overhang is only 0.5 high. The limit is its left edge at 1.5 less half a
    // width, which keeps him beside the block.
    EXPECT_NEAR(hero().jumpArchXClampPos, 1.5f - hero().playerSize.x, 1e-4f);
    release();
}

TEST_F(HeroTest, TheJumpAnimationFollowsTheHeightOfTheFlight) {
    aimAndRelease({0.1f, 0.2f});
    float maxTime = 0;
    flyToTheEnd(400, [&] {
        float t = hero().theAnimator->getFloat("JumpTime");
        EXPECT_GE(t, 0);
        EXPECT_LE(t, 1);
        maxTime = std::max(maxTime, t);
    });
    // The bounds above would also hold for a value stuck at 0; this shows that it rises almost to
    // 1.
    EXPECT_GT(maxTime, 0.9f);
    EXPECT_FALSE(hero().theAnimator->getBool("jumping"));
}

}  // namespace
}  // namespace ht

namespace ht {
namespace {

using testing::HeroTest;

TEST_F(HeroTest, OnAStickToObjectHeEndsExactlyHalfAHeightAboveTheHitAndHigherAfterABoard) {
    struct Case {
        bool fromBoard;
        float extra;
    };
    for (Case c : {Case{false, 0}, Case{true, 0.25f}}) {
        SCOPED_TRACE(c.fromBoard);
        placeHero({0, 0.76f, 0});
        // The side of a carrier: a wall, yet he ends on top of its hit point.
        SceneNode& carrier = block("Carrier", 2.5f, 3.5f, 0, 6);
        // The tag decides the ending: without it, a hit on this upright side would leave him
        // clinging, as in the wall tests.
        carrier.setTag("PlayerStickTo");
        holdAim({0.1f, 0.2f});
        Vec2 hit;
        for (auto& dot : hero().aimDots)
            if (dot->position().z != -99) hit = {dot->position().x, dot->position().y};
        // Set between aiming and release, so the arc is the same in both rounds and only the end
        // of the flight differs, by 0.25.
        if (c.fromBoard) hero().jumpedFromSkateboard = true;
        release();
        flyToTheEnd();
        EXPECT_NEAR(heroPos().x, hit.x - hero().playerSize.x, 1e-3f);
        EXPECT_NEAR(heroPos().y, hit.y + hero().playerSize.y + c.extra, 0.011f);
        // Both go before the next round: the carrier, so that a second one is not stacked on it,
        // and the cling to a wall that no longer exists.
        engine->destroyImmediate(carrier);
        hero().wallSliding = false;
        run(200);
    }
}

TEST_F(HeroTest, AForcedJumpFollowsTheDotsTheCallerLaidOutWithInputOff) {
    SceneNode& ledge = block("Ledge", 4, 6, 1.0f, 2.0f);
    // A parabola from the hero to the ledge's top, one dot per point.
    Vec3 from = heroPos();
    Vec3 to{5, 2, 0};
    const int points = 20;
    for (int i = 0; i < 50; ++i) {
        SceneNode* dot = hero().aimDots[static_cast<size_t>(i)].get();
        // Dots after the last point are moved to -99, the mark for not in use, so that the path
        // ends at index 20.
        if (i > points) {
            dot->setPosition({-99, -99, -99});
            continue;
        }
        float t = static_cast<float>(i) / points;
        // The added 3 * t * (1 - t) is zero at both ends and 0.75 halfway, so the path starts at
        // the hero, bulges upwards and ends exactly on the ledge's top at (5, 2).
        dot->setPosition({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t + 3 * t * (1 - t), 0});
    }
    hero().TriggerForceJump(&ledge);
    run(1);
    EXPECT_TRUE(hero().jumping);
    EXPECT_FALSE(hero().allowPlayerInput);
    EXPECT_TRUE(hero().blackbars->activeSelf());
    flyToTheEnd();
    EXPECT_NEAR(heroPos().x, 5, 1e-3f);
    // The last dot lies on the ledge's surface, yet he ends half a height above it, so a forced
    // jump gets the same landing correction as an aimed one.
    EXPECT_NEAR(heroPos().y, 2 + hero().playerSize.y, 0.011f);
    EXPECT_FALSE(hero().allowPlayerInput) << "giving input back is the caller's business";
}

}  // namespace
}  // namespace ht
