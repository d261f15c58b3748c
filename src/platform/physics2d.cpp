// 2D collision queries on Box2D. Every collider is one static body whose fixtures follow
// its node; the world is never simulated, only used for its broadphase and shape tests.
// Trigger enter/leave comes from comparing the overlapping pairs of one frame with the last.

#include "platform/physics2d.hpp"

#include <box2d/box2d.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>

#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/scene_node.hpp"

namespace ht {

namespace {

/// Longest ray, world units: rays asked for more (or for infinity) stop here.
constexpr float kMaxCastDistance = 1e6f;
/// Shorter casts, world units, hit nothing.
constexpr float kMinCastLength = 1e-6f;
/// Polygon corners closer than this, world units, count as one.
constexpr float kWeldDistance = 1e-4f;
/// Polygons with less area than this, square world units, are dropped.
constexpr float kMinPolygonArea = 1e-8f;

std::atomic<std::uint64_t> gNextColliderSerial{1};

b2Vec2 toB2(Vec2 v) { return {v.x, v.y}; }
Vec2 fromB2(b2Vec2 v) { return {v.x, v.y}; }

Collider2D* colliderOf(const b2Fixture* fixture) {
    // GetUserData has no const overload in 2.4.1; it only reads here.
    return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}
b2Body* bodyOf(const Collider2D& c) { return static_cast<b2Body*>(c.bodyHandle()); }

/// Angle about z, radians, of the rotated x axis seen in the xy plane.
float planeAngle(Quat rotation) {
    Vec3 right = rotation * Vec3::right();
    return right.x == 0 && right.y == 0 ? 0.0f : std::atan2(right.y, right.x);
}

/// Destruction requested for the collider or its node or an ancestor: gone for queries.
bool isGone(const Collider2D& c) {
    if (c.destroyRequested()) return true;
    for (const SceneNode* n = &c.node(); n; n = n->parent())
        if (n->destroyRequested()) return true;
    return false;
}

bool bodyContains(const b2Body& body, b2Vec2 point) {
    for (const b2Fixture* f = body.GetFixtureList(); f; f = f->GetNext())
        if (f->TestPoint(point)) return true;
    return false;
}

struct QueryFilter {
    LayerSet layers;
    bool hitTriggers;
    bool accepts(const Collider2D& c) const {
        return layers.contains(c.node().layer()) && (hitTriggers || !c.isTrigger) && !isGone(c);
    }
};

bool nearerHit(const RayHit2D& a, const RayHit2D& b) {
    if (a.fraction != b.fraction) return a.fraction < b.fraction;
    return a.collider->creationSerial() < b.collider->creationSerial();
}

bool earlierCreated(const Collider2D* a, const Collider2D* b) { return a->creationSerial() < b->creationSerial(); }

/// Collects the fixtures a segment crosses, skipping colliders that contain its start.
class SegmentCollector final : public b2RayCastCallback {
public:
    SegmentCollector(QueryFilter filter, b2Vec2 start, bool nearestOnly, std::vector<RayHit2D>& hits)
        : filter_(filter), start_(start), nearestOnly_(nearestOnly), hits_(hits) {}

    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
        Collider2D* c = colliderOf(fixture);
        // Box2D skips a single shape the segment starts in, but the other pieces of a capsule
        // (or of a polygon with many corners) would still be hit from inside it.
        if (!filter_.accepts(*c) || bodyContains(*fixture->GetBody(), start_)) return -1.0f;
        RayHit2D hit;
        hit.point = fromB2(point);
        hit.normal = fromB2(normal);
        hit.fraction = fraction;
        hit.collider = c;
        hit.node = &c->node();
        hits_.push_back(hit);
        return nearestOnly_ ? fraction : 1.0f;
    }

private:
    QueryFilter filter_;
    b2Vec2 start_;
    bool nearestOnly_;
    std::vector<RayHit2D>& hits_;
};

/// Collects the colliders that contain a point (exactly, not by their fat boxes).
class PointCollector final : public b2QueryCallback {
public:
    PointCollector(QueryFilter filter, b2Vec2 point, std::vector<Collider2D*>& found)
        : filter_(filter), point_(point), found_(found) {}

