// Taps, drags and the aiming vector from the hub's touch input.
#include <gtest/gtest.h>

#include <vector>

#include "core/root_script.hpp"
#include "platform/physics3d.hpp"
#include "platform/scene_file.hpp"
#include "platform/ui.hpp"
#include <cmath>
#include "support/game_fixture.hpp"

namespace ht {
namespace {

/// Notes, in its own per-frame step (after the hub's), whether this frame had a tap.
class TapProbe : public Component {
public:
    HT_COMPONENT(TapProbe)
    std::vector<bool> taps;
    std::vector<bool> claimed;  // interactiveTap in the same frames
    void update() override {
        // There is one entry per update, so back() is the latest frame. A tap lasts a single
        // frame, which is why it is recorded as it happens rather than looked up later.
        taps.push_back(RootScript::tap);
        claimed.push_back(RootScript::interactiveTap);
    }
};
// Nothing is registered here, so the table stays empty. It is static because a reference to it is
// returned and has to outlive the call.
const FieldTable& TapProbe::fields() {
    static const FieldTable table;
    return table;
}

// Tests feed touches through frame() or press(), each call of frame() advancing the engine by one
// step, and then read the results from RootScript's static fields, from root() or from the probe.
class TouchTest : public testing::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        loadRig();
        run(60);
        probe = &engine->createNode("Probe").addComponent<TapProbe>();
        run(1);
        // Drops the entry recorded while settling, so that tappedOnLastFrame() reports on frames
        // the test itself ran.
        probe->taps.clear();
    }
    /// One frame with these touches (viewport units); fingers not listed are not down.
    void frame(std::initializer_list<TouchSample> touches) {
        // The list passed in is the complete set of touches for the frame. Without clearing first,
        // a finger left out of the call could still be there from the frame before.
        engine->input().clearFrame();
        for (TouchSample t : touches) {
            // Viewport units run from 0 to 1 while the input takes pixels of a 1280 × 720 screen,
            // so (0.5, 0.5) becomes (640, 360). The loop variable is a copy because the elements
            // of an initializer list are const.
            t.position = {t.position.x * 1280, t.position.y * 720};
            engine->input().addTouch(t);
        }
        run(1);
    }
    static TouchSample at(int finger, TouchPhase phase, float x, float y) { return {finger, phase, {x, y}}; }
    /// A press of n frames at one point (down frame, n - 1 held frames, release frame).
    void press(int frames, float x, float y, float endX, float endY) {
        frame({at(0, TouchPhase::Began, x, y)});
        // The finger is at its end point from the first held frame on; there is no gradual motion.
        // With frames = 5 this gives one down frame, four held ones and then the release, so six
        // engine steps in all.
        for (int i = 1; i < frames; ++i) frame({at(0, TouchPhase::Moved, endX, endY)});
        frame({at(0, TouchPhase::Ended, endX, endY)});
    }
    // The emptiness check matters because back() on an empty vector is undefined; before the first
    // frame the answer is simply false.
    bool tappedOnLastFrame() const { return !probe->taps.empty() && probe->taps.back(); }
    TapProbe* probe = nullptr;
};

TEST_F(TouchTest, AShortPressIsATapOnReleaseForOneFrame) {
    press(5, 0.4f, 0.6f, 0.4f, 0.6f);
    EXPECT_TRUE(tappedOnLastFrame());
    Vec3 expected = RootScript::touchWorldPos;
    EXPECT_NEAR(RootScript::tapPos.x, expected.x, 1e-5f);
    EXPECT_NEAR(RootScript::tapPos.z, 0, 1e-4f) << "on the game plane";
    // A frame without fingers has to clear the flag; otherwise one tap would be acted on again in
    // the following frames.
    frame({});
    EXPECT_FALSE(tappedOnLastFrame());
}

struct PressCase {
    const char* name;
    // Counts the down frame and the held frames; the release comes on top.
    int frames;
    float endOffset;  // viewport units from the start point
    bool tap;
};

TEST_F(TouchTest, WhichPressesAreTaps) {
    // The cases bracket two limits. With no movement, 5 frames is a tap and 40 is not. At 15
    // frames, ending 0.02 away is still a tap and 0.03 is not. The last case shows that a short
    // press does not excuse a long distance.
    const PressCase cases[] = {
        {"5 frames", 5, 0, true},
        {"held 40 frames still", 40, 0, false},
        {"15 frames ending 0.03 away", 15, 0.03f, false},
        {"15 frames ending 0.02 away", 15, 0.02f, true},
        {"a long flick is a drag", 5, 0.3f, false},
    };
    for (const PressCase& c : cases) {
        press(c.frames, 0.5f, 0.5f, 0.5f + c.endOffset, 0.5f);
        EXPECT_EQ(tappedOnLastFrame(), c.tap) << c.name;
        // Lets the release pass, so that the next case begins with no finger down and no tap
        // pending.
        frame({});
    }
}

