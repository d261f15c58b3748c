#pragma once
// 2D collision queries on the game plane (z = 0). Colliders are components on nodes;
// their shapes follow their nodes' world transforms (x, y position, rotation about z,
// x, y scale). Queries never move anything.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace ht {

class SceneNode;
class Physics2D;

/// A set of collision layers (0..31) that filters queries.
class LayerSet {
public:
    constexpr LayerSet() = default;
    constexpr explicit LayerSet(std::uint32_t bits) : bits_(bits) {}
    static LayerSet of(std::initializer_list<int> layers) {
        LayerSet s;
        for (int l : layers) s.add(l);
        return s;
    }
    static constexpr LayerSet all() { return LayerSet(0xFFFFFFFFu); }
    void add(int layer) { bits_ |= (1u << layer); }
    void remove(int layer) { bits_ &= ~(1u << layer); }
    bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits_ & (1u << layer)) != 0; }
    std::uint32_t bits() const { return bits_; }
    bool operator==(LayerSet o) const { return bits_ == o.bits_; }

private:
    std::uint32_t bits_ = 0;
};

/// Base of the 2D colliders. Fields: "isTrigger", "offset" (local units).
class Collider2D : public Component {
public:
    Collider2D();
    ~Collider2D() override;
    bool isTrigger = false;
    Vec2 offset;

    /// World-space axis-aligned bounds of the shape (all zero while not in the world).
    struct Bounds {
        Vec2 min, max;
        Vec2 center() const { return (min + max) * 0.5f; }
        Vec2 size() const { return max - min; }
    };
    Bounds bounds() const;
    /// True when the world point lies inside the shape (an enabled, active collider).
    bool overlapPoint(Vec2 worldPoint) const;

    void onEnable() override;
    void onDisable() override;
    void onTransformChanged() override;
    bool listensToTransform() const override { return true; }
    void onDestroy() override;

    /// Marks the shape for rebuilding before the next query; call after editing the shape
    /// fields (size, radius, points, offset) of a collider that is already in the world.
    void shapeChanged();

    /// Engine-side: the Box2D body of this collider (opaque here).
    void* bodyHandle() const { return body_; }
    /// Order of construction among all colliders; results break ties by it.
    std::uint64_t creationSerial() const { return creationSerial_; }
    /// Takes the next construction number, as if built now: a copy made ahead of its use
    /// (Engine::buildAhead) then breaks ties like one built when it entered the scene.
    void renumber();

protected:
    friend class Physics2D;
    void* body_ = nullptr;
    bool dirty_ = true;
    bool inDirtyList_ = false;

private:
    Physics2D* physics_ = nullptr;  // the service whose world holds body_
    std::uint64_t creationSerial_ = 0;
    bool shapeDirty_ = true;
    Vec2 builtScale_;  // world x, y scale the fixtures were built with
};

/// Field: "size" (local units, before scale).
class BoxCollider2D : public Collider2D {
public:
    HT_COMPONENT(BoxCollider2D)
    Vec2 size{1, 1};
};

/// Fields: "size" (width, height), "direction" (0 vertical, 1 horizontal).
class CapsuleCollider2D : public Collider2D {
public:
    HT_COMPONENT(CapsuleCollider2D)
    Vec2 size{0.5f, 1};
    int direction = 0;
};

/// Field: "radius" (local units, scaled by the larger of x and y scale).
class CircleCollider2D : public Collider2D {
public:
    HT_COMPONENT(CircleCollider2D)
    float radius = 0.5f;
};

/// Field: "points": x0, y0, x1, y1, ... of a convex polygon in local units (3 to 8 points).
class PolygonCollider2D : public Collider2D {
public:
    HT_COMPONENT(PolygonCollider2D)
    std::vector<float> points;
};

/// Result of a 2D ray or line cast.
struct RayHit2D {
    Vec2 point;
    Vec2 normal;
    float distance = 0;
    float fraction = 0;  // of the cast's length (ray: of its distance)
    Collider2D* collider = nullptr;
    SceneNode* node = nullptr;
    explicit operator bool() const { return collider != nullptr; }
};

/// The 2D query service, owned by the engine.
class Physics2D {
public:
    Physics2D();
    ~Physics2D();

    /// First hit along origin + t·direction, t in 0..maxDistance. A collider that contains
    /// the origin is not reported. Triggers are ignored unless queriesHitTriggers.
    RayHit2D rayCast(Vec2 origin, Vec2 direction, float maxDistance, LayerSet layers) const;
    /// Every hit along the ray into out (cleared first), nearest first; returns the count.
    int rayCastAll(Vec2 origin, Vec2 direction, float maxDistance, LayerSet layers,
                   std::vector<RayHit2D>& out) const;
    /// First hit from start to end.
    RayHit2D lineCast(Vec2 start, Vec2 end, LayerSet layers) const;
    int lineCastAll(Vec2 start, Vec2 end, LayerSet layers, std::vector<RayHit2D>& out) const;
    /// First collider (in a deterministic order) containing the point, or nullptr.
    Collider2D* overlapPoint(Vec2 point, LayerSet layers) const;
    /// Colliders containing the point into out (at most out.size() entries are written when
    /// the buffer has a fixed size of n > 0: pass a vector of n nullptrs; the unused tail is
    /// set to nullptr); returns the count. An empty out receives every collider.
    int overlapPointAll(Vec2 point, LayerSet layers, std::vector<Collider2D*>& out) const;
    /// As overlapPointAll into buffer; returns how many of at most capacity were written.
    int overlapPointNonAlloc(Vec2 point, LayerSet layers, Collider2D** buffer, int capacity) const;

    /// Whether ray, line and point queries report trigger colliders.
    bool queriesHitTriggers = false;

    /// Which layer pairs produce trigger notifications (default: all pairs).
    void setLayerCollision(int a, int b, bool collide);
    bool layersCollide(int a, int b) const;

    /// Engine-side: syncs moved colliders and sends trigger enter/leave notifications.
    void step(float scaledDelta);
    /// Engine-side: drops pairs and bodies of colliders whose life has ended.
    void forgetDestroyed();
    /// Engine-side: colliders register themselves.
    void add(Collider2D& c);
    void remove(Collider2D& c);
    void markDirty(Collider2D& c);
    void syncDirty() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ht
