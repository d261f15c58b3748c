// The hero on his feet, played on the rig scene: floor, ceiling and walls, clinging to a wall,
// braking, landing sounds and camera kicks, facing, and the guard against moving through walls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "camera/camera_script.hpp"
#include "core/root_script.hpp"
#include "platform/animation.hpp"
#include "platform/audio.hpp"
#include "player/player_script.hpp"
#include "support/game_fixture.hpp"

namespace ht {
namespace {

using testing::GameTest;

// The rig: a floor with its top at y = 0 from x = −20 to 20, and walls facing the middle at
// x = ±11.5 from y = −0.5 to 8.5.
constexpr float kRightWallFace = 11.5f;
constexpr float kLeftWallFace = -11.5f;
// Both halves are distances from the pivot. A wall nearer than 0.37 pushes him out to 0.37, and a
// ceiling nearer than 0.76 pushes him down to 0.76. On a floor he comes to rest at 0.75, which is
// 0.01 inside his half height.
constexpr float kHalfWidth = 0.37f;
constexpr float kHalfHeight = 0.76f;

/// What one frame of easing with factor 0.3 covers of the remaining way.
float easedShare() { return 1 - std::exp(-0.3f * RootScript::timescale); }

// Each test places the hero by hand, sets the few fields it is about, runs a counted number of
// frames and compares the result with numbers worked out from the per-frame rules. Tests that loop
// over cases reuse the same hero, so the placing helpers have to wipe what the case before left on
// him.
class HeroGroundTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        loadRig();
        // The hero's first two frames run without gravity or movement, so they are spent here and
        // not in a test.
        run(2);
        hero = PlayerScript::playerScriptInstance.get();
        ASSERT_NE(hero, nullptr);
        // Expected steps such as 0.01 of gravity per frame are written for a timescale of 1 and
        // would be off at another one.
        ASSERT_NEAR(RootScript::timescale, 1, 1e-5f);
    }

    /// Puts the hero at pos at rest in the air, with no contact remembered from before.
    void placeHero(Vec3 pos) {
        // Facing, jumpTimeTotal, the highest and lowest trajectory points, and the wall-slide
        // transform and collider are not reset here. A test that depends on one of them has to set
        // it after this call.
        hero->node().setPosition(pos);
        hero->speed = Vec2(0, 0);
        hero->targetXSpeed = 0;
        hero->onGround = hero->onFlatGround = hero->longerGroundCheck = false;
        hero->wallSliding = hero->wallTouchLeft = hero->wallTouchRight = false;
        hero->wallStickTimer = 0;
        hero->jumpingDoOnce2 = hero->isSliding = hero->jumping = false;
        hero->groundTransform = nullptr;
    }
    /// Puts the hero standing on the rig's floor at x.
    void standHero(float x) {
        // 0.75 is the height at which he settles. onGround is set by hand as well, so that the
        // next frame finds him already standing and does not count as a landing.
        placeHero(Vec3(x, kHalfHeight - 0.01f, 0));
        hero->onGround = true;
    }
    /// Puts the hero in the air beside the wall on side (+1 right, −1 left), gap from his pivot.
    void besideWall(float side, float gap, float y) {
        // The gap is measured towards the middle of the rig: 0.4 puts him at x = 11.1 on the right
        // and at x = -11.1 on the left.
        placeHero(Vec3((side > 0 ? kRightWallFace : kLeftWallFace) - side * gap, y, 0));
    }
    float gapToWall(float side) const {
        // The reverse of besideWall: the result is positive on the inner side of either wall. At x
        // = -11.1 with side -1 it is -1 * (-11.5 + 11.1) = 0.4.
        return side * ((side > 0 ? kRightWallFace : kLeftWallFace) - heroPos().x);
    }

    // The node's scale gives the box its size, so center {0, 6} with size {4, 1} has its underside
    // at y = 5.5. The scene owns the box, and it stays there until a test destroys it, which
    // matters when the next case uses the same spot.
    SceneNode& placeBox(const std::string& name, Vec2 center, Vec2 size, int layer = 8) {
        SceneNode& box = engine->activeScene().createRoot(name);
        box.setLayer(layer);
        box.setPosition(Vec3(center, 0));
        box.setLocalScale(Vec3(size.x, size.y, 1));
        box.addComponent<BoxCollider2D>();
        return box;
    }

