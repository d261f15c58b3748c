// What the player sees of aiming and shooting: the dotted arc while a drag is held, and a
// shot's streak after a tap on a target.
#include <gtest/gtest.h>

#include "core/root_script.hpp"
#include "core/tap_script.hpp"
#include "desktop_fixture.hpp"
#include "frontend/credits_script.hpp"
#include "player/player_script.hpp"
#include "support/game_fixture.hpp"

namespace ht::testing {
namespace {

// Plays scenes through injected touches and checks the pixels they leave on screen. openScene()
// has to succeed first, because it creates the engine and window that the other helpers use; where
// it fails, the tests skip. Each touch() feeds one touch and steps the engine once, then draw()
// reads the frame back and the camera's projection tells which pixel to look at.
class HeroDraw : public DesktopTest {
protected:
    bool openScene(const char* name) {
        registerGameOnce();
        // Class fields outlive a test, so they are reset before the scene loads.
        RootScript::ResetClassFields();
        CreditsScript::showCredits = false;
        if (!open(640, 360)) return false;
        engine->loadSceneFileNow(fixturePath(name));
        // One second of game time lets the scene settle before the first touch.
        for (int i = 0; i < 60; ++i) engine->step(1.0f / 60);
        return true;
    }
    void touch(TouchPhase phase, Vec2 pixels) {
        // Clears the touches of the step before, so each step sees just the one added here.
        engine->input().clearFrame();
        engine->input().addTouch({0, phase, pixels});
        engine->step(1.0f / 60);
    }
    Camera& camera() { return *engine->find("Main Camera")->getComponent<Camera>(); }
};

TEST_F(HeroDraw, AHeldDragShowsTheDottedArc) {
    if (!openScene("hero.json")) GTEST_SKIP() << "no OpenGL window: " << openError;
    Pixel sky = toPixel({0.62f, 0.7f, 0.8f, 1});
    touch(TouchPhase::Began, {320, 180});
    for (int i = 0; i < 5; ++i) touch(TouchPhase::Moved, {360, 240});
    draw();
    PlayerScript& hero = *PlayerScript::playerScriptInstance.get();
    ASSERT_TRUE(hero.aimDotsHolder->activeSelf());
    int dotsSeen = 0;
    for (int i = 4; i < 20; i += 3) {
        Vec3 dot = hero.aimDots[static_cast<size_t>(i)]->position();
        if (dot.z == -99) continue;
        Pixel p = at(camera().worldToScreenPoint(dot));
        // The sky's own brightness is 180, so being brighter than 150 is not enough: a dot must
        // also differ from the sky's colour.
        if (!near(p, sky, 25) && p.brightness() > 150) ++dotsSeen;
    }
    EXPECT_GE(dotsSeen, 3) << "bright dots along the arc";
    touch(TouchPhase::Ended, {360, 240});
    draw();
    EXPECT_FALSE(hero.aimDotsHolder->activeSelf());
}

TEST_F(HeroDraw, ATapOnATargetDrawsAStreakFromTheHero) {
    if (!openScene("targets.json")) GTEST_SKIP() << "no OpenGL window: " << openError;
    Vec3 target = engine->find("EnemyNear")->position();
    Vec3 onScreen = camera().worldToScreenPoint(target);
    Pixel sky = toPixel({0.62f, 0.7f, 0.8f, 1});
    draw();
    Vec3 before = (PlayerScript::firePos + target) * 0.5f;
    // The control: without it, scenery at this point could pass for the streak.
    ASSERT_TRUE(near(at(camera().worldToScreenPoint(before)), sky, 20)) << "only sky there before the shot";
    touch(TouchPhase::Began, {onScreen.x, onScreen.y});
    touch(TouchPhase::Ended, {onScreen.x, onScreen.y});
    draw();
    // Halfway between the firing gun's muzzle and the target, the streak is drawn.
    Vec3 from = PlayerScript::playerScriptInstance->firePosVisual;
    // Uses the hit position the game recorded, so the point lies on the shot as it was made.
    Vec3 mid = (from + RootScript::bulletHitPos) * 0.5f;
    Pixel p = at(camera().worldToScreenPoint(mid));
    EXPECT_FALSE(near(p, sky, 20)) << "the streak shows over the sky";
}

}  // namespace
}  // namespace ht::testing
