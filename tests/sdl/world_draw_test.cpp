// The world as drawn: meshes where the cameras project them, cameras by depth with their
// clear flags and viewports, lights by culling mask, fog, textures, mesh files, sprites,
// particles and 3D text.
#include <stb_image_write.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "desktop_fixture.hpp"
#include "platform/particles.hpp"

namespace ht::testing {
namespace {

// Builds small scenes in the fixture's engine, draws them and reads pixels back to compare with
// the colour expected there. Each test first opens its window through HT_OPEN_OR_SKIP, then sets
// the lighting, adds cameras and objects, and calls draw() before sampling with at(). Most sample
// points come from the camera's own worldToScreenPoint, so a check ties the projection maths to
// the picture: if the two disagree, the pixel read is the wrong one. The scene persists between
// draws, so tests that loop over cases with new objects destroy them at the end of each pass.
class WorldDraw : public DesktopTest {};

TEST_F(WorldDraw, BoxShowsWhereTheCameraProjectsIt) {
    HT_OPEN_OR_SKIP(320, 180);
    plainLighting();
    struct Case {
        Vec3 cameraPosition, cameraEuler, boxPosition;
        Rgba color;
    };
    // Each row moves or turns one thing, so a failure points at the part of the projection that
    // broke. In the pitched row the box is 5 ahead and 3 below the camera, about 31 degrees down,
    // so a 30 degree pitch puts it close to the middle of the view.
    const Case cases[] = {
        {{0, 0, -10}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0, 1}},
        {{0, 0, -10}, {0, 0, 0}, {3, 1.5f, 0}, {0, 1, 0, 1}},
        {{0, 3, -16}, {0, 0, 0}, {-6, 0, 2}, {0, 0, 1, 1}},
        {{0, 0, 0}, {0, 90, 0}, {8, 0, 1}, {1, 1, 0, 1}},      // looking along +x
        {{0, 5, -5}, {30, 0, 0}, {0, 2, 0}, {0, 1, 1, 1}},     // looking down
        {{0, 0, -10}, {0, 0, 30}, {2, 0, 0}, {1, 0, 1, 1}},    // rolled
    };
    for (const Case& c : cases) {
        Camera& camera = addCamera(c.cameraPosition, c.cameraEuler);
        MeshRenderer& box = addMesh("box", c.boxPosition, c.color);
        draw();
        Vec3 centre = camera.worldToScreenPoint(c.boxPosition);
        EXPECT_TRUE(near(at(centre), toPixel(c.color))) << "box at " << c.boxPosition.x << "," << c.boxPosition.y;
        // Well away from the box only the background shows.
        Vec3 away{centre.x < 160 ? centre.x + 100 : centre.x - 100, centre.y < 90 ? 170.0f : 10.0f, 0};
        // The shift of 100 goes towards the farther side, so the sample stays within the 320 by
        // 180 window. A box centred at (160, 90) fails both "less than" tests and is checked at
        // (60, 10).
        EXPECT_TRUE(near(at(away), {0, 0, 0}));
        // Both go at once, not at some later frame, or the next case would draw with two cameras
        // and two boxes.
        engine->destroyImmediate(camera.node());
        engine->destroyImmediate(box.node());
    }
}

TEST_F(WorldDraw, MeshesReachingIntoTheViewFromOutsideStillShow) {
    HT_OPEN_OR_SKIP(320, 180);
    plainLighting();
    Camera& camera = addCamera({0, 0, -10});
    // Centres outside the view, edges inside: at the right, above, and behind the camera.
    struct Case {
        // seen is a world point within the stretch of the box that reaches the view; position
        // itself is out of view and cannot be sampled.
        Vec3 position, scale, seen;
        Rgba color;
    };
    // The box mesh is one unit wide, so scale is its full size. The first box spans x from 6 to 26
    // and is sampled at 9; the second spans y from 4 to 14 and is sampled at 5. The third runs
    // from z -40 to 0, past the camera at -10, with its centre 10 units behind it. Culling by
    // centre alone would drop all three.
    const Case cases[] = {
        {{16, 0, 0}, {20, 1, 1}, {9, 0, 0}, {1, 0, 0, 1}},
        {{0, 9, 0}, {1, 10, 1}, {0, 5, 0}, {0, 1, 0, 1}},
        {{-3, 0, -20}, {1, 1, 40}, {-3, 0, -2}, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        MeshRenderer& long_ = addMesh("box", c.position, c.color, c.scale);
        draw();
        EXPECT_TRUE(near(at(camera.worldToScreenPoint(c.seen)), toPixel(c.color))) << "box at " << c.position.x << ", "
                                                                                      << c.position.y << ", " << c.position.z;
        engine->destroyImmediate(long_.node());
    }
}

TEST_F(WorldDraw, CamerasDrawByDepthWithTheirClearFlagsAndViewports) {
    HT_OPEN_OR_SKIP(400, 200);
    plainLighting();
    const LayeredCameras cameras = addLayeredCameras();
    Camera &front = *cameras.front, &inset = *cameras.inset;
    addMesh("box", {0, 0, 0}, {1, 0, 0, 1});
    draw();
    EXPECT_TRUE(near(at(front.worldToScreenPoint({0, 0, 0})), {255, 0, 0}));
    EXPECT_TRUE(near(at(380, 180), {0, 255, 0}));  // the background camera's colour
    EXPECT_TRUE(near(at(20, 180), {0, 0, 255}));   // the inset's colour over the left quarter
    EXPECT_TRUE(near(at(inset.worldToScreenPoint({0, 0, 0})), {255, 0, 0}));
    // The left quarter of a 400 pixel window covers x 0 to 100, so its middle is 50. This holds
    // only if worldToScreenPoint takes the camera's viewport into account.
    EXPECT_NEAR(inset.worldToScreenPoint({0, 0, 0}).x, 50, 0.5f);
}

TEST_F(WorldDraw, LightsReachOnlyTheLayersInTheirMask) {
    HT_OPEN_OR_SKIP(320, 180);
    // With black ambient, whatever brightness the box shows comes from the light under test.
    ambientOnly(Rgba::black());
    Camera& camera = addCamera({0, 0, -10});
    struct Case {
        int type;
        int mask;
        int layer;
        bool lit;
    };
    // Bit n of the mask stands for layer n, and -1 sets every bit. Layer 8 is bit 256, which 1 <<
    // 9 (512) does not contain, so that box stays dark; ~(1 << 10) holds every layer except 10.
    const Case cases[] = {
        {Light::Directional, -1, 8, true},
        {Light::Directional, 1 << 9, 8, false},
        {Light::Directional, 1 << 9, 9, true},
        {Light::Point, 1 << 10, 10, true},
        {Light::Point, ~(1 << 10), 10, false},
    };
    for (const Case& c : cases) {
        SceneNode& lightNode = engine->createNode("Light");
        // The box is two units deep, so its front face is at z -1, two units from the light and
        // well within its range of 10.
        lightNode.setPosition({0, 0, -3});  // a point light just in front of the box
        Light& light = lightNode.addComponent<Light>();
        light.type = c.type;
        light.cullingMask = c.mask;
        light.range = 10;
        MeshRenderer& box = addMesh("box", {0, 0, 0}, Rgba::white(), {2, 2, 2}, c.layer);
        draw();
        int brightness = at(camera.worldToScreenPoint({0, 0, 0})).brightness();
        if (c.lit) EXPECT_GT(brightness, 120) << "type " << c.type << " layer " << c.layer;
        else EXPECT_LT(brightness, 5) << "type " << c.type << " layer " << c.layer;
        engine->destroyImmediate(lightNode);
        engine->destroyImmediate(box.node());
    }
}

TEST_F(WorldDraw, GlowingMeshesShowTheirColourInTheDark) {
    HT_OPEN_OR_SKIP(320, 180);
    ambientOnly(Rgba::black());
    Camera& camera = addCamera({0, 0, -10});
    // No light at all: emission alone decides how much of the colour shows.
    struct Case {
        float emission;
        int low, high;  // the red channel's bounds
    };
    // Half emission on full red gives 127.5, and the bounds leave about ten either way. Emission 3
    // must saturate at full red just as 1 does.
    const Case cases[] = {{0, 0, 4}, {0.5f, 118, 138}, {1, 250, 255}, {3, 250, 255}};
    for (const Case& c : cases) {
        MeshRenderer& box = addMesh("box", {0, 0, 0}, {1, 0, 0, 1}, {2, 2, 2});
        box.emission = c.emission;
        draw();
        auto pixel = at(camera.worldToScreenPoint({0, 0, 0}));
        EXPECT_GE(pixel.r, c.low) << "emission " << c.emission;
        EXPECT_LE(pixel.r, c.high) << "emission " << c.emission;
        engine->destroyImmediate(box.node());
    }
}

TEST_F(WorldDraw, FogAndHemisphereAmbient) {
    HT_OPEN_OR_SKIP(320, 180);
    RenderSettings& s = engine->renderSettings();
    s.fog = true;
    s.fogColor = {0, 1, 0, 1};
    // The near box's front face is 5.25 units from the camera, short of 8, so it keeps its own
    // colour. The far box's front is at z 27, 37 units away and past 20, so only the fog's green
    // is left.
    s.fogStartDistance = 8;
    s.fogEndDistance = 20;
    s.ambientSkyColor = {0, 0, 1, 1};
    s.ambientEquatorColor = {1, 0, 0, 1};
    s.ambientGroundColor = {0, 0, 0, 1};
    Camera& camera = addCamera({0, 0, -10});
    addMesh("box", {-2, 0, -4}, Rgba::white(), {1.5f, 1.5f, 1.5f});  // near: the equator's colour on its front
    addMesh("box", {8, 0, 30}, Rgba::white(), {6, 6, 6});            // beyond the fog's end
    addMesh("quad", {2, 2, -4}, Rgba::white(), {1.5f, 1.5f, 1});   // faces the camera, as sideways as the box's front
    draw();
    // The sample lies on the front face, half the box's 1.5 depth nearer than its centre: -4 -
    // 0.75.
    EXPECT_TRUE(near(at(camera.worldToScreenPoint({-2, 0, -4.75f})), {255, 0, 0}));
    EXPECT_TRUE(near(at(camera.worldToScreenPoint({2, 2, -4})), {255, 0, 0}));
    EXPECT_TRUE(near(at(camera.worldToScreenPoint({8, 0, 27})), {0, 255, 0}));
    // A side facing up takes the sky's colour: the near box's top, seen from above.
    engine->destroyImmediate(camera.node());
    // The top face is at y 0.75, again 5.25 units from the camera, so fog does not tint the blue.
    Camera& above = addCamera({-2, 6, -4}, {90, 0, 0});
    draw();
    EXPECT_TRUE(near(at(above.worldToScreenPoint({-2, 0.75f, -4})), {0, 0, 255}));
}

TEST_F(WorldDraw, TexturesOffsetsAndMeshFilesComeFromTheContentFolder) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test runs going on side by side out of each other's folder.
    fs::path content = fs::temp_directory_path() / ("ht_draw_content_" + std::to_string(::getpid()));
    fs::create_directories(content / "meshes");
    fs::create_directories(content / "sprites");
    const std::uint8_t redBlue[8] = {255, 0, 0, 255, 0, 0, 255, 255};  // left red, right blue
    // Two pixels wide, one high, four channels, with 8 bytes to a row.
    ASSERT_TRUE(stbi_write_png((content / "sprites/halves.png").c_str(), 2, 1, 4, redBlue, 8));
    std::ofstream(content / "meshes/wedge.mesh") << "# a triangle facing -z\nv -1 -1 0\nv 1 -1 0\nv 0 1 0\nf 1 2 3\n";
    std::ofstream(content / "build.json") << R"({"format": 1, "scenes": []})";
    EngineConfig config;
    config.contentDir = content.string();
    HT_OPEN_OR_SKIP(320, 180, config);
    plainLighting();
    Camera& camera = addCamera({0, 0, -10});
    MeshRenderer& box = addMesh("box", {-3, 0, 0}, Rgba::white(), {4, 4, 4});
    box.texture = "halves";
    MeshRenderer& wedge = addMesh("wedge", {3, 0, 0}, {1, 1, 0, 1}, {2, 2, 2});
    struct Case {
        float offset;
        Pixel left, right;
    };
    // The box spans x -5 to -1, so the samples at -4 and -2 sit a quarter and three quarters
    // across the texture, the middle of each half. An offset of 0.5 moves them to 0.75 and 1.25;
    // the second has to wrap round to 0.25, which swaps the colours.
    const Case cases[] = {{0, {255, 0, 0}, {0, 0, 255}}, {0.5f, {0, 0, 255}, {255, 0, 0}}};
    for (const Case& c : cases) {
        box.textureOffset = {c.offset, 0};
        draw();
        EXPECT_TRUE(near(at(camera.worldToScreenPoint({-4, 0, -2})), c.left, 40)) << "offset " << c.offset;
        EXPECT_TRUE(near(at(camera.worldToScreenPoint({-2, 0, -2})), c.right, 40)) << "offset " << c.offset;
    }
    EXPECT_TRUE(near(at(camera.worldToScreenPoint({3, -0.5f, 0})), {255, 255, 0}));
    // In the mesh's own units this point is (0.8, 0.8), where the triangle is only 0.1 wide on
    // either side of its middle. It lies inside the mesh's bounding box, so a mesh drawn as a
    // plain rectangle would fail here.
    EXPECT_TRUE(near(at(camera.worldToScreenPoint({4.6f, 1.6f, 0})), {0, 0, 0}));  // outside the triangle
    (void)wedge;
    // The window and the engine are let go before the folder they were opened with is deleted.
    desktop.reset();
    engine.reset();
    fs::remove_all(content);
}

TEST_F(WorldDraw, TransparentColoursBlendOverWhatIsBehind) {
    HT_OPEN_OR_SKIP(320, 180);
    plainLighting();
    Camera& camera = addCamera({0, 0, -10});
    addMesh("box", {0, 0, 2}, {1, 0, 0, 1}, {4, 4, 1});
    addMesh("box", {0, 0, 0}, {0, 0, 1, 0.5f}, {2, 2, 1});
    draw();
    // Half of blue over half of red leaves 127.5 in each channel. An opaque front box would give
    // pure blue, and one blended before the red box was drawn would lack the red.
    EXPECT_TRUE(near(at(camera.worldToScreenPoint({0, 0, 0})), {128, 0, 128}, 8));
}

TEST_F(WorldDraw, SpritesParticlesAndTextShowWhereTheyAre) {
    HT_OPEN_OR_SKIP(320, 180);
    plainLighting();
    Camera& camera = addCamera({0, 0, -10});
    SceneNode& spriteNode = engine->createNode("Sprite");
    spriteNode.setPosition({-4, 0, 0});
    SpriteRenderer& sprite = spriteNode.addComponent<SpriteRenderer>();
    sprite.color = {0, 1, 0, 1};
    sprite.size = {2, 2};
    SceneNode& sparks = engine->createNode("Sparks");
    sparks.setPosition({0, 2, 0});
    ParticleSystem& particles = sparks.addComponent<ParticleSystem>();
    // Without speed the single particle stays at its node, where the pixel is read below.
    particles.startSpeed = 0;
    particles.startSize = 1.5f;
    particles.startColor = {1, 1, 0, 1};
    particles.emit(1);
    SceneNode& textNode = engine->createNode("Text");
    textNode.setPosition({4, -2, 0});
    TextMesh& text = textNode.addComponent<TextMesh>();
    text.text = "HHHH";
    text.fontSize = 20;  // two units tall
    draw();
    EXPECT_TRUE(near(at(camera.worldToScreenPoint({-4, 0, 0})), {0, 255, 0}));
    EXPECT_GT(at(camera.worldToScreenPoint({0, 2, 0})).r, 200);  // the dot's bright middle
    int bright = 0;
    Vec3 c = camera.worldToScreenPoint({4, -2, 0});
    // One pixel could fall in a gap between strokes, so bright pixels are counted over a 61 by 21
    // block, 1281 samples, round the node's position.
    for (int dx = -30; dx <= 30; ++dx)
        for (int dy = -10; dy <= 10; ++dy) bright += at(c.x + static_cast<float>(dx), c.y + static_cast<float>(dy)).brightness() > 200;
    EXPECT_GT(bright, 40);
}

}  // namespace
}  // namespace ht::testing
