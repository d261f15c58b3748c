#pragma once
// Field tables: the designer-set fields of a component (or the class-wide fields of a
// class), declared once as name -> member. Scene files fill them; the state report reads them.

#include <string>
#include <type_traits>
#include <vector>

#include "platform/math.hpp"
#include "platform/object.hpp"

namespace ht {

class SceneNode;
class Component;

/// A reference to a named resource of a named owner, written "Owner/Name" in data
/// (an audio mixer snapshot: "Master/Paused").
struct ResourceRef {
    std::string owner;
    std::string name;
    bool empty() const { return owner.empty() && name.empty(); }
    bool operator==(const ResourceRef& o) const { return owner == o.owner && name == o.name; }
};

enum class FieldKind {
    Bool,
    Int,
    Float,
    String,
    Vec2,
    Vec3,
    Quat,  // Euler angles in degrees in data
    Rgba,
    NodeRef,       // Handle<SceneNode>, a node path in data
    ComponentRef,  // Handle<T>, a node path in data; the component of type T on that node
    SnapshotRef,   // ResourceRef naming an audio mixer snapshot
    StringList,
    FloatList,
    RgbaList,
    Vec2List,
    Vec3List,
};

struct FieldInfo {
    const char* name;
    FieldKind kind;
    /// Address of the field in its owner (a component), or of the class-wide variable.
    void* (*address)(void* owner);
    /// For component references: the component type's name and how to find it on a node.
    const char* refTypeName = nullptr;
    Component* (*findOnNode)(SceneNode& node) = nullptr;
    void (*assignRef)(void* slot, Component* target) = nullptr;
    Component* (*readRef)(const void* slot) = nullptr;
};

using FieldTable = std::vector<FieldInfo>;

namespace detail {
template <class T>
struct MemberTraits;
template <class C, class T>
struct MemberTraits<T C::*> {
    using Class = C;
    using Type = T;
};
template <class T>
struct IsHandle : std::false_type {};
template <class T>
struct IsHandle<Handle<T>> : std::true_type {
    using Target = T;
};

template <class T>
constexpr FieldKind kindOf() {
    if constexpr (std::is_same_v<T, bool>) return FieldKind::Bool;
    else if constexpr (std::is_same_v<T, int>) return FieldKind::Int;
    else if constexpr (std::is_same_v<T, float>) return FieldKind::Float;
    else if constexpr (std::is_same_v<T, std::string>) return FieldKind::String;
    else if constexpr (std::is_same_v<T, Vec2>) return FieldKind::Vec2;
    else if constexpr (std::is_same_v<T, Vec3>) return FieldKind::Vec3;
    else if constexpr (std::is_same_v<T, Quat>) return FieldKind::Quat;
    else if constexpr (std::is_same_v<T, Rgba>) return FieldKind::Rgba;
    else if constexpr (std::is_same_v<T, Handle<SceneNode>>) return FieldKind::NodeRef;
    else if constexpr (IsHandle<T>::value) return FieldKind::ComponentRef;
    else if constexpr (std::is_same_v<T, ResourceRef>) return FieldKind::SnapshotRef;
    else if constexpr (std::is_same_v<T, std::vector<std::string>>) return FieldKind::StringList;
    else if constexpr (std::is_same_v<T, std::vector<float>>) return FieldKind::FloatList;
    else if constexpr (std::is_same_v<T, std::vector<Rgba>>) return FieldKind::RgbaList;
    else if constexpr (std::is_same_v<T, std::vector<Vec2>>) return FieldKind::Vec2List;
    else if constexpr (std::is_same_v<T, std::vector<Vec3>>) return FieldKind::Vec3List;
    else static_assert(sizeof(T) == 0, "field type not supported in field tables");
}

// Dependent on N so that SceneNode only needs to be complete where a table is built.
template <class T, class N>
Component* findComponentOn(N& node) {
    return node.template getComponent<T>();
}

template <class T>
void fillRefOps(FieldInfo& info) {
    if constexpr (IsHandle<T>::value && !std::is_same_v<T, Handle<SceneNode>>) {
        using Target = typename IsHandle<T>::Target;
        info.refTypeName = Target::kTypeName;
        info.findOnNode = [](SceneNode& node) -> Component* {
            return findComponentOn<Target>(node);
        };
        info.assignRef = [](void* slot, Component* c) {
            *static_cast<Handle<Target>*>(slot) = Handle<Target>(dynamic_cast<Target*>(c));
        };
        info.readRef = [](const void* slot) -> Component* {
            return static_cast<const Handle<Target>*>(slot)->get();
        };
    }
    (void)info;
}

template <auto Member>
void* memberAddress(void* owner) {
    using Traits = MemberTraits<decltype(Member)>;
    auto* object = static_cast<typename Traits::Class*>(static_cast<Component*>(owner));
    return &(object->*Member);
}
template <auto Variable>
void* staticAddress(void*) {
    return Variable;
}
}  // namespace detail

/// An entry for a component's member. Use through HT_FIELD.
template <auto Member>
FieldInfo makeField(const char* name) {
    using T = typename detail::MemberTraits<decltype(Member)>::Type;
    FieldInfo info{name, detail::kindOf<T>(), &detail::memberAddress<Member>};
    detail::fillRefOps<T>(info);
    return info;
}

/// An entry for a class-wide (static) variable. Use through HT_STATIC_FIELD.
template <auto Variable>
FieldInfo makeStaticField(const char* name) {
    using T = std::remove_pointer_t<decltype(Variable)>;
    FieldInfo info{name, detail::kindOf<T>(), &detail::staticAddress<Variable>};
    detail::fillRefOps<T>(info);
    return info;
}

#define HT_FIELD(Class, member) ::ht::makeField<&Class::member>(#member)
#define HT_STATIC_FIELD(Class, member) ::ht::makeStaticField<&Class::member>(#member)

}  // namespace ht