    bool ReportFixture(b2Fixture* fixture) override {
        Collider2D* c = colliderOf(fixture);
        if (filter_.accepts(*c) && fixture->TestPoint(point_)) found_.push_back(c);
        return true;
    }

private:
    QueryFilter filter_;
    b2Vec2 point_;
    std::vector<Collider2D*>& found_;
};

/// Fills a Box2D polygon with a convex, counter-clockwise outline; radius 0 so that
/// overlap tests and bounds are exact rather than padded by Box2D's skin.
void setPolygon(b2PolygonShape& shape, const b2Vec2* outline, int count) {
    shape.m_count = count;
    shape.m_radius = 0.0f;
    float area = 0.0f;
    b2Vec2 centroid(0.0f, 0.0f);
    for (int i = 0; i < count; ++i) {
        b2Vec2 a = outline[i], b = outline[(i + 1) % count];
        shape.m_vertices[i] = a;
        b2Vec2 normal = b2Cross(b - a, 1.0f);
        normal.Normalize();
        shape.m_normals[i] = normal;
        float triangleArea = 0.5f * b2Cross(a - outline[0], b - outline[0]);
        centroid += (triangleArea / 3.0f) * (outline[0] + a + b);
        area += triangleArea;
    }
    shape.m_centroid = area > 0 ? (1.0f / area) * centroid : outline[0];
}

struct TriggerPair {
    std::uint64_t firstSerial, secondSerial;  // firstSerial < secondSerial
    Handle<Collider2D> first, second;
    bool operator<(const TriggerPair& o) const {
        return firstSerial != o.firstSerial ? firstSerial < o.firstSerial : secondSerial < o.secondSerial;
    }
    bool operator==(const TriggerPair& o) const {
        return firstSerial == o.firstSerial && secondSerial == o.secondSerial;
    }
};

struct TriggerEvent {
    bool enter;
    TriggerPair pair;
    bool operator<(const TriggerEvent& o) const {
        // Leaves first: a body moving from one zone into the next hears them in that order.
        if (enter != o.enter) return !enter;
        return pair < o.pair;
    }
};

bool isFinite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

/// Length of a ray of maxDistance: 0 when it cannot hit anything, else capped.
float rayLength(Vec2 origin, Vec2 direction, float maxDistance) {
    float directionLength = direction.length();
    if (!isFinite(origin) || !(directionLength > 0) || !std::isfinite(directionLength)) return 0;
    if (!(maxDistance >= kMinCastLength)) return 0;
    return std::min(maxDistance, kMaxCastDistance);
}

float lineLength(Vec2 start, Vec2 end) {
    float length = (end - start).length();
    return isFinite(start) && std::isfinite(length) && length >= kMinCastLength ? length : 0;
}

}  // namespace

// --- The service --------------------------------------------------------------------------------

struct Physics2D::Impl {
    explicit Impl(Physics2D& owner) : owner(owner), world(b2Vec2(0.0f, 0.0f)) {
        colliders.reserve(256);
        dirty.reserve(256);
        rayHits.reserve(64);
        pointHits.reserve(64);
        outline.reserve(32);
        pairs.reserve(64);
        previousPairs.reserve(64);
        events.reserve(64);
        std::fill(std::begin(collisionMasks), std::end(collisionMasks), 0xFFFFFFFFu);
    }

    Physics2D& owner;
    b2World world;
    std::vector<Collider2D*> colliders;  // in the world, by creation serial
    std::vector<Collider2D*> dirty;      // moved or reshaped since the last sync
    std::uint32_t collisionMasks[32];

    // Scratch, reused so that steady-state queries and steps never allocate.
    std::vector<RayHit2D> rayHits;
    std::vector<Collider2D*> pointHits;
    std::vector<b2Vec2> outline;
    std::vector<TriggerPair> pairs, previousPairs;
    std::vector<TriggerEvent> events;

    QueryFilter filter(LayerSet layers) const { return {layers, owner.queriesHitTriggers}; }

    // --- Building bodies ------------------------------------------------------------------------

    void sync(Collider2D& c) {
        b2Body& body = *bodyOf(c);
        const SceneNode& node = c.node();
        Vec3 position = node.position();
        Vec3 scale = node.lossyScale();
        body.SetTransform(b2Vec2(position.x, position.y), planeAngle(node.rotation()));
        Vec2 planeScale{scale.x, scale.y};
        if (c.shapeDirty_ || planeScale != c.builtScale_) rebuildFixtures(c, body, planeScale);
        c.dirty_ = false;
    }