    Vec3 heroPos() const { return hero->node().position(); }
    CameraScript& camera() { return *hero->cameraScript.get(); }
    /// The camera keeps still, so that its springs and shake only add up what it is given.
    void freezeCamera() {
        ASSERT_TRUE(hero->cameraScript);
        // Disabled, the camera no longer works off its kicks and shake, so the difference between
        // two readings is exactly what the hero added in between.
        camera().setEnabled(false);
    }

    // Not owned: it points into the loaded scene and is fetched anew in every SetUp.
    PlayerScript* hero = nullptr;
};

// --- Floor and ceiling ----------------------------------------------------------------------------

TEST_F(HeroGroundTest, StandingOnAFloorSettlesJustInsideHalfHeight) {
    struct Case {
        const char* name;
        float startHeight;
        float heightAfterOneFrame;  // the first frame's gravity moves him 0.01 down first
    };
    // One frame first applies gravity, then lifts him to at least half of 0.76, then eases him
    // towards 0.75 by about 0.259 of the way. From 0.70 he drops to 0.69 and ends near 0.7055.
    // From 0.30 he drops to 0.29, is put at 0.38 and ends near 0.476. From 0.76 he drops to 0.75
    // and is already there.
    const Case cases[] = {
        {"sunk a little", 0.70f, 0.69f + (0.75f - 0.69f) * easedShare()},
        {"sunk more than halfway: out to half height at once", 0.30f, 0.38f + (0.75f - 0.38f) * easedShare()},
        {"just within reach", 0.76f, 0.75f},
    };
    SceneNode* floor = engine->find("Floor");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        placeHero(Vec3(0, c.startHeight, 0));
        run(1);
        EXPECT_NEAR(heroPos().y, c.heightAfterOneFrame, 1e-5f);
        EXPECT_TRUE(hero->onGround);
        run(90);
        EXPECT_NEAR(heroPos().y, kHalfHeight - 0.01f, 1e-4f);
        EXPECT_NEAR(heroPos().x, 0, 1e-6f);
        EXPECT_TRUE(hero->onGround);
        EXPECT_TRUE(hero->onFlatGround);
        EXPECT_TRUE(hero->longerGroundCheck);
        EXPECT_EQ(hero->groundTransform.get(), floor);
        EXPECT_EQ(hero->speed.y, 0);
        // The landing frame and the 90 after it add up to about 91.
        EXPECT_GT(hero->onGroundTimer, 90);
    }
}

// The feet reach 0.76 down and the longer check 0.86. After the frame's 0.01 of falling, 0.79 is
// within the longer reach only, 0.94 is beyond both and 0.69 is within both. Only real ground
// contact stops the fall; the longer check leaves the speed alone.
TEST_F(HeroGroundTest, GroundJustBelowHisReachOnlyCountsForTheLongerCheck) {
    struct Case {
        float startHeight;
        bool onGround, longerGroundCheck;
        float speedY;
    };
    const Case cases[] = {
        {0.80f, false, true, -0.01f},  // floor 0.79 below: within half height + 0.1, gravity goes on
        {0.95f, false, false, -0.01f},  // out of reach
        {0.70f, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startHeight);
        placeHero(Vec3(0, c.startHeight, 0));
        run(1);
        EXPECT_EQ(hero->onGround, c.onGround);
        EXPECT_EQ(hero->longerGroundCheck, c.longerGroundCheck);
        EXPECT_NEAR(hero->speed.y, c.speedY, 1e-6f);
        // The timer has counted just this one frame if he stands, and is 0 in the air.
        EXPECT_EQ(hero->onGroundTimer, c.onGround ? RootScript::timescale : 0);
    }
}

