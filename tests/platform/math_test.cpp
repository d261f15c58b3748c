// Value types and the scene graph's transforms, with the game's space conventions:
// x right, y up, z away from the camera; +z rotation turns counter-clockwise on screen;
// Euler angles apply z, then x, then y.
#include <gtest/gtest.h>

#include "platform/engine.hpp"
#include "platform/math.hpp"
#include "platform/render.hpp"
#include "platform/scene_node.hpp"

namespace ht {
namespace {

// The tolerance is absolute and holds for each axis by itself, so tests with longer chains of
// rotations pass a larger one.
void expectNear(Vec3 a, Vec3 b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Fixes the sign of a quarter turn about each axis: z takes right to up, y takes forward to right
// and x takes up to forward.
TEST(Math, PositiveRotationAboutZTurnsRightIntoUp) {
    expectNear(Quat::euler(0, 0, 90) * Vec3::right(), Vec3::up());
    expectNear(Quat::angleAxis(90, Vec3::up()) * Vec3::forward(), Vec3::right());
    expectNear(Quat::angleAxis(90, Vec3::right()) * Vec3::up(), Vec3::forward());
}

// In a product the right-hand factor acts first, so the z turn stands last. The angle between the
// rotations is compared, not the components, because q and -q are the same rotation.
TEST(Math, EulerAnglesApplyZThenXThenY) {
    Quat q = Quat::euler(30, 40, 50);
    Quat composed = Quat::angleAxis(40, Vec3::up()) * Quat::angleAxis(30, Vec3::right()) * Quat::angleAxis(50, Vec3::forward());
    EXPECT_LT(Quat::angle(q, composed), 1e-3f);
}

// Different triples can describe one rotation, above all at x = 90 or -90, where the y and z turns
// share an axis. So the angles are turned back into a rotation and compared as such. The x angle
// has to come back from 0 up to, but not including, 360, even for an input of -45.
TEST(Math, EulerAnglesReadBackTheSameRotation) {
    const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {-45, 170, 5}, {89.9f, 0, 10}, {90, 30, 0}, {-90, 0, 45}, {0, 180, 0}};
    for (Vec3 e : cases) {
        Quat q = Quat::euler(e);
        Vec3 back = q.eulerAngles();
        EXPECT_LT(Quat::angle(Quat::euler(back), q), 0.05f) << e.x << " " << e.y << " " << e.z;
        EXPECT_GE(back.x, 0);
        EXPECT_LT(back.x, 360);
    }
}

TEST(Math, LookRotationPointsForwardAndKeepsUpUp) {
    Quat q = Quat::lookRotation({1, 0, 0});
    expectNear(q * Vec3::forward(), {1, 0, 0});
    expectNear(q * Vec3::up(), {0, 1, 0});
    Quat down = Quat::lookRotation({0, -1, 0});  // forward parallel to up still gives a rotation
    expectNear(down * Vec3::forward(), {0, -1, 0});
}

// From 350 to 10 degrees the short way is 20 degrees through 0, so the middle is the identity; the
// long way would give 180. Factors 2 and -1 have to stop at the ends.
TEST(Math, SlerpTakesTheShorterArcAndClamps) {
    Quat a = Quat::euler(0, 0, 350), b = Quat::euler(0, 0, 10);
    Quat mid = Quat::slerp(a, b, 0.5f);
    EXPECT_LT(Quat::angle(mid, Quat::identity()), 1e-3f);
    EXPECT_LT(Quat::angle(Quat::slerp(a, b, 2), b), 1e-3f);
    EXPECT_LT(Quat::angle(Quat::slerp(a, b, -1), a), 1e-3f);
}

// {3, 4} has length 5, so a limit of 2.5 halves it to (1.5, 2). A zero vector stays zero when
// normalized, where a plain division would give NaN.
TEST(Math, VectorHelpers) {
    EXPECT_EQ(Vec2::clampMagnitude({3, 4}, 2.5f), Vec2(1.5f, 2));
    EXPECT_EQ(Vec2(0, 0).normalized(), Vec2());
    EXPECT_EQ(Vec3::cross(Vec3::right(), Vec3::up()), Vec3::forward());
    EXPECT_EQ(Vec3::lerp({0, 0, 0}, {2, 2, 2}, 1.5f), Vec3(2, 2, 2));
    EXPECT_EQ(Rgba::lerp(Rgba::black(), Rgba::white(), 0.5f), Rgba(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(mathf::clamp01(-1), 0);
}

// Each test gets an engine of its own, so lookups by name cannot meet nodes of another test.
class SceneGraphTest : public ::testing::Test {
protected:
    Engine engine;
};

TEST_F(SceneGraphTest, WorldTransformsComposeAndInvert) {
    SceneNode& parent = engine.createNode("P");
    parent.setPosition({10, 0, 0});
    parent.setLocalRotation(Quat::euler(0, 0, 90));
    parent.setLocalScale({2, 2, 2});
    SceneNode& child = parent.addChild("C");
    child.setLocalPosition({1, 0, 0});
    // Scale first, then rotation, then position: (1, 0, 0) becomes (2, 0, 0), is turned to (0, 2,
    // 0) and moved to (10, 2, 0).
    expectNear(child.position(), {10, 2, 0});
    expectNear(child.right(), {0, 1, 0});
    expectNear(parent.inverseTransformPoint(child.position()), {1, 0, 0});
    // A direction loses the parent's rotation but not its scale: the result keeps length 1
    // although the parent scales by 2.
    expectNear(parent.inverseTransformDirection(Vec3::up()), Vec3::right());
    child.setPosition({0, 0, 0});
    expectNear(child.position(), {0, 0, 0});
    expectNear(child.lossyScale(), {2, 2, 2});
}

TEST_F(SceneGraphTest, ReparentingKeepsTheWorldTransform) {
    SceneNode& a = engine.createNode("A");
    a.setPosition({5, 5, 0});
    a.setRotation(Quat::euler(0, 0, 45));
    SceneNode& b = engine.createNode("B");
    b.setPosition({1, 2, 3});
    b.setRotation(Quat::euler(10, 20, 30));
    Vec3 worldBefore = b.position();
    Quat rotationBefore = b.rotation();
    b.setParent(&a);
    EXPECT_EQ(b.parent(), &a);
    // The world position goes through the new parent's inverse and back again, which costs some
    // precision; hence the wider tolerance.
    expectNear(b.position(), worldBefore, 1e-4f);
    EXPECT_LT(Quat::angle(b.rotation(), rotationBefore), 0.01f);
    a.setParent(&b);  // would make a cycle: refused
    EXPECT_EQ(a.parent(), nullptr);
    b.setParent(nullptr, false);
    EXPECT_EQ(engine.find("B"), &b);
}

// Each setter is checked just for the axis it sets; where the other two axes end up is left open.
TEST_F(SceneGraphTest, AxesCanBeSet) {
    SceneNode& n = engine.createNode("N");
    n.setRight({0, 1, 0});
    expectNear(n.right(), {0, 1, 0});
    n.setUp({-1, 0, 0});
    expectNear(n.up(), {-1, 0, 0});
    n.setForward({0, 0, -1});
    expectNear(n.forward(), {0, 0, -1});
}

TEST_F(SceneGraphTest, PathsFindInactiveNodesAndComponents) {
    SceneNode& hud = engine.createNode("HUD");
    SceneNode& canvas = hud.addChild("Canvas");
    SceneNode& fade = canvas.addChild("BlackFade");
    canvas.setActive(false);
    fade.addComponent<Light>();
    // A second component of the same type on one node, so that the count of 2 below shows that
    // both are collected.
    fade.addComponent<Light>();
    EXPECT_EQ(engine.find("HUD/Canvas/BlackFade"), &fade);
    EXPECT_EQ(hud.find("Canvas/BlackFade"), &fade);
    EXPECT_EQ(engine.find("BlackFade"), &fade) << "a bare name is found anywhere";
    EXPECT_EQ(engine.find("HUD/Nope"), nullptr);
    // An inactive ancestor switches the node off in the hierarchy, but the node's own flag stays
    // set.
    EXPECT_FALSE(fade.activeInHierarchy());
    EXPECT_TRUE(fade.activeSelf());
    EXPECT_EQ(hud.getComponent<Light>("Canvas/BlackFade"), fade.getComponent<Light>());
    std::vector<Light*> lights;
    hud.getComponentsInChildren<Light>(lights);
    EXPECT_EQ(lights.size(), 2u);
    EXPECT_EQ(fade.path(), "HUD/Canvas/BlackFade");
}

}  // namespace
}  // namespace ht