    void syncDirty() {
        if (dirty.empty()) return;
        for (Collider2D* c : dirty) {
            c->inDirtyList_ = false;
            sync(*c);
        }
        dirty.clear();
        // SetTransform queues moved proxies in the broadphase but, the world never being
        // stepped, nothing would ever empty that queue: let the contact manager take it
        // (static bodies never make contacts, so this only clears the queue).
        const_cast<b2ContactManager&>(world.GetContactManager()).FindNewContacts();
    }

    void rebuildFixtures(Collider2D& c, b2Body& body, Vec2 scale) {
        while (b2Fixture* f = body.GetFixtureList()) body.DestroyFixture(f);
        c.shapeDirty_ = false;
        c.builtScale_ = scale;
        Vec2 center = Vec2::scale(c.offset, scale);
        float sx = std::fabs(scale.x), sy = std::fabs(scale.y);

        if (auto* box = dynamic_cast<BoxCollider2D*>(&c)) {
            addBox(c, body, center, Vec2(std::fabs(box->size.x) * sx, std::fabs(box->size.y) * sy) * 0.5f);
        } else if (auto* circle = dynamic_cast<CircleCollider2D*>(&c)) {
            addCircle(c, body, center, std::fabs(circle->radius) * std::max(sx, sy));
        } else if (auto* capsule = dynamic_cast<CapsuleCollider2D*>(&c)) {
            addCapsule(c, body, center, Vec2(std::fabs(capsule->size.x) * sx, std::fabs(capsule->size.y) * sy),
                       capsule->direction == 1);
        } else if (auto* polygon = dynamic_cast<PolygonCollider2D*>(&c)) {
            outline.clear();
            for (size_t i = 0; i + 1 < polygon->points.size(); i += 2) {
                Vec2 local{polygon->points[i], polygon->points[i + 1]};
                outline.push_back(toB2(Vec2::scale(local, scale) + center));
            }
            addConvexHull(c, body);
        }
    }

    static void addFixture(Collider2D& c, b2Body& body, const b2Shape& shape) {
        b2FixtureDef def;
        def.shape = &shape;
        def.isSensor = c.isTrigger;
        def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
        body.CreateFixture(&def);
    }

    static void addCircle(Collider2D& c, b2Body& body, Vec2 center, float radius) {
        if (!(radius > 0) || !std::isfinite(radius)) return;
        b2CircleShape shape;
        shape.m_p = toB2(center);
        shape.m_radius = radius;
        addFixture(c, body, shape);
    }

    void addBox(Collider2D& c, b2Body& body, Vec2 center, Vec2 half) {
        outline.clear();
        outline.push_back(toB2(center + Vec2(-half.x, -half.y)));
        outline.push_back(toB2(center + Vec2(half.x, -half.y)));
        outline.push_back(toB2(center + Vec2(half.x, half.y)));
        outline.push_back(toB2(center + Vec2(-half.x, half.y)));
        addConvexHull(c, body);
    }

    /// Two circles joined by a box; size is the scaled width and height.
    void addCapsule(Collider2D& c, b2Body& body, Vec2 center, Vec2 size, bool horizontal) {
        float along = horizontal ? size.x : size.y, across = horizontal ? size.y : size.x;
        float radius = std::min(along, across) * 0.5f;
        float halfSpan = along * 0.5f - radius;  // from the middle to either circle's centre
        Vec2 axis = horizontal ? Vec2(1, 0) : Vec2(0, 1);
        addCircle(c, body, center - axis * halfSpan, radius);
        if (halfSpan <= 0) return;
        addCircle(c, body, center + axis * halfSpan, radius);
        addBox(c, body, center, horizontal ? Vec2(halfSpan, radius) : Vec2(radius, halfSpan));
    }

