// Collision queries of the 3D colliders (the riding stages).

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/physics3d.hpp"
#include "platform/render.hpp"
#include "platform/scene_file.hpp"

namespace {

using ht::BoxCollider;
using ht::Collider3D;
using ht::LayerSet;
using ht::Quat;
using ht::RayHit3D;
using ht::SceneNode;
using ht::SphereCollider;
using ht::Vec3;

// Absolute tolerance for lengths, coordinates and normals near the origin. Floats around 10 are
// spaced about 1e-6 apart, so it leaves room for rounding; at 1e5 the spacing is about 0.008, so
// the far-ray check brings its own tolerance.
constexpr float kTolerance = 1e-4f;
// Both the sine and the cosine of 45°, used for the expected values of shapes turned by that
// angle.
const float kHalfRoot2 = std::sqrt(0.5f);

// GoogleTest builds a new fixture object for each test, so colliders, the screen size and
// queriesHitTriggers never carry over from one test to the next.
class Physics3DTest : public ::testing::Test {
protected:
    ht::Engine engine;
    // Must stay declared after engine: members are initialised in declaration order, and this
    // reference is taken from the finished engine.
    ht::Physics3D& physics = engine.physics3d();

    /// A root node at `at` (on `layer`) with a collider of type T.
    template <class T = BoxCollider>
    T& place(const std::string& name, Vec3 at, int layer = 0) {
        // The node has no parent, so the position given here is also its world position, and the
        // expected distances can be read straight from it.
        SceneNode& node = engine.activeScene().createRoot(name);
        node.setLayer(layer);
        node.setPosition(at);
        return node.addComponent<T>();
    }

    // Casts along +z for at most 100 units. Tests that need another direction, a limit or the list
    // form call physics directly.
    RayHit3D rayForward(Vec3 origin, LayerSet layers = LayerSet::all()) const {
        return physics.rayCast(origin, {0, 0, 1}, 100, layers);
    }

