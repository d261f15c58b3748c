// Collision queries and trigger notifications of the 2D colliders.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/physics2d.hpp"
#include "support/allocation_count.hpp"

namespace {

using ht::Collider2D;
using ht::LayerSet;
using ht::SceneNode;
using ht::Vec2;
using ht::Vec3;

// In world units for positions and distances; normals and fractions are held to the same value.
constexpr float kTolerance = 1e-4f;

/// Records the trigger notifications its node receives.
class TriggerLog : public ht::Component {
public:
    // Room for 64 events keeps the vector from growing while allocations are counted. That test
    // makes 3 runs of 5 steps with a single trigger pair, so at most 15 events gather there.
    TriggerLog() { events.reserve(64); }
    const char* typeName() const override { return "TriggerLog"; }
    void onTriggerEnter(Collider2D& other) override { record(true, other); }
    void onTriggerLeave(Collider2D& other) override { record(false, other); }

    /// "enter Zone", "leave Zone", ... since the last call.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        for (const Event& e : events) out.push_back((e.enter ? "enter " : "leave ") + e.otherName);
        events.clear();
        return out;
    }

    std::function<void(Collider2D&)> onEnter;  // runs after recording an enter

private:
    // Holds a copy of the name, not the collider, because the other node may be destroyed before
    // take() is called.
    struct Event {
        bool enter;
        std::string otherName;
    };
    void record(bool enter, Collider2D& other) {
        events.push_back({enter, other.node().name()});
        // Comes last: the callback may destroy the other collider, whose name is read above, or
        // the node that owns this log.
        if (enter && onEnter) onEnter(other);
    }
    std::vector<Event> events;
};

using Log = std::vector<std::string>;

// Gives each test an empty world of its own. The reference to the physics is initialised from the
// engine, so the engine has to be declared first.
class Physics2DTest : public ::testing::Test {
protected:
    ht::Engine engine;
    ht::Physics2D& physics = engine.physics2d();

    /// A root node at `at` (on `layer`) with a collider of type T.
    template <class T = ht::BoxCollider2D>
    T& place(const std::string& name, Vec2 at, int layer = 0) {
        // The node gets its layer and position before the collider is added, so the collider
        // starts out in the right place. The node owns the collider; the returned reference ends
        // with it.
        SceneNode& node = engine.activeScene().createRoot(name);
        node.setLayer(layer);
        node.setPosition(Vec3(at, 0));
        return node.addComponent<T>();
    }

    // Reaches 100 units along +x, so whatever lies farther out or off that line is not found.
    ht::RayHit2D rayRight(Vec2 origin, LayerSet layers = LayerSet::all()) const {
        return physics.rayCast(origin, {1, 0}, 100, layers);
    }

    // A name for the null case lets the tables expect "nothing" without a null check in every
    // test.
    static std::string nameOf(const Collider2D* c) { return c ? c->node().name() : "nothing"; }
};

void expectNear(Vec2 actual, Vec2 expected, float tolerance = kTolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// --- Ray and line casts ------------------------------------------------------------------------

TEST_F(Physics2DTest, RayCastReportsTheNearestOfTwoBoxes) {
    // Created before the nearer box, so picking the first collider created would give the wrong
    // answer.
    place("Far", {10, 0});
    auto& near = place("Near", {5, 0});

    ht::RayHit2D hit = physics.rayCast({0, 0}, {2, 0}, 100, LayerSet::all());  // direction need not be unit

    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, &near);
    EXPECT_EQ(hit.node, &near.node());
    // A default box is 1 by 1, so the box at x = 5 shows its near face at 4.5.
    expectNear(hit.point, {4.5f, 0});
    expectNear(hit.normal, {-1, 0});
    EXPECT_NEAR(hit.distance, 4.5f, kTolerance);
    // The fraction is of the maximum distance, 4.5 / 100 = 0.045, and does not depend on the
    // length of the direction, here 2.
    EXPECT_NEAR(hit.fraction, 0.045f, kTolerance);
}