    /// Adds the convex hull of the points in outline, split into pieces of at most
    /// b2_maxPolygonVertices corners. Degenerate outlines add nothing.
    void addConvexHull(Collider2D& c, b2Body& body) {
        std::vector<b2Vec2>& p = outline;
        p.erase(std::remove_if(p.begin(), p.end(), [](b2Vec2 v) { return !v.IsValid(); }), p.end());
        std::sort(p.begin(), p.end(), [](b2Vec2 a, b2Vec2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
        p.erase(std::unique(p.begin(), p.end()), p.end());
        const int n = static_cast<int>(p.size());
        if (n < 3) return;

        // Monotone chain; the hull is written after the sorted points, then moved down.
        auto turnsLeft = [](b2Vec2 o, b2Vec2 a, b2Vec2 b) { return b2Cross(a - o, b - o) > 0.0f; };
        p.resize(static_cast<size_t>(3 * n));
        int h = n;
        for (int i = 0; i < n; ++i) {
            while (h >= n + 2 && !turnsLeft(p[h - 2], p[h - 1], p[i])) --h;
            p[h++] = p[i];
        }
        for (int i = n - 2, lower = h + 1; i >= 0; --i) {
            while (h >= lower && !turnsLeft(p[h - 2], p[h - 1], p[i])) --h;
            p[h++] = p[i];
        }
        --h;  // the last point repeats the first
        std::copy(p.begin() + n, p.begin() + h, p.begin());
        int count = h - n;
        p.resize(static_cast<size_t>(count));

        // Weld corners that nearly coincide, which would give Box2D zero-length edges.
        int kept = 0;
        for (int i = 0; i < count; ++i)
            if (kept == 0 || b2DistanceSquared(p[i], p[kept - 1]) > kWeldDistance * kWeldDistance) p[kept++] = p[i];
        while (kept > 1 && b2DistanceSquared(p[kept - 1], p[0]) <= kWeldDistance * kWeldDistance) --kept;
        if (kept < 3) return;
        float area = 0;
        for (int i = 1; i + 1 < kept; ++i) area += 0.5f * b2Cross(p[i] - p[0], p[i + 1] - p[0]);
        if (area < kMinPolygonArea) return;

        // A fan of convex pieces sharing the first corner.
        b2Vec2 piece[b2_maxPolygonVertices];
        for (int start = 1; start < kept - 1;) {
            int end = std::min(start + b2_maxPolygonVertices - 2, kept - 1);
            piece[0] = p[0];
            int m = 1;
            for (int i = start; i <= end; ++i) piece[m++] = p[i];
            b2PolygonShape shape;
            setPolygon(shape, piece, m);
            addFixture(c, body, shape);
            start = end;
        }
    }

    // --- Casts and point queries ----------------------------------------------------------------

    /// Hits of the segment into rayHits, distance and fraction filled in, unordered.
    void castSegment(b2Vec2 start, b2Vec2 end, float length, QueryFilter f, bool nearestOnly) {
        rayHits.clear();
        syncDirty();
        SegmentCollector collector(f, start, nearestOnly, rayHits);
        world.RayCast(&collector, start, end);
        for (RayHit2D& hit : rayHits) hit.distance = hit.fraction * length;
    }

    RayHit2D nearest(b2Vec2 start, b2Vec2 end, float length, QueryFilter f) {
        castSegment(start, end, length, f, true);
        if (rayHits.empty()) return {};
        return *std::min_element(rayHits.begin(), rayHits.end(), nearerHit);
    }

    int all(b2Vec2 start, b2Vec2 end, float length, QueryFilter f, std::vector<RayHit2D>& out) {
        out.clear();
        castSegment(start, end, length, f, false);
        // One hit per collider (a capsule has several fixtures): its nearest.
        std::sort(rayHits.begin(), rayHits.end(), [](const RayHit2D& a, const RayHit2D& b) {
            if (a.collider != b.collider) return earlierCreated(a.collider, b.collider);
            return a.fraction < b.fraction;
        });
        rayHits.erase(std::unique(rayHits.begin(), rayHits.end(),
                                  [](const RayHit2D& a, const RayHit2D& b) { return a.collider == b.collider; }),
                      rayHits.end());
        std::sort(rayHits.begin(), rayHits.end(), nearerHit);
        out.insert(out.end(), rayHits.begin(), rayHits.end());
        return static_cast<int>(out.size());
    }

    /// Colliders containing the point into pointHits, by creation serial, each once.
    void collectPoint(Vec2 point, QueryFilter f) {
        pointHits.clear();
        syncDirty();
        PointCollector collector(f, toB2(point), pointHits);
        b2AABB box;
        box.lowerBound = box.upperBound = toB2(point);
        world.QueryAABB(&collector, box);
        std::sort(pointHits.begin(), pointHits.end(), earlierCreated);
        pointHits.erase(std::unique(pointHits.begin(), pointHits.end()), pointHits.end());
    }

    // --- Triggers ---------------------------------------------------------------------------------

    bool layersCollide(int a, int b) const {
        return a >= 0 && a < 32 && b >= 0 && b < 32 && (collisionMasks[a] & (1u << b)) != 0;
    }

    /// Every overlapping pair with a trigger in it into pairs, sorted, each once.
    void collectTriggerPairs() {
        pairs.clear();
        for (Collider2D* trigger : colliders) {
            if (!trigger->isTrigger) continue;
            const b2Body& body = *bodyOf(*trigger);
            for (const b2Fixture* f = body.GetFixtureList(); f; f = f->GetNext()) {
                b2AABB box;
                f->GetShape()->ComputeAABB(&box, body.GetTransform(), 0);
                OverlapCollector collector(*this, *trigger, *f);
                world.QueryAABB(&collector, box);
            }
        }
        std::sort(pairs.begin(), pairs.end());
        pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    }

    class OverlapCollector final : public b2QueryCallback {
    public:
        OverlapCollector(Impl& impl, Collider2D& trigger, const b2Fixture& fixture)
            : impl_(impl), trigger_(trigger), fixture_(fixture) {}

        bool ReportFixture(b2Fixture* fixture) override {
            Collider2D* other = colliderOf(fixture);
            if (other == &trigger_) return true;
            // Two triggers meet twice; keep the meeting seen from the older one.
            if (other->isTrigger && other->creationSerial() < trigger_.creationSerial()) return true;
            if (!impl_.layersCollide(trigger_.node().layer(), other->node().layer())) return true;
            if (!b2TestOverlap(fixture_.GetShape(), 0, fixture->GetShape(), 0, fixture_.GetBody()->GetTransform(),
                               fixture->GetBody()->GetTransform()))
                return true;
            Collider2D* first = &trigger_;
            Collider2D* second = other;
            if (second->creationSerial() < first->creationSerial()) std::swap(first, second);
            impl_.pairs.push_back({first->creationSerial(), second->creationSerial(), first, second});
            return true;
        }

    private:
        Impl& impl_;
        Collider2D& trigger_;
        const b2Fixture& fixture_;
    };

    /// Pairs in previousPairs but not pairs (leave) and the other way round (enter).
    void diffPairs() {
        events.clear();
        auto was = previousPairs.begin(), is = pairs.begin();
        while (was != previousPairs.end() || is != pairs.end()) {
            if (is == pairs.end() || (was != previousPairs.end() && *was < *is)) {
                events.push_back({false, *was++});
            } else if (was == previousPairs.end() || *is < *was) {
                events.push_back({true, *is++});
            } else {
                ++was;
                ++is;
            }
        }
        std::sort(events.begin(), events.end());
    }

    /// Calls every active and enabled component of node with other; stops when either dies.
    static void notify(SceneNode& node, const Handle<Collider2D>& other, bool enter) {
        Handle<SceneNode> alive(&node);
        // Index loop: a handler may add components to its own node.
        for (int i = 0; alive && other && i < node.componentCount(); ++i) {
            Component* c = node.component(i);
            if (!c->isActiveAndEnabled()) continue;
            if (enter) c->onTriggerEnter(*other);
            else c->onTriggerLeave(*other);
        }
    }

    void dispatchEvents() {
        // Handlers may query, move, disable or destroy anything, even forget destroyed
        // pairs: events is a list of its own, and each side is checked before each call.
        for (const TriggerEvent& e : events) {
            if (!e.pair.first || !e.pair.second) continue;  // a destroyed side: just dropped
            notify(e.pair.first->node(), e.pair.second, e.enter);
            if (!e.pair.first || !e.pair.second) continue;
            notify(e.pair.second->node(), e.pair.first, e.enter);
        }
        events.clear();
    }

    void forgetDead() {
        auto dead = [](const TriggerPair& p) { return !p.first || !p.second; };
        previousPairs.erase(std::remove_if(previousPairs.begin(), previousPairs.end(), dead), previousPairs.end());
        // Colliders leave the world in onDisable; this only catches one that ended otherwise.
        for (size_t i = colliders.size(); i-- > 0;)
            if (!colliders[i]->lifeToken()) owner.remove(*colliders[i]);
    }
};

Physics2D::Physics2D() : impl_(std::make_unique<Impl>(*this)) {}

Physics2D::~Physics2D() {
    // Colliders outliving the service must not reach back into it.
    for (Collider2D* c : impl_->colliders) {
        c->body_ = nullptr;
        c->physics_ = nullptr;
        c->inDirtyList_ = false;
    }
}

RayHit2D Physics2D::rayCast(Vec2 origin, Vec2 direction, float maxDistance, LayerSet layers) const {
    float length = rayLength(origin, direction, maxDistance);
    if (length == 0) return {};
    Vec2 end = origin + direction * (length / direction.length());
    return impl_->nearest(toB2(origin), toB2(end), length, impl_->filter(layers));
}

int Physics2D::rayCastAll(Vec2 origin, Vec2 direction, float maxDistance, LayerSet layers,
                          std::vector<RayHit2D>& out) const {
    out.clear();
    float length = rayLength(origin, direction, maxDistance);
    if (length == 0) return 0;
    Vec2 end = origin + direction * (length / direction.length());
    return impl_->all(toB2(origin), toB2(end), length, impl_->filter(layers), out);
}

RayHit2D Physics2D::lineCast(Vec2 start, Vec2 end, LayerSet layers) const {
    float length = lineLength(start, end);
    if (length == 0) return {};
    return impl_->nearest(toB2(start), toB2(end), length, impl_->filter(layers));
}

int Physics2D::lineCastAll(Vec2 start, Vec2 end, LayerSet layers, std::vector<RayHit2D>& out) const {
    out.clear();
    float length = lineLength(start, end);
    if (length == 0) return 0;
    return impl_->all(toB2(start), toB2(end), length, impl_->filter(layers), out);
}

Collider2D* Physics2D::overlapPoint(Vec2 point, LayerSet layers) const {
    impl_->collectPoint(point, impl_->filter(layers));
    return impl_->pointHits.empty() ? nullptr : impl_->pointHits.front();
}

int Physics2D::overlapPointAll(Vec2 point, LayerSet layers, std::vector<Collider2D*>& out) const {
    impl_->collectPoint(point, impl_->filter(layers));
    const std::vector<Collider2D*>& found = impl_->pointHits;
    if (out.empty()) {
        out.insert(out.end(), found.begin(), found.end());
        return static_cast<int>(found.size());
    }
    size_t written = std::min(found.size(), out.size());
    std::copy(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(written), out.begin());
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(written), out.end(), nullptr);
    return static_cast<int>(written);
}

int Physics2D::overlapPointNonAlloc(Vec2 point, LayerSet layers, Collider2D** buffer, int capacity) const {
    if (!buffer || capacity <= 0) return 0;
    impl_->collectPoint(point, impl_->filter(layers));
    int written = std::min(capacity, static_cast<int>(impl_->pointHits.size()));
    std::copy(impl_->pointHits.begin(), impl_->pointHits.begin() + written, buffer);
    return written;
}

void Physics2D::setLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
    if (collide) {
        impl_->collisionMasks[a] |= 1u << b;
        impl_->collisionMasks[b] |= 1u << a;
    } else {
        impl_->collisionMasks[a] &= ~(1u << b);
        impl_->collisionMasks[b] &= ~(1u << a);
    }
}