    // Accepts the null collider of a miss, so a failed expectation prints "nothing" beside the
    // expected name instead of dereferencing null.
    static std::string nameOf(const Collider3D* c) { return c ? c->node().name() : "nothing"; }
};

// Compares by component with non-fatal checks, so one failure can show x, y and z together.
void expectNear(Vec3 actual, Vec3 expected, float tolerance = kTolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// --- Ray and line casts ------------------------------------------------------------------------

TEST_F(Physics3DTest, RayAgainstBoxCases) {
    struct Case {
        const char* name;
        // The box: a root node at `at`.
        Vec3 at;
        // Rotation and scale are set on the node, while center and size below are fields of the
        // collider in the node's local space. The expected values test how the two combine.
        Vec3 eulerDeg;
        Vec3 scale;
        Vec3 center, size;
        int layer;
        // The cast.
        Vec3 origin, direction;
        // In world units along the normalised direction, whatever the length of direction: the
        // case with z * 5 still expects 9, not 1.8.
        float maxDistance;
        LayerSet layers;
        // What it should meet (distance < 0: nothing).
        float distance;
        // Not looked at when distance is negative, so the miss cases simply pass a zero vector.
        Vec3 normal;
    };
    // The zero vector none serves as no rotation, no center offset, a cast from the world origin,
    // and the unused normal of a miss.
    const Vec3 one = Vec3::one(), none{}, z{0, 0, 1}, x{1, 0, 0};
    const LayerSet all = LayerSet::all();
    // Cosine and sine of 30°. Turning the near face's normal (0, 0, -1) by 30° about y gives
    // (-s30, 0, -c30).
    const float c30 = std::cos(30 * ht::mathf::kDegToRad), s30 = 0.5f;
    // Unless a case says otherwise, the box spans 9 to 11 in z, so a ray from the origin meets it
    // at 9. The slanted ray starts at x = -5 and reaches the side x = -1 after 4 units in x and 4
    // in z, at z = 10, hence 4·√2. The mirrored box has its center at 10 + 1·(-2) = 8 and a half
    // width of 1, hence 7; its normal must still face the ray. The box stretched across the ray
    // spans y from -1 to 7, so it covers y = 0 although its node sits at y = 3.
    const Case cases[] = {
        {"front face", {0, 0, 10}, none, one, none, {2, 2, 2}, 0, none, z, 100, all, 9, {0, 0, -1}},
        {"direction not unit", {0, 0, 10}, none, one, none, {2, 2, 2}, 0, none, z * 5, 100, all, 9, {0, 0, -1}},
        {"back face, from behind", {0, 0, 10}, none, one, none, {2, 2, 2}, 0, {0, 0, 20}, -z, 100, all, 9, {0, 0, 1}},
        {"side face, slanted ray", {0, 0, 10}, none, one, none, {2, 2, 2}, 0, {-5, 0, 6}, {1, 0, 1}, 100, all,
         4 * std::sqrt(2.0f), {-1, 0, 0}},
        {"passes beside", {0, 0, 10}, none, one, none, {2, 2, 2}, 0, {1.5f, 0, 0}, z, 100, all, -1, none},
        {"points away", {0, 0, 10}, none, one, none, {2, 2, 2}, 0, none, -z, 100, all, -1, none},
        {"layer filtered out", {0, 0, 10}, none, one, none, {2, 2, 2}, 3, none, z, 100, LayerSet::of({4}), -1, none},
        {"layer let through", {0, 0, 10}, none, one, none, {2, 2, 2}, 3, none, z, 100, LayerSet::of({4, 3}), 9,
         {0, 0, -1}},
        {"max distance too short", {0, 0, 10}, none, one, none, {2, 2, 2}, 0, none, z, 8.9f, all, -1, none},
        {"max distance just reaches", {0, 0, 10}, none, one, none, {2, 2, 2}, 0, none, z, 9, all, 9, {0, 0, -1}},
        {"max distance infinite", {0, 0, 10}, none, one, none, {2, 2, 2}, 0, none, z,
         std::numeric_limits<float>::infinity(), all, 9, {0, 0, -1}},
        {"start inside: not reported", {0, 0, 10}, none, one, none, {2, 2, 2}, 0, {0, 0, 10}, z, 100, all, -1, none},
        {"start on the face: not reported", {0, 0, 10}, none, one, none, {2, 2, 2}, 0, {0, 0, 9}, z, 100, all, -1,
         none},
        // Turned 30° about y: the ray meets the turned near face, 1 / cos 30° before the middle.
        {"turned about y", {0, 0, 10}, {0, 30, 0}, one, none, {2, 2, 2}, 0, none, z, 100, all, 10 - 1 / c30,
         {-s30, 0, -c30}},
        // Half extents (1, 0.5) turned 45° about z: the x axis meets the upper long face.
        {"turned about z, stretched", {10, 0, 0}, {0, 0, 45}, {2, 1, 1}, none, one, 0, none, x, 100, all,
         10 - kHalfRoot2, {-kHalfRoot2, kHalfRoot2, 0}},
        {"stretched along the ray", {10, 0, 0}, none, {4, 1, 1}, none, one, 0, none, x, 100, all, 8, {-1, 0, 0}},
        {"stretched across the ray", {0, 3, 10}, none, {1, 8, 1}, none, one, 0, none, z, 100, all, 9.5f,
         {0, 0, -1}},
        // center (0, 0, -1) scaled by 2: the box's middle sits at z = 8, 4 deep.
        {"center offset, scaled", {0, 0, 10}, none, {2, 2, 2}, {0, 0, -1}, {2, 2, 2}, 0, none, z, 100, all, 6,
         {0, 0, -1}},
        {"mirrored", {10, 0, 0}, none, {-2, 1, 1}, {1, 0, 0}, one, 0, none, x, 100, all, 7, {-1, 0, 0}},
        {"flat", {0, 0, 10}, none, one, none, {2, 2, 0}, 0, none, z, 100, all, 10, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Node and collider are edited after the component has been added, so the cast also
        // depends on those later edits being picked up.
        auto& box = place(c.name, c.at, c.layer);
        box.node().setEulerAngles(c.eulerDeg);
        box.node().setLocalScale(c.scale);
        box.center = c.center;
        box.size = c.size;

        RayHit3D hit = physics.rayCast(c.origin, c.direction, c.maxDistance, c.layers);
        if (c.distance < 0) {
            EXPECT_FALSE(hit);
        } else {
            // Fatal, because the checks below make no sense for a miss. It leaves the whole test,
            // so the remaining cases don't run either.
            ASSERT_TRUE(hit);
            EXPECT_EQ(hit.collider, &box);
            EXPECT_EQ(hit.node, &box.node());
            EXPECT_NEAR(hit.distance, c.distance, kTolerance);
            expectNear(hit.normal, c.normal);
            // The direction is normalised here because distance counts world units. With z * 5 the
            // point must be (0, 0, 9), not (0, 0, 45).
            expectNear(hit.point, c.origin + c.direction.normalized() * c.distance);
        }
        // The boxes of most cases overlap around the same spot, so this one has to be gone before
        // the next is placed, or the next cast could meet it instead.
        engine.destroyImmediate(box.node());
    }
}

TEST_F(Physics3DTest, SphereHitPointAndRadialNormal) {
    // The sphere's node stays at (0, 0, 10) and its local radius is 1; scale, center and the ray's
    // origin vary.
    struct Case {
        const char* name;
        Vec3 scale;
        Vec3 center;
        Vec3 origin;
        float distance;  // < 0: nothing
        Vec3 point;
    };
    // Off the middle by 0.6, the surface lies √(1 - 0.36) = 0.8 before the center, so the hit is
    // at 9.2. A sphere stays a sphere under uneven scale: {1, -3, 2} takes the largest magnitude,
    // 3, and gives 10 - 3 = 7. With scale 2 and center z = 1 the middle moves to 12 and the radius
    // to 2, so the hit is at 10.
    const Case cases[] = {
        {"through the middle", Vec3::one(), {}, {0, 0, 0}, 9, {0, 0, 9}},
        {"off the middle", Vec3::one(), {}, {0.6f, 0, 0}, 9.2f, {0.6f, 0, 9.2f}},
        {"just beside", Vec3::one(), {}, {1.01f, 0, 0}, -1, {}},
        {"largest scale axis", {1, -3, 2}, {}, {0, 0, 0}, 7, {0, 0, 7}},
        {"center offset, scaled", {2, 2, 2}, {0, 0, 1}, {0, 0, 0}, 10, {0, 0, 10}},
        {"start inside: not reported", Vec3::one(), {}, {0, 0, 9.5f}, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& sphere = place<SphereCollider>(c.name, {0, 0, 10});
        sphere.radius = 1;
        sphere.center = c.center;
        sphere.node().setLocalScale(c.scale);

        RayHit3D hit = rayForward(c.origin);
        if (c.distance < 0) {
            EXPECT_FALSE(hit);
        } else {
            ASSERT_EQ(hit.collider, &sphere);
            EXPECT_NEAR(hit.distance, c.distance, kTolerance);
            expectNear(hit.point, c.point);
            // The center has to go through the node's transform, since its offset is scaled too.
            // The normal then points from there to the hit: for the ray at x = 0.6 it is (0.6, 0,
            // -0.8).
            Vec3 middle = sphere.node().transformPoint(c.center);
            expectNear(hit.normal, (c.point - middle).normalized());
            EXPECT_NEAR(hit.normal.length(), 1, kTolerance);
        }
        engine.destroyImmediate(sphere.node());
    }
}

TEST_F(Physics3DTest, LineCastStopsAtItsEnd) {
    auto& box = place("Box", {0, 0, 10});
    box.size = {2, 2, 2};
    struct Case {
        Vec3 start, end;
        float distance;  // < 0: nothing
        Vec3 normal;
    };
    // The end point counts as reached: a line ending at z = 9 touches the face, one ending at 8.5
    // falls short. The distance is in world units and not a fraction of the line, so it is 9 for
    // the line of length 20 as well. The line along y meets the bottom face at y = -1, 9 units
    // from its start.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 8.5f}, -1, {}},
        {{0, 0, 0}, {0, 0, 9}, 9, {0, 0, -1}},
        {{0, 0, 0}, {0, 0, 20}, 9, {0, 0, -1}},
        {{0, 0, 20}, {0, 0, 0}, 9, {0, 0, 1}},
        {{0, -10, 10}, {0, 10, 10}, 9, {0, -1, 0}},
        {{0, 0, 0}, {0, 0, 0}, -1, {}},  // no length
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start.z << " -> " << c.end.z << ", y " << c.start.y);
        RayHit3D hit = physics.lineCast(c.start, c.end, LayerSet::all());
        // Compares hit or miss in one fatal check, so past the next line both the case and the
        // result are known to be hits.
        ASSERT_EQ(static_cast<bool>(hit), c.distance >= 0);
        if (!hit) continue;
        EXPECT_EQ(hit.collider, &box);
        EXPECT_NEAR(hit.distance, c.distance, kTolerance);
        expectNear(hit.normal, c.normal);
    }

    // Keeps the collider's default size of 1, so its near face is at 14 - 0.5 = 13.5. It is behind
    // the first box, which lets the list form return two hits on one line.
    place("Second", {0, 0, 14});
    std::vector<RayHit3D> hits;
    ASSERT_EQ(physics.lineCastAll({0, 0, 0}, {0, 0, 20}, LayerSet::all(), hits), 2);
    EXPECT_NEAR(hits[0].distance, 9, kTolerance);
    EXPECT_NEAR(hits[1].distance, 13.5f, kTolerance);
    // Ends at z = 12, between the two boxes. The vector still holds the two earlier hits, and the
    // returned count must cover this cast alone.
    EXPECT_EQ(physics.lineCastAll({0, 0, 0}, {0, 0, 12}, LayerSet::all(), hits), 1);
}

// Colliders are created out of distance order, so the sorted result can't come from creation order
// by chance. With half extents or a radius of 0.5, the near surfaces lie half a unit before the
// node positions.
TEST_F(Physics3DTest, RayCastAllListsNearestFirstAndBreaksTiesByCreation) {
    place("Box9", {0, 0, 9.5f});
    place<SphereCollider>("Sphere3", {0, 0, 3.5f});
    place("TieFirst", {0, 0, 12.5f});
    auto& tieSecond = place("TieSecond", {0, 0, 12.5f});
    place("Box6", {0, 0, 6.5f});
    place("OtherLayer", {0, 0, 5}, 5);
    place("OffTheRay", {5, 5, 5});
    // Leaving and coming back keeps a collider's place among equals.
    tieSecond.setEnabled(false);
    tieSecond.setEnabled(true);
    // TieSecond came back first and TieFirst comes back last. If ties followed the order of
    // return, TieSecond would now be listed before TieFirst.
    SceneNode& tieFirstNode = *engine.find("TieFirst");
    tieFirstNode.setActive(false);
    tieFirstNode.setActive(true);

    std::vector<RayHit3D> hits;
    hits.reserve(16);
    // Layer 0 alone leaves out OtherLayer, which is on the ray at 4.5. OffTheRay passes the filter
    // but lies to the side.
    int count = physics.rayCastAll(ht::Ray{{0, 0, 0}, {0, 0, 1}}, 100, LayerSet::of({0}), hits);

    const char* names[] = {"Sphere3", "Box6", "Box9", "TieFirst", "TieSecond"};
    const float distances[] = {3, 6, 9, 12, 12};
    ASSERT_EQ(count, 5);
    ASSERT_EQ(hits.size(), 5u);
    for (size_t i = 0; i < hits.size(); ++i) {
        EXPECT_EQ(hits[i].node->name(), names[i]);
        EXPECT_NEAR(hits[i].distance, distances[i], kTolerance);
    }
    // Starts in the gap between Box9, which ends at z = 10, and the tied pair at 12. The single
    // cast has to settle the tie as the list does.
    EXPECT_EQ(nameOf(rayForward({0, 0, 10.5f}).collider), "TieFirst");
    EXPECT_EQ(nameOf(physics.rayCast(ht::Ray{{0, 0, 0}, {0, 0, 1}}, 100, LayerSet::all()).collider), "Sphere3");
    // Within 7 units lie Sphere3 at 3, OtherLayer at 4.5 and Box6 at 6. The vector still held five
    // hits, with Box6 at index 1, so the next check also shows that old results are replaced and
    // not appended to.
    EXPECT_EQ(physics.rayCastAll({0, 0, 0}, {0, 0, 1}, 7, LayerSet::all(), hits), 3);  // OtherLayer at 4.5
    EXPECT_EQ(hits[1].node->name(), "OtherLayer");
}

TEST_F(Physics3DTest, DegenerateCastsHitNothingAndLongRaysReachFar) {
    // Stands in the path of the casts below, so an invalid input treated as an ordinary forward
    // ray would hit it and fail the test.
    place("Box", {0, 0, 5});
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        Vec3 origin, direction;
        float maxDistance;
    };
    // Infinity is refused in a direction, which can't be normalised, yet it is a valid
    // maxDistance, as the long ray further down shows.
    const Case cases[] = {
        {"zero direction", {}, {0, 0, 0}, 100},    {"zero distance", {}, {0, 0, 1}, 0},
        {"negative distance", {}, {0, 0, 1}, -5},  {"NaN distance", {}, {0, 0, 1}, nan},
        {"infinite direction", {}, {0, 0, inf}, 100}, {"NaN direction", {}, {0, nan, 1}, 100},
        {"NaN origin", {nan, 0, 0}, {0, 0, 1}, 100},
    };
    std::vector<RayHit3D> hits;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(physics.rayCast(c.origin, c.direction, c.maxDistance, LayerSet::all()));
        EXPECT_EQ(physics.rayCastAll(c.origin, c.direction, c.maxDistance, LayerSet::all(), hits), 0);
    }