TEST_F(HeroGroundTest, ACeilingStopsTheRiseAndPushesHimDownBelowIt) {
    placeBox("Ceiling", {0, 6}, {4, 1});  // underside at y = 5.5
    struct Case {
        const char* name;
        float startGap;  // ceiling above the pivot before the frame; he rises 0.29 in it
        float heightAfterOneFrame;
        float speedY;
    };
    // Gravity turns the speed of 0.3 into a rise of 0.29. With a gap of 0.79 he gets to 5.0 and
    // eases towards 4.74, which is 0.76 below the ceiling. With 0.50 he gets to 5.29, is first put
    // at 5.12, half of 0.76 below it, and eases from there. With 1.10 the gap left is 0.81, so
    // nothing stops him.
    const Case cases[] = {
        {"within half height", 0.79f, 5.0f + (4.74f - 5.0f) * easedShare(), 0},
        {"more than halfway in: out at once", 0.50f, 5.12f + (4.74f - 5.12f) * easedShare(), 0},
        {"out of reach", 1.10f, 5.5f - 0.81f, 0.29f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        placeHero(Vec3(0, 5.5f - c.startGap, 0));
        hero->speed.y = 0.3f;
        run(1);
        EXPECT_NEAR(heroPos().y, c.heightAfterOneFrame, 1e-5f);
        EXPECT_NEAR(hero->speed.y, c.speedY, 1e-6f);
        EXPECT_FALSE(hero->onGround);
    }
}

// --- Walls ---------------------------------------------------------------------------------------------

TEST_F(HeroGroundTest, WallsPushHimOutOnlyWhenInsideHisBody) {
    struct Case {
        const char* name;
        float gap;  // from the pivot to the wall after this frame's move
        bool touches, pushes;
        float gapAfterOneFrame;
    };
    // Touching reaches further than pushing: at 0.42 the wall is noticed but he is neither moved
    // nor stopped. At 0.30 he is eased out to about 0.318. At 0.10 he is first put at 0.185, half
    // of 0.37, and then eased to about 0.233.
    const Case cases[] = {
        {"0.05 beyond the body: touch only", 0.42f, true, false, 0.42f},
        {"inside the body", 0.30f, true, true, 0.30f + (0.37f - 0.30f) * easedShare()},
        {"more than halfway in: out at once", 0.10f, true, true, 0.185f + (0.37f - 0.185f) * easedShare()},
        {"out of reach", 0.50f, false, false, 0.50f},
    };
    for (float side : {1.0f, -1.0f}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (side > 0 ? ", right" : ", left"));
            // He starts 0.02 further out because he moves 0.02 towards the wall first; the check
            // then sees exactly c.gap.
            besideWall(side, c.gap + 0.02f, 4);
            hero->speed.x = side * 0.02f;  // moving towards the wall
            // The target has the same sign on both sides, so at the left wall it points away from
            // the wall. A push clears it there too.
            hero->targetXSpeed = 0.05f;
            run(1);
            EXPECT_NEAR(gapToWall(side), c.gapAfterOneFrame, 1e-5f);
            EXPECT_EQ(hero->wallTouchRight, c.touches && side > 0);
            EXPECT_EQ(hero->wallTouchLeft, c.touches && side < 0);
            EXPECT_EQ(hero->speed.x, c.pushes ? 0 : side * 0.02f);
            EXPECT_EQ(hero->targetXSpeed, c.pushes ? 0 : 0.05f);
        }
    }
}

TEST_F(HeroGroundTest, APushedOutHeroSettlesHalfAWidthFromTheWall) {
    for (float side : {1.0f, -1.0f}) {
        SCOPED_TRACE(side);
        besideWall(side, 0.1f, 4);
        // Falling from y = 4 takes about 25 frames, so 40 cover both the easing and the landing.
        // The wall still counts as touched at the end because 0.37 is within the touch reach.
        run(40);
        EXPECT_NEAR(gapToWall(side), kHalfWidth, 1e-4f);
        EXPECT_EQ(side > 0 ? hero->wallTouchRight : hero->wallTouchLeft, true);
        EXPECT_TRUE(hero->onGround) << "he fell to the floor meanwhile";
    }
}

TEST_F(HeroGroundTest, OnAWallHeHoldsStillForTheClingThenSlidesSlowly) {
    // A gap of 0.40 touches the wall without being inside his body, so no push interferes with the
    // numbers.
    besideWall(1, 0.40f, 5);
    hero->wallSliding = true;
    hero->wallStickTimer = 45;
    // While the cling timer runs there is no gravity at all, so speed and height are compared
    // exactly and not within a tolerance.
    for (int frame = 1; frame <= 45; ++frame) {
        run(1);
        SCOPED_TRACE(frame);
        ASSERT_EQ(hero->speed.y, 0);
        ASSERT_EQ(heroPos().y, 5);
        ASSERT_TRUE(hero->wallSliding);
    }
    // After the cling each frame adds only 0.001 of speed, a tenth of normal gravity: 0.03 after
    // these 30 frames.
    for (int frame = 1; frame <= 30; ++frame) {
        run(1);
        SCOPED_TRACE(frame);
        ASSERT_NEAR(hero->speed.y, -0.001f * frame, 1e-5f);
        ASSERT_TRUE(hero->wallSliding);
        ASSERT_TRUE(hero->wallTouchRight);
    }
    EXPECT_LT(heroPos().y, 5);
}