TEST_F(TouchTest, TheDragThresholdShrinksOverTwentyFrames) {
    frame({at(0, TouchPhase::Began, 0.5f, 0.5f)});
    frame({at(0, TouchPhase::Moved, 0.59f, 0.5f)});
    EXPECT_FALSE(RootScript::isDraging) << "0.09 is short of the 0.1 needed at once";
    // The down frame, the move to 0.59 and these 18 make 20 frames. The finger waits at its start
    // point meanwhile, because staying 0.09 away would itself become a drag as the threshold
    // shrinks.
    for (int i = 0; i < 18; ++i) frame({at(0, TouchPhase::Moved, 0.5f, 0.5f)});
    frame({at(0, TouchPhase::Moved, 0.53f, 0.5f)});
    EXPECT_TRUE(RootScript::isDraging) << "0.03 is past 0.025 after 20 frames";
}

TEST_F(TouchTest, TheAimingVectorFollowsTheDrag) {
    for (bool invert : {false, true}) {
        // Set before the press, so that the whole drag runs under one setting. Both passes make
        // the same level drag of 0.3, and the results may differ in nothing but the sign of x.
        RootScript::invertDrag = invert;
        frame({at(0, TouchPhase::Began, 0.4f, 0.5f)});
        frame({at(0, TouchPhase::Moved, 0.7f, 0.5f)});
        EXPECT_NEAR(RootScript::gameplayDrag.x, invert ? -0.23625f : 0.23625f, 1e-5f);
        EXPECT_NEAR(RootScript::gameplayDrag.y, 0, 1e-6f);
        frame({at(0, TouchPhase::Ended, 0.7f, 0.5f)});
    }
}

TEST_F(TouchTest, TheJoystickCentreFollowsAFarFinger) {
    frame({at(0, TouchPhase::Began, 0.2f, 0.5f)});
    frame({at(0, TouchPhase::Moved, 0.44f, 0.5f)});
    EXPECT_FLOAT_EQ(RootScript::startTouchPos.x, 0.2f) << "within 0.25: the centre stays";
    frame({at(0, TouchPhase::Moved, 0.8f, 0.5f)});
    // The finger is now 0.6 from the centre, 0.35 beyond the 0.25 radius. The centre makes up 0.15
    // of that excess in one frame: 0.35 × 0.15 = 0.0525, which takes it from 0.2 to 0.2525.
    EXPECT_NEAR(RootScript::startTouchPos.x, 0.2f + (0.6f - 0.25f) * 0.15f, 1e-5f);
}

TEST_F(TouchTest, ASecondFingerTapsWithoutDisturbingTheDrag) {
    frame({at(0, TouchPhase::Began, 0.3f, 0.5f)});
    frame({at(0, TouchPhase::Moved, 0.5f, 0.5f)});
    Vec2 drag = RootScript::gameplayDrag;
    // Finger 0 has to be listed again, as Stationary, or it would count as lifted. The second
    // finger's tap is expected in its Began frame, whereas a lone finger's tap comes on release.
    frame({at(0, TouchPhase::Stationary, 0.5f, 0.5f), at(1, TouchPhase::Began, 0.8f, 0.7f)});
    EXPECT_TRUE(tappedOnLastFrame());
    EXPECT_TRUE(RootScript::mainTouchActive);
    EXPECT_EQ(RootScript::gameplayDrag, drag);
    EXPECT_GT(RootScript::tapPos.x, RootScript::touchWorldPos.x) << "at the second finger";
}

TEST_F(TouchTest, DisabledInputIgnoresTouchesForThatManyFrames) {
    // Each frame uses up one of the three, even with a finger resting on the screen throughout.
    root().disableInputFrames = 3;
    for (int i = 0; i < 3; ++i) {
        frame({at(0, i == 0 ? TouchPhase::Began : TouchPhase::Stationary, 0.5f, 0.5f)});
        EXPECT_FALSE(RootScript::mainTouchActive) << i;
    }
    // The fourth frame sends a new Began, so the test covers a fresh press after the block, not a
    // finger that was held through it.
    frame({at(0, TouchPhase::Began, 0.5f, 0.5f)});
    EXPECT_TRUE(RootScript::mainTouchActive);
}

