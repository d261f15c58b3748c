// 3D collision queries: a linear scan over the enabled colliders with exact ray tests
// (slabs for oriented boxes, the quadratic for spheres). No query allocates, except a
// caller's result vector growing.

#include "platform/physics3d.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/scene_node.hpp"

namespace ht {

namespace {

// Atomic, so colliders built on different threads still draw different numbers. The constructor
// and renumber() both take from it.
std::atomic<std::uint64_t> gNextColliderSerial{1};

bool isFinite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Vec3 absolute(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

float component(Vec3 v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

Vec3 axisVector(int axis, float sign) {
    return {axis == 0 ? sign : 0.0f, axis == 1 ? sign : 0.0f, axis == 2 ? sign : 0.0f};
}

/// Destruction requested for the collider or its node or an ancestor: gone for queries.
bool isGone(const Collider3D& c) {
    // A requested destruction hides the collider at once, although it may stay listed until
    // onDisable, onDestroy or the destructor removes it. The walk goes up to the root because
    // destroying an ancestor takes this node along.
    if (c.destroyRequested()) return true;
    for (const SceneNode* n = &c.node(); n; n = n->parent())
        if (n->destroyRequested()) return true;
    return false;
}

bool nearerHit(const RayHit3D& a, const RayHit3D& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.collider->creationSerial() < b.collider->creationSerial();
}

bool earlierCreated(const Collider3D* a, const Collider3D* b) { return a->creationSerial() < b->creationSerial(); }

/// A cast that can hit something: finite start, unit direction, a length above zero.
struct Cast {
    // A default Cast has length 0 and so is invalid; the makers below return {} to reject their
    // input.
    Vec3 origin, direction;
    float length = 0;
    bool valid() const { return length > 0; }
};

// Dividing by the length makes distances world units whatever the direction's scale: direction (0,
// 0, 5) with maxDistance 10 becomes (0, 0, 1) and length 10, not 50.
Cast makeRay(Vec3 origin, Vec3 direction, float maxDistance) {
    float directionLength = direction.length();
    // Written as !(x > 0) so that a NaN length is rejected along with zero. An infinite length
    // needs its own test, as dividing by it would leave no usable direction.
    if (!isFinite(origin) || !(directionLength > 0) || !std::isfinite(directionLength)) return {};
    if (!(maxDistance > 0)) return {};  // NaN too
    return {origin, direction / directionLength, maxDistance};
}

Cast makeLine(Vec3 start, Vec3 end) {
    Vec3 along = end - start;
    float length = along.length();
    // The end point needs no check of its own: with a finite start, an infinite or NaN end makes
    // the length non-finite. Equal points give length 0 and no cast.
    if (!isFinite(start) || !std::isfinite(length) || !(length > 0)) return {};
    return {start, along / length, length};
}

}  // namespace

// --- Colliders ------------------------------------------------------------------------------------

Collider3D::Collider3D() : creationSerial_(gNextColliderSerial++) {}

// Does not move the collider within a service's list, which add() sorts by serial. Renumber before
// the collider is enabled, or the scan order and the tie rule no longer agree.
void Collider3D::renumber() { creationSerial_ = gNextColliderSerial++; }

Collider3D::~Collider3D() {
    if (physics_) physics_->remove(*this);
}

// Prefers the engine of the node's own scene and falls back to the current one. With neither, the
// collider stays unlisted and bounds() returns zeros.
void Collider3D::onEnable() {
    Scene* scene = node().scene();
    if (scene) scene->engine().physics3d().add(*this);
    else if (Engine::exists()) Engine::current().physics3d().add(*this);
}

void Collider3D::onDisable() {
    if (physics_) physics_->remove(*this);
}

// remove() clears physics_, so whichever of onDisable, onDestroy and the destructor runs first
// does the work and the others find nothing to do.
void Collider3D::onDestroy() {
    if (physics_) physics_->remove(*this);
}

void Collider3D::onTransformChanged() { poseDirty_ = true; }

// Recomputed on first use after a transform change, so many moves between two queries cost one
// update. The cache is mutable and filled from const queries, so concurrent queries could write it
// at the same time.
const Collider3D::Pose& Collider3D::pose() const {
    if (poseDirty_) {
        const SceneNode& n = node();
        pose_.position = n.position();
        pose_.rotation = n.rotation();
        pose_.scale = n.lossyScale();
        poseDirty_ = false;
    }
    return pose_;
}

Collider3D::Bounds Collider3D::bounds() const {
    if (!physics_) return {};
    return shapeBounds();
}

// Slab test: the ray is inside the box while it is inside all three axis ranges, from the latest
// entry to the earliest exit. A box of size 2 at the world origin, hit from (0, 0, -5) along +z,
// gives t0 = 4 and t1 = 6 on z, so distance 4 and normal (0, 0, -1).
bool BoxCollider::intersect(Vec3 origin, Vec3 direction, float maxDistance, RayHit3D& hit) const {
    const Pose& p = pose();
    // Mirrored scales or negative sizes would otherwise give negative half extents, and the slab
    // test would see an inside-out box.
    Vec3 half = absolute(Vec3::scale(size, p.scale)) * 0.5f;
    Quat toLocal = p.rotation.inverse();
    // In the box's frame (unscaled, so distances stay world units) the box is axis-aligned.
    Vec3 o = toLocal * (origin - p.toWorld(center));
    Vec3 d = toLocal * direction;

    float enter = -std::numeric_limits<float>::infinity();
    float leave = std::numeric_limits<float>::infinity();
    int enterAxis = -1;
    for (int axis = 0; axis < 3; ++axis) {
        float oa = component(o, axis), da = component(d, axis), ha = component(half, axis);
        // Parallel to this pair of faces: the ray is between them for its whole length or never.
        // Dividing here would give infinities, or NaN for a start exactly on a face.
        if (da == 0) {
            if (oa < -ha || oa > ha) return false;
            continue;
        }
        float t0 = (-ha - oa) / da, t1 = (ha - oa) / da;
        // A ray going down the axis meets the far face first, so the two are put in order of
        // travel.
        if (t0 > t1) std::swap(t0, t1);
        // Strictly greater, so a hit exactly on an edge or corner keeps the normal of the lower
        // axis.
        if (t0 > enter) {
            enter = t0;
            enterAxis = axis;
        }
        leave = std::min(leave, t1);
        if (enter > leave) return false;
    }
    // enter <= 0 means the start is inside or on the surface: not reported, as in 2D.
    if (enterAxis < 0 || !(enter > 0) || enter > maxDistance) return false;
    // The face entered looks against the ray: moving towards +x enters through the -x face.
    float outward = component(d, enterAxis) > 0 ? -1.0f : 1.0f;
    hit.distance = enter;
    hit.point = origin + direction * enter;
    hit.normal = p.rotation * axisVector(enterAxis, outward);
    return true;
}

Collider3D::Bounds BoxCollider::shapeBounds() const {
    const Pose& p = pose();
    // Same half extents as in intersect(); change both together or the bounds stop matching the
    // shape. A box of size 2 turned 45 degrees about z reaches about 0.71 + 0.71 = 1.41 along x
    // and y, and 1 along z.
    Vec3 half = absolute(Vec3::scale(size, p.scale)) * 0.5f;
    Vec3 mid = p.toWorld(center);
    // Reach along each world axis: the turned half extents projected onto it.
    Vec3 reach = absolute(p.rotation * Vec3(half.x, 0, 0)) + absolute(p.rotation * Vec3(0, half.y, 0)) +
                 absolute(p.rotation * Vec3(0, 0, half.z));
    return {mid - reach, mid + reach};
}

namespace {
// The largest axis wins, so an unevenly scaled sphere stays a sphere: radius 0.5 with scale (1,
// -3, 2) gives 1.5.
float worldRadius(float radius, Vec3 scale) {
    Vec3 s = absolute(scale);
    return std::fabs(radius) * std::max({s.x, s.y, s.z});
}
}  // namespace

// Solves t² + 2bt + c = 0 for the unit direction. With radius 1 at the world origin, a start at
// (0, 0, -5) and direction +z, c = 24, b = -5, the discriminant is 1 and t = 5 - 1 = 4.
bool SphereCollider::intersect(Vec3 origin, Vec3 direction, float maxDistance, RayHit3D& hit) const {
    const Pose& p = pose();
    float r = worldRadius(radius, p.scale);
    if (!(r > 0)) return false;
    Vec3 mid = p.toWorld(center);
    Vec3 m = origin - mid;
    float c = Vec3::dot(m, m) - r * r;
    if (c <= 0) return false;  // the start is inside or on the surface
    float b = Vec3::dot(m, direction);
    if (b >= 0) return false;  // heading away
    float discriminant = b * b - c;
    if (discriminant < 0) return false;
    // The smaller root is the entry point; the larger one is where the ray leaves.
    float t = -b - std::sqrt(discriminant);
    if (!(t > 0) || t > maxDistance) return false;
    hit.distance = t;
    hit.point = origin + direction * t;
    Vec3 radial = (hit.point - mid).normalized();
    // Should the radial vector come out as zero, the normal faces back along the ray instead.
    hit.normal = radial == Vec3{} ? -direction : radial;
    return true;
}

Collider3D::Bounds SphereCollider::shapeBounds() const {
    const Pose& p = pose();
    float r = worldRadius(radius, p.scale);
    Vec3 mid = p.toWorld(center);
    Vec3 reach{r, r, r};
    return {mid - reach, mid + reach};
}

// --- The service --------------------------------------------------------------------------------

Physics3D::Physics3D() { colliders_.reserve(64); }

Physics3D::~Physics3D() {
    // Colliders outliving the service must not reach back into it.
    for (Collider3D* c : colliders_) c->physics_ = nullptr;
}

bool Physics3D::accepts(const Collider3D& c, LayerSet layers) const {
    // The walk up the ancestors comes last, so colliders ruled out by layer or trigger flag skip
    // it.
    return layers.contains(c.node().layer()) && (queriesHitTriggers || !c.isTrigger) && !isGone(c);
}

RayHit3D Physics3D::rayCast(const Ray& ray, float maxDistance, LayerSet layers) const {
    return rayCast(ray.origin, ray.direction, maxDistance, layers);
}

RayHit3D Physics3D::rayCast(Vec3 origin, Vec3 direction, float maxDistance, LayerSet layers) const {
    Cast cast = makeRay(origin, direction, maxDistance);
    if (!cast.valid()) return {};
    RayHit3D best;
    // In creation order, so that strictly nearer is the whole tie rule.
    for (Collider3D* c : colliders_) {
        if (!accepts(*c, layers)) continue;
        RayHit3D hit;
        if (!c->intersect(cast.origin, cast.direction, cast.length, hit)) continue;
        // best converts to false until its collider is set, so the first hit is taken whatever its
        // distance. An equal distance later in the list does not replace it.
        if (!best || hit.distance < best.distance) {
            best = hit;
            // intersect() fills only point, normal and distance; the collider and node are added
            // by the caller.
            best.collider = c;
            best.node = &c->node();
        }
    }
    return best;
}

int Physics3D::rayCastAll(const Ray& ray, float maxDistance, LayerSet layers, std::vector<RayHit3D>& out) const {
    return rayCastAll(ray.origin, ray.direction, maxDistance, layers, out);
}

int Physics3D::rayCastAll(Vec3 origin, Vec3 direction, float maxDistance, LayerSet layers,
                          std::vector<RayHit3D>& out) const {
    out.clear();
    Cast cast = makeRay(origin, direction, maxDistance);
    if (!cast.valid()) return 0;
    for (Collider3D* c : colliders_) {
        if (!accepts(*c, layers)) continue;
        RayHit3D hit;
        if (!c->intersect(cast.origin, cast.direction, cast.length, hit)) continue;
        hit.collider = c;
        hit.node = &c->node();
        out.push_back(hit);
    }
    // std::sort may reorder equal elements, so the creation order of the scan is not enough and
    // nearerHit compares serials itself.
    std::sort(out.begin(), out.end(), nearerHit);
    return static_cast<int>(out.size());
}

RayHit3D Physics3D::lineCast(Vec3 start, Vec3 end, LayerSet layers) const {
    Cast cast = makeLine(start, end);
    if (!cast.valid()) return {};
    return rayCast(cast.origin, cast.direction, cast.length, layers);
}

int Physics3D::lineCastAll(Vec3 start, Vec3 end, LayerSet layers, std::vector<RayHit3D>& out) const {
    Cast cast = makeLine(start, end);
    if (!cast.valid()) {
        // rayCastAll clears out itself, but this path never reaches it, and old hits must not
        // survive a rejected line.
        out.clear();
        return 0;
    }
    return rayCastAll(cast.origin, cast.direction, cast.length, layers, out);
}

// Runs from the back because remove() erases from the list: entries that shift down have already
// been visited.
void Physics3D::forgetDestroyed() {
    // Colliders leave in onDisable; this only catches one whose life ended otherwise.
    for (size_t i = colliders_.size(); i-- > 0;)
        if (!colliders_[i]->lifeToken()) remove(*colliders_[i]);
}

// Adding twice is harmless, and a collider listed by another service leaves that one first, so it
// is in one list at a time.
void Physics3D::add(Collider3D& c) {
    if (c.physics_ == this) return;
    if (c.physics_) c.physics_->remove(c);
    c.physics_ = this;
    c.poseDirty_ = true;  // it may have moved while out of the world
    // Keeps the list sorted by serial, which rayCast relies on for ties, even when colliders are
    // enabled out of order: serial 7 joining 2, 5, 9 goes before 9.
    colliders_.insert(std::upper_bound(colliders_.begin(), colliders_.end(), &c, earlierCreated), &c);
}

void Physics3D::remove(Collider3D& c) {
    if (c.physics_ != this) return;
    // std::remove keeps the order of the remaining entries, so the list stays sorted.
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), &c), colliders_.end());
    c.physics_ = nullptr;
}

// --- Field tables -------------------------------------------------------------------------------

const FieldTable& BoxCollider::fields() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const FieldTable table = {
        HT_FIELD(BoxCollider, isTrigger),
        HT_FIELD(BoxCollider, center),
        HT_FIELD(BoxCollider, size),
    };
    return table;
}

const FieldTable& SphereCollider::fields() {
    static const FieldTable table = {
        HT_FIELD(SphereCollider, isTrigger),
        HT_FIELD(SphereCollider, center),
        HT_FIELD(SphereCollider, radius),
    };
    return table;
}

}  // namespace ht