TEST_F(HeroGroundTest, SlidingDownAWallStaysBetweenAFifthAndNothing) {
    struct Case {
        float speedY, speedYAfter;
    };
    // The wall's 0.001 is taken off first and the result is then held between -0.2 and 0. So -0.1
    // becomes -0.101, while -0.5 is cut to -0.2 and a rise of 0.3 is cut to 0. besideWall leaves
    // the cling timer at 0, so the slide starts at once.
    const Case cases[] = {{-0.5f, -0.2f}, {-0.1f, -0.101f}, {0, -0.001f}, {0.3f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speedY);
        besideWall(1, 0.40f, 5);
        hero->wallSliding = true;
        hero->speed.y = c.speedY;
        run(1);
        EXPECT_NEAR(hero->speed.y, c.speedYAfter, 1e-6f);
    }
}

TEST_F(HeroGroundTest, WallSlidingEndsOffTheWallAndNearTheGround) {
    struct Case {
        const char* name;
        Vec3 pos;
        bool stillSliding;
    };
    // The third case is the subtle one: at 0.80 his feet do not reach the floor yet, but the
    // longer check of 0.86 does, and that is enough to end the slide.
    const Case cases[] = {
        {"on the wall in the air", {kRightWallFace - 0.4f, 5, 0}, true},
        {"away from every wall", {0, 5, 0}, false},
        {"on the wall just above the floor", {kRightWallFace - 0.4f, 0.80f, 0}, false},
        {"on the wall standing on the floor", {kRightWallFace - 0.4f, 0.74f, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        placeHero(c.pos);
        hero->wallSliding = true;
        run(1);
        EXPECT_EQ(hero->wallSliding, c.stillSliding);
    }
}

TEST_F(HeroGroundTest, AtTheTopEdgeOfAWallOnlyWithRoomAboveIt) {
    SceneNode* wall = engine->find("WallR");  // top at y = 8.5
    ASSERT_NE(wall, nullptr);
    struct Case {
        const char* name;
        bool wallKnown;
        float heroY;
        bool blockOnTop;
        bool before, after;
    };
    // The top is at 8.5, so he is 0.5 below it at 8.0 and 1.5 below it at 7.0. Where the wall is
    // known, the flag starts at the opposite of the expected value and has to be written to pass.
    // Without a wall it starts at the expected value and has to be left alone.
    const Case cases[] = {
        {"within a unit of the top, room above", true, 8.0f, false, false, true},
        {"more than a unit below the top", true, 7.0f, false, true, false},
        {"something stands on the wall", true, 8.0f, true, true, false},
        {"no wall: the flag is kept (set)", false, 8.0f, false, true, true},
        {"no wall: the flag is kept (clear)", false, 8.0f, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The block covers x from 11.5 to 12.5 and y from 8.5 to 9.5, so it stands right on the
        // wall's top edge.
        SceneNode* block = c.blockOnTop ? &placeBox("Block", {12, 9}, {1, 1}) : nullptr;
        besideWall(1, 0.4f, c.heroY);
        hero->wallSliding = true;
        // The cling keeps him at the chosen height during the frame.
        hero->wallStickTimer = 100;
        hero->wallSlideTransform = c.wallKnown ? wall : nullptr;
        hero->wallSlideCollider = c.wallKnown ? wall->getComponent<Collider2D>() : nullptr;
        hero->atTopEdgeOfWall = c.before;
        run(1);
        EXPECT_EQ(hero->atTopEdgeOfWall, c.after);
        // Left in place, the block would still stand on the wall in the next case.
        if (block) engine->destroyImmediate(*block);
    }
}

// --- Running and landing --------------------------------------------------------------------------

TEST_F(HeroGroundTest, AfterALandingTheRunSpeedEasesToItsTarget) {
    struct Case {
        float targetXSpeed, factor;
    };
    // Stopping is ten times as quick as changing to another speed. From 0.2, one frame towards 0
    // leaves about 0.148, and one frame towards 0.1 leaves about 0.197.
    const Case cases[] = {{0, 0.3f}, {0.1f, 0.03f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.targetXSpeed);
        // From x = -10 the fall and the 60 frames of braking stay well clear of the right wall,
        // which would zero his speed.
        placeHero(Vec3(-10, 2, 0));
        hero->speed.x = 0.2f;
        hero->targetXSpeed = c.targetXSpeed;
        int frames = 0;
        while (!hero->onGround && frames++ < 60) {
            run(1);
            // This covers the landing frame as well: braking begins in the frame after it.
            ASSERT_EQ(hero->speed.x, 0.2f) << "no braking in the air";
        }
        ASSERT_TRUE(hero->onGround);
        float expected = 0.2f;
        for (int frame = 1; frame <= 60; ++frame) {
            run(1);
            expected = c.targetXSpeed + (expected - c.targetXSpeed) * std::exp(-c.factor * RootScript::timescale);
            ASSERT_NEAR(hero->speed.x, expected, 1e-6f) << frame;
        }
        // Only the quick factor gets there in 60 frames. At 0.03 the other case is still about
        // 0.0165 above its target.
        if (c.targetXSpeed == 0) {
            EXPECT_LT(hero->speed.x, 1e-6f);
        }
    }
}

TEST_F(HeroGroundTest, ALandingPlaysTheSoundOfTheFloorOnce) {
    // A source of its own and made-up clip names let the test tell from the clip alone which list
    // the sound came from.
    AudioSource& landing = hero->node().addComponent<AudioSource>();
    hero->landingAudioSource = &landing;
    hero->landingAudioGeneric = {"landGeneric"};
    hero->landingAudioWood = {"landWoodA", "landWoodB"};
    hero->landingAudioFence = {"landFence"};
    struct Case {
        int layer;
        std::vector<std::string> clips;
    };
    // The layer of the ground picks the list: 12 is wood, 14 is fence and 8 gets the generic
    // sounds. Either wood clip is accepted.
    const Case cases[] = {{8, {"landGeneric"}}, {12, {"landWoodA", "landWoodB"}}, {14, {"landFence"}}};
    float x = -15;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        // The box tops are at 0.5, above the rig's floor, so he lands on the box and its layer
        // counts. The boxes are 3 wide and 5 apart, so they can all stay.
        placeBox("Landing", {x, 0.25f}, {3, 0.5f}, c.layer);
        placeHero(Vec3(x, 2, 0));
        x += 5;
        unsigned playsBefore = landing.playCount();
        for (int i = 0; i < 60 && !hero->onGround; ++i) run(1);
        ASSERT_TRUE(hero->onGround);
        EXPECT_EQ(landing.playCount(), playsBefore + 1);
        EXPECT_NE(std::find(c.clips.begin(), c.clips.end(), landing.clip), c.clips.end()) << landing.clip;
        EXPECT_GE(landing.pitch, 0.8f);
        EXPECT_LE(landing.pitch, 1.1f);
        EXPECT_GE(landing.volume, 0.8f);
        EXPECT_LE(landing.volume, 1.0f);
        run(30);
        EXPECT_EQ(landing.playCount(), playsBefore + 1) << "standing on is no landing";
    }
}

TEST_F(HeroGroundTest, OnlyTheEndOfALongMoveShakesTheScreen) {
    freezeCamera();
    // The limit itself does not count: 11 shakes and 10 does not.
    for (float segments : {11.0f, 10.0f}) {
        SCOPED_TRACE(segments);
        placeHero(Vec3(0, 2, 0));
        hero->speed.x = 0.01f;
        hero->jumpTimeTotal = segments;
        float shakeBefore = camera().screenshakeAmount;
        Vec3 kickBefore = camera().kickbackSpeed;
        float fallSpeed = 0;
        for (int i = 0; i < 60 && !hero->onGround; ++i) {
            // Landing sets his vertical speed to 0, so the speed of impact is worked out before
            // each frame, including the gravity that frame will add.
            fallSpeed = hero->speed.y - 0.01f * RootScript::timescale;
            run(1);
        }
        ASSERT_TRUE(hero->onGround);
        // A soft landing would make the comparisons below prove little.
        ASSERT_LT(fallSpeed, -0.1f);
        if (segments > 10) {
            EXPECT_NEAR(camera().screenshakeAmount - shakeBefore, -fallSpeed, 1e-5f);
            Vec3 kick = camera().kickbackSpeed - kickBefore;  // plus at most 0.025 of jitter
            EXPECT_NEAR(kick.x, 0.01f, 0.0251f);
            EXPECT_NEAR(kick.y, fallSpeed, 0.0251f);
        } else {
            // Without a kick there is no jitter either, so both values must be exactly unchanged.
            EXPECT_EQ(camera().screenshakeAmount, shakeBefore);
            EXPECT_EQ(camera().kickbackSpeed, kickBefore);
        }
    }
}

TEST_F(HeroGroundTest, TheCameraKicksOnceAtTheEndOfEachMove) {
    freezeCamera();
    struct Case {
        const char* name;
        bool onWall, slide;
        Vec3 kick, softKick;  // each give or take 0.025 of jitter
    };
    // The first arc runs from 10 down to -30, hence 40 high. On the wall the kick goes sideways
    // only, to the right, while he is eased to the left. A slide ends without a kick and without
    // jitter.
    const Case cases[] = {
        {"landing from an arc 40 high", false, false, {0, -0.1f, 0}, {0, -0.3f, 0}},
        {"on a wall, pushed off it to the left", true, false, {0.01f, 0, 0}, {0.025f, 0, 0}},
        {"the end of a slide", false, true, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.onWall) {
            besideWall(1, 0.3f, 5);  // inside his body: eased out to the left this frame
            hero->wallSliding = true;
            hero->wallStickTimer = 100;
        } else {
            standHero(0);
        }
        hero->isSliding = c.slide;
        // This flag marks a move whose end has not been handled yet. The frame in which he touches
        // down or holds on to a wall uses it up, which is why the second frame below adds nothing.
        hero->jumpingDoOnce2 = true;
        hero->jumpTrajectoryHighestPoint = 10;
        hero->jumpTrajectoryLowestPoint = -30;
        Vec3 kickBefore = camera().kickbackSpeed, softBefore = camera().kickbackSoftSpeed;
        run(1);
        Vec3 kick = camera().kickbackSpeed - kickBefore, soft = camera().kickbackSoftSpeed - softBefore;
        const float jitter = c.slide ? 0 : 0.0251f;
        EXPECT_NEAR(kick.x, c.kick.x, jitter);
        EXPECT_NEAR(kick.y, c.kick.y, jitter);
        EXPECT_NEAR(soft.x, c.softKick.x, jitter);
        EXPECT_NEAR(soft.y, c.softKick.y, jitter);
        EXPECT_FALSE(hero->jumpingDoOnce2);
        EXPECT_FALSE(hero->isSliding);
        // The highest point restarts far below and the lowest far above any height in the level,
        // so that the first height of the next move replaces both.
        EXPECT_EQ(hero->jumpTrajectoryHighestPoint, -999);
        EXPECT_EQ(hero->jumpTrajectoryLowestPoint, 999);

        kickBefore = camera().kickbackSpeed;
        softBefore = camera().kickbackSoftSpeed;
        run(1);
        EXPECT_EQ(camera().kickbackSpeed, kickBefore) << "once per move";
        EXPECT_EQ(camera().kickbackSoftSpeed, softBefore);
    }
}

TEST_F(HeroGroundTest, ACarrierHoldsHimAtItsStickPoint) {
    standHero(0);
    hero->isStickingToObject = true;
    hero->stickPos = Vec3(3, 4, 0);
    // Speed and landing offset are set only to show that neither moves him away from the stick
    // point.
    hero->speed = Vec2(0.1f, 0.1f);
    hero->landOffset = Vec2(1, 1);
    run(1);
    EXPECT_EQ(heroPos(), Vec3(3, 4, 0));
    EXPECT_EQ(hero->landOffset, Vec2(0, 0));
    EXPECT_TRUE(hero->theAnimator->getBool("onGround")) << "carried counts as standing for the animation";
}

TEST_F(HeroGroundTest, OnABoardOnlyTheCeilingIsChecked) {
    // standHero has set onGround, so finding it false afterwards shows that the frame cleared it
    // although the floor is right below him.
    standHero(0);
    hero->isSkateboarding = true;
    run(1);
    EXPECT_FALSE(hero->onGround);
    EXPECT_FALSE(hero->longerGroundCheck);
}

// --- Facing -------------------------------------------------------------------------------------------------

TEST_F(HeroGroundTest, RunningTurnsTheModelThirtyDegreesTowardsTheRun) {
    ASSERT_TRUE(hero->theVisuals && hero->theAnimator);
    for (float dir : {1.0f, -1.0f}) {
        SCOPED_TRACE(dir);
        standHero(0);
        hero->targetXSpeed = dir * 0.05f;
        run(60);
        EXPECT_EQ(hero->targetFaceDir, dir);
        EXPECT_NEAR(hero->faceDir, dir, 1e-3f);
        // A yaw of 180 is the straight pose: running right turns him to 150 and running left to
        // 210.
        EXPECT_LT(Quat::angle(hero->theVisuals->localRotation(), Quat::angleAxis(180 - dir * 30, Vec3::up())), 0.5f);
        EXPECT_TRUE(hero->theAnimator->getBool("onGround"));
        EXPECT_FALSE(hero->theAnimator->getBool("wallSliding"));
        EXPECT_FLOAT_EQ(hero->theAnimator->getFloat("FaceDir"), hero->faceDir);
    }
}

TEST_F(HeroGroundTest, OnAWallHeFacesAwayAndTheModelDoesNotTurn) {
    ASSERT_TRUE(hero->theVisuals && hero->theAnimator);
    for (float side : {1.0f, -1.0f}) {
        SCOPED_TRACE(side);
        besideWall(side, 0.4f, 5);  // touching, not pushed: he does not move sideways
        hero->wallSliding = true;
        hero->wallStickTimer = 1000;
        // He and the model start turned towards the wall, so both have to change during the test:
        // the facing to the other side, the model back to 180.
        hero->targetFaceDir = hero->faceDir = side;  // facing the wall when he hit it
        hero->theVisuals->setLocalRotation(Quat::angleAxis(180 - side * 30, Vec3::up()));
        run(60);
        EXPECT_EQ(hero->targetFaceDir, -side);
        EXPECT_NEAR(hero->faceDir, -side, 1e-3f);
        EXPECT_LT(Quat::angle(hero->theVisuals->localRotation(), Quat::angleAxis(180, Vec3::up())), 0.5f);
        EXPECT_TRUE(hero->theAnimator->getBool("wallSliding"));
        EXPECT_FALSE(hero->theAnimator->getBool("onGround"));
        EXPECT_FLOAT_EQ(hero->theAnimator->getFloat("FaceDir"), hero->faceDir);
    }
}

// --- Moving through walls -------------------------------------------------------------------------------

TEST_F(HeroGroundTest, AMoveThroughLevelGeometryIsTakenBack) {
    struct Case {
        int layer;
        bool takenBack;
    };
    // In one frame he goes from x = 0 to 1, right across a box that covers only 0.30 to 0.40, so a
    // check at the end position alone would miss it. Layers 8, 12 and 14 stop such a move and 16
    // lets it pass.
    const Case cases[] = {{8, true}, {12, true}, {14, true}, {16, false}};
    float y = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        SceneNode& thin = placeBox("Thin", {0.35f, y}, {0.1f, 1}, c.layer);
        placeHero(Vec3(0, y, 0));
        hero->speed = Vec2(1, 0);
        run(1);
        if (c.takenBack) {
            // The whole move is undone, the 0.01 of falling included, and what remains of the
            // speed is half: 1 becomes 0.5 and -0.01 becomes -0.005.
            EXPECT_EQ(heroPos(), Vec3(0, y, 0));
            EXPECT_NEAR(hero->speed.x, 0.5f, 1e-6f);
            EXPECT_NEAR(hero->speed.y, -0.005f, 1e-6f);
        } else {
            EXPECT_NEAR(heroPos().x, 1, 1e-5f);
            EXPECT_EQ(hero->speed.x, 1);
        }
        // The next case puts its own box at the same place.
        engine->destroyImmediate(thin);
    }
}

TEST_F(HeroGroundTest, TheEndOfTheFrameClearsWhatConveyorsAndRailsRenew) {
    standHero(0);
    // Both flags last for a single frame, so whatever wants them to hold has to set them again in
    // every frame.
    hero->dontAllowRolling = true;
    hero->isRailGrinding = true;
    run(1);
    EXPECT_FALSE(hero->dontAllowRolling);
    EXPECT_FALSE(hero->isRailGrinding);
}

}  // namespace
}  // namespace ht
