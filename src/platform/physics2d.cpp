// Placeholder until the Box2D-backed implementation lands.
#include "platform/physics2d.hpp"

namespace ht {
struct Physics2D::Impl {};
Physics2D::Physics2D() : impl_(std::make_unique<Impl>()) {}
Physics2D::~Physics2D() = default;
void Physics2D::step(float) {}
void Physics2D::forgetDestroyed() {}
Collider2D::~Collider2D() = default;
void Collider2D::onEnable() {}
void Collider2D::onDisable() {}
void Collider2D::onTransformChanged() {}
void Collider2D::onDestroy() {}
const FieldTable& BoxCollider2D::fields() { static FieldTable t; return t; }
const FieldTable& CapsuleCollider2D::fields() { static FieldTable t; return t; }
const FieldTable& CircleCollider2D::fields() { static FieldTable t; return t; }
const FieldTable& PolygonCollider2D::fields() { static FieldTable t; return t; }
}  // namespace ht
