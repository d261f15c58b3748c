#pragma once
// A behaviour or a piece of data attached to a scene node.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/fields.hpp"
#include "platform/object.hpp"

namespace ht {

class SceneNode;
class Collider2D;

/// Declares a component's type name (as scene files write it) and its field table.
/// Put it in the public part of the class; define fieldTable() in the .cpp with
/// HT_FIELD entries, or use HT_COMPONENT_NO_FIELDS.
#define HT_COMPONENT(Type)                                                        \
    static constexpr const char* kTypeName = #Type;                              \
    const char* typeName() const override { return kTypeName; }                  \
    static const ::ht::FieldTable& fields();                                     \
    const ::ht::FieldTable& fieldTable() const override { return Type::fields(); }

class Component : public Object {
public:
    ~Component() override = default;

    SceneNode& node() const { return *node_; }
    /// Scene files and reports name the component by this.
    virtual const char* typeName() const = 0;
    /// Designer-set fields; empty by default.
    virtual const FieldTable& fieldTable() const;
    /// Per-frame steps run in increasing order of this value, then in creation order.
    /// The hub runs first; almost everything else keeps 0.
    virtual int executionOrder() const { return 0; }

    bool enabled() const { return enabled_; }
    /// Enabling or disabling calls onEnable/onDisable when the node is active in the hierarchy.
    void setEnabled(bool enabled);
    /// Enabled and on a node that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    /// The lifecycle, called by the engine. Each is called at most as stated:
    /// onCreate once, when the component is created (inside instantiation, after the
    /// fields of the whole instantiated tree are set), or on the first activation of its
    /// node if it was created inactive.
    virtual void onCreate() {}
    /// Every time the component becomes enabled and active (after onCreate the first time).
    virtual void onEnable() {}
    /// Once, before the component's first update (only while active and enabled).
    virtual void onStart() {}
    /// Once per frame while active and enabled. A component that keeps this (empty) step is
    /// not visited again for it, nor for lateUpdate or animationStep if it keeps those.
    virtual void update() { steps_ &= ~kUpdates; }
    /// Once per frame, after every component's update and the animation step.
    virtual void lateUpdate() { steps_ &= ~kLateUpdates; }
    /// A collider of this node began (or stopped) overlapping another, one of them a trigger.
    virtual void onTriggerEnter(Collider2D& /*other*/) {}
    virtual void onTriggerLeave(Collider2D& /*other*/) {}
    /// Every time the component stops being enabled and active, and before onDestroy.
    virtual void onDisable() {}
    /// Once, when the component or its node is destroyed (or its scene unloaded).
    virtual void onDestroy() {}
    /// The application window gained (true) or lost (false) the focus.
    virtual void onApplicationFocus(bool /*focused*/) {}
    /// The application was suspended (true) or resumed (false).
    virtual void onApplicationSuspend(bool /*suspended*/) {}
    /// On a copy built ahead of its use (Engine::buildAhead), before it enters any scene, or on a
    /// tree waiting inactive for its start: makes now what the component would otherwise make
    /// when it starts, so that starting allocates nothing. What it makes must leave the
    /// component's start exactly as it would have been; a second call adds nothing.
    virtual void prepareAhead() {}

    /// Finds a node by scene path while a scene is still being built.
    using NodeFinder = std::function<SceneNode*(std::string_view path)>;
    /// Called by the scene loader once the whole tree is built and its references resolved:
    /// false, with the field and what is wrong, refuses the scene. For references the field
    /// table cannot express (a button's "Node/Path:Type.Operation" bindings).
    virtual bool checkContent(const NodeFinder& /*findNode*/, std::string& /*field*/, std::string& /*problem*/) const {
        return true;
    }

    /// Engine hooks for platform components: the world transform of the node (or of an
    /// ancestor) changed; the animation step after every update.
    virtual void onTransformChanged() {}
    virtual void animationStep() { steps_ &= ~kAnimates; }
    /// True for components that override onTransformChanged: only their nodes' subtrees are
    /// told of transform changes.
    virtual bool listensToTransform() const { return false; }

private:
    friend class SceneNode;
    friend class Engine;
    // The per-frame steps the component has (all until its empty default runs once).
    enum Steps : std::uint8_t { kUpdates = 1, kAnimates = 2, kLateUpdates = 4 };
    std::uint8_t steps_ = kUpdates | kAnimates | kLateUpdates;
    // Where the component stands in each of the engine's lists (kNoSlot: not in it).
    static constexpr std::uint32_t kNoSlot = 0xffffffffu;
    std::uint32_t slots_[6] = {kNoSlot, kNoSlot, kNoSlot, kNoSlot, kNoSlot, kNoSlot};
    SceneNode* node_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool live_ = false;  // onEnable has run without a matching onDisable
    bool registered_ = false;
    std::uint64_t serial_ = 0;
};

}  // namespace ht