TEST_F(Physics2DTest, RayCastFiltersByLayer) {
    place("Near", {5, 0}, 3);
    place("Far", {10, 0}, 4);
    struct Case {
        LayerSet layers;
        const char* expected;
    };
    // With layer 4 alone the nearer box has to be looked through, not treated as an obstacle. An
    // empty set matches nothing, in contrast to a set of all layers.
    const Case cases[] = {
        {LayerSet::all(), "Near"},       {LayerSet::of({4}), "Far"}, {LayerSet::of({3, 4}), "Near"},
        {LayerSet::of({7}), "nothing"}, {LayerSet(), "nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layers.bits());
        EXPECT_EQ(nameOf(rayRight({0, 0}, c.layers).collider), c.expected);
        EXPECT_EQ(nameOf(physics.lineCast({0, 0}, {20, 0}, c.layers).collider), c.expected);
    }
}

// The flag belongs to the physics world and not to a collider. It is read at query time: turning
// it on changes the next answer without a step in between.
TEST_F(Physics2DTest, TriggersAreSkippedUnlessQueriesHitTriggers) {
    place("Trigger", {5, 0}).isTrigger = true;
    place("Solid", {10, 0});

    EXPECT_EQ(nameOf(rayRight({0, 0}).collider), "Solid");
    EXPECT_EQ(physics.overlapPoint({5, 0}, LayerSet::all()), nullptr);

    physics.queriesHitTriggers = true;
    EXPECT_EQ(nameOf(rayRight({0, 0}).collider), "Trigger");
    EXPECT_EQ(nameOf(physics.overlapPoint({5, 0}, LayerSet::all())), "Trigger");
}

TEST_F(Physics2DTest, CastsThatStartInsideAColliderDoNotReportIt) {
    // Each row builds one kind of shape around its container and names a start point inside it.
    // The rows lie 10 units apart in y, so one row's ray does not meet the shapes of another.
    struct Case {
        const char* shape;
        std::function<void(SceneNode&)> addCollider;
        Vec2 start;  // relative to the row's container
    };
    const Case cases[] = {
        {"box", [](SceneNode& n) { n.addComponent<ht::BoxCollider2D>().size = {2, 2}; }, {0, 0}},
        {"circle", [](SceneNode& n) { n.addComponent<ht::CircleCollider2D>().radius = 1; }, {0.5f, 0}},
        // Inside a cap, outside the middle box that a ray from there would enter.
        {"capsule",
         [](SceneNode& n) {
             auto& capsule = n.addComponent<ht::CapsuleCollider2D>();
             // Lying along x, this capsule reaches from -2 to 2 with caps of radius 0.5 around x =
             // -1.5 and 1.5. The start at -1.8 is thus in the left cap, and the middle part begins
             // farther along the ray.
             capsule.size = {4, 1};
             capsule.direction = 1;
         },
         {-1.8f, 0}},
        {"polygon", [](SceneNode& n) { n.addComponent<ht::PolygonCollider2D>().points = {-1, -1, 1, -1, 0, 1}; }, {0, 0}},
    };
    float y = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        SceneNode& container = engine.activeScene().createRoot(c.shape);
        container.setPosition({0, y, 0});
        c.addCollider(container);
        auto& behind = place("Behind", {10, y});
        Vec2 start = Vec2(0, y) + c.start;

        ht::RayHit2D hit = rayRight(start);
        EXPECT_EQ(hit.collider, &behind);
        // The box behind shows its face at 9.5. For the capsule's start at -1.8 the distance is
        // 9.5 + 1.8 = 11.3.
        EXPECT_NEAR(hit.distance, 9.5f - start.x, kTolerance);
        EXPECT_EQ(physics.lineCast(start, start + Vec2(20, 0), LayerSet::all()).collider, &behind);
        std::vector<ht::RayHit2D> all;
        // The list must leave out the surrounding collider too, so that just the box behind is
        // counted.
        EXPECT_EQ(physics.rayCastAll(start, {1, 0}, 100, LayerSet::all(), all), 1);
        // From outside, the container is the first hit.
        EXPECT_EQ(nameOf(rayRight(Vec2(-5, y)).collider), c.shape);
        y += 10;
    }
}

TEST_F(Physics2DTest, RotatedAndScaledBoxIsHitOnItsTurnedFace) {
    auto& box = place("Box", {10, 0});
    box.node().setLocalScale({2, 1, 1});
    box.node().setEulerAngles({0, 0, 45});

    // Half extents (1, 0.5) turned by 45 degrees: the x axis meets the upper long face.
    ht::RayHit2D hit = rayRight({0, 0});
    ASSERT_EQ(hit.collider, &box);
    // The face lies 0.5 from the center along its normal (-√½, √½). A point d to the left of the
    // center is d * √½ along that normal, so d = 0.5 / √½ = √½, about 0.707.
    EXPECT_NEAR(hit.distance, 10 - std::sqrt(0.5f), kTolerance);
    expectNear(hit.normal, {-std::sqrt(0.5f), std::sqrt(0.5f)});

    // The two points lie 0.9 from the center, below the long half extent of 1 and above the short
    // one of 0.5, so exchanging the axes would fail both checks.
    const float c = std::sqrt(0.5f);
    EXPECT_TRUE(box.overlapPoint(Vec2(10, 0) + Vec2(c, c) * 0.9f));    // along its long axis
    EXPECT_FALSE(box.overlapPoint(Vec2(10, 0) + Vec2(-c, c) * 0.9f));  // past its short half
}