bool Physics2D::layersCollide(int a, int b) const { return impl_->layersCollide(a, b); }

void Physics2D::step(float /*scaledDelta*/) {
    impl_->syncDirty();
    impl_->collectTriggerPairs();
    impl_->diffPairs();
    // From here on previousPairs is the truth: handlers may disable or destroy colliders,
    // which the next step (or forgetDestroyed) settles.
    impl_->previousPairs.swap(impl_->pairs);
    impl_->dispatchEvents();
}

void Physics2D::forgetDestroyed() { impl_->forgetDead(); }

void Physics2D::add(Collider2D& c) {
    if (c.body_) return;
    const SceneNode& node = c.node();
    Vec3 position = node.position();
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position.Set(position.x, position.y);
    def.angle = planeAngle(node.rotation());
    def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    c.body_ = impl_->world.CreateBody(&def);
    c.physics_ = this;
    c.shapeDirty_ = true;
    auto& list = impl_->colliders;
    list.insert(std::upper_bound(list.begin(), list.end(), &c, earlierCreated), &c);
    markDirty(c);
}

void Physics2D::remove(Collider2D& c) {
    if (!c.body_) return;
    auto& list = impl_->colliders;
    list.erase(std::remove(list.begin(), list.end(), &c), list.end());
    if (c.inDirtyList_) impl_->dirty.erase(std::remove(impl_->dirty.begin(), impl_->dirty.end(), &c), impl_->dirty.end());
    impl_->world.DestroyBody(bodyOf(c));
    c.body_ = nullptr;
    c.physics_ = nullptr;
    c.inDirtyList_ = false;
    c.dirty_ = true;
}