TEST_F(TouchTest, TouchesStartingInTheBorderStripAreIgnoredOnNotchedScreens) {
    // The flag is a negative: false switches the border check on.
    root().dontCheckForSafeToTouchArea = false;
    frame({at(0, TouchPhase::Began, 0.02f, 0.5f)});
    EXPECT_FALSE(RootScript::mainTouchActive);
    // Finger 0 is still resting in the strip. It must not block finger 1, whose id is then the one
    // stored as the main finger.
    frame({at(0, TouchPhase::Stationary, 0.02f, 0.5f), at(1, TouchPhase::Began, 0.5f, 0.5f)});
    EXPECT_TRUE(RootScript::mainTouchActive) << "a later touch inside becomes the main finger";
    EXPECT_EQ(root().mainTouchFingerID, 1);
}

TEST_F(TouchTest, ACancelledTouchReleasesOnlyWhenNoTouchRemains) {
    frame({at(0, TouchPhase::Began, 0.5f, 0.5f)});
    frame({at(0, TouchPhase::Cancelled, 0.5f, 0.5f)});
    // In the cancelling frame itself the touch is still in the list, so the id stays 0. It falls
    // back to -1, meaning no finger, in the next frame, when the list is empty.
    EXPECT_EQ(root().mainTouchFingerID, 0);
    frame({});
    EXPECT_EQ(root().mainTouchFingerID, -1);
    EXPECT_FALSE(RootScript::mainTouchActive);
}


TEST_F(TouchTest, AForcedSlideSimulatesADragToTheFacingSide) {
    RootScript::invertDrag = true;  // pull back to aim, as the world map sets it by default
    for (float dir : {-1.0f, 1.0f}) {
        SCOPED_TRACE(dir);
        root().playerForceSlideDir = dir;
        // No touch is supplied: the whole drag comes from playerForceSlideDir. For -1 the start is
        // 0.45 and the finger 0.5, so the finger is 0.05 to the right, and with invertDrag on that
        // aims left.
        frame({});
        EXPECT_TRUE(RootScript::mainTouchActive);
        EXPECT_EQ(root().playerForceSlideDir, 0) << "consumed";
        EXPECT_EQ(root().disableInputFrames, 1);
        EXPECT_FLOAT_EQ(RootScript::startTouchPos.x, dir < 0 ? 0.45f : 0.55f);
        EXPECT_FLOAT_EQ(RootScript::touchViewportPos.x, 0.5f);
        // The simulated finger lies away from the facing side of its start: pulled back, it aims the facing way.
        EXPECT_EQ(RootScript::gameplayDrag.x > 0, dir > 0);
        EXPECT_TRUE(RootScript::isDraging) << "executed like a drag although shorter than any threshold";
        EXPECT_FALSE(root().virtualJoystick->node().activeSelf()) << "no joystick for a forced slide";
        // Two empty frames let the simulated touch end before the other direction is tried.
        frame({});
        frame({});
        EXPECT_FALSE(RootScript::mainTouchActive);
    }
}

TEST_F(TouchTest, TheJoystickSitsAtTheStartTurnsWithTheDragAndSwapsItsPicture) {
    RectTransform& ring = *root().virtualJoystick.get();
    RectTransform& knob = *root().virtualJoystickStick.get();
    Image& picture = *root().virtualJoystickImage.get();
    for (bool invert : {false, true}) {
        SCOPED_TRACE(invert);
        RootScript::invertDrag = invert;
        frame({at(0, TouchPhase::Began, 0.5f, 0.5f)});
        EXPECT_TRUE(ring.node().activeSelf());
        EXPECT_EQ(picture.sprite, root().virtualJoystickDragNoActionSprite) << "pressed, not yet a drag";
        frame({at(0, TouchPhase::Moved, 0.5f, 0.4f)});  // straight down: aim angle -90
        EXPECT_EQ(picture.sprite, root().virtualJoystickStartSprite);
        // The ring stays at the start point, (0.5, 0.5) or (640, 360) in pixels, although the
        // finger has moved down to 0.4.
        EXPECT_NEAR(ring.anchoredPosition.x, 640, 1e-3f);
        EXPECT_NEAR(ring.anchoredPosition.y, 360, 1e-3f);
        // Plain dragging gives -90 - 45 = -135 degrees and inverted dragging -90 + 135 = 45,
        // exactly half a turn apart, so the picture turns round with the aim.
        float expected = -90.0f + (invert ? 135.0f : -45.0f);
        Quat want = Quat::angleAxis(expected, Vec3::forward());
        // A quaternion and its negative describe the same rotation, hence the absolute value: a
        // dot product of 1 or -1 both mean equal.
        EXPECT_NEAR(std::fabs(Quat::dot(ring.node().localRotation(), want)), 1, 1e-4f);
        // The knob is half the ring's height times half the full drag below the centre.
        EXPECT_NEAR(knob.anchoredPosition.y, 360 - ring.sizeDelta.y * 0.5f * 0.5f, 1e-2f);
        frame({at(0, TouchPhase::Ended, 0.5f, 0.4f)});
        EXPECT_FALSE(ring.node().activeSelf());
    }
}