TEST_F(Physics2DTest, BoundsFollowPositionRotationScaleAndOffset) {
    struct Case {
        float angleDeg;
        Vec2 scale;
        Vec2 offset;
        Vec2 center, size;
    };
    const float diagonal = 3 * std::sqrt(0.5f);  // (2 + 1) · cos 45°
    // The bounds are the upright box around the turned shape, so a quarter turn exchanges width
    // and height. In the last row the negative scale moves the offset to the other side, 10 - 0.5
    // * 2 = 9, but the size stays positive.
    const Case cases[] = {
        {0, {1, 1}, {0, 0}, {10, 0}, {1, 1}},
        {90, {2, 1}, {0, 0}, {10, 0}, {1, 2}},
        {45, {2, 1}, {0, 0}, {10, 0}, {diagonal, diagonal}},
        {90, {2, 1}, {0.5f, 0}, {10, 1}, {1, 2}},  // offset scaled to (1, 0), then turned
        {0, {-2, 1}, {0.5f, 0}, {9, 0}, {2, 1}},   // mirrored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angleDeg << " deg, scale " << c.scale.x << "," << c.scale.y);
        auto& box = place("Box", {10, 0});
        box.offset = c.offset;
        box.node().setLocalScale({c.scale.x, c.scale.y, 1});
        box.node().setEulerAngles({0, 0, c.angleDeg});
        Collider2D::Bounds b = box.bounds();
        expectNear(b.center(), c.center);
        expectNear(b.size(), c.size);
        // Removed right away, because the next row puts its box at the same place.
        engine.destroyImmediate(box.node());
    }
}

TEST_F(Physics2DTest, RayCastAllListsEachColliderOnceNearestFirst) {
    place("Box9", {9, 0});
    // The ray crosses several fixtures of this one collider, which must still give one entry, at
    // the nearest crossing.
    auto& capsule = place<ht::CapsuleCollider2D>("Capsule3", {3, 0});  // three fixtures on the ray
    capsule.size = {2, 1};
    capsule.direction = 1;
    place<ht::CircleCollider2D>("Circle6", {6, 0});
    place("OtherLayer", {4.5f, 0}, 5);
    place("OffTheRay", {5, 5});
    // Two boxes in exactly the same place: with equal distances the one created first has to come
    // first.
    place("TieFirst", {12, 0});
    place("TieSecond", {12, 0});

    std::vector<ht::RayHit2D> hits;
    hits.reserve(16);
    int count = physics.rayCastAll({0, 0}, {1, 0}, 100, LayerSet::of({0}), hits);

    // Asserted, not just expected, because the loop below indexes the hits up to this count.
    ASSERT_EQ(count, 5);
    ASSERT_EQ(hits.size(), 5u);
    const char* names[] = {"Capsule3", "Circle6", "Box9", "TieFirst", "TieSecond"};
    // Each distance is the center less the half extent toward the ray: the capsule is 2 wide, so 3
    // - 1 = 2; the circle gives 6 - 0.5 = 5.5 and the last box 9 - 0.5 = 8.5.
    const float distances[] = {2, 5.5f, 8.5f, 11.5f, 11.5f};
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(hits[static_cast<size_t>(i)].node->name(), names[i]);
        EXPECT_NEAR(hits[static_cast<size_t>(i)].distance, distances[i], kTolerance);
    }
    // This ray starts past Box9, so the tied pair is nearest; a single cast has to settle the tie
    // as the list does.
    EXPECT_EQ(nameOf(rayRight({10, 0}).collider), "TieFirst");
}

TEST_F(Physics2DTest, LineCastFractionIsOfTheSegment) {
    auto& box = place("Box", {5, 0});
    struct Case {
        Vec2 start, end;
        bool hits;
        float fraction, distance;
        Vec2 normal;
    };
    // The face at x = 4.5 is 0.45 of a segment of length 10 but 0.9 of one of length 5, which here
    // ends inside the box. The vertical segment covers 9.5 of 20, which is 0.475. The last one
    // ends at 4, short of the box.
    const Case cases[] = {
        {{0, 0}, {10, 0}, true, 0.45f, 4.5f, {-1, 0}},
        {{0, 0}, {5, 0}, true, 0.9f, 4.5f, {-1, 0}},
        {{10, 0}, {0, 0}, true, 0.45f, 4.5f, {1, 0}},
        {{5, -10}, {5, 10}, true, 0.475f, 9.5f, {0, -1}},
        {{0, 0}, {4, 0}, false, 0, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start.x << "," << c.start.y << " -> " << c.end.x << "," << c.end.y);
        ht::RayHit2D hit = physics.lineCast(c.start, c.end, LayerSet::all());
        ASSERT_EQ(hit.collider != nullptr, c.hits);
        // Without a hit there is no collider, and the fraction and distance of the row are mere
        // placeholders.
        if (!c.hits) continue;
        EXPECT_EQ(hit.collider, &box);
        EXPECT_NEAR(hit.fraction, c.fraction, kTolerance);
        EXPECT_NEAR(hit.distance, c.distance, kTolerance);
        expectNear(hit.normal, c.normal);
    }

    place("Second", {8, 0});
    std::vector<ht::RayHit2D> hits;
    ASSERT_EQ(physics.lineCastAll({0, 0}, {10, 0}, LayerSet::all(), hits), 2);
    EXPECT_NEAR(hits[0].fraction, 0.45f, kTolerance);
    // The second box shows its face at 7.5, so the fraction is 7.5 / 10.
    EXPECT_NEAR(hits[1].fraction, 0.75f, kTolerance);
}