    // Placed at y = 100 so that the ray towards it passes well above Box.
    place("FarAway", {0, 100, 1e5f});
    RayHit3D hit = physics.rayCast({0, 100, 0}, {0, 0, 1}, inf, LayerSet::all());
    ASSERT_EQ(nameOf(hit.collider), "FarAway");
    // The near face is at 99999.5. Floats of this size are about 0.008 apart, so kTolerance would
    // be too strict here.
    EXPECT_NEAR(hit.distance, 1e5f - 0.5f, 0.05f);
}

TEST_F(Physics3DTest, TriggersAreIgnoredUnlessQueriesHitTriggers) {
    // Near surfaces are at 4.5 for this box, 2.5 for the sphere and 9.5 for Solid. Both triggers
    // stand in front, so a cast that ignores them must go through to Solid.
    place("Trigger", {0, 0, 5}).isTrigger = true;
    place<SphereCollider>("TriggerSphere", {0, 0, 3}).isTrigger = true;
    place("Solid", {0, 0, 10});
    std::vector<RayHit3D> hits;

    EXPECT_EQ(nameOf(rayForward({}).collider), "Solid");
    EXPECT_EQ(physics.rayCastAll({}, {0, 0, 1}, 100, LayerSet::all(), hits), 1);

    // Changed after the colliders were created, so the setting has to take effect for queries on
    // existing colliders.
    physics.queriesHitTriggers = true;
    EXPECT_EQ(nameOf(rayForward({}).collider), "TriggerSphere");
    EXPECT_EQ(physics.rayCastAll({}, {0, 0, 1}, 100, LayerSet::all(), hits), 3);
    // Starts at z = 4, past the sphere, which ends at 3.5, so the next trigger in line is the box.
    EXPECT_EQ(nameOf(physics.lineCast({0, 0, 4}, {0, 0, 20}, LayerSet::all()).collider), "Trigger");
}