void Physics2D::markDirty(Collider2D& c) {
    c.dirty_ = true;
    if (!c.body_ || c.inDirtyList_) return;
    c.inDirtyList_ = true;
    impl_->dirty.push_back(&c);
}

void Physics2D::syncDirty() const { impl_->syncDirty(); }

// --- Colliders ------------------------------------------------------------------------------------

Collider2D::Collider2D() : creationSerial_(gNextColliderSerial++) {}

void Collider2D::renumber() { creationSerial_ = gNextColliderSerial++; }

Collider2D::~Collider2D() {
    if (physics_) physics_->remove(*this);
}

void Collider2D::onEnable() {
    Scene* scene = node().scene();
    if (scene) scene->engine().physics2d().add(*this);
    else if (Engine::exists()) Engine::current().physics2d().add(*this);
}

void Collider2D::onDisable() {
    if (physics_) physics_->remove(*this);
}

void Collider2D::onDestroy() {
    if (physics_) physics_->remove(*this);
}

void Collider2D::onTransformChanged() {
    if (physics_) physics_->markDirty(*this);
}

void Collider2D::shapeChanged() {
    shapeDirty_ = true;
    if (physics_) physics_->markDirty(*this);
}

Collider2D::Bounds Collider2D::bounds() const {
    if (physics_) physics_->syncDirty();
    const b2Body* body = bodyOf(*this);
    if (!body || !body->GetFixtureList()) return {};
    b2AABB total;
    bool first = true;
    for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        b2AABB box;
        f->GetShape()->ComputeAABB(&box, body->GetTransform(), 0);
        if (first) total = box;
        else total.Combine(box);
        first = false;
    }
    return {fromB2(total.lowerBound), fromB2(total.upperBound)};
}