TEST_F(Physics2DTest, DegenerateCastsHitNothingAndLongRaysReachFar) {
    place("Box", {5, 0});
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        Vec2 direction;
        float maxDistance;
    };
    // NaN needs care because each ordered comparison with it is false: a test for maxDistance <= 0
    // alone would let it through. An infinite direction cannot be brought to unit length either,
    // as infinity divided by infinity is NaN.
    const Case cases[] = {
        {"zero direction", {0, 0}, 100}, {"zero distance", {1, 0}, 0},          {"negative distance", {1, 0}, -5},
        {"NaN distance", {1, 0}, nan},   {"infinite direction", {inf, 0}, 100}, {"NaN direction", {nan, 0}, 100},
    };
    std::vector<ht::RayHit2D> hits;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(physics.rayCast({0, 0}, c.direction, c.maxDistance, LayerSet::all()));
        EXPECT_EQ(physics.rayCastAll({0, 0}, c.direction, c.maxDistance, LayerSet::all(), hits), 0);
    }
    // A segment from a point to itself has no direction and has to count as no hit, like the zero
    // ray above.
    EXPECT_FALSE(physics.lineCast({1, 0}, {1, 0}, LayerSet::all()));
    EXPECT_EQ(physics.lineCastAll({1, 0}, {1, 0}, LayerSet::all(), hits), 0);

    place("FarAway", {1e5f, 100});
    // An infinite distance is a valid reach, unlike an infinite direction. The ray runs at y =
    // 100, clear of the box at y = 0.
    ht::RayHit2D hit = physics.rayCast({0, 100}, {1, 0}, inf, LayerSet::all());
    ASSERT_EQ(nameOf(hit.collider), "FarAway");
    // Near 100000 neighbouring floats are about 0.008 apart, so the usual tolerance is too fine
    // here.
    EXPECT_NEAR(hit.distance, 1e5f - 0.5f, 0.05f);
}

// --- Point overlaps ----------------------------------------------------------------------------

TEST_F(Physics2DTest, OverlapPointIsExactAndInCreationOrder) {
    auto& circle = place<ht::CircleCollider2D>("Circle", {0.5f, 0});
    circle.radius = 1;
    auto& box = place("Box", {0, 0});
    box.size = {2, 2};
    place("Elsewhere", {5, 0});
    // 0.3 from the circle's center and well within the box, so both colliders contain it and
    // creation order decides which comes first.
    const Vec2 inBoth{0.2f, 0};

    EXPECT_EQ(physics.overlapPoint(inBoth, LayerSet::all()), &circle);
    std::vector<Collider2D*> all;
    EXPECT_EQ(physics.overlapPointAll(inBoth, LayerSet::all(), all), 2);
    EXPECT_EQ(all, (std::vector<Collider2D*>{&circle, &box}));

    Collider2D* buffer[3] = {nullptr, nullptr, &box};
    EXPECT_EQ(physics.overlapPointNonAlloc(inBoth, LayerSet::all(), buffer, 1), 1);
    EXPECT_EQ(buffer[0], &circle);
    EXPECT_EQ(buffer[1], nullptr);  // past the capacity: untouched
    EXPECT_EQ(physics.overlapPointNonAlloc(inBoth, LayerSet::all(), buffer, 3), 2);
    EXPECT_EQ(buffer[1], &box);

    // A vector that comes in with elements is treated as a buffer of fixed size: one slot takes
    // the first collider and the rest are dropped, and spare slots are set to null. An empty
    // vector, as above, grows to fit.
    std::vector<Collider2D*> fixedOne(1, nullptr), fixedThree(3, &box);
    EXPECT_EQ(physics.overlapPointAll(inBoth, LayerSet::all(), fixedOne), 1);
    EXPECT_EQ(fixedOne, (std::vector<Collider2D*>{&circle}));
    EXPECT_EQ(physics.overlapPointAll(inBoth, LayerSet::all(), fixedThree), 2);
    EXPECT_EQ(fixedThree, (std::vector<Collider2D*>{&circle, &box, nullptr}));

    // Inside both padded broadphase boxes, inside neither shape.
    EXPECT_EQ(physics.overlapPoint({1.05f, 1.05f}, LayerSet::all()), nullptr);
    EXPECT_FALSE(box.overlapPoint({1.05f, 0}));
    EXPECT_TRUE(box.overlapPoint({0.95f, 0.95f}));
    // From the center at (0.5, 0) this is (0.9, 0.9) away, about 1.27: inside the square around
    // the circle but outside its radius of 1.
    EXPECT_FALSE(circle.overlapPoint({1.4f, 0.9f}));
    EXPECT_EQ(physics.overlapPoint(inBoth, LayerSet::of({3})), nullptr);
}

