#pragma once
// A node of the scene graph: name, parent and ordered children, local transform,
// active flag, layer, tag, and the components it owns.

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/object.hpp"

namespace ht {

class Scene;
class Engine;

class SceneNode : public Object {
public:
    explicit SceneNode(std::string name = "Node");
    ~SceneNode() override;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    /// Path from the scene's root ("HUD/Canvas/SafeArea").
    std::string path() const;
    Scene* scene() const { return scene_; }

    // --- Hierarchy ---------------------------------------------------------------------
    SceneNode* parent() const { return parent_; }
    /// Moves this node under newParent (nullptr: to the scene's roots), keeping its world
    /// transform when worldPositionStays. The node must belong to a scene.
    void setParent(SceneNode* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    /// Makes room for count more children than there is room for now (callers add up), so that
    /// adding them allocates nothing.
    void reserveChildren(int count) {
        children_.reserve(std::max(children_.capacity(), children_.size()) + static_cast<size_t>(count));
    }
    /// Makes room for `more` children beyond those it has now, if there is not room already;
    /// calling it again changes nothing.
    void ensureRoomForChildren(int more) {
        const size_t wanted = children_.size() + static_cast<size_t>(more);
        if (children_.capacity() < wanted) children_.reserve(wanted);
    }
    SceneNode* child(int index) const { return children_[static_cast<size_t>(index)].get(); }
    /// Descendant by slash-separated path of names; inactive nodes are found too.
    SceneNode* find(std::string_view path) const;
    /// Creates an empty child node.
    SceneNode& addChild(std::string name);
    /// Takes a node tree made outside any scene as the last child.
    SceneNode& addChild(std::unique_ptr<SceneNode> child);
    /// Place among the parent's children (0: first, drawn first in an interface); -1 for a root.
    int siblingIndex() const;
    /// Moves the node to that place among its parent's children (clamped); a root stays put.
    void setSiblingIndex(int index);
    /// Appends every descendant, depth first, in child order.
    void collectDescendants(std::vector<SceneNode*>& out) const;

    // --- Transform (positions in world units, angles in degrees) ----------------------
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p);
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(Quat q);
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s);
    Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(Vec3 deg) { setLocalRotation(Quat::euler(deg)); }

    Vec3 position() const;
    void setPosition(Vec3 world);
    Quat rotation() const;
    void setRotation(Quat world);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vec3 deg) { setRotation(Quat::euler(deg)); }
    /// World scale as the product of the local scales up the hierarchy.
    Vec3 lossyScale() const;

    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }
    Vec3 forward() const { return rotation() * Vec3::forward(); }
    /// Turns the node so that its right (up, forward) axis points along dir.
    void setRight(Vec3 dir);
    void setUp(Vec3 dir);
    void setForward(Vec3 dir);

    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(Vec3 world) const { return rotation().inverse() * world; }

    // --- Activity, layer, tag ------------------------------------------------------------
    bool activeSelf() const { return activeSelf_; }
    /// Active, and so is every ancestor (kept up to date as nodes are switched and moved).
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Activating or deactivating enables or disables the components below accordingly.
    void setActive(bool active);
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }

    // --- Components ------------------------------------------------------------------------
    /// Adds a component of type T (created and enabled as the engine's lifecycle says).
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        attach(std::move(owned));
        return ref;
    }
    /// Attaches a component made elsewhere (the scene loader makes them by type name).
    Component& attach(std::unique_ptr<Component> component);

    /// First component of type T on this node (destroyed ones excluded), or nullptr.
    template <class T>
    T* getComponent() const {
        for (const auto& c : components_) {
            if (c->destroyRequested()) continue;
            // A final type is found by its exact type, which costs less than a cast that
            // searches the class hierarchy (layout asks for its rectangles' parents often).
            // The type records are compared by address: the game is one program, so each type
            // has one record, and comparing them with == would compare their names, letter by
            // letter, for every component that is not the one sought.
            if constexpr (std::is_final_v<T>) {
                if (&typeid(*c) == &typeid(T)) return static_cast<T*>(c.get());
            } else if (auto* t = dynamic_cast<T*>(c.get())) {
                return t;
            }
        }
        return nullptr;
    }
    /// Every component of type T on this node, appended to out.
    template <class T>
    void getComponents(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (!c->destroyRequested())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    /// First component of type T on the node at a child path, or nullptr.
    template <class T>
    T* getComponent(std::string_view childPath) const {
        SceneNode* n = find(childPath);
        return n ? n->getComponent<T>() : nullptr;
    }
    /// First component of type T on this node or any descendant (depth first).
    template <class T>
    T* getComponentInChildren(bool includeInactive = true) const {
        if (auto* t = getComponent<T>()) return t;
        for (const auto& child : children_)
            if (includeInactive || child->activeSelf())
                if (auto* t = child->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    /// Every component of type T on this node and its descendants.
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out) const {
        getComponents<T>(out);
        for (const auto& child : children_) child->getComponentsInChildren<T>(out);
    }
    int componentCount() const { return static_cast<int>(components_.size()); }
    Component* component(int index) const { return components_[static_cast<size_t>(index)].get(); }

private:
    friend class Scene;
    friend class Engine;
    friend class Component;

    void attachTo(Scene* scene);
    void transformChanged();
    void activationChanged(bool wasActive);
    /// Brings activeInHierarchy up to date after this node's flag or parent changed.
    void refreshActivity();
    /// Adds delta to the count of transform listeners of this node and its ancestors.
    void addTransformListeners(int delta);
    /// Disables the components of this subtree (onDisable where they were live).
    void deactivateTree(Engine& engine);
    std::unique_ptr<SceneNode> releaseChild(SceneNode* child);
    void removeDestroyedComponents();

    std::string name_;
    Scene* scene_ = nullptr;
    SceneNode* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneNode>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Vec3 localPosition_;
    Quat localRotation_;
    /// Parents followed in a loop before the rest of a deeper chain goes by recursion.
    static constexpr int kChainDepth = 32;
    /// The world rotation as last worked out (the parent's times the local one, the same
    /// arithmetic as working it out again), while worldRotationKnown_. Forgotten for the node
    /// and all below it when its local rotation or its parent changes; a node whose rotation is
    /// known has every ancestor's known too, so forgetting stops at a node already forgotten.
    mutable Quat worldRotation_;
    mutable bool worldRotationKnown_ = false;
    void forgetWorldRotation();
    Vec3 localScale_{1, 1, 1};
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    int transformListeners_ = 0;  // components in this subtree told of transform changes
    int layer_ = 0;
    std::string tag_;
};

}  // namespace ht
