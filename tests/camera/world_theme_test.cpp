// World themes: applied on creation, before the hub captures the scene's colours.
#include <gtest/gtest.h>

#include "camera/world_settings_script.hpp"
#include "platform/physics2d.hpp"
#include "platform/particles.hpp"
#include "platform/render.hpp"
#include "support/game_fixture.hpp"

namespace ht {
namespace {

using testing::GameTest;
using testing::fixturePath;

class WorldThemeTest : public GameTest {};

TEST_F(WorldThemeTest, ThemeOneSwitchesOnTheBackgroundCameraUnderTheMainCamera) {
    engine->loadSceneFileNow(fixturePath("theme_district.json"));
    // No frame is run until the hub's colours are checked further down, so everything before that
    // must already be in place when the load returns.
    SceneNode* backdrop = engine->find("World1Settings/Theme2BackgroundCamera");
    ASSERT_NE(backdrop, nullptr);
    EXPECT_TRUE(backdrop->activeSelf()) << "before any first frame";
    Camera& main = *engine->find("Main Camera")->getComponent<Camera>();
    // The background camera has the lower depth and draws first. The main camera must then clear
    // only depth, or it would wipe out that picture, and must leave out the backdrop layer, which
    // is not its to draw.
    EXPECT_EQ(main.clearFlags, Camera::DepthOnly);
    EXPECT_FALSE(main.drawsLayer(WorldSettingsScript::kBackdropLayer));
    Camera& back = *engine->find("World1Settings/Theme2BackgroundCamera/Camera")->getComponent<Camera>();
    EXPECT_LT(back.depth, main.depth) << "drawn first";
    EXPECT_EQ(root().theme, 1);
    const RenderSettings& rs = engine->renderSettings();
    EXPECT_EQ(rs.skyMaterial, "Sky1");
    // The hub records its start colours in the first frame. By then the theme must have been
    // applied, or the hub would keep pulling the fog back to the scene's own colour.
    run(1);
    const WorldSettingsScript& theme = *engine->find("World1Settings")->getComponent<WorldSettingsScript>();
    EXPECT_EQ(root().startFogColor, theme.fogColor[1]) << "the hub restores the theme's colours, not the scene's";
    EXPECT_EQ(Material::find("LevelMain")->mainTexture, theme.mainMaterialTexture[1]);
}

TEST_F(WorldThemeTest, EachWorldThemeGivesItsOwnSkyFogAndTexture) {
    struct Case {
        const char* scene;
        int theme;
    } cases[] = {{"arena.json", 0}, {"theme_district.json", 1}, {"theme_works.json", 2}};
    // Collects the looks of the scenes already loaded. Each new scene is compared with all of
    // them, so the three themes must differ pairwise and not just from their neighbour.
    std::vector<Rgba> fogs;
    std::vector<std::string> textures;
    for (const Case& c : cases) {
        engine->loadSceneFileNow(fixturePath(c.scene));
        run(1);
        EXPECT_EQ(root().theme, c.theme) << c.scene;
        EXPECT_EQ(engine->renderSettings().skyMaterial, "Sky" + std::to_string(c.theme)) << c.scene;
        for (const Rgba& f : fogs) EXPECT_FALSE(f == engine->renderSettings().fogColor) << c.scene;
        fogs.push_back(engine->renderSettings().fogColor);
        const std::string& texture = Material::find("LevelMain")->mainTexture;
        for (const std::string& t : textures) EXPECT_NE(t, texture) << c.scene;
        // Stores a copy. `texture` refers to the material's own string, which the next theme
        // changes.
        textures.push_back(texture);
        bool backdrop = engine->find("World1Settings/Theme2BackgroundCamera")->activeSelf();
        EXPECT_EQ(backdrop, c.theme == 1) << c.scene;
    }
}

TEST_F(WorldThemeTest, TheNightsSkylineIsTheBackgroundCamerasAndItsDressingNeverBlocksTheHero) {
    engine->loadSceneFileNow(fixturePath("theme_night.json"));
    run(1);
    // Every mesh of the skyline is on the backdrop's layer: one elsewhere would be drawn by the
    // main camera too, over the level, in the backdrop's own coordinates.
    std::vector<MeshRenderer*> sky;
    engine->find("World1Settings/Theme2BackgroundCamera/Backdrop")->getComponentsInChildren(sky);
    EXPECT_GT(sky.size(), 50u);
    for (const MeshRenderer* m : sky) EXPECT_EQ(m->node().layer(), WorldSettingsScript::kBackdropLayer) << m->node().name();
    // The dressing glows and has no colliders, so the hero and shots pass through it.
    for (const char* name : {"WetStreet", "WindowsLow", "Neon", "NeonBlue", "Arrow", "Lamp"}) {
        SceneNode* node = engine->find(name);
        ASSERT_NE(node, nullptr) << name;
        std::vector<Collider2D*> colliders;
        node->getComponentsInChildren(colliders);
        EXPECT_TRUE(colliders.empty()) << name;
        std::vector<MeshRenderer*> meshes;
        node->getComponentsInChildren(meshes);
        bool glows = false;
        for (const MeshRenderer* m : meshes) glows = glows || m->emission > 0;
        EXPECT_TRUE(glows) << name;
    }
}

TEST_F(WorldThemeTest, TheIronworksDressingStirsOnItsOwnRandomNumbers) {
    // Steam, smoke, embers and sparks run from the first frame, and none of them draws from
    // the level's random numbers (which the gunmen's aim and the recorded solutions rely on).
    engine->loadSceneFileNow(fixturePath("theme_ironworks.json"));
    run(60);
    EXPECT_EQ(root().theme, 2);
    for (const char* path : {"SteamNearFurnace/Steam", "Furnace/Embers", "Sparks/Sparks", "StackNear/Smoke"}) {
        SceneNode* node = engine->find(path);
        ASSERT_NE(node, nullptr) << path;
        const ParticleSystem& emitter = *node->getComponent<ParticleSystem>();
        EXPECT_TRUE(emitter.ownRandomNumbers) << path;
        EXPECT_GT(emitter.particleCount(), 0) << path;
    }
}

TEST_F(WorldThemeTest, AThemeOfMinus999KeepsTheScenesLook) {
    loadRig();  // its World1Settings keeps the template's −999
    // A reference, so the checks after the frame see the current settings, while `fog` below is a
    // copy from before it.
    const RenderSettings& rs = engine->renderSettings();
    Rgba fog = rs.fogColor;
    run(1);
    // The −999 reads as 0 after start-up, in the hub and in the script. That is not the same as
    // choosing theme 0, which would set the sky to "Sky0"; here the sky stays empty.
    EXPECT_EQ(root().theme, 0);
    EXPECT_EQ(engine->find("World1Settings")->getComponent<WorldSettingsScript>()->themeToUse, 0);
    EXPECT_EQ(rs.fogColor, fog);
    EXPECT_TRUE(rs.skyMaterial.empty());
}

}  // namespace
}  // namespace ht