// --- Which colliders take part -----------------------------------------------------------------

TEST_F(Physics2DTest, DisabledInactiveAndDestroyedCollidersAreNeverReported) {
    // Takes a collider out of the queries in one way and, where that can be undone, brings it
    // back. A row with nullptr gives an empty function, which the loop tests before calling.
    struct Case {
        const char* name;
        std::function<void(ht::BoxCollider2D&, SceneNode& parent)> leave;
        std::function<void(ht::BoxCollider2D&, SceneNode& parent)> comeBack;  // empty: gone for good
    };
    // A data member cannot be captured by name, so a local reference is what the functions in the
    // table hold.
    ht::Engine& e = engine;
    const Case cases[] = {
        {"collider disabled", [](auto& c, auto&) { c.setEnabled(false); },
         [](auto& c, auto&) { c.setEnabled(true); }},
        {"node inactive", [](auto& c, auto&) { c.node().setActive(false); },
         [](auto& c, auto&) { c.node().setActive(true); }},
        {"parent inactive", [](auto&, auto& p) { p.setActive(false); }, [](auto&, auto& p) { p.setActive(true); }},
        {"node destroyed now", [&e](auto& c, auto&) { e.destroyImmediate(c.node()); }, nullptr},
        {"collider destroyed now", [&e](auto& c, auto&) { e.destroyImmediate(c); }, nullptr},
        {"parent destroyed later", [&e](auto&, auto& p) { e.destroy(p); }, nullptr},
    };
    float y = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneNode& parent = engine.activeScene().createRoot("Parent");
        parent.setPosition({5, y, 0});
        SceneNode& node = parent.addChild("Target");
        auto& target = node.addComponent<ht::BoxCollider2D>();
        // A second collider behind the target shows that the ray goes on when the target drops
        // out, and that the query has not merely failed.
        place("Backstop", {10, y});
        ASSERT_EQ(nameOf(rayRight({0, y}).collider), "Target");

        // The effect has to show at once, with no step in between. That includes the deferred
        // destroy(), where the parent waits for the end but its collider must already be out of
        // the queries.
        c.leave(target, parent);
        EXPECT_EQ(nameOf(rayRight({0, y}).collider), "Backstop");
        EXPECT_EQ(physics.overlapPoint({5, y}, LayerSet::all()), nullptr);
        if (c.comeBack) {
            c.comeBack(target, parent);
            EXPECT_EQ(nameOf(rayRight({0, y}).collider), "Target");
            EXPECT_TRUE(target.overlapPoint({5, y}));
        }
        y += 10;
    }
    engine.step(1.0f / 60);  // the deferred destruction happens; nothing dangles afterwards
    // y = 50 is the place of the sixth row, the one whose parent was destroyed later.
    EXPECT_EQ(physics.overlapPoint({5, 50}, LayerSet::all()), nullptr);
}

// No step runs in this test: a query by itself has to pick up where the nodes now are, including
// moves, turns and scales made on a parent.
TEST_F(Physics2DTest, CollidersFollowTheirNodesAndShapeEdits) {
    SceneNode& parent = engine.activeScene().createRoot("Parent");
    SceneNode& child = parent.addChild("Child");
    auto& box = child.addComponent<ht::BoxCollider2D>();
    child.setLocalPosition({5, 0, 0});  // moved after the collider came into the world

    EXPECT_NEAR(rayRight({0, 0}).distance, 4.5f, kTolerance);
    // The child keeps its local offset of 5, so the face is at 2 + 5 - 0.5 = 6.5.
    parent.setPosition({2, 0, 0});
    EXPECT_NEAR(rayRight({0, 0}).distance, 6.5f, kTolerance);
    parent.setEulerAngles({0, 0, 90});  // the child swings to (2, 5)
    EXPECT_FALSE(rayRight({0, 0}));
    EXPECT_NEAR(physics.rayCast({2, 0}, {0, 1}, 100, LayerSet::all()).distance, 4.5f, kTolerance);

    box.size = {1, 4};  // its local y axis now lies along world x: 4 wide there
    // The box has been queried with its old size by now, so the edit has to be announced. The
    // other tests set their shapes before the first query or step that meets them and do without
    // this call.
    box.shapeChanged();
    // With a width of 4 around x = 2 the face lies at 0, which is 5 from the start. Halving the
    // local y scale below makes it 2 wide, so the face moves to 1 and the distance to 6.
    EXPECT_NEAR(rayRight({-5, 5}).distance, 5.0f, kTolerance);
    child.setLocalScale({1, 0.5f, 1});
    EXPECT_NEAR(rayRight({-5, 5}).distance, 6.0f, kTolerance);
}