bool Collider2D::overlapPoint(Vec2 worldPoint) const {
    if (physics_) physics_->syncDirty();
    const b2Body* body = bodyOf(*this);
    return body && bodyContains(*body, toB2(worldPoint));
}

// --- Field tables -------------------------------------------------------------------------------

const FieldTable& BoxCollider2D::fields() {
    static const FieldTable table = {
        HT_FIELD(BoxCollider2D, isTrigger),
        HT_FIELD(BoxCollider2D, offset),
        HT_FIELD(BoxCollider2D, size),
    };
    return table;
}

const FieldTable& CapsuleCollider2D::fields() {
    static const FieldTable table = {
        HT_FIELD(CapsuleCollider2D, isTrigger),
        HT_FIELD(CapsuleCollider2D, offset),
        HT_FIELD(CapsuleCollider2D, size),
        HT_FIELD(CapsuleCollider2D, direction),
    };
    return table;
}

const FieldTable& CircleCollider2D::fields() {
    static const FieldTable table = {
        HT_FIELD(CircleCollider2D, isTrigger),
        HT_FIELD(CircleCollider2D, offset),
        HT_FIELD(CircleCollider2D, radius),
    };
    return table;
}

const FieldTable& PolygonCollider2D::fields() {
    static const FieldTable table = {
        HT_FIELD(PolygonCollider2D, isTrigger),
        HT_FIELD(PolygonCollider2D, offset),
        HT_FIELD(PolygonCollider2D, points),
    };
    return table;
}

}  // namespace ht
