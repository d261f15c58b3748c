// The traversal devices with the hero on them, in the traversal scene: recorded drags onto a
// rope, a zipline, a rail, a board and a table, and the body's pose in flight.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "level/conveyor_script.hpp"
#include "level/grind_rail_script.hpp"
#include "level/roll_table_script.hpp"
#include "level/rope_script.hpp"
#include "level/skateboard_script.hpp"
#include "level/zipline_script.hpp"
#include "platform/audio.hpp"
#include "platform/headless/input_script.hpp"
#include "player/hero_fixture.hpp"

namespace ht::testing {
namespace {

/// The signed turn of a bone about its own vertical axis away from its pose at rest.
float turnAboutVertical(Quat rest, Quat now) {
    // The turn is measured in the resting pose's own frame, so a bone that rests at a slant still
    // reads 0 until something moves it.
    Quat q = rest.inverse() * now;
    // Keeps only the part about y and drops any tilt about x or z. A pure turn of -45 degrees has
    // y = -0.383 and w = 0.924; atan2 gives -22.5 degrees, doubled to -45.
    return 2 * std::atan2(q.y, q.w) * mathf::kRadToDeg;
}

// Tests reach a device in one of three ways: by replaying the recorded crossing up to a known
// frame, by placing the hero and dragging a jump, or by writing the state of a landing straight
// into his fields. The last skips the flight and tries the device alone.
class TraversalTest : public HeroTest {
protected:
    std::string scenePath() const override { return fixturePath("traversal.json"); }

    /// Plays the recorded crossing from a fresh start up to and including frame.
    void replayCrossingTo(long frame) {
        // The assignment destroys the old engine once the new one stands. The class fields are
        // reset after that and before the scene loads, so the replay starts from frame 1 with
        // nothing carried over. References into the old scene are dead from here on: fetch devices
        // after the replay, not before.
        engine = std::make_unique<Engine>();
        RootScript::ResetClassFields();
        engine->loadSceneFileNow(scenePath());
        std::string error;
        ASSERT_TRUE(crossing_.load(std::string(HT_TEST_DIR) + "/inputs/traversal_cross.txt", error)) << error;
        // Recorded frames count from 1 and each frame's touches go in before its step. Frame 0
        // therefore loads without playing, and a test that plays on must apply frame + 1 next.
        for (long f = 1; f <= frame; ++f) {
            crossing_.apply(f, engine->screen().width(), engine->screen().height(), engine->input());
            engine->step(1.0f / 60.0f);
        }
    }
    template <class T>
    T& device(const char* path) {
        SceneNode* n = engine->find(path);
        // EXPECT, because a fatal ASSERT needs a function that returns void and this one returns
        // the component.
        EXPECT_NE(n, nullptr) << path;
        return *n->getComponent<T>();
    }
    SkateboardScript& board() { return device<SkateboardScript>("Skateboard"); }
    /// Runs frames until the hero rides the board (at most maxFrames).
    bool rideUntilOnBoard(int maxFrames) {
        // Landing on the board only makes him stick to it; isSkateboarding follows when the board
        // has had a frame of its own, hence the wait. No frame is run if he already rides.
        for (int i = 0; i < maxFrames && !hero().isSkateboarding; ++i) noTouch();
        return hero().isSkateboarding;
    }

