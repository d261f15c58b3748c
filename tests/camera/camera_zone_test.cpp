// Camera zones, cut-scene cameras and the background camera.
#include <gtest/gtest.h>

#include "camera/background_camera_script.hpp"
#include "camera/camera_script.hpp"
#include "camera/camera_zone_script.hpp"
#include "camera/cutscene_camera_script.hpp"
#include "level/io_script.hpp"
#include "platform/render.hpp"
#include "player/player_script.hpp"
#include "support/game_fixture.hpp"

namespace ht {
namespace {

using testing::GameTest;
using testing::fixturePath;

class CameraZoneTest : public GameTest {
protected:
    CameraZoneScript& zone(const char* path) { return *engine->find(path)->getComponent<CameraZoneScript>(); }
    // Places the hero at once, without walking him there. Zones notice the new position only when
    // frames are run afterwards.
    void moveHero(Vec3 to) {
        SceneNode* hero = engine->find("Player");
        hero->setPosition(to);
    }
};

TEST_F(CameraZoneTest, TheHerosColliderSwitchesAZoneAndItsStrengthsFadeInOverTheBlendFrames) {
    engine->loadSceneFileNow(fixturePath("theme_district.json"));
    run(5);
    CameraZoneScript& z = zone("LookUpZone");
    EXPECT_FALSE(z.activated);
    moveHero({9, 2.76f, 0});  // onto the ledge, inside the zone
    run(1);
    ASSERT_TRUE(z.activated);
    // With the frame above this makes 30 frames since the activation. After 40 more the fade must
    // have ended, so the strengths are then compared with their full values.
    run(29);
    EXPECT_NEAR(z.actualMoveStrength, 0.05f, 0.01f) << "half way";
    run(40);
    EXPECT_FLOAT_EQ(z.actualMoveStrength, z.moveStrength);
    EXPECT_FLOAT_EQ(z.actualZoomStrength, z.zoomStrength);
    EXPECT_EQ(CameraScript::cameraScriptInstance->ActiveZone(), &z);
    moveHero({-4, 0.76f, 0});
    run(1);
    EXPECT_FALSE(z.activated);
    EXPECT_FLOAT_EQ(z.blendTimer, 0);
    EXPECT_FLOAT_EQ(z.actualMoveStrength, z.moveStrength) << "kept until the next activation";
    moveHero({9, 2.76f, 0});
    // Leaving the zone kept the full strength, so a value below 0.01 two frames after coming back
    // shows that activation restarts the fade instead of going on from the kept value.
    run(2);
    EXPECT_LT(z.actualMoveStrength, 0.01f) << "the fade starts again from 0";
}

TEST_F(CameraZoneTest, AnEnemyWalkingIntoAZoneDoesNotSwitchIt) {
    engine->loadSceneFileNow(fixturePath("arena.json"));
    run(5);
    CameraZoneScript& z = zone("LedgeZone");
    EXPECT_FALSE(z.activated) << "the ledge's gunman stands inside it from the start";
    // The first check covers an enemy that stands in the zone from the start. This one moves a
    // second enemy, so that arriving during play is covered as well.
    engine->find("GunmanNear")->setPosition({16, 2.6f, 0});
    run(3);
    EXPECT_FALSE(z.activated);
    EXPECT_EQ(CameraScript::cameraScriptInstance->ActiveZone(), nullptr);
}

TEST_F(CameraZoneTest, AnActiveZoneKeepsItsFocusPointInViewByBackingAway) {
    engine->loadSceneFileNow(fixturePath("theme_district.json"));
    run(300);  // past the first seconds, when zoom-outs are weaker
    CameraScript& camera = *CameraScript::cameraScriptInstance.get();
    // Copied before the hero moves, since `camera` refers to the live script. Backing away lowers
    // z, so the result must lie more than 0.5 below this value.
    float restingZ = camera.fakePos.z;
    moveHero({9, 2.76f, 0});
    run(120);
    EXPECT_LT(camera.fakePos.z, restingZ - 0.5f) << "backed away to show the point 9 units above the ledge";
}

TEST_F(CameraZoneTest, ASignalDrivesAZoneAndACutsceneCameraWhereverTheHeroIs) {
    engine->loadSceneFileNow(fixturePath("theme_works.json"));
    run(5);
    // The test raises and clears the `activated` flags itself, so no trigger in the scene has to
    // be reached. The hero stays where he started for the whole test.
    IOScript& start = *engine->find("CutsceneSignal")->getComponent<IOScript>();
    IOScript& end = *engine->find("CutsceneEndSignal")->getComponent<IOScript>();
    CameraZoneScript& z = zone("SignalZone");
    PlayerScript& hero = *PlayerScript::playerScriptInstance.get();
    SceneNode& cameraNode = *engine->find("Main Camera");
    // Noted before the cut-scene starts. The main camera is later compared with this fixed point,
    // with a tolerance of 0.1 for the sway.
    Vec3 cutscenePos = engine->find("CutsceneCamera")->position();
    start.activated = true;
    run(2);
    EXPECT_TRUE(z.activated) << "the hero is far from it";
    EXPECT_FALSE(hero.allowPlayerInput);
    run(30);
    CameraScript& camera = *CameraScript::cameraScriptInstance.get();
    EXPECT_LT(Vec3::distance(camera.fakePos, cutscenePos), 0.1f) << "the camera sits at the cut-scene camera, swaying";
    EXPECT_GT(cameraNode.position().x, 10) << "far from the hero";
    // The start signal is cleared in the same step as the end signal is raised, so both flags
    // never stand at once. The zone must then switch off, and the hero must get his input back.
    start.activated = false;
    end.activated = true;
    run(2);
    EXPECT_FALSE(z.activated);
    EXPECT_TRUE(hero.allowPlayerInput);
    EXPECT_FALSE(engine->find("CutsceneCamera")->activeSelf()) << "handed back for good";
}

TEST_F(CameraZoneTest, ACutsceneCameraWithoutSignalsLeavesInputOnInTheFirstFrame) {
    loadRig();
    SceneNode& cut = engine->createNode("Cut");
    cut.setPosition({3, 4, -12});
    // No signal is connected to this camera, so it takes over by itself. Input is still allowed
    // after the first frame and is switched off by the third.
    cut.addComponent<CutsceneCameraScript>();
    run(1);
    EXPECT_TRUE(PlayerScript::playerScriptInstance->allowPlayerInput);
    run(2);
    EXPECT_FALSE(PlayerScript::playerScriptInstance->allowPlayerInput);
}

TEST_F(CameraZoneTest, TheBackgroundCameraFollowsTheMainCamerasRetreat) {
    engine->loadSceneFileNow(fixturePath("theme_district.json"));
    run(2);
    SceneNode* backdrop = engine->find("World1Settings/Theme2BackgroundCamera/Camera");
    // The path alone proves little, because a theme may leave the background camera's parent
    // switched off. Hence the test for being active in the hierarchy.
    ASSERT_TRUE(backdrop && backdrop->activeInHierarchy());
    BackgroundCameraScript& script = *backdrop->getComponent<BackgroundCameraScript>();
    SceneNode& main = *engine->find("Main Camera");
    Vec3 mainPos = main.position();
    // Sets the main camera 2 units behind the start position that the script recorded.
    main.setPosition({mainPos.x, mainPos.y, script.mainCamStartPos.z - 2});
    // Called directly rather than through a frame, in which the gameplay camera could move the
    // main camera away from the position just set.
    script.update();
    Vec3 local = backdrop->localPosition();
    // For a retreat of 2 units the background camera rises 0.3 per unit (0.6), backs away 1.2 per
    // unit (2.4) and narrows its field of view by 0.5 degrees per unit (1). All three are measured
    // from its own start values.
    EXPECT_NEAR(local.y - script.startPos.y, 0.6f, 1e-4f);
    EXPECT_NEAR(local.z - script.startPos.z, -2.4f, 1e-4f);
    EXPECT_NEAR(backdrop->getComponent<Camera>()->fieldOfView - script.startFOV, -1, 1e-4f);
}

}  // namespace
}  // namespace ht