TEST_F(Physics2DTest, PolygonOutlinesOfAnyKindAreSafe) {
    std::vector<float> twelveGon;
    // Corners of a unit circle, one every 30 degrees, pushed as x then y, which is the flat layout
    // of the points field. The seventh corner is (-1, 0), so the ray from -5 travels 4.
    for (int i = 0; i < 12; ++i) {
        float a = static_cast<float>(i) * 2 * ht::mathf::kPi / 12;
        twelveGon.push_back(std::cos(a));
        twelveGon.push_back(std::sin(a));
    }
    struct Case {
        const char* name;
        std::vector<float> points;
        float expectedDistance;  // from x = -5 along +x; < 0: no hit
    };
    // The triangle's left edge runs from (-1, -1) to (0, 1) and crosses y = 0 at x = -0.5, hence
    // 4.5. Repeated corners must not change that. Outlines that enclose no area give no shape at
    // all, so the ray passes.
    const Case cases[] = {
        {"triangle", {-1, -1, 1, -1, 0, 1}, 4.5f},
        {"clockwise square", {-1, -1, -1, 1, 1, 1, 1, -1}, 4},
        {"non-convex arrow (its hull)", {-2, 0, 0, 1, -1, 0, 0, -1, 2, 0}, 3},
        {"twelve corners", twelveGon, 4},
        {"odd count, last ignored", {-1, -1, 1, -1, 0, 1, 7}, 4.5f},
        {"duplicates", {-1, -1, -1, -1, 1, -1, 0, 1, 0, 1}, 4.5f},
        {"empty", {}, -1},
        {"two points", {0, 0, 1, 1}, -1},
        {"collinear", {-1, 0, 0, 0, 1, 0}, -1},
        {"all one point", {1, 1, 1, 1, 1, 1}, -1},
    };
    float y = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        place<ht::PolygonCollider2D>(c.name, {0, y}).points = c.points;
        ht::RayHit2D hit = rayRight({-5, y});
        if (c.expectedDistance < 0) {
            EXPECT_FALSE(hit);
        } else {
            ASSERT_EQ(nameOf(hit.collider), c.name);
            EXPECT_NEAR(hit.distance, c.expectedDistance, kTolerance);
        }
        y += 10;
    }
}

