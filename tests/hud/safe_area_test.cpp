// Every canvas's "SafeArea" follows the screen's safe area, a simulated notch included.
#include <gtest/gtest.h>

#include <vector>

#include "hud/canvas_helper.hpp"
#include "support/game_fixture.hpp"

namespace ht {
namespace {

using testing::GameTest;

// The tests set the screen's insets, run a frame and compare the anchors of the SafeArea under
// every registered canvas helper. Insets and anchors are both fractions of the screen, so an inset
// of 0.05 on the left has to appear as anchorMin.x = 0.05.
class SafeAreaTest : public GameTest {
protected:
    // Skips handles whose helper is gone and helpers whose canvas has no SafeArea child. The
    // pointers belong to the scene, so the list is gathered anew for each check instead of being
    // kept.
    std::vector<RectTransform*> safeAreas() {
        std::vector<RectTransform*> out;
        for (const Handle<CanvasHelper>& h : CanvasHelper::helpers)
            if (CanvasHelper* helper = h.get(); helper && helper->safeAreaTransform)
                out.push_back(helper->safeAreaTransform.get());
        return out;
    }
};

TEST_F(SafeAreaTest, AScreenWithoutANotchGivesTheWholeScreen) {
    loadRig();
    run(2);
    // With an empty list the loop below would pass without checking anything.
    ASSERT_FALSE(safeAreas().empty());
    for (RectTransform* area : safeAreas()) {
        EXPECT_EQ(area->anchorMin, Vec2(0, 0)) << area->node().path();
        EXPECT_EQ(area->anchorMax, Vec2(1, 1)) << area->node().path();
    }
}

TEST_F(SafeAreaTest, ANotchMovesEverySafeAreaInTheNextFrameAndTurningMovesItAcross) {
    loadRig();
    run(2);
    Vec2 pauseButtonBefore = engine->find("HUD/Canvas/SafeArea/PauseButton")->getComponent<RectTransform>()->screenPosition();
    // The first inset is the left side, the third the right and the fourth the top, so a top inset
    // of 0.02 gives anchorMax.y = 0.98.
    engine->screen().setSafeAreaInsets(0.05f, 0, 0, 0.02f);
    run(1);
    for (RectTransform* area : safeAreas()) {
        EXPECT_FLOAT_EQ(area->anchorMin.x, 0.05f) << area->node().path();
        EXPECT_FLOAT_EQ(area->anchorMax.y, 0.98f) << area->node().path();
        EXPECT_FLOAT_EQ(area->anchorMax.x, 1) << area->node().path();
    }
    Vec2 pauseButtonAfter = engine->find("HUD/Canvas/SafeArea/PauseButton")->getComponent<RectTransform>()->screenPosition();
    // 0.05 of the 1280 pixels is 64, and the button moves by all of it because it hangs on the
    // left of the area.
    EXPECT_NEAR(pauseButtonAfter.x - pauseButtonBefore.x, 0.05f * 1280, 0.5f) << "clear of the notch";
    // The phone turned the other way up: the notch is on the right now.
    engine->screen().setSafeAreaInsets(0, 0, 0.05f, 0.02f);
    run(1);
    // The left anchor returns to 0, so each change is worked out from the current insets and not
    // added to the last one.
    for (RectTransform* area : safeAreas()) {
        EXPECT_FLOAT_EQ(area->anchorMin.x, 0) << area->node().path();
        EXPECT_FLOAT_EQ(area->anchorMax.x, 0.95f) << area->node().path();
    }
}

TEST_F(SafeAreaTest, AHorizontalOnlyCanvasKeepsItsVerticalAnchorsAndACanvasWithoutSafeAreaIsLeftAlone) {
    loadRig();
    SceneNode& canvasNode = engine->createNode("Menu");
    canvasNode.addComponent<Canvas>();
    canvasNode.addComponent<RectTransform>();
    RectTransform& area = canvasNode.addChild("SafeArea").addComponent<RectTransform>();
    canvasNode.addComponent<CanvasHelper>().onlyAffectHorizontal = true;
    area.anchorMin = {0, 0.1f};  // a band across the middle of the screen
    area.anchorMax = {1, 0.9f};
    SceneNode& bare = engine->createNode("Bare");
    bare.addComponent<Canvas>();
    RectTransform& bareRect = bare.addComponent<RectTransform>();
    bare.addComponent<CanvasHelper>();
    // One frame with the insets unchanged, so that the next one tests a change on helpers already
    // running.
    run(1);
    // The vertical insets differ from the band's own margins: a helper that wrote them would give
    // 0.05 and 0.95 in place of 0.1 and 0.9.
    engine->screen().setSafeAreaInsets(0.04f, 0.05f, 0.04f, 0.05f);
    run(1);
    EXPECT_FLOAT_EQ(area.anchorMin.x, 0.04f);
    EXPECT_FLOAT_EQ(area.anchorMax.x, 0.96f);
    EXPECT_FLOAT_EQ(area.anchorMin.y, 0.1f);
    EXPECT_FLOAT_EQ(area.anchorMax.y, 0.9f);
    EXPECT_EQ(bareRect.anchorMin, Vec2(0.5f, 0.5f)) << "untouched";
}

TEST_F(SafeAreaTest, DestroyingTheFirstHelperHandsTheScreenChecksToTheNext) {
    loadRig();
    SceneNode& second = engine->createNode("SecondCanvas");
    second.addComponent<Canvas>();
    second.addComponent<RectTransform>();
    second.addChild("SafeArea").addComponent<RectTransform>();
    second.addComponent<CanvasHelper>();
    run(1);
    // Destroying the only helper would leave no one to take over, so there must be two.
    ASSERT_GE(CanvasHelper::helpers.size(), 2u);
    CanvasHelper* first = CanvasHelper::helpers.front().get();
    // The pointer must not be used after this line. The destroyed helper is no longer among those
    // checked below, so its own SafeArea is not compared.
    engine->destroyImmediate(*first);
    ASSERT_FALSE(CanvasHelper::helpers.empty());
    engine->screen().setSafeAreaInsets(0.03f, 0, 0, 0);
    run(1);
    for (RectTransform* area : safeAreas()) EXPECT_FLOAT_EQ(area->anchorMin.x, 0.03f) << area->node().path();
}

}  // namespace
}  // namespace ht
