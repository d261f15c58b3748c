// The pause and death menu on unscaled time.
#include <gtest/gtest.h>

#include "hud/level_complete_script.hpp"
#include "hud/pause_menu_script.hpp"
#include "support/game_fixture.hpp"

namespace ht {
namespace {

using testing::GameTest;

// Drives the pause and death menu on the rig scene, by the back key, by suspending the engine and
// by the menu's own methods. The outcome is read from state the menu shares with the game:
// root().paused, the engine's time scale, and the statics RootScript::health,
// RootScript::timescale and PauseMenuScript::showPauseMenu. SetUp loads the rig and runs 30 frames
// before a test body starts, so the instance behind menu() exists by then. Further frames are run
// where a check depends on the menu opening, the death sequence or a reload.
class PauseMenuTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        loadRig();
        run(30);
    }
    PauseMenuScript& menu() { return *PauseMenuScript::pauseMenuScriptInstance.get(); }
};

TEST_F(PauseMenuTest, PauseStopsTimeAndResumeRestoresTheTimeScale) {
    // Read before the pause, so the later check compares with the scale the scene really had and
    // not with an assumed 1.
    float before = engine->time().timeScale();
    ASSERT_GT(before, 0);
    engine->input().pressBackKey();
    run(1);
    // Takes the press out of the input, so the frames that follow do not see the back key again.
    engine->input().clearFrame();
    EXPECT_TRUE(root().paused);
    EXPECT_FLOAT_EQ(engine->time().timeScale(), 0);
    EXPECT_FLOAT_EQ(RootScript::timescale, 0);
    run(20);  // the menu opens on unscaled frames
    EXPECT_FLOAT_EQ(menu().transitionValue, 1);
    EXPECT_TRUE(engine->renderSettings().worldStill) << "the paused world may be shown as its last picture";
    menu().Play();
    run(1);
    EXPECT_FALSE(root().paused);
    EXPECT_FLOAT_EQ(engine->time().timeScale(), before);
    run(1);  // the engine's frame time follows its time scale from the next frame
    EXPECT_GT(RootScript::timescale, 0);
    EXPECT_FALSE(engine->renderSettings().worldStill);
    run(14);
    EXPECT_FLOAT_EQ(menu().transitionValue, 0) << "closed again";
    EXPECT_FALSE(menu().pausedDoOnce);
}

TEST_F(PauseMenuTest, SuspendingOpensTheMenuButNotWhileDead) {
    engine->notifySuspend(true);
    run(1);
    EXPECT_TRUE(root().paused);
    EXPECT_TRUE(PauseMenuScript::showPauseMenu);
    // The menu is closed and the suspension lifted before the death, so the death sequence starts
    // from a running game.
    menu().Play();
    engine->notifySuspend(false);
    run(1);
    RootScript::health = 0;
    run(200);  // the death sequence opens the death menu
    ASSERT_TRUE(root().dead);
    // A working toggle would turn showPauseMenu to false here; that it stays true shows the call
    // did nothing.
    menu().TogglePause();
    EXPECT_TRUE(PauseMenuScript::showPauseMenu) << "toggling is ignored while dead";
    EXPECT_FALSE(engine->find("HUD/Canvas/PauseMenuRoot/PauseMenu/Play")->activeSelf()) << "no resume after death";
}

TEST_F(PauseMenuTest, RestartAfterDeathRestoresThreeHealthAndALiveRestartTheStartingHealth) {
    RootScript::health = 0;
    run(200);
    ASSERT_TRUE(root().dead);
    ASSERT_TRUE(PauseMenuScript::showPauseMenu);
    menu().RestartLevel();
    run(2);
    EXPECT_FLOAT_EQ(RootScript::health, 3);
    EXPECT_FALSE(root().dead) << "a fresh copy of the level";

    // Neither 2, the health before the menu opened, nor 1, the health at the restart, may come
    // back, so both differ from the expected 3.
    RootScript::health = 2;
    run(2);
    menu().TogglePause();
    RootScript::health = 1;  // hurt while the menu opened
    menu().RestartLevel();
    run(2);
    EXPECT_FLOAT_EQ(RootScript::health, 3) << "the health the hero had when the level started";
}

TEST_F(PauseMenuTest, PausingOverTheLevelCompleteScreenKeepsTheWorldPaused) {
    // The complete screen comes first and the menu second, so Play has to close the menu without
    // lifting the pause beneath it.
    LevelCompleteScript::instance->ShowLevelCompleteScreen();
    run(5);
    menu().TogglePause();
    run(10);
    menu().Play();
    run(1);
    EXPECT_TRUE(root().paused) << "the world stays paused under the complete screen";
    EXPECT_FALSE(PauseMenuScript::showPauseMenu);
}

TEST_F(PauseMenuTest, EveryButtonShowsWholeOnEveryShapeOfScreen) {
    struct Shape {
        int width, height;
    } shapes[] = {{1280, 720}, {720, 1280}, {844, 390}, {1024, 768}, {2400, 1080}};
    // The menu is opened once and stays open while the screen changes shape, so its layout has to
    // follow each new size.
    engine->input().pressBackKey();
    run(1);
    engine->input().clearFrame();
    for (Shape shape : shapes) {
        engine->screen().setSize(shape.width, shape.height);
        engine->screen().setSafeArea({0, 0, static_cast<float>(shape.width), static_cast<float>(shape.height)});
        run(20);
        for (const char* name : {"Play", "Restart", "Quit"}) {
            auto* button = engine->find(std::string("HUD/Canvas/PauseMenuRoot/PauseMenu/") + name)->getComponent<RectTransform>();
            Vec2 corners[4];
            button->screenCorners(corners);
            for (Vec2 c : corners)
                EXPECT_TRUE(c.x >= 0 && c.x <= static_cast<float>(shape.width) && c.y >= 0 && c.y <= static_cast<float>(shape.height))
                    << name << " at " << shape.width << "x" << shape.height << ": a corner at (" << c.x << ", " << c.y << ")";
            // Still large enough to hit with a thumb: at least 8 % of the shorter side high.
            EXPECT_GE(corners[2].y - corners[1].y, 0.08f * static_cast<float>(std::min(shape.width, shape.height))) << name;
        }
    }
}

}  // namespace
}  // namespace ht
