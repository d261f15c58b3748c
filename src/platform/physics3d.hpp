#pragma once
// 3D collision queries for the riding stages, where objects stream towards the hero in depth.
// Colliders are components on nodes; their shapes follow their nodes' world transforms.
// Queries never move anything. There are few 3D colliders, so every query scans them all.

#include <cstdint>
#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/physics2d.hpp"  // LayerSet
#include "platform/render.hpp"     // Ray

namespace ht {

class SceneNode;
class Physics3D;
class Collider3D;

/// Result of a 3D ray or line cast.
struct RayHit3D {
    Vec3 point;            // world units
    Vec3 normal;           // outward unit normal of the surface hit, world space
    float distance = 0;    // world units from the cast's start
    Collider3D* collider = nullptr;
    SceneNode* node = nullptr;
    explicit operator bool() const { return collider != nullptr; }
};

/// Base of the 3D colliders. Field: "isTrigger". Takes part in queries while enabled on an
/// active node; the node's layer filters it.
class Collider3D : public Component {
public:
    Collider3D();
    ~Collider3D() override;
    bool isTrigger = false;

    /// World-space axis-aligned bounds, world units (all zero while not in the world).
    struct Bounds {
        Vec3 min, max;
        Vec3 center() const { return (min + max) * 0.5f; }
        Vec3 size() const { return max - min; }
    };
    Bounds bounds() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void onTransformChanged() override;
    bool listensToTransform() const override { return true; }

    /// Order of construction among all 3D colliders; results break ties by it.
    std::uint64_t creationSerial() const { return creationSerial_; }
    /// Takes the next construction number, as if built now (see Collider2D::renumber).
    void renumber();

protected:
    /// The node's world pose as the shapes use it: position, rotation, scale (shear dropped).
    struct Pose {
        Vec3 position;
        Quat rotation;
        Vec3 scale{1, 1, 1};
        Vec3 toWorld(Vec3 local) const { return position + rotation * Vec3::scale(scale, local); }
    };
    const Pose& pose() const;

    /// Nearest entry of origin + t·direction (direction unit) with 0 < t <= maxDistance into
    /// hit's point, normal and distance; false on a miss or when the shape contains origin.
    virtual bool intersect(Vec3 origin, Vec3 direction, float maxDistance, RayHit3D& hit) const = 0;
    virtual Bounds shapeBounds() const = 0;

private:
    friend class Physics3D;
    Physics3D* physics_ = nullptr;  // the service that lists this collider
    std::uint64_t creationSerial_ = 0;
    mutable Pose pose_;
    mutable bool poseDirty_ = true;
};

/// An oriented box. Fields: "center", "size" (local units; scaled by the node's world scale
/// and turned by its world rotation).
class BoxCollider : public Collider3D {
public:
    HT_COMPONENT(BoxCollider)
    Vec3 center;
    Vec3 size{1, 1, 1};

protected:
    bool intersect(Vec3 origin, Vec3 direction, float maxDistance, RayHit3D& hit) const override;
    Bounds shapeBounds() const override;
};

/// Fields: "center" (local units), "radius" (local units, scaled by the largest absolute
/// world scale axis).
class SphereCollider : public Collider3D {
public:
    HT_COMPONENT(SphereCollider)
    Vec3 center;
    float radius = 0.5f;

protected:
    bool intersect(Vec3 origin, Vec3 direction, float maxDistance, RayHit3D& hit) const override;
    Bounds shapeBounds() const override;
};

/// The 3D query service, owned by the engine. A collider whose shape contains the start of
/// a cast (surface included) is not reported. Triggers are ignored unless queriesHitTriggers.
/// Equal distances are ordered by collider creation.
class Physics3D {
public:
    Physics3D();
    ~Physics3D();
    Physics3D(const Physics3D&) = delete;
    Physics3D& operator=(const Physics3D&) = delete;

    /// First hit along the ray within maxDistance world units (infinity: no limit).
    RayHit3D rayCast(const Ray& ray, float maxDistance, LayerSet layers) const;
    /// As above; direction need not be unit length.
    RayHit3D rayCast(Vec3 origin, Vec3 direction, float maxDistance, LayerSet layers) const;
    /// Every hit along the ray into out (cleared first), nearest first; returns the count.
    int rayCastAll(const Ray& ray, float maxDistance, LayerSet layers, std::vector<RayHit3D>& out) const;
    int rayCastAll(Vec3 origin, Vec3 direction, float maxDistance, LayerSet layers,
                   std::vector<RayHit3D>& out) const;
    /// First hit from start to end, world units; end itself counts.
    RayHit3D lineCast(Vec3 start, Vec3 end, LayerSet layers) const;
    int lineCastAll(Vec3 start, Vec3 end, LayerSet layers, std::vector<RayHit3D>& out) const;

    /// Whether casts report trigger colliders.
    bool queriesHitTriggers = false;

    /// Engine-side: drops colliders whose life has ended without leaving the list.
    void forgetDestroyed();
    /// Engine-side: colliders register themselves while enabled on an active node.
    void add(Collider3D& c);
    void remove(Collider3D& c);
    /// Colliders in the list (destroyed-later ones included), by creation serial.
    int colliderCount() const { return static_cast<int>(colliders_.size()); }

private:
    bool accepts(const Collider3D& c, LayerSet layers) const;

    std::vector<Collider3D*> colliders_;  // by creation serial
};

}  // namespace ht