    // A member, so that a test can go on feeding the recording after replayCrossingTo returns.
    InputScript crossing_;
};

// --- The whole scene -----------------------------------------------------------------------------

TEST_F(TraversalTest, TheRecordedCrossingUsesEveryDeviceInTurnAndReachesTheEnd) {
    // Loads the scene and the recording without playing a frame, so the loop below sees the
    // crossing from frame 1.
    replayCrossingTo(0);
    std::vector<std::string> used;
    // Notes changes only: a hundred frames on one device make one entry, while coming back to it
    // after another makes a second.
    auto note = [&used](const std::string& device) {
        if (used.empty() || used.back() != device) used.push_back(device);
    };
    for (long f = 1; f <= 1300; ++f) {
        crossing_.apply(f, engine->screen().width(), engine->screen().height(), engine->input());
        engine->step(1.0f / 60.0f);
        PlayerScript& h = hero();
        // Climbs to the topmost parent, so that Rope/Line1 and Rope/Line2 both count as "Rope". A
        // null node gives an empty name.
        auto rootName = [](SceneNode* n) {
            while (n && n->parent()) n = n->parent();
            return n ? n->name() : std::string();
        };
        // A hold counts first, then a device he sticks to, but not in mid-jump. The conveyor is
        // plain ground to him, so it is known by the name of what he stands on.
        if (h.isSwinging) note(rootName(h.swingTransform.get()));
        else if (h.isStickingToObject && !h.jumping) note(rootName(h.stickTransform.get()));
        else if (h.onGround && h.groundTransform && h.groundTransform->name() == "Conveyor") note("Conveyor");
    }
    // The board appears twice because he grinds the rail with it and rides on afterwards.
    const std::vector<std::string> expected = {"Rope", "Zipline", "Conveyor", "Skateboard", "GrindRail", "Skateboard", "RollTable"};
    EXPECT_EQ(used, expected);
    EXPECT_TRUE(hero().onGround);
    EXPECT_GT(heroPos().x, 66) << "at the far end";
}

// --- Ropes -------------------------------------------------------------------------------------

TEST_F(TraversalTest, AJumpOntoARopeHangsHimBelowTheAimedPointAndSwingsWithTheLastSegmentsSpeed) {
    placeHero({3.5f, 0.76f, 0});
    aimAndRelease({0.09f, 0.245f});
    ASSERT_TRUE(hero().jumping);
    flyToTheEnd();
    ASSERT_TRUE(hero().isSwinging);
    EXPECT_TRUE(hero().swingTransform.get() == engine->find("Rope/Line1") || hero().swingTransform.get() == engine->find("Rope/Line2"));
    // The index of the arc's end point. The speed below comes from points last - 1 and last - 2,
    // so the arc must have at least three points.
    const int last = hero().finalJumpTrajectoryNr;
    const Vec2 aimed = hero().jumpTrajectory[static_cast<size_t>(last)];
    const float lastSegmentX = (hero().jumpTrajectory[static_cast<size_t>(last - 1)] - hero().jumpTrajectory[static_cast<size_t>(last - 2)]).x;
    // The grip is exactly the arc's end, while his body hangs 0.65 below it; the two checks that
    // follow are therefore made against different heights.
    EXPECT_EQ(hero().swingPos, Vec3(aimed, 0)) << "he holds on where the arc met the rope";
    // The frame the flight ended in has also moved him by one frame of his new speed.
    EXPECT_NEAR(heroPos().y, aimed.y - 0.65f, 0.03f);
    EXPECT_NEAR(heroPos().x, aimed.x + hero().speed.x, 0.05f);
    EXPECT_NEAR(hero().speed.x, lastSegmentX, std::fabs(lastSegmentX) * 0.02f);

    // The rope takes him over in its own update, so its fields are read one frame after the catch.
    noTouch();
    RopeScript& rope = device<RopeScript>("Rope");
    EXPECT_TRUE(rope.swingDoOnce);
    // The rope takes six tenths of his speed: 0.3 per frame becomes a swingSpeed of 0.18, and
    // dividing by 0.6 brings it back for the comparison, within 5 %.
    EXPECT_NEAR(rope.swingSpeed / 0.6f, lastSegmentX, std::fabs(lastSegmentX) * 0.05f) << "the rope swings on with his speed";
    EXPECT_EQ(hero().targetSwingFaceDir, 1);
}

// Swinging low over a roll table, his feet brush it: only a board may be mounted while he hangs
// on, or the table would take him along and the rope would pull him up with it into the sky.
TEST_F(TraversalTest, SwingingOverARollTableDoesNotMountIt) {
    // A table on the street rests at y 0.17; this one is set at 0.3 with a stand under it, so that
    // his feet can reach it as he swings past.
    SceneNode& table = engine->instantiate("RollTable", {7.4f, 0.3f, 0}, Quat::identity());
    SceneNode& stand = engine->instantiate("Block", {7.4f, 0.05f, 0}, Quat::identity());
    stand.setLocalScale({2, 0.5f, 1});
    placeHero({3.5f, 0.76f, 0});
    aimAndRelease({0.09f, 0.245f});
    flyToTheEnd();
    ASSERT_TRUE(hero().isSwinging);
    // Without this the test would also pass if his swing never came near the table. Being within 1
    // of it in x counts as passing over.
    bool brushed = false;
    for (int i = 0; i < 300; ++i) {
        noTouch();
        brushed = brushed || std::fabs(heroPos().x - table.position().x) < 1;
        // Asserted in every frame, since a brief mount that ended before the last frame would
        // otherwise go unseen.
        ASSERT_FALSE(hero().isStickingToObject) << "frame " << i;
        ASSERT_LT(heroPos().y, 7) << "frame " << i << ": he stays under the rope";
    }
    EXPECT_TRUE(brushed) << "he swung over the table";
    EXPECT_TRUE(hero().isSwinging);
}

TEST_F(TraversalTest, AnEmptyRopeSwaysOnItsOwnPhaseAndAHeldOneStaysWithinItsWidth) {
    // Two ropes side by side: neither stays still, and they do not sway in step.
    SceneNode& second = engine->instantiate("Rope", {-4, 6.5f, 0}, Quat::identity());
    (void)second;
    // Nobody holds either rope here, so what they do after this is their own sway. The held case
    // is tried in a test further down.
    run(200);
    RopeScript& a = device<RopeScript>("Rope");
    RopeScript* b = second.getComponent<RopeScript>();
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a.ranNr, b->ranNr);
    // The largest values over two seconds are kept, because two ropes out of step still cross now
    // and then, and a swaying one passes through zero: a single frame could show no difference at
    // all.
    float differ = 0, moved = 0;
    for (int i = 0; i < 120; ++i) {
        run(1);
        differ = std::fmax(differ, std::fabs(a.swingAmount - b->swingAmount));
        moved = std::fmax(moved, std::fabs(a.swingAmount));
    }
    EXPECT_GT(moved, 0.005f) << "an empty rope sways";
    EXPECT_GT(differ, 0.002f) << "each with its own phase";
}

TEST_F(TraversalTest, ARopeGrabbedAboveItsGripLengthSlidesDownToIt) {
    placeHero({3.5f, 0.76f, 0});
    aimAndRelease({0.12f, 0.23f});  // onto the rope high up
    flyToTheEnd();
    ASSERT_TRUE(hero().isSwinging);
    RopeScript& rope = device<RopeScript>("Rope");
    // One frame for the rope to take hold of him and record the distance of his grip.
    noTouch();
    const float grabbed = rope.grabDist;
    // The precondition: he must hold on above the grip length, or there would be no slide to
    // watch.
    ASSERT_LT(grabbed, rope.targetGrabDist);
    for (int i = 0; i < 400; ++i) noTouch();
    EXPECT_NEAR(rope.grabDist, rope.targetGrabDist, 0.05f);
    // The check before allows 0.05 on either side; this one narrows the upper side to rounding
    // error.
    EXPECT_LE(rope.grabDist, rope.targetGrabDist + 1e-4f) << "never past it";
}

TEST_F(TraversalTest, AHeldRopeKeepsASwingWithinItsWidthAndLosesSpeedBeyondIt) {
    struct Case {
        float amplitude;
        bool keeps;
    };
    // One swing inside swingWidth and one well outside it, to try both rules of the held rope.
    for (Case c : {Case{0.8f, true}, Case{2.5f, false}}) {
        SCOPED_TRACE(c.amplitude);
        // Run again for each case so that the second does not start from the first one's swing.
        // The rope is looked up afterwards for the same reason.
        SetUp();
        RopeScript& rope = device<RopeScript>("Rope");
        // Hanging at the grip length, already swung out to the amplitude.
        hero().isSwinging = true;
        hero().swingTransform = rope.line1;
        // The grip is put at targetGrabDist already, so no slide down the rope mixes with the
        // swing. The body goes 0.65 lower, where a real catch would leave it.
        hero().swingPos = rope.line1->position() - Vec3(0, rope.targetGrabDist, 0);
        hero().node().setPosition(hero().swingPos - Vec3(0, 0.65f, 0));
        // The rope sets its swing from his speed when it first takes hold of him. That frame has
        // to pass before the amplitude is written, or it would be overwritten.
        run(1);
        rope.swingAmount = c.amplitude;
        rope.swingSpeed = 0;
        float widest = 0;
        for (int i = 0; i < 900; ++i) {
            run(1);
            // The first ten seconds are left for the swing to settle; only the widest point of the
            // last five counts.
            if (i >= 600) widest = std::fmax(widest, std::fabs(rope.swingAmount));
        }
        if (c.keeps) EXPECT_NEAR(widest, c.amplitude, 0.05f) << "no loss within swingWidth";
        else EXPECT_LT(widest, rope.swingWidth + 0.3f) << "slowed back towards swingWidth";
        // Had he let go, the rope would sway by itself and the widths above would say nothing
        // about a held one.
        ASSERT_TRUE(hero().isSwinging);
    }
}

// --- Stale landings --------------------------------------------------------------------------------

TEST_F(TraversalTest, AJumpWhoseRopeIsGoneOrFarAwayByTheEndDoesNotHangHimOnIt) {
    struct Case {
        const char* what;
        bool destroy;  // else the landing point ends far from the rope
    };
    for (Case c : {Case{"destroyed", true}, Case{"far", false}}) {
        SCOPED_TRACE(c.what);
        SetUp();
        placeHero({3.5f, 0.76f, 0});
        aimAndRelease({0.09f, 0.245f});
        ASSERT_TRUE(hero().jumping);
        // The jump must really have been aimed at something, or losing the target would prove
        // nothing.
        ASSERT_NE(hero().landTransform.get(), nullptr);
        // Two ways for a target to go stale in flight: the node is gone, or it is still there but
        // not where the flight comes down. Either way he must neither hang on nor stick.
        if (c.destroy) engine->destroy(*engine->find("Rope"));
        else hero().landTransformReferencePos += Vec3(4, 0, 0);  // the flight now ends 4 short of the rope
        flyToTheEnd();
        EXPECT_FALSE(hero().isSwinging);
        EXPECT_FALSE(hero().isStickingToObject);
    }
}

// --- Ziplines ----------------------------------------------------------------------------------

TEST_F(TraversalTest, AZiplineCarriesHimToItsBottomStationAndLaunchesHim) {
    replayCrossingTo(250);
    ASSERT_TRUE(hero().isSwinging) << "the recorded jump caught the cable";
    ZiplineScript& zip = device<ZiplineScript>("Zipline");
    // Carries on from the replay: the loop raises f before applying it, so the first frame played
    // here is 251.
    long f = 250;
    float lastGrab = zip.grabDist;
    while (hero().isSwinging && f < 600) {
        crossing_.apply(++f, engine->screen().width(), engine->screen().height(), engine->input());
        engine->step(1.0f / 60.0f);
        // Checked again after the step, because the step may be the one that lets him go.
        if (hero().isSwinging) {
            EXPECT_GE(zip.grabDist, lastGrab) << "downhill all the way, frame " << f;
            lastGrab = zip.grabDist;
        }
    }
    ASSERT_FALSE(hero().isSwinging);
    EXPECT_GE(zip.grabDist, zip.totalDist) << "let go at the bottom station";
    EXPECT_NEAR(heroPos().x, zip.endPos.x, 0.8f);
    // An exact comparison: the launch speed is set on him outright, not added to the speed of the
    // ride.
    EXPECT_EQ(hero().speed.x, zip.setPlayerSpeedWhenReachingEnd.x);
    EXPECT_EQ(hero().targetSwingFaceDir, 1);
}

TEST_F(TraversalTest, ZiplinesCarryHimDownhillWhicheverWayTheyPointAndAlongALevelCableTheWayHeCame) {
    struct Case {
        const char* what;
        Quat turn;        // of the template, which falls to the right along Line1
        float heroSpeedX; // when he grabs
        float rideX;      // the way he must ride, and be launched
    };
    // The template falls to the right at about 15 degrees, so a turn of 15 levels it and a turn of
    // 30 makes it rise by as much. On a slope his speed at the grab must not matter, so the first
    // two cases have him moving uphill; on the level it alone decides.
    const Case cases[] = {
        {"falling right", Quat::identity(), -0.05f, 1},
        {"Line1 pointing left, falling left", Quat::angleAxis(180, Vec3::up()), 0.05f, -1},
        {"rising to the right: down towards Line1's station", Quat::angleAxis(30, Vec3::forward()), 0.05f, -1},
        {"level, grabbed moving right", Quat::angleAxis(15, Vec3::forward()), 0.05f, 1},
        {"level, grabbed moving left", Quat::angleAxis(15, Vec3::forward()), -0.05f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // Far from the scene's own devices, so nothing else can catch or stop him.
        SceneNode& node = engine->instantiate("Zipline", {-30, 20, 0}, c.turn);
        // The cable needs a frame to start before slideDir and totalDist, used below, can be read.
        run(1);
        ZiplineScript& zip = *node.getComponent<ZiplineScript>();
        // Grabbed at mid-span.
        PlayerScript& h = hero();
        // Half the length along the slide direction, which leaves room to ride either way and show
        // which end he is carried to.
        Vec3 mid = zip.line1->position() + zip.slideDir * (zip.totalDist / 2);
        h.node().setPosition(mid - Vec3(0, 0.65f, 0));
        h.isSwinging = true;
        h.swingTransform = zip.lineCollisionTransform;
        h.swingPos = mid;
        h.speed = {c.heroSpeedX, 0};
        float startX = mid.x;
        int frames = 0;
        while (h.isSwinging && frames < 1200) {
            run(1);
            ++frames;
        }
        ASSERT_FALSE(h.isSwinging) << "let go at an end";
        EXPECT_EQ(h.targetSwingFaceDir, c.rideX);
        // Multiplying by rideX turns both directions into one check: a ride from x -30 to -35 with
        // rideX -1 gives 5, while a ride the wrong way comes out negative.
        EXPECT_GT((zip.swingPos.x - startX) * c.rideX, 1) << "carried the right way";
        EXPECT_EQ(h.speed.x, zip.setPlayerSpeedWhenReachingEnd.x * c.rideX) << "launched the way he rode";
        engine->destroy(node);
    }
}

// --- Grind rails -------------------------------------------------------------------------------

TEST_F(TraversalTest, LandingOnASlopingRailPushesHimDownhill) {
    // Straight up from under the sloping segment, down onto it.
    placeHero({45.5f, 0.76f, 0});
    // No sideways drag, so he lands with hardly any speed along the rail and the movement that
    // follows has to come from the slope.
    aimAndRelease({0, 0.22f});
    flyToTheEnd();
    ASSERT_TRUE(hero().isStickingToObject);
    GrindRailScript& rail = device<GrindRailScript>("GrindRail");
    noTouch();
    ASSERT_TRUE(rail.playerStickDoOnce);
    EXPECT_GT(rail.moveSpeed, 0.02f) << "half his own (nearly zero) speed plus the push down the slope";
    const float x = heroPos().x;
    for (int i = 0; i < 20; ++i) noTouch();
    EXPECT_GT(heroPos().x, x + 0.3f) << "carried downhill";
    EXPECT_TRUE(hero().isStickingToObject);
}

TEST_F(TraversalTest, OnAFlatRailWithoutABoardHeSlowsAndDropsOffAfterAHundredFrames) {
    GrindRailScript& rail = device<GrindRailScript>("GrindRail");
    // The flat segment runs from x 48.9 to 52.9.
    placeHero({47, 0.76f, 0});
    aimAndRelease({0.04f, 0.22f});
    flyToTheEnd();
    ASSERT_TRUE(hero().isStickingToObject);
    int carried = 0;
    // The cap ends the loop if he never drops; the first check after it tells that apart from a
    // real drop.
    while (hero().isStickingToObject && carried < 400) {
        noTouch();
        ++carried;
    }
    EXPECT_FALSE(hero().isStickingToObject);
    EXPECT_GE(carried, 100) << "not before a hundred frames";
    // He has all but stopped by then, which tells dropping off from running off the end at speed.
    EXPECT_LT(std::fabs(rail.moveSpeed), 0.01f);
}

// 1.1 + 2.2 is a hair more than 3.3 in floats: at the chain's very end the remainder is a hair
// longer than the last segment, which must still be where he is, not the flat first one.
TEST_F(TraversalTest, RunningOffTheEndOfARailWhoseLengthsDoNotAddUpExactlyLeavesDownItsLastSegment) {
    // The chain is built by hand because its exact lengths matter: each rail's length is its x
    // scale, and the second begins where the first ends, at 1.1.
    SceneNode& chain = engine->createNode("OddRail");
    chain.setPosition({-20, 12, 0});
    SceneNode& sound = engine->createNode("Grind Sound");
    sound.addComponent<AudioSource>();
    sound.setParent(&chain, false);
    SceneNode& flat = engine->createNode("Rail1");
    flat.setParent(&chain, false);
    flat.setLocalScale({1.1f, 0.1f, 1});
    SceneNode& slope = engine->createNode("Rail2");
    slope.setParent(&chain, false);
    slope.setLocalPosition({1.1f, 0, 0});
    slope.setLocalRotation(Quat::euler(0, 0, -30));
    slope.setLocalScale({2.2f, 0.1f, 1});
    // Added last, when both rails and the sound node are already children for it to find.
    GrindRailScript& rail = chain.addComponent<GrindRailScript>();
    run(1);
    // Guards the premise: were the subtraction exact in floats, the test would pass without
    // reaching the case it is for.
    ASSERT_NE(rail.totalLength - 1.1f, 2.2f) << "the lengths do not subtract exactly";

    // Starts 0.2 before the end of the 2.2 long slope, and the fields below are set as a landing
    // would leave them.
    const Vec3 onSlope = slope.position() + slope.right() * 2.0f;
    hero().node().setPosition(onSlope);
    hero().landPos = onSlope;
    hero().speed = {0.3f, 0};
    hero().isStickingToObject = true;
    hero().stickTransform = &slope;
    for (int i = 0; i < 100 && hero().isStickingToObject; ++i) noTouch();
    ASSERT_FALSE(hero().isStickingToObject) << "ran off the end";
    // The slope starts at (-18.9, 12) and falls at 30 degrees, so it ends near (-17.0, 10.9). Its
    // direction has a ratio of y to x of about -0.58; leaving along the flat rail would give about
    // 0, well outside the tolerance below.
    const Vec3 end = slope.position() + slope.right() * 2.2f;
    EXPECT_NEAR(hero().stickPos.x, end.x, 1e-3f);
    EXPECT_NEAR(hero().stickPos.y, end.y + hero().playerSize.y, 1e-3f);
    // He leaves with the slope's direction, and one frame of falling on top of it.
    EXPECT_NEAR(hero().speed.y / hero().speed.x, slope.right().y / slope.right().x, 0.1f);
}

TEST_F(TraversalTest, JumpingOffARailOnABoardAndLandingPutsHimBackOnIt) {
    replayCrossingTo(850);
    ASSERT_TRUE(board().isGrinding) << "the recorded crossing grinds the rail on the board";
    aimAndRelease({0.13f, 0.2f});  // over the rail's end onto the floor
    ASSERT_TRUE(hero().jumping);
    // The rail notices his leaving in its own update, one frame after the jump has begun.
    noTouch();
    EXPECT_TRUE(hero().specialCaseJumpingFromGrindRailWithSkateboard) << "the rail saw him leave with the board";
    flyToTheEnd();
    EXPECT_TRUE(hero().isStickingToObject);
    EXPECT_EQ(hero().stickTransform.get(), &board().node());
    EXPECT_FALSE(hero().specialCaseJumpingFromGrindRailWithSkateboard);
    EXPECT_FALSE(board().isGrinding);
    // The landing has made him stick to the board; the board turns that into riding in the next
    // frame.
    noTouch();
    EXPECT_TRUE(hero().isSkateboarding) << "riding it again";
}

// --- Conveyors ---------------------------------------------------------------------------------

TEST_F(TraversalTest, AConveyorCarriesHimAtFullSpeedButScrollsItsBeltNoFasterThanAtFour) {
    auto& belt = *engine->find("Conveyor");
    auto* conveyor = belt.getComponent<ConveyorScript>();
    // The belt stands still while he is put on it, so that he is at rest there when the measured
    // frame begins.
    conveyor->moveSpeed = 0;
    placeHero({28, 0.76f, 0});
    conveyor->moveSpeed = 6;
    const float x = heroPos().x, scroll = conveyor->tOffset;
    noTouch();
    // A belt speed of 6 moves him 6 * 0.05 = 0.3 in one frame; the belt's picture is held to 4 *
    // 0.05 = 0.2.
    EXPECT_NEAR(heroPos().x - x, 6 * 0.05f, 0.02f);
    float step = conveyor->tOffset - scroll;
    // The scroll offset wraps at 1: going from 0.9 to 0.1 reads as -0.8, and adding 1 gives the
    // true step of 0.2.
    if (step < 0) step += 1;
    EXPECT_NEAR(step, 4 * 0.05f, 1e-4f);
}

TEST_F(TraversalTest, WalkingOffABeltKeepsItsSpeedJumpingOffDoesNot) {
    // A belt over nothing: he walks off its end into the air.
    SceneNode& beltNode = engine->instantiate("Conveyor", {-40, 20, 0}, Quat::identity());
    run(1);
    ConveyorScript& belt = *beltNode.getComponent<ConveyorScript>();
    placeHero({-37.5f, 20.76f, 0}, 5);
    ASSERT_TRUE(hero().onGround);
    int frames = 0;
    while (hero().onGround && frames++ < 200) noTouch();
    // One more frame after he has left the ground, for the belt to pass its speed on to him.
    noTouch();
    EXPECT_NEAR(hero().speed.x, belt.moveSpeed * 0.05f, 1e-4f) << "carried on at the belt's speed";

    placeHero({-38.5f, 20.76f, 0}, 5);
    // Straight up, so any sideways speed he has afterwards could only have come from the belt.
    aimAndRelease({0, 0.15f});
    ASSERT_TRUE(hero().jumping);
    noTouch();
    EXPECT_FALSE(belt.playerOnDoOnce);
    EXPECT_EQ(hero().speed.x, 0) << "a jump takes none of it";
}

// --- Skateboards -------------------------------------------------------------------------------

TEST_F(TraversalTest, ABoardOnASlopeRollsDownhillByItself) {
    SceneNode& ramp = block("Ramp", 37, 43, -1, 0);
    ramp.setRotation(Quat::angleAxis(-10, Vec3::forward()));  // down to the right
    SkateboardScript& b = board();
    b.node().setPosition({39.5f, 0.4f, 0});
    // Time for the board to drop onto the ramp and settle before its roll is measured.
    run(30);
    const float x = b.node().position().x;
    run(60);
    EXPECT_GT(b.speed.x, 0.01f);
    EXPECT_GT(b.node().position().x, x + 0.3f);
}

TEST_F(TraversalTest, ABoardIntoAWallReboundsWithAFifthOfItsSpeed) {
    SkateboardScript& b = board();
    b.node().setPosition({67.5f, 0.17f, 0});
    run(5);
    b.speed.x = 0.1f;
    float before = b.speed.x;
    for (int i = 0; i < 200 && b.speed.x > 0; ++i) {
        // The board slows a little as it rolls, so the speed just before the impact is kept rather
        // than the 0.1 it was given.
        before = b.speed.x;
        run(1);
    }
    ASSERT_LT(b.speed.x, 0) << "it met the wall";
    // The rebound is a fifth of the speed, after one frame's loss of half a percent: 0.1 comes
    // back as -0.0199.
    EXPECT_NEAR(b.speed.x, -0.2f * before * 0.995f, 1e-4f);
    // The board reaches 0.7 * 0.67 = 0.469 ahead of its middle and the wall stands at x 70, so the
    // middle may be at 69.53 at most.
    EXPECT_LE(b.node().position().x + 0.7f * 0.67f, 70.001f) << "pushed back out of the wall";
}

TEST_F(TraversalTest, AShortJumpNeverSpinsTheBoardALongOneEndsOnAWholeTurn) {
    struct Case {
        const char* what;
        Vec2 aim;
        bool spins;
    };
    // The hop goes up onto a crate just ahead: few segments. The long jump flies over it.
    for (Case c : {Case{"short hop", {0.12f, 0.08f}, false}, Case{"long jump", {0.1f, 0.25f}, true}}) {
        SCOPED_TRACE(c.what);
        SetUp();
        SkateboardScript& b = board();
        placeHero({34, 0.76f, 0});
        aimAndRelease({0.06f, 0.1f});  // onto the board
        flyToTheEnd();
        ASSERT_TRUE(rideUntilOnBoard(30));
        const float x = heroPos().x;
        // Placed from where he is now, because the board has been rolling with him since he
        // landed. The near edge is 1.6 ahead and the top at 0.9, within reach of the short hop.
        block("Crate", x + 1.6f, x + 5, -1, 0.9f);
        aimAndRelease(c.aim);
        ASSERT_TRUE(hero().jumping);
        // More than ten segments make a long jump. This checks that each drag gave the kind of
        // jump its case is about; the message prints where he would land.
        EXPECT_EQ(hero().jumpTimeTotal > 10, c.spins) << hero().jumpTimeTotal << " " << (hero().landTransform ? hero().landTransform->path() : "-") << " " << hero().landPos.x << " " << x;
        float mostTurned = 0;
        flyToTheEnd(400, [&] {
            // The angle away from upright, so a board that has come full circle reads 0 again.
            const float turned = Quat::angle(b.node().rotation(), Quat::identity());
            mostTurned = std::fmax(mostTurned, turned);
            // From 0.91 of the jump on the board must be level, so that it meets the ground on its
            // wheels.
            if (hero().jumpValueTotal >= 0.91f && hero().jumping) {
                EXPECT_LT(turned, 1.0f) << "the turns are whole by the end of the jump";
            }
        });
        const Vec3 spin = b.trickSpinDir;
        // The spin is counted in turns about each axis; a fraction here would leave the board
        // tilted on landing.
        EXPECT_EQ(spin.x, std::round(spin.x));
        EXPECT_EQ(spin.y, std::round(spin.y));
        EXPECT_EQ(spin.z, std::round(spin.z));
        if (!c.spins) {
            EXPECT_EQ(spin, Vec3(0, 0, 0));
            EXPECT_LT(mostTurned, 1.0f);
        } else if (spin != Vec3(0, 0, 0)) {
            // A long jump may also come without a spin, so this is asked only when there was one.
            // It shows that the board really turned on the way and was not simply level
            // throughout.
            EXPECT_GT(mostTurned, 30.0f) << "it spun in the air";
        }
    }
}

TEST_F(TraversalTest, JumpingOffABoardOntoAWallLetsTheBoardGoWhereItIs) {
    placeHero({34, 0.76f, 0});
    aimAndRelease({0.06f, 0.1f});
    flyToTheEnd();
    ASSERT_TRUE(rideUntilOnBoard(30));
    // Rides on until he is within 5 of the wall at x 70, near enough for the jump to reach it.
    for (int i = 0; i < 600 && heroPos().x < 65; ++i) noTouch();
    ASSERT_TRUE(hero().isSkateboarding);
    aimAndRelease({0.135f, 0.2f});  // at the end wall
    flyToTheEnd();
    ASSERT_TRUE(hero().wallSliding) << "clinging to the wall";
    EXPECT_FALSE(hero().isSkateboarding);
    EXPECT_FALSE(hero().jumpedFromSkateboard);
    // A second and a half for the riderless board to fall and come to rest.
    run(90);
    SkateboardScript& b = board();
    EXPECT_FALSE(b.jumpedFromSkateboardDoOnce) << "back on its own";
    EXPECT_NEAR(b.node().position().y, 0.17f, 0.05f) << "fallen to the floor below";
    EXPECT_LT(b.node().position().x, 70) << "on this side of the wall";
}

TEST_F(TraversalTest, ALowFlatDragOnABoardPushesItInsteadOfJumping) {
    placeHero({34, 0.76f, 0});
    aimAndRelease({0.06f, 0.1f});
    flyToTheEnd();
    ASSERT_TRUE(rideUntilOnBoard(30));
    holdAim({0.1f, 0.02f}, 25);
    EXPECT_TRUE(hero().doPushFromSkateboard);
    EXPECT_FALSE(hero().doJump);
    // Read while the finger is still down, since the release ends the drag. The board gets 0.8 of
    // it: a drag of 0.1 gives a speed of 0.08.
    const float dragX = RootScript::gameplayDrag.x;
    release();
    EXPECT_FALSE(hero().jumping);
    EXPECT_NEAR(board().speed.x, dragX * 0.8f, 0.02f);
}

// --- Roll tables -------------------------------------------------------------------------------

TEST_F(TraversalTest, AShotPushesARestingRollTableTheWayTheBulletFlew) {
    // By this frame the recording has fired the shot at the table.
    replayCrossingTo(1260);
    RollTableScript& table = device<RollTableScript>("RollTable");
    EXPECT_LT(table.speed.x, -0.01f) << "shot from its right, it rolls left";
    EXPECT_LT(table.node().position().x, 64.7f);
}

// The table's own target lies on one of the layers its wheels stand on: a table left behind
// by a jumping hero, its wheels hopping, must come back down onto the street, not climb onto
// its own target and float away.
TEST_F(TraversalTest, ARollTableTheHeroJumpsOffSettlesBackOnTheStreet) {
    SceneNode& table = engine->instantiate("RollTable", {-2, 0.17f, 0}, Quat::identity());
    placeHero({-2, 1.54f, 0}, 1);
    hero().isStickingToObject = true;  // as a landing on it leaves him
    hero().stickTransform = &table;
    run(30);
    ASSERT_TRUE(hero().isStickingToObject) << "he rides the table";
    aimAndRelease({-0.06f, 0.22f});
    float highest = 0;
    for (int i = 0; i < 150; ++i) {
        noTouch();
        // The highest point is kept because a table that rose and came down again would still pass
        // the check on where it ends.
        highest = std::fmax(highest, table.position().y);
    }
    EXPECT_FALSE(hero().isStickingToObject);
    EXPECT_LT(highest, 0.6f) << "the wheels' hop lifts it a little at most";
    EXPECT_NEAR(table.position().y, 0.17f, 0.05f);
}

// --- The body ----------------------------------------------------------------------------------

TEST_F(TraversalTest, AtTheApexOfAFlipTheHeadIsTurnedMinus45Degrees) {
    placeHero({-7, 0.76f, 0});
    // The resting pose is taken before the jump, as the turns below are measured from it.
    const Quat headRest = hero().head->localRotation();
    const Quat backRest = hero().back1->localRotation();
    aimAndRelease({0.1f, 0.25f});
    ASSERT_TRUE(hero().jumping);
    float bestDistance = 1;
    float headTurn = 0, backTurn = 0, flip = 0, expectedHead = 0, expectedBack = 0;
    flyToTheEnd(400, [&] {
        // The adjusted jump value is 0.5 at the peak, so the frame with the smallest distance from
        // that is the one nearest the apex.
        float d = std::fabs(hero().jumpValueTotalAdjustedForJumpPeak - 0.5f);
        if (!hero().jumping || d >= bestDistance) return;
        bestDistance = d;
        flip = hero().flipRot;
        headTurn = turnAboutVertical(headRest, hero().head->localRotation());
        backTurn = turnAboutVertical(backRest, hero().back1->localRotation());
        // The springs and the body's own turning add their share on top of the flip's.
        expectedHead = flip * -45 + hero().wobblePos.y * -70 + hero().rotDif;
        // With the springs at rest, no turn of the body and a full flip of 1, the head stands at
        // -45 degrees and the back at 15. The springs' share is read in the same frame, as it
        // changes from one to the next.
        expectedBack = flip * 15 + hero().wobblePos2.y * -5 + hero().rotDif;
    });
    EXPECT_LT(bestDistance, 0.05f);
    EXPECT_GT(flip, 0.9f) << "the apex";
    EXPECT_NEAR(headTurn, expectedHead, 0.5f);
    EXPECT_NEAR(backTurn, expectedBack, 0.5f);
    // Both sides of the comparison above come from the same run, so this fixed limit makes sure
    // that the head did turn.
    EXPECT_LT(headTurn, -30.0f) << "turned away by the flip";
}

TEST_F(TraversalTest, AStandingHeroWithoutShotsHasHisSpringsAtRestAndNoTwist) {
    // Left standing for long enough that the springs have stopped moving from the placing itself.
    placeHero({0, 0.76f, 0}, 200);
    PlayerScript& h = hero();
    EXPECT_LT(h.wobblePos.length(), 1e-3f);
    EXPECT_LT(h.wobblePos2.length(), 1e-3f);
    EXPECT_LT(h.flipRot, 1e-3f);
    EXPECT_LT(std::fabs(turnAboutVertical(Quat::identity(), h.head->localRotation())), 0.5f);
}

TEST_F(TraversalTest, ABoardsFootRequestPutsTheSoleThereForOneFrame) {
    PlayerScript& h = hero();
    const Vec3 request = heroPos() + Vec3(0.3f, -0.7f, -0.1f);
    h.footLPos = request;
    run(1);
    // The sole lies 0.36 below the lower leg's origin, measured along the leg and not straight
    // down.
    Vec3 sole = h.leg2L->position() - h.leg2L->up() * 0.36f;
    EXPECT_LT(Vec3::distance(sole, request), 1e-3f);
    // This far-off value stands for "no request", so a board has to ask again in every frame it
    // wants the foot held.
    EXPECT_EQ(h.footLPos, Vec3(-99, -99, -99)) << "consumed";
}

}  // namespace
}  // namespace ht::testing
