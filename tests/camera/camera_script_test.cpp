// The gameplay camera: dead zone, kickback springs, the aspect fix, fog and glass.
#include <gtest/gtest.h>

#include "camera/camera_script.hpp"
#include "platform/render.hpp"
#include "support/game_fixture.hpp"

namespace ht {
namespace {

using testing::GameTest;
using testing::fixturePath;

class CameraScriptTest : public GameTest {
protected:
    // Reads the static instance at each call, so it follows a reload. A scene with a gameplay
    // camera must be loaded first, as nothing here checks for null.
    CameraScript& camera() { return *CameraScript::cameraScriptInstance.get(); }
};

TEST_F(CameraScriptTest, AHeroStandingInTheDeadZoneCausesNoPanAndTheZoneRisesWhileHeIsInTheAir) {
    loadRig();
    run(120);
    Vec3 settled = camera().fakePos;
    run(60);
    EXPECT_NEAR(camera().fakePos.x, settled.x, 1e-4f);
    EXPECT_NEAR(camera().fakePos.y, settled.y, 1e-4f);
    EXPECT_NEAR(camera().safeZoneTopRef.y, 0.4f, 0.01f) << "lowered while he stands";
    engine->find("Player")->setPosition({0, 8, 0});  // in the air
    run(20);
    EXPECT_GT(camera().safeZoneTopRef.y, 0.5f) << "raised, so small hops do not pan";
}

TEST_F(CameraScriptTest, AKickbackMovesTheCameraAndItSpringsBackOscillating) {
    loadRig();
    run(120);
    camera().Kickback({1, 0, 0});
    run(1);
    EXPECT_GT(camera().kickbackPos.x, 0.5f);
    // Latches the first negative reading, because the oscillation may have returned to the
    // positive side by the last of the 40 frames.
    bool swungBack = false;
    for (int i = 0; i < 40; ++i) {
        run(1);
        swungBack = swungBack || camera().kickbackPos.x < 0;
    }
    EXPECT_TRUE(swungBack);
    run(60);
    EXPECT_NEAR(camera().kickbackPos.x, 0, 0.01f);
}

TEST_F(CameraScriptTest, ScreensNarrowerThanSixteenByNineWidenTheFieldOfView) {
    struct Case {
        // The factor is 16:9 divided by the screen's aspect, but not below 1. For 1024x768 that is
        // 1.778 / 1.333 = 4/3, which turns 45 degrees into 60. 2400x1200 has an aspect of 2, wider
        // than 16:9, and keeps 45.
        int w, h;
        float factor;
    } cases[] = {{1280, 720, 1}, {1024, 768, 4.0f / 3}, {2400, 1200, 1}};
    for (const Case& c : cases) {
        SetUp();
        engine->screen().setSize(c.w, c.h);
        loadRig();
        float authored = 45;  // the rig's camera
        run(1);
        EXPECT_NEAR(camera().theCamera->fieldOfView, authored * c.factor, 1e-3f) << c.w << "x" << c.h;
    }
}

TEST_F(CameraScriptTest, FogKeepsItsDistanceAndGlassScrollsWithTheCamera) {
    engine->loadSceneFileNow(fixturePath("arena.json"));
    run(2);
    float fogStart = camera().fogStart;
    // A smaller z is farther from the scene, so the fog must start 3 units later to stay where it
    // was. The tolerance of 0.1 allows for the camera's own movement in that frame.
    camera().fakePos.z = camera().startPos.z - 3;  // backed away by 3
    run(1);
    EXPECT_NEAR(engine->renderSettings().fogStartDistance - fogStart, 3, 0.1f);
    // Taken after the frame, as the offsets are compared with the position the camera ended on.
    // The bright glass scrolls three times as fast: 0.075 against 0.025 per unit of x + y.
    Vec3 p = camera().fakePos;
    EXPECT_NEAR(Material::find("Glass")->mainTextureOffset.y, (p.x + p.y) * 0.025f, 1e-4f);
    EXPECT_NEAR(Material::find("GlassBright")->mainTextureOffset.y, (p.x + p.y) * 0.075f, 1e-4f);
}

}  // namespace
}  // namespace ht