// --- Which colliders take part -----------------------------------------------------------------

TEST_F(Physics3DTest, DisabledInactiveAndDestroyedCollidersAreNeverHit) {
    // One way for a collider to drop out of the queries, with the step that undoes it where there
    // is one.
    struct Case {
        const char* name;
        std::function<void(BoxCollider&, SceneNode& parent)> leave;
        std::function<void(BoxCollider&, SceneNode& parent)> comeBack;  // empty: gone for good
    };
    // A lambda can't capture a data member by name, so this local reference is what the destroying
    // lambdas capture.
    ht::Engine& e = engine;
    // The last two cases use the deferred destroy. The collider must be out of the queries at
    // once, even though the object itself goes later.
    const Case cases[] = {
        {"collider disabled", [](auto& c, auto&) { c.setEnabled(false); }, [](auto& c, auto&) { c.setEnabled(true); }},
        {"node inactive", [](auto& c, auto&) { c.node().setActive(false); },
         [](auto& c, auto&) { c.node().setActive(true); }},
        {"parent inactive", [](auto&, auto& p) { p.setActive(false); }, [](auto&, auto& p) { p.setActive(true); }},
        {"collider destroyed now", [&e](auto& c, auto&) { e.destroyImmediate(c); }, nullptr},
        {"node destroyed now", [&e](auto& c, auto&) { e.destroyImmediate(c.node()); }, nullptr},
        {"parent destroyed now", [&e](auto&, auto& p) { e.destroyImmediate(p); }, nullptr},
        {"collider destroyed later", [&e](auto& c, auto&) { e.destroy(c); }, nullptr},
        {"parent destroyed later", [&e](auto&, auto& p) { e.destroy(p); }, nullptr},
    };
    // Every case leaves one Backstop behind, and these are counted again at the end.
    const int backstops = static_cast<int>(std::size(cases));
    float y = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneNode& parent = engine.activeScene().createRoot("Parent");
        parent.setPosition({0, y, 5});
        // The child keeps its local position of zero, so it sits at the parent's (0, y, 5), in
        // front of the Backstop at z = 10.
        auto& target = parent.addChild("Target").addComponent<BoxCollider>();
        place("Backstop", {0, y, 10});
        ASSERT_EQ(nameOf(rayForward({0, y, 0}).collider), "Target");

        c.leave(target, parent);
        EXPECT_EQ(nameOf(rayForward({0, y, 0}).collider), "Backstop");
        std::vector<RayHit3D> hits;
        EXPECT_EQ(physics.rayCastAll({0, y, 0}, {0, 0, 1}, 100, LayerSet::all(), hits), 1);
        // The target may be touched again only in cases that can be undone; in the others it has
        // been destroyed or is about to be.
        if (c.comeBack) {
            EXPECT_EQ(target.bounds().size(), Vec3{});  // out of the world
            c.comeBack(target, parent);
            EXPECT_EQ(nameOf(rayForward({0, y, 0}).collider), "Target");
            expectNear(target.bounds().size(), Vec3::one());
        }
        // Earlier objects stay in the scene. The boxes are one unit high, so rows 10 apart keep
        // the rays from meeting those of other cases.
        y += 10;
    }
    engine.step(1.0f / 60);  // the deferred destructions happen and the freed memory goes
    engine.step(1.0f / 60);
    // Eight backstops and three returned targets make 11. A larger count would mean that a
    // destroyed collider is still registered.
    EXPECT_EQ(physics.colliderCount(), backstops + 3);  // the three that came back
    // y = 70 is the row of the last case, the parent destroyed later. Its target must stay gone
    // once the destruction has been carried out.
    EXPECT_EQ(nameOf(rayForward({0, 70, 0}).collider), "Backstop");
}