TEST_F(Physics2DTest, FieldTablesNameEveryField) {
    // The order counts as well as the names: the fields shared by the colliders come first, then
    // those of the type itself, and the index checks below depend on this.
    struct Case {
        const ht::FieldTable& table;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {ht::BoxCollider2D::fields(), {"isTrigger", "offset", "size"}},
        {ht::CapsuleCollider2D::fields(), {"isTrigger", "offset", "size", "direction"}},
        {ht::CircleCollider2D::fields(), {"isTrigger", "offset", "radius"}},
        {ht::PolygonCollider2D::fields(), {"isTrigger", "offset", "points"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        for (const ht::FieldInfo& f : c.table) names.push_back(f.name);
        EXPECT_EQ(names, c.names);
    }

    auto& capsule = place<ht::CapsuleCollider2D>("Capsule", {0, 0});
    // Addresses are asked for through the base type, so the table has to find the way from a
    // Component to the field of the actual collider. Comparing with the member's own address
    // proves that it lands there.
    ht::Component* owner = &capsule;
    const ht::FieldTable& table = capsule.fieldTable();
    EXPECT_EQ(table[0].kind, ht::FieldKind::Bool);
    EXPECT_EQ(table[0].address(owner), &capsule.isTrigger);
    EXPECT_EQ(table[1].address(owner), &capsule.offset);
    EXPECT_EQ(table[3].kind, ht::FieldKind::Int);
    EXPECT_EQ(table[3].address(owner), &capsule.direction);
    EXPECT_EQ(ht::PolygonCollider2D::fields()[2].kind, ht::FieldKind::FloatList);
}

// --- Triggers ----------------------------------------------------------------------------------

TEST_F(Physics2DTest, TriggerEnterAndLeaveFollowMovementAndEnabling) {
    auto& zoneBox = place("Zone", {0, 0});
    zoneBox.size = {2, 2};
    zoneBox.isTrigger = true;
    auto& zone = zoneBox.node().addComponent<TriggerLog>();
    auto& moverBox = place("Mover", {5, 0});
    SceneNode& mover = moverBox.node();
    auto& moverLog = mover.addComponent<TriggerLog>();
    // Notifications are expected from a step, not from setPosition(), so each change below is
    // followed by a frame.
    auto frame = [&] { engine.step(1.0f / 60); };

    frame();
    EXPECT_EQ(zone.take(), Log{});
    // The zone reaches 1 from its center and the mover 0.5, so they overlap while the centers are
    // less than 1.5 apart along x: 0.5 and 0.8 are inside, 5 is outside.
    mover.setPosition({0.5f, 0, 0});
    frame();
    EXPECT_EQ(zone.take(), Log{"enter Mover"});
    EXPECT_EQ(moverLog.take(), Log{"enter Zone"});
    mover.setPosition({0.8f, 0, 0});
    frame();
    // Moving about within the zone is no new enter; what counts is the change between apart and
    // touching.
    EXPECT_EQ(zone.take(), Log{});
    mover.setPosition({5, 0, 0});
    frame();
    EXPECT_EQ(zone.take(), Log{"leave Mover"});
    EXPECT_EQ(moverLog.take(), Log{"leave Zone"});

    mover.setPosition({0, 0, 0});
    frame();
    moverBox.setEnabled(false);
    frame();
    // The log was not emptied between the two frames, so it holds both events. Disabling the
    // collider has to count as leaving although the node has not moved.
    EXPECT_EQ(zone.take(), (Log{"enter Mover", "leave Mover"}));
    EXPECT_EQ(moverLog.take(), (Log{"enter Zone", "leave Zone"}));  // the node's other components still hear it
    moverBox.setEnabled(true);
    frame();
    EXPECT_EQ(zone.take(), Log{"enter Mover"});
    EXPECT_EQ(moverLog.take(), Log{"enter Zone"});

    moverLog.setEnabled(false);  // a disabled component hears nothing
    mover.setPosition({5, 0, 0});
    frame();
    EXPECT_EQ(moverLog.take(), Log{});
    // The zone still hears the leave, since just the mover's log was disabled and not its
    // collider.
    EXPECT_EQ(zone.take(), Log{"leave Mover"});

    mover.setPosition({0, 0, 0});
    frame();
    // Drops the enter from this frame, so that the check at the end sees just what the destruction
    // brings.
    zone.take();
    engine.destroyImmediate(mover);  // a destroyed side is dropped without a call
    frame();
    frame();
    EXPECT_EQ(zone.take(), Log{});
}

TEST_F(Physics2DTest, TriggerNotificationsFollowTheLayerMatrix) {
    physics.setLayerCollision(1, 2, false);
    // The pair was set as (1, 2) and is asked for as (2, 1): the matrix has to be symmetric.
    EXPECT_FALSE(physics.layersCollide(2, 1));
    EXPECT_TRUE(physics.layersCollide(1, 3));
    struct Case {
        int zoneLayer, moverLayer;
        bool zoneIsTrigger, moverIsTrigger;
        bool notified;
    };
    // A pair is notified if its layers collide and at least one side is a trigger. With two
    // triggers each side still hears one enter, not two. Two solid colliders overlap here without
    // a call.
    const Case cases[] = {
        {1, 2, true, false, false}, {2, 1, true, false, false}, {1, 1, true, false, true},
        {1, 3, true, false, true},  {1, 3, false, true, true},  {1, 3, true, true, true},
        {1, 3, false, false, false},
    };
    std::vector<TriggerLog*> zoneLogs, moverLogs;
    std::vector<SceneNode*> movers;
    float y = 0;
    for (const Case& c : cases) {
        auto& zone = place("Zone", {0, y}, c.zoneLayer);
        zone.isTrigger = c.zoneIsTrigger;
        zoneLogs.push_back(&zone.node().addComponent<TriggerLog>());
        auto& mover = place("Mover", {5, y}, c.moverLayer);
        mover.isTrigger = c.moverIsTrigger;
        moverLogs.push_back(&mover.node().addComponent<TriggerLog>());
        movers.push_back(&mover.node());
        y += 10;
    }
    // The pairs are still 5 apart in this step, so the enter in the next one comes from the move
    // and not from being created in contact.
    engine.step(1.0f / 60);
    for (SceneNode* m : movers) m->setPosition(m->position() - Vec3(5, 0, 0));
    engine.step(1.0f / 60);

    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << "layers " << c.zoneLayer << "/" << c.moverLayer << ", triggers "
                                        << c.zoneIsTrigger << "/" << c.moverIsTrigger);
        EXPECT_EQ(zoneLogs[i]->take(), c.notified ? Log{"enter Mover"} : Log{});
        EXPECT_EQ(moverLogs[i]->take(), c.notified ? Log{"enter Zone"} : Log{});
    }
}

TEST_F(Physics2DTest, TriggerNotificationsComeLeavesFirstThenByCreation) {
    auto& moverBox = place("Mover", {0, 0});
    auto& log = moverBox.node().addComponent<TriggerLog>();
    // Created in the reverse of alphabetical order, so sorting by name could not pass for order of
    // creation.
    for (const char* name : {"ZoneB", "ZoneA"}) place(name, {0, 0}).isTrigger = true;
    place("ZoneC", {10, 0}).isTrigger = true;

    engine.step(1.0f / 60);
    EXPECT_EQ(log.take(), (Log{"enter ZoneB", "enter ZoneA"}));
    // One move out of two zones and into a third puts leaves and an enter into the same step,
    // where the leaves have to come first.
    moverBox.node().setPosition({10, 0, 0});
    engine.step(1.0f / 60);
    EXPECT_EQ(log.take(), (Log{"leave ZoneB", "leave ZoneA", "enter ZoneC"}));
}

