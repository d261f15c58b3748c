// Cameras, lights, renderers and particles as data.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine.hpp"
#include "platform/particles.hpp"
#include "platform/render.hpp"
#include "platform/scene_file.hpp"

namespace ht {
namespace {

// Sets up cameras, lights, renderers and particle systems on nodes of a fresh Engine and checks
// the numbers they report, without drawing anything. The camera tests compare one conversion with
// another, or with values worked out from the view angle, so a shared mistake in sign or scale
// shows up. The particle tests move time on by calling engine.step with a sixtieth of a second and
// then read the particles back. Small helpers build the nodes, and positions and directions are
// compared within this tolerance.
constexpr float kTolerance = 1e-3f;

// Compares each component on its own, so a failure names the axis that is off. The tolerance is
// absolute, which is why comparisons in pixels pass a larger one.
void expectNear(Vec3 actual, Vec3 expected, float tolerance = kTolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Stands 10 units behind the plane z = 0 and looks along +z unless told otherwise. The node gets a
// name but no tag, so Camera::main() does not return this camera until a test tags it.
Camera& gameplayCamera(Engine& engine, Vec3 position = {0, 0, -10}, Vec3 eulerDeg = {}) {
    SceneNode& node = engine.createNode("Main Camera");
    node.setPosition(position);
    node.setEulerAngles(eulerDeg);
    return node.addComponent<Camera>();
}

// --- Camera conversions ------------------------------------------------------------------------

TEST(Camera, ScreenCentreMapsToThePointStraightAhead) {
    Engine engine;
    Camera& camera = gameplayCamera(engine);
    // The third coordinate is the depth in front of the camera, not a world z: from z = -10, depth
    // 10 ends at z = 0. The screen is 1280 by 720 here, so 640, 360 is its centre.
    expectNear(camera.screenToWorldPoint({640, 360, 10}), {0, 0, 0});
    expectNear(camera.worldToScreenPoint({0, 0, 0}), {640, 360, 10});
    // World z 5 seen from z = -10 gives depth 15.
    expectNear(camera.worldToViewportPoint({0, 0, 5}), {0.5f, 0.5f, 15});
}

TEST(Camera, ViewportPointsLandOnTheGamePlaneAtMinusTheCameraZ) {
    Engine engine;
    Camera& camera = gameplayCamera(engine);
    // Half the visible height is depth times the tangent of half the view angle: 10 * tan(30°) is
    // about 5.77, and the 16:9 screen makes the half width about 10.26.
    const float halfHeight = 10 * std::tan(30 * mathf::kDegToRad);  // at depth 10, 60° view
    const float halfWidth = halfHeight * 1280.0f / 720.0f;
    // Viewport 0 to 1 spans the full width, so 0.75 lies halfway from the centre to the right
    // edge, which gives half of halfWidth.
    struct Case {
        Vec2 viewport;
        Vec2 onPlane;
    } cases[] = {
        {{0.5f, 0.5f}, {0, 0}},
        {{0, 0}, {-halfWidth, -halfHeight}},
        {{1, 1}, {halfWidth, halfHeight}},
        {{0.75f, 0.25f}, {halfWidth * 0.5f, -halfHeight * 0.5f}},
    };
    for (const Case& c : cases) {
        Vec3 world = camera.viewportToWorldPoint({c.viewport.x, c.viewport.y, 10});
        expectNear(world, {c.onPlane.x, c.onPlane.y, 0});
        expectNear(camera.worldToViewportPoint(world), {c.viewport.x, c.viewport.y, 10});
    }
}

TEST(Camera, ConversionsRoundTripForATurnedCameraWithAPartialViewport) {
    Engine engine;
    engine.screen().setSize(1000, 800);
    Camera& camera = gameplayCamera(engine, {3, 2, -12}, {15, -30, 5});
    camera.fieldOfView = 45;
    // On the 1000 by 800 screen this viewport covers x from 500 to 1000 and y from 200 to 600.
    // That makes the aspect 500 / 400 and puts the centre at pixel 750, 400, the point used at the
    // end.
    camera.viewportPosition = {0.5f, 0.25f};
    camera.viewportSize = {0.5f, 0.5f};
    EXPECT_NEAR(camera.aspect(), 500.0f / 400.0f, 1e-5f);
    const Vec3 viewportPoints[] = {{0.5f, 0.5f, 10}, {0.1f, 0.9f, 3}, {1, 0, 40}, {0.3f, 0.6f, 0.5f}};
    for (Vec3 v : viewportPoints) {
        Vec3 world = camera.viewportToWorldPoint(v);
        expectNear(camera.worldToViewportPoint(world), v);
        Vec3 screen = camera.viewportToScreenPoint(v);
        expectNear(camera.screenToWorldPoint(screen), world);
        // A looser tolerance, because these are pixels in the hundreds, where the same relative
        // float error is larger.
        expectNear(camera.worldToScreenPoint(world), screen, 1e-2f);
    }
    // The centre of the viewport lies along the camera's forward axis.
    expectNear(camera.screenToWorldPoint({750, 400, 7}), camera.node().position() + camera.node().forward() * 7);
}

TEST(Camera, AspectFollowsTheScreen) {
    Engine engine;
    Camera& camera = gameplayCamera(engine);
    EXPECT_NEAR(camera.aspect(), 16.0f / 9.0f, 1e-5f);
    // The aspect is not fixed when the camera is made: 600 / 800 gives 0.75 without touching the
    // camera.
    engine.screen().setSize(600, 800);
    EXPECT_NEAR(camera.aspect(), 0.75f, 1e-5f);
    Rect r = camera.pixelRect();
    EXPECT_EQ(r.width, 600);
    EXPECT_EQ(r.height, 800);
}

TEST(Camera, RaysStartOnTheNearPlaneAndPassThroughTheViewportPoint) {
    Engine engine;
    Camera& camera = gameplayCamera(engine, {1, 1, -10}, {0, 20, 0});
    Ray centre = camera.screenPointToRay({640, 360});
    // The ray begins nearClipPlane units in front of the camera, not at the camera itself.
    expectNear(centre.origin, camera.node().position() + camera.node().forward() * camera.nearClipPlane);
    expectNear(centre.direction, camera.node().forward());
    Ray corner = camera.viewportPointToRay({0.9f, 0.2f});
    Vec3 far = camera.viewportToWorldPoint({0.9f, 0.2f, 25});
    // Depth 25 is measured along the camera's forward axis, while point() goes along the slanted
    // ray, so the distance has to be taken from the ray's origin. Passing 25 to point() would miss
    // the target.
    float distance = Vec3::distance(corner.origin, far);
    expectNear(corner.point(distance), far);
}

TEST(Camera, MatricesProjectLikeTheViewportConversion) {
    Engine engine;
    Camera& camera = gameplayCamera(engine, {2, -1, -15}, {-10, 25, 0});
    // The view matrix stands on the right because it acts on the point first, taking it from world
    // to camera space.
    Mat4 clip = camera.projectionMatrix() * camera.viewMatrix();
    const Vec3 worldPoints[] = {{0, 0, 0}, {4, 3, 2}, {-6, 1, -5}};
    for (Vec3 p : worldPoints) {
        Vec3 ndc = clip.multiplyPoint(p);
        Vec3 v = camera.worldToViewportPoint(p);
        // Viewport coordinates run from 0 to 1 and clip coordinates from -1 to 1, so 0.5 maps to 0
        // and 1 maps to 1.
        EXPECT_NEAR(ndc.x, v.x * 2 - 1, kTolerance);
        EXPECT_NEAR(ndc.y, v.y * 2 - 1, kTolerance);
    }
    Vec3 forward = camera.node().forward(), at = camera.node().position();
    // Depth follows the OpenGL convention, with the near plane at -1 and the far plane at 1.
    EXPECT_NEAR(clip.multiplyPoint(at + forward * camera.nearClipPlane).z, -1, kTolerance);
    EXPECT_NEAR(clip.multiplyPoint(at + forward * camera.farClipPlane).z, 1, kTolerance);
}

TEST(Camera, MainIsTheEnabledCameraTaggedMainCamera) {
    Engine engine;
    Camera& background = gameplayCamera(engine);
    Camera& gameplay = gameplayCamera(engine);
    // Both nodes are named "Main Camera", yet there is no main camera: the tag decides, not the
    // name.
    EXPECT_EQ(Camera::main(), nullptr);
    gameplay.node().setTag("MainCamera");
    EXPECT_EQ(Camera::main(), &gameplay);
    gameplay.setEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    // A disabled camera drops out of this list as well as out of main(), which leaves the
    // background camera. The size is asserted first because the next line indexes the list.
    ASSERT_EQ(Camera::allCameras().size(), 1u);
    EXPECT_EQ(Camera::allCameras()[0], &background);
}

// --- Lights and renderers -------------------------------------------------------------------------

TEST(Light, ShinesAlongItsNodeForwardAndLightsOnlyItsLayers) {
    Engine engine;
    SceneNode& node = engine.createNode("Sun");
    node.setEulerAngles({90, 0, 0});
    Light& light = node.addComponent<Light>();
    expectNear(light.direction(), node.forward());
    // The lowest and the highest bit of the mask, so a new light reaches both ends of the 32
    // layers.
    EXPECT_TRUE(light.lightsLayer(0) && light.lightsLayer(31));
    // One bit per layer: 1 << 9 sets bit 9 alone, so layer 10 stays dark.
    light.cullingMask = 1 << 9;
    EXPECT_TRUE(light.lightsLayer(9));
    EXPECT_FALSE(light.lightsLayer(10));
}

TEST(MeshRenderer, KnowsItsPrimitives) {
    // Needs no engine or node, as isPrimitive() goes by the mesh name.
    MeshRenderer renderer;
    for (const char* primitive : {"box", "quad", "cylinder", "sphere", "capsule"}) {
        renderer.mesh = primitive;
        EXPECT_TRUE(renderer.isPrimitive()) << primitive;
    }
    renderer.mesh = "truck_body";
    EXPECT_FALSE(renderer.isPrimitive());
}

TEST(RenderComponents, AreRegisteredWithTheirFields) {
    ComponentRegistry registry;
    registerRenderComponents(registry);
    registerParticleComponents(registry);
    struct Expected {
        const char* type;
        // The size of the component's field table. Adding or removing a registered field changes
        // it, so the table below has to be updated along with the component.
        size_t fieldCount;
    } expected[] = {{"Camera", 9}, {"Light", 5}, {"Material", 5}, {"MeshRenderer", 6}, {"SpriteRenderer", 4}, {"TextMesh", 5},
                    {"ParticleSystem", 10}};
    for (const Expected& e : expected) {
        auto component = registry.make(e.type);
        ASSERT_NE(component, nullptr) << e.type;
        EXPECT_STREQ(component->typeName(), e.type);
        EXPECT_EQ(component->fieldTable().size(), e.fieldCount) << e.type;
    }
}

// --- Particles --------------------------------------------------------------------------------------

ParticleSystem& emitterAt(Engine& engine, Vec3 position, Vec3 eulerDeg = {}) {
    SceneNode& node = engine.createNode("Sparks");
    node.setPosition(position);
    node.setEulerAngles(eulerDeg);
    return node.addComponent<ParticleSystem>();
}

TEST(ParticleSystem, EmitAddsParticlesUpToTheCap) {
    Engine engine;
    ParticleSystem& sparks = emitterAt(engine, {1, 2, 3});
    sparks.maxParticles = 8;
    sparks.emit(5);
    EXPECT_EQ(sparks.particleCount(), 5);
    expectNear(sparks.particle(0).position, {1, 2, 3});
    // Remembers the address of the first particle; had the second emit moved the particles to a
    // larger buffer, the address would differ.
    const Particle* storage = &sparks.particle(0);
    sparks.emit(5);
    // Three of the five requested particles fit under the cap of 8, and the other two are dropped.
    EXPECT_EQ(sparks.particleCount(), 8);
    EXPECT_EQ(&sparks.particle(0), storage);  // storage for the cap was there from the start
    sparks.clear();
    EXPECT_EQ(sparks.particleCount(), 0);
}

TEST(ParticleSystem, ParticlesFlyInsideTheConeAndDieAtTheirLifetime) {
    Engine engine;
    ParticleSystem& sparks = emitterAt(engine, {0, 0, 0}, {0, 90, 0});  // forward = +x
    sparks.spreadAngle = 20;
    sparks.startSpeed = 6;
    sparks.startLifetime = 0.5f;
    sparks.emit(50);
    engine.step(1.0f / 60);
    for (int i = 0; i < sparks.particleCount(); ++i) {
        Vec3 v = sparks.particle(i).velocity;
        EXPECT_NEAR(v.length(), 6, 1e-3f);
        // The dot product of two unit vectors is the cosine of the angle between them, and it
        // shrinks as the angle grows. At most 20 degrees off the axis therefore means at least
        // cos(20°), about 0.94, less a little for rounding.
        EXPECT_GE(Vec3::dot(v.normalized(), Vec3::right()), std::cos(20 * mathf::kDegToRad) - 1e-4f);
    }
    // With the step above this makes 31 steps, about 0.517 seconds, just past the lifetime of 0.5.
    for (int frame = 0; frame < 30; ++frame) engine.step(1.0f / 60);
    EXPECT_EQ(sparks.particleCount(), 0);
}

TEST(ParticleSystem, EmitsAtItsRateOnScaledTimeAndFallsUnderGravity) {
    Engine engine;
    ParticleSystem& smoke = emitterAt(engine, {0, 0, 0}, {-90, 0, 0});  // forward = +y
    smoke.spreadAngle = 0;
    // Without a starting speed, any movement downwards comes from gravity alone.
    smoke.startSpeed = 0;
    smoke.gravity = 10;
    smoke.emissionRate = 30;
    // Far longer than the test runs, so no particle dies and the count shows just what was
    // emitted.
    smoke.startLifetime = 100;
    smoke.play();
    for (int frame = 0; frame < 60; ++frame) engine.step(1.0f / 60);
    // Sixty steps make one second at 30 particles a second; one either way allows for rounding in
    // the summed time steps.
    EXPECT_NEAR(smoke.particleCount(), 30, 1);
    EXPECT_LT(smoke.particle(0).position.y, -1);
    // Engine steps go on below, but scaled time stands still, so the rate must add nothing.
    engine.time().setTimeScale(0);
    int before = smoke.particleCount();
    for (int frame = 0; frame < 60; ++frame) engine.step(1.0f / 60);
    EXPECT_EQ(smoke.particleCount(), before);
    // Stopped before time runs again, so the next step has nothing to emit.
    smoke.stop();
    engine.time().setTimeScale(1);
    engine.step(1.0f / 60);
    EXPECT_EQ(smoke.particleCount(), before);
}

TEST(ParticleSystem, IsDeterministicForASeed) {
    auto run = [](std::uint64_t seed) {
        Engine engine(EngineConfig{"", seed});
        ParticleSystem& sparks = emitterAt(engine, {0, 0, 0});
        sparks.emit(10);
        for (int frame = 0; frame < 5; ++frame) engine.step(1.0f / 60);
        // Returned by value, since the particle goes away with the engine at the end of the
        // lambda. Index 7 is valid because ten were emitted.
        return sparks.particle(7).position;
    };
    EXPECT_EQ(run(7), run(7));
    EXPECT_NE(run(7), run(8));
}

TEST(ParticleSystem, SceneryWithItsOwnRandomNumbersLeavesTheLevelsAsTheyWere) {
    // The same draws from the level's random numbers with and without a plume that emits all
    // along; two plumes in different places do not puff alike.
    auto nextDraw = [](bool withPlumes) {
        Engine engine(EngineConfig{"", 7});
        ParticleSystem* plumes[2] = {};
        if (withPlumes)
            for (int i = 0; i < 2; ++i) {
                ParticleSystem& plume = emitterAt(engine, {static_cast<float>(i) * 3, 0, 0}, {-90, 0, 0});
                // Makes the plume draw from its own sequence. Drawing from engine.random() would
                // move the level's sequence on and change the value compared at the end.
                plume.ownRandomNumbers = true;
                plume.emissionRate = 30;
                plume.spreadAngle = 40;
                plume.play();
                plumes[i] = &plume;
            }
        for (int frame = 0; frame < 20; ++frame) engine.step(1.0f / 60);
        if (withPlumes) {
            // Twenty steps are a third of a second, about 10 particles at this rate. The check
            // shows that the plumes did draw random numbers, without which the comparison would
            // prove nothing.
            EXPECT_GT(plumes[0]->particleCount(), 5);
            Vec3 a = plumes[0]->particle(0).velocity, b = plumes[1]->particle(0).velocity;
            EXPECT_NE(a, b);
        }
        // The next number in the level's sequence depends on how many were drawn before it, so a
        // single extra draw by a plume would show here.
        return engine.random().value();
    };
    EXPECT_EQ(nextDraw(true), nextDraw(false));
}

}  // namespace
}  // namespace ht