TEST_F(TouchTest, ADragStartedNearAnEdgePushesItsStartAwayFromTheEdge) {
    frame({at(0, TouchPhase::Began, 0.1f, 0.5f)});
    frame({at(0, TouchPhase::Moved, 0.07f, 0.5f)});
    // Within 0.08 of the left edge and moving left: the start moves right by 1.5 × the motion.
    EXPECT_NEAR(RootScript::startTouchPos.x, 0.1f + 1.5f * 0.03f, 1e-5f);
    // The finger is still inside the edge zone, so this shows that the push depends on the motion
    // in the frame and not on the position. A push by position would carry the start further away
    // for as long as the finger rested there.
    frame({at(0, TouchPhase::Moved, 0.07f, 0.5f)});
    EXPECT_NEAR(RootScript::startTouchPos.x, 0.1f + 1.5f * 0.03f, 1e-5f) << "a still finger pushes nothing";
}

TEST_F(TouchTest, TouchesAreFoundByFingerId) {
    frame({at(3, TouchPhase::Began, 0.5f, 0.5f), at(7, TouchPhase::Began, 0.6f, 0.5f)});
    EXPECT_EQ(root().GetTouchByFingerID(7).fingerId, 7);
    EXPECT_NEAR(root().GetTouchByFingerID(7).position.x, 0.6f * 1280, 1e-3f);
    // A finger that is not down yields a sample with id -1, so callers have to test the id before
    // using the position.
    EXPECT_EQ(root().GetTouchByFingerID(4).fingerId, -1);
}

TEST_F(TouchTest, InMotorcycleStagesTheFingersWorldPointIsWhereItsRayMeetsTheScene) {
    root().motorcycleLevel = true;
    SceneNode& wall = engine->createNode("Billboard");
    Vec3 camera = root().mainCamera->node().position();
    wall.setPosition({camera.x, camera.y, 5});
    // The box is 40 wide and high, so the ray through the screen's centre cannot miss it. Its
    // depth of 1 around z = 5 puts the near face at 4.5.
    wall.setLocalScale({40, 40, 1});
    wall.addComponent<BoxCollider>();
    frame({at(0, TouchPhase::Began, 0.5f, 0.5f)});
    EXPECT_NEAR(RootScript::touchWorldPos.z, 4.5f, 1e-3f) << "the near face of the box";
    engine->destroyImmediate(wall);
    Vec3 kept = RootScript::touchWorldPos;
    // The finger moves, so the ray does change; an unchanged point therefore has to come from the
    // miss and not from an unchanged finger.
    frame({at(0, TouchPhase::Moved, 0.6f, 0.5f)});
    EXPECT_EQ(RootScript::touchWorldPos, kept) << "a ray into nothing keeps the last point";
}
}  // namespace
}  // namespace ht

namespace ht {
namespace {

TEST_F(TouchTest, TapsOnThePauseButtonAreTheButtonsNotShots) {
    // The pause button sits in the top-left corner of the safe area.
    press(3, 0.05f, 0.92f, 0.05f, 0.92f);
    EXPECT_TRUE(root().paused);
    EXPECT_FALSE(tappedOnLastFrame()) << "paused at once: the release is no game tap";
    run(30);
    // The open menu's dark background covers the pause button; its resume button is left of centre.
    press(3, 300.0f / 1280, 0.5f, 300.0f / 1280, 0.5f);
    EXPECT_FALSE(root().paused);
    // Stops the test if there was no tap, since the claim checked next has a meaning only for a
    // frame that had one. Unlike the pausing press, the resuming one does raise the tap flag, so
    // game code has to look at interactiveTap as well.
    ASSERT_TRUE(tappedOnLastFrame());
    EXPECT_TRUE(probe->claimed.back()) << "the resuming tap is claimed by the button";
}

}  // namespace
}  // namespace ht