TEST_F(Physics2DTest, TriggerHandlersMayDestroyEitherSide) {
    struct Case {
        const char* name;
        bool destroyZone;  // else the mover
        bool zoneFirst;    // created first, so notified first
    };
    const Case cases[] = {
        {"zone destroys mover", false, true},
        {"zone destroys itself", true, true},
        {"mover destroyed, zone created later", false, false},
        {"zone destroyed, zone created later", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ht::BoxCollider2D* zone = nullptr;
        ht::BoxCollider2D* mover = nullptr;
        for (int i = 0; i < 2; ++i) {
            // With zoneFirst the zone is made when i is 0; without it the comparison turns round,
            // so the mover is made first and the zone when i is 1.
            if ((i == 0) == c.zoneFirst) zone = &place("Zone", {0, 0});
            else mover = &place("Mover", {5, 0});
        }
        zone->isTrigger = true;
        // Fetched before the handlers are set, as both of them capture this reference.
        SceneNode& victim = c.destroyZone ? zone->node() : mover->node();
        auto& zoneLog = zone->node().addComponent<TriggerLog>();
        auto& moverLog = mover->node().addComponent<TriggerLog>();
        ht::Engine& e = engine;
        // Both handlers destroy the same node, so whichever side is told first ends the pair. The
        // second call then has to be dropped, or it would use a reference to a node that is gone.
        zoneLog.onEnter = [&e, &victim](Collider2D&) { e.destroyImmediate(victim); };
        moverLog.onEnter = [&e, &victim](Collider2D&) { e.destroyImmediate(victim); };

        mover->node().setPosition({0, 0, 0});
        engine.step(1.0f / 60);
        // A second step shows whether the world still holds on to the pair after one side has
        // gone.
        engine.step(1.0f / 60);
        // The survivor may be the zone, which is a trigger and would otherwise be passed over by
        // the query.
        physics.queriesHitTriggers = true;
        std::vector<Collider2D*> left;
        ASSERT_EQ(physics.overlapPointAll({0, 0}, LayerSet::all(), left), 1);
        EXPECT_EQ(nameOf(left[0]), c.destroyZone ? "Mover" : "Zone");
        physics.queriesHitTriggers = false;
        // Clears the spot for the next row, which places its zone there and expects a single
        // survivor.
        engine.destroyImmediate(left[0]->node());
    }
}

// --- Steady state ------------------------------------------------------------------------------

TEST_F(Physics2DTest, SteadyStateQueriesAndStepsDoNotAllocate) {
    auto& zone = place("Zone", {0, 0});
    zone.isTrigger = true;
    auto& mover = place<ht::CapsuleCollider2D>("Mover", {5, 0});
    mover.node().addComponent<TriggerLog>();
    place<ht::CircleCollider2D>("Circle", {8, 0});
    place<ht::PolygonCollider2D>("Polygon", {11, 0}).points = {-1, -1, 1, -1, 0, 1};
    std::vector<ht::RayHit2D> hits;
    hits.reserve(16);
    Collider2D* buffer[4];
    // Adding up the hits gives a final check that the queries really found something; a world
    // without hits would meet the allocation check too easily.
    int found = 0;
    auto exercise = [&] {
        found += physics.rayCast({-5, 0}, {1, 0}, 100, LayerSet::all()) ? 1 : 0;
        found += physics.rayCastAll({-5, 0}, {1, 0}, 100, LayerSet::all(), hits);
        found += physics.lineCast({-5, 0}, {20, 0}, LayerSet::all()) ? 1 : 0;
        found += physics.lineCastAll({-5, 0}, {20, 0}, LayerSet::all(), hits);
        found += physics.overlapPoint({8, 0}, LayerSet::all()) ? 1 : 0;
        found += physics.overlapPointNonAlloc({8, 0}, LayerSet::all(), buffer, 4);
        // The mover enters at 0, leaves at 5, enters at 0.3 and leaves at 30, so the measured run
        // covers notifications too. It ends at 5, where it began, so each run repeats the same
        // work.
        for (float x : {0.0f, 5.0f, 0.3f, 30.0f, 5.0f}) {
            mover.node().setPosition({x, 0, 0});
            // Steps the physics directly, which keeps the rest of the engine's frame out of the
            // count.
            physics.step(1.0f / 60);
        }
        found += zone.overlapPoint({0, 0}) ? 1 : 0;
    };
    // The runs before the count let internal buffers grow to the size they need; what is measured
    // is the steady state after that.
    exercise();
    exercise();

    ht::testing::startCountingAllocations();
    exercise();
    EXPECT_EQ(ht::testing::stopCountingAllocations(), 0);
    EXPECT_GT(found, 0);

    ht::testing::startCountingAllocations();  // the counter itself works
    auto probe = std::make_unique<int>(1);
    EXPECT_EQ(ht::testing::stopCountingAllocations(), 1);
}

}  // namespace