TEST_F(Physics3DTest, CollidersFollowTheirNodesAndFieldEdits) {
    SceneNode& parent = engine.activeScene().createRoot("Parent");
    SceneNode& child = parent.addChild("Child");
    auto& box = child.addComponent<BoxCollider>();
    child.setLocalPosition({0, 0, 5});  // moved after the collider came into the world

    EXPECT_NEAR(rayForward({}).distance, 4.5f, kTolerance);
    parent.setPosition({0, 0, 2});
    EXPECT_NEAR(rayForward({}).distance, 6.5f, kTolerance);
    // The turn takes local z onto world x, so the child leaves the forward ray and has to be
    // looked for along x from (0, 0, 2).
    parent.setEulerAngles({0, 90, 0});  // the child swings to (5, 0, 2)
    EXPECT_FALSE(rayForward({}));
    EXPECT_NEAR(physics.rayCast({0, 0, 2}, {1, 0, 0}, 100, LayerSet::all()).distance, 4.5f, kTolerance);

    // The half length along world x becomes 2, so the near face moves from 4.5 to 5 - 2 = 3. There
    // is no call to announce the edit; the next query must notice it.
    box.size = {1, 1, 4};  // edited in place: its local z now lies along world x
    EXPECT_NEAR(physics.rayCast({0, 0, 2}, {1, 0, 0}, 100, LayerSet::all()).distance, 3, kTolerance);
    // The parent's z scale acts on both the child's offset and its size: the middle goes from 5 to
    // 2.5 and the half length from 2 to 1, so the face is at 1.5.
    parent.setLocalScale({1, 1, 0.5f});  // shortens it along that axis, and pulls it in
    EXPECT_NEAR(physics.rayCast({0, 0, 2}, {1, 0, 0}, 100, LayerSet::all()).distance, 1.5f, kTolerance);

    // The distance stays 1.5 only if the inherited turn and scale survive along with the position;
    // with its own local values the box would land elsewhere.
    child.setParent(nullptr);  // keeps its world pose
    EXPECT_NEAR(physics.rayCast({0, 0, 2}, {1, 0, 0}, 100, LayerSet::all()).distance, 1.5f, kTolerance);
}

TEST_F(Physics3DTest, BoundsOfTurnedAndScaledShapes) {
    struct Case {
        const char* name;
        Vec3 eulerDeg, scale, center, size;
        Vec3 expectedCenter, expectedSize;
    };
    const float diagonal = 3 * kHalfRoot2;  // (2 + 1) · cos 45°
    // Expected sizes are those of the world-axis box around the turned shape. A quarter turn swaps
    // two extents, as in {1, 2, 3} to {3, 2, 1} about y. A negative scale moves the center,
    // 0.5·(-2) = -1, but the size stays positive.
    const Case cases[] = {
        {"plain", {}, Vec3::one(), {}, {1, 2, 3}, {0, 0, 10}, {1, 2, 3}},
        {"turned 90 about y", {0, 90, 0}, Vec3::one(), {}, {1, 2, 3}, {0, 0, 10}, {3, 2, 1}},
        {"turned 90 about z, stretched", {0, 0, 90}, {2, 1, 1}, {}, Vec3::one(), {0, 0, 10}, {1, 2, 1}},
        {"turned 45 about z, stretched", {0, 0, 45}, {2, 1, 1}, {}, Vec3::one(), {0, 0, 10}, {diagonal, diagonal, 1}},
        // center (0.5, 0, 0) scaled to (1, 0, 0), then turned onto y.
        {"center offset", {0, 0, 90}, {2, 1, 1}, {0.5f, 0, 0}, Vec3::one(), {0, 1, 10}, {1, 2, 1}},
        {"mirrored", {}, {-2, 1, 1}, {0.5f, 0, 0}, Vec3::one(), {-1, 0, 10}, {2, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& box = place(c.name, {0, 0, 10});
        box.center = c.center;
        box.size = c.size;
        box.node().setLocalScale(c.scale);
        box.node().setEulerAngles(c.eulerDeg);
        Collider3D::Bounds b = box.bounds();
        expectNear(b.center(), c.expectedCenter);
        expectNear(b.size(), c.expectedSize);
        engine.destroyImmediate(box.node());
        EXPECT_EQ(box.bounds().max, Vec3{});  // gone: all zero (the memory lives to the frame's end)
    }

    auto& sphere = place<SphereCollider>("Sphere", {1, 2, 3});
    sphere.radius = 0.5f;
    // The largest magnitude, 4, sets the radius in all directions: 0.5·4 = 2. The bounds are
    // therefore the position (1, 2, 3) minus and plus 2 on each axis.
    sphere.node().setLocalScale({1, 4, -2});
    expectNear(sphere.bounds().min, {-1, 0, 1});
    expectNear(sphere.bounds().max, {3, 4, 5});
}

// --- Cameras and scene files ---------------------------------------------------------------------

TEST_F(Physics3DTest, ScreenCentreRayFromCameraHitsBoxAtOrigin) {
    // Sets the size that makes (400, 300) the middle of the screen, so it has to come before the
    // ray is asked for.
    engine.screen().setSize(800, 600);
    SceneNode& eye = engine.activeScene().createRoot("Camera");
    eye.setPosition({0, 0, -10});
    auto& camera = eye.addComponent<ht::Camera>();
    auto& box = place("Box", {0, 0, 0});
    box.size = {2, 2, 2};

    ht::Ray ray = camera.screenPointToRay({400, 300});
    RayHit3D hit = physics.rayCast(ray, std::numeric_limits<float>::infinity(), LayerSet::all());

    ASSERT_EQ(hit.collider, &box);
    expectNear(hit.point, {0, 0, -1});
    expectNear(hit.normal, {0, 0, -1});
    // The front face is 9 units from the camera node, but the ray starts on the near plane, so
    // that stretch is missing from the distance.
    EXPECT_NEAR(hit.distance, 9 - camera.nearClipPlane, kTolerance);
    // A corner of the screen looks past it.
    EXPECT_FALSE(physics.rayCast(camera.screenPointToRay({0, 0}), 100, LayerSet::all()));
}

TEST_F(Physics3DTest, SceneFilesBuildBothColliders) {
    // Scene files refer to fields by name, so renaming one would break existing files. The
    // comparison also fixes the order, with isTrigger first.
    std::vector<std::string> boxFields, sphereFields;
    for (const ht::FieldInfo& f : BoxCollider::fields()) boxFields.push_back(f.name);
    for (const ht::FieldInfo& f : SphereCollider::fields()) sphereFields.push_back(f.name);
    EXPECT_EQ(boxFields, (std::vector<std::string>{"isTrigger", "center", "size"}));
    EXPECT_EQ(sphereFields, (std::vector<std::string>{"isTrigger", "center", "radius"}));

    std::string path = ::testing::TempDir() + "physics3d_colliders.json";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(path) << R"({
      "format": 1, "name": "Colliders",
      "nodes": [
        {"name": "Crate", "position": [0, 0, 10], "layer": 2,
         "components": [{"type": "BoxCollider", "center": [0, 0, -1], "size": [2, 2, 2], "isTrigger": false}]},
        {"name": "Ball", "position": [0, 0, 4],
         "components": [{"type": "SphereCollider", "radius": 0.25, "isTrigger": true}]}
      ]})";
    engine.loadSceneFileNow(path);

    // Ball's surface is nearer, at 3.75, but it is a trigger and ignored by default. Crate's
    // middle is at 10 - 1 = 9 with a half depth of 1, hence 8.
    RayHit3D hit = rayForward({});
    ASSERT_EQ(nameOf(hit.collider), "Crate");
    EXPECT_NEAR(hit.distance, 8, kTolerance);
    // Crate is on layer 2, so a mask with just layer 1 finds nothing. This shows that the layer
    // was read from the file.
    EXPECT_EQ(nameOf(rayForward({}, LayerSet::of({1})).collider), "nothing");
    physics.queriesHitTriggers = true;
    hit = rayForward({});
    ASSERT_EQ(nameOf(hit.collider), "Ball");
    EXPECT_NEAR(hit.distance, 3.75f, kTolerance);

    // Loading the same file again would give four colliders if those of the first load stayed
    // registered.
    engine.loadSceneFileNow(path);  // the old scene's colliders leave with it
    EXPECT_EQ(physics.colliderCount(), 2);
}

}  // namespace
