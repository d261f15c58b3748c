/*
 * Keeps a tree of nodes that own their children and components, and derives from it world poses,
 * activity and slash-separated paths. Three values are cached per node: the activity flag, the
 * world rotation and the count of transform listeners below. Code that moves a node between
 * parents must bring all three up to date. Pose setters store a local value and then notify
 * listeners down the subtree. The engine hears of components only while the scene is live, and
 * activity flags are settled across a subtree before it is called.
 */
#include "platform/scene_node.hpp"

#include <algorithm>

#include "platform/engine.hpp"
#include "platform/scene.hpp"

namespace ht {

namespace {
// Handed out by reference, so it has to outlive the call.
const FieldTable kNoFields;
}

const FieldTable& Component::fieldTable() const { return kNoFields; }

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Without a live scene only the flag is stored, and the engine is not told.
    if (!node_ || !node_->scene() || !node_->scene()->live()) return;
    Engine& engine = node_->scene()->engine();
    // Enabling under an inactive node tells the engine nothing, whereas disabling is passed on
    // whatever the node's state.
    if (enabled && node_->activeInHierarchy())
        engine.componentBecameActive(*this);
    else if (!enabled)
        engine.componentBecameInactive(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && node_ && !destroyRequested() && node_->activeInHierarchy();
}

SceneNode::SceneNode(std::string name) : name_(std::move(name)) {}

SceneNode::~SceneNode() = default;

std::string SceneNode::path() const {
    std::string p = name_;
    // Built from the leaf upwards, so each ancestor's name goes in front.
    for (const SceneNode* n = parent_; n; n = n->parent_) p = n->name_ + "/" + p;
    return p;
}

// --- Hierarchy -------------------------------------------------------------------------------

SceneNode* SceneNode::find(std::string_view path) const {
    const SceneNode* current = this;
    while (!path.empty() && current) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const SceneNode* next = nullptr;
        // The first living child of that name is taken for good: if a later sibling shares the
        // name, its subtree is not tried. "A/" finds A, since nothing is left after the slash,
        // while "A//B" looks for a child with an empty name.
        for (const auto& c : current->children_)
            if (c->name_ == part && !c->destroyRequested()) {
                next = c.get();
                break;
            }
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    // Still being at the start means the path was empty, which yields nullptr and not this node.
    return const_cast<SceneNode*>(current == this ? nullptr : current);
}

SceneNode& SceneNode::addChild(std::string name) { return addChild(std::make_unique<SceneNode>(std::move(name))); }

SceneNode& SceneNode::addChild(std::unique_ptr<SceneNode> child) {
    // The reference stays good after the move below, because only the owning pointer changes
    // hands.
    SceneNode& ref = *child;
    child->parent_ = this;
    child->forgetWorldRotation();
    // The subtree arrives with its own count, which this node and its ancestors now have to
    // include.
    addTransformListeners(child->transformListeners_);
    children_.push_back(std::move(child));
    ref.refreshActivity();
    if (scene_) {
        // The whole subtree gets its scene, and in a live one its components are registered,
        // before awaken runs for any of it.
        ref.attachTo(scene_);
        if (scene_->live() && ref.activeInHierarchy()) scene_->engine().awaken(ref);
    }
    return ref;
}

void SceneNode::collectDescendants(std::vector<SceneNode*>& out) const {
    for (const auto& c : children_) {
        out.push_back(c.get());
        c->collectDescendants(out);
    }
}

int SceneNode::siblingIndex() const {
    if (!parent_) return -1;
    const auto& siblings = parent_->children_;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this) return static_cast<int>(i);
    return -1;
}

void SceneNode::setSiblingIndex(int index) {
    int from = siblingIndex();
    if (from < 0) return;
    auto& siblings = parent_->children_;
    // A place was found above, so the list is not empty and the upper bound is at least 0.
    int to = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
    if (to == from) return;
    std::unique_ptr<SceneNode> self = std::move(siblings[static_cast<size_t>(from)]);
    siblings.erase(siblings.begin() + from);
    // The index counts places after the removal: in A, B, C, D, moving A to 2 leaves B, C, D and
    // then gives B, C, A, D.
    siblings.insert(siblings.begin() + to, std::move(self));
}

std::unique_ptr<SceneNode> SceneNode::releaseChild(SceneNode* child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const auto& c) { return c.get() == child; });
    if (it == children_.end()) return nullptr;
    std::unique_ptr<SceneNode> owned = std::move(*it);
    children_.erase(it);
    addTransformListeners(-owned->transformListeners_);
    owned->parent_ = nullptr;
    owned->forgetWorldRotation();
    // Without a parent the node's own flag alone decides. The engine is not called here, and
    // scene_ keeps its old value; the caller settles both.
    owned->refreshActivity();
    return owned;
}

void SceneNode::setParent(SceneNode* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    for (SceneNode* n = newParent; n; n = n->parent_)
        if (n == this) return;  // would make a cycle
    // World values and activity are read first, because releasing the node cuts it from the
    // parents they come from.
    Vec3 worldPos = position();
    Quat worldRot = rotation();
    Vec3 worldScale = lossyScale();
    bool wasActive = activeInHierarchy();

    std::unique_ptr<SceneNode> self =
        parent_ ? parent_->releaseChild(this) : (scene_ ? scene_->releaseRoot(this) : nullptr);
    if (!self) return;
    Scene* targetScene = newParent ? newParent->scene_ : scene_;
    if (newParent) {
        parent_ = newParent;
        newParent->addTransformListeners(transformListeners_);
        newParent->children_.push_back(std::move(self));
    } else {
        targetScene->roots_.push_back(std::move(self));
    }
    // The flag was worked out without a parent during the release, so it is worked out again under
    // the new one.
    refreshActivity();
    if (targetScene != scene_) attachTo(targetScene);
    if (worldPositionStays) {
        // Solves world = parent * local for the local rotation.
        localRotation_ = newParent ? newParent->rotation().inverse() * worldRot : worldRot;
        Vec3 ps = newParent ? newParent->lossyScale() : Vec3::one();
        // World scale 6 under a parent scale of 2 becomes local 3. On an axis where the parent's
        // scale is 0, the world value is kept as the local one.
        localScale_ = {ps.x != 0 ? worldScale.x / ps.x : worldScale.x,
                       ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                       ps.z != 0 ? worldScale.z / ps.z : worldScale.z};
        localPosition_ = newParent ? newParent->inverseTransformPoint(worldPos) : worldPos;
    }
    forgetWorldRotation();  // under its new parent (whatever was worked out on the way)
    transformChanged();
    // Compares with the state before the move, so going from one active parent to another neither
    // disables nor wakes anything.
    activationChanged(wasActive);
}

void SceneNode::attachTo(Scene* scene) {
    scene_ = scene;
    if (scene && scene->live())
        for (auto& c : components_) scene->engine().registerComponent(*c);
    for (auto& child : children_) child->attachTo(scene);
}

// --- Transform --------------------------------------------------------------------------------

void SceneNode::setLocalPosition(Vec3 p) {
    localPosition_ = p;
    transformChanged();
}

void SceneNode::setLocalRotation(Quat q) {
    localRotation_ = q.normalized();
    // Must come before the listeners are told, as they may ask for the world rotation. Position
    // and scale setters skip it because the cached rotation depends on neither.
    forgetWorldRotation();
    transformChanged();
}

void SceneNode::setLocalScale(Vec3 s) {
    localScale_ = s;
    transformChanged();
}

Vec3 SceneNode::position() const { return parent_ ? parent_->transformPoint(localPosition_) : localPosition_; }

void SceneNode::setPosition(Vec3 world) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(world) : world;
    transformChanged();
}

// The world pose is worked out along the chain of parents in a loop, in the same order of
// operations as one parent at a time would (the results are the same to the last bit, so
// recorded play replays as it did), without a call per parent: posing the hero's bones asks
// for it many times a frame.

Quat SceneNode::rotation() const {
    if (worldRotationKnown_) return worldRotation_;
    // The parent's world rotation (known, or worked out and kept in turn) times the local one:
    // the same product, in the same order, as from the root down one parent at a time.
    worldRotation_ = parent_ ? parent_->rotation() * localRotation_ : localRotation_;
    worldRotationKnown_ = true;
    return worldRotation_;
}

void SceneNode::forgetWorldRotation() {
    if (!worldRotationKnown_) return;  // and so nothing below it is known either
    worldRotationKnown_ = false;
    for (auto& child : children_) child->forgetWorldRotation();
}

void SceneNode::setRotation(Quat world) {
    localRotation_ = (parent_ ? parent_->rotation().inverse() * world : world).normalized();
    forgetWorldRotation();
    transformChanged();
}

Vec3 SceneNode::lossyScale() const {
    // Multiplied axis by axis without regard to rotation: under a parent scaled (2, 1, 1), a child
    // turned by 90 degrees still reports 2 on x.
    return parent_ ? Vec3::scale(parent_->lossyScale(), localScale_) : localScale_;
}

void SceneNode::setRight(Vec3 dir) {
    // The shortest turn that takes the current right axis onto dir.
    Vec3 from = right(), to = dir.normalized();
    Vec3 axis = Vec3::cross(from, to);
    // The cross product's length and the dot product act as sine and cosine, giving 0 to 180
    // degrees. From (1,0,0) to (0,1,0) they are 1 and 0, so 90.
    float angle = std::atan2(axis.length(), Vec3::dot(from, to)) * mathf::kRadToDeg;
    // Parallel or opposite directions leave no usable axis. Up is perpendicular to right, so an
    // opposite direction becomes a half turn about it.
    if (axis.lengthSquared() < 1e-12f) axis = up();
    // The turn stands on the left because its axis is in world space.
    setRotation(Quat::angleAxis(angle, axis) * rotation());
}

void SceneNode::setUp(Vec3 dir) {
    Vec3 from = up(), to = dir.normalized();
    Vec3 axis = Vec3::cross(from, to);
    float angle = std::atan2(axis.length(), Vec3::dot(from, to)) * mathf::kRadToDeg;
    // As in setRight, with forward as the axis perpendicular to up.
    if (axis.lengthSquared() < 1e-12f) axis = forward();
    setRotation(Quat::angleAxis(angle, axis) * rotation());
}

void SceneNode::setForward(Vec3 dir) { setRotation(Quat::lookRotation(dir, Vec3::up())); }

Vec3 SceneNode::transformPoint(Vec3 local) const {
    // Goes from this node to the root, scaling, then rotating, then moving. Local (1,0,0) at scale
    // 2 and position (10,0,0), unrotated, gives (12,0,0).
    for (const SceneNode* n = this; n; n = n->parent_) local = n->localPosition_ + n->localRotation_ * Vec3::scale(n->localScale_, local);
    return local;
}

Vec3 SceneNode::inverseTransformPoint(Vec3 world) const {
    const SceneNode* chain[kChainDepth];
    int depth = 0;
    const SceneNode* n = this;
    // Collects leaf to root, as the inverse has to be applied root first. In a chain of 40 nodes
    // the nearest 32 fit, and the upper 8 are undone by the recursive call.
    for (; n && depth < kChainDepth; n = n->parent_) chain[depth++] = n;
    Vec3 p = n ? n->inverseTransformPoint(world) : world;  // deeper than the array: by recursion
    while (depth > 0) {
        const SceneNode& c = *chain[--depth];
        const Vec3 v = c.localRotation_.inverse() * (p - c.localPosition_);
        // An axis with scale 0 cannot be undone and yields 0 instead of a division by zero.
        const Vec3 s = c.localScale_;
        // Most nodes are not scaled, and a division by 1 changes nothing: it is left out.
        if (s.x == 1 && s.y == 1 && s.z == 1) p = v;
        else p = {s.x != 0 ? v.x / s.x : 0, s.y != 0 ? v.y / s.y : 0, s.z != 0 ? v.z / s.z : 0};
    }
    return p;
}

void SceneNode::transformChanged() {
    if (transformListeners_ == 0) return;  // nothing below moves with the node's pose
    // A callback must not add or remove components on this node, which would invalidate the
    // running loop.
    for (auto& c : components_)
        if (c->listensToTransform()) c->onTransformChanged();
    for (auto& child : children_) child->transformChanged();
}

void SceneNode::addTransformListeners(int delta) {
    if (delta == 0) return;
    // Keeps each count equal to the node's own listening components plus its children's counts,
    // which lets transformChanged skip whole subtrees.
    for (SceneNode* n = this; n; n = n->parent_) n->transformListeners_ += delta;
}

// --- Activity -----------------------------------------------------------------------------------

void SceneNode::refreshActivity() {
    // Reads the parent's cached flag, so a parent has to be refreshed before its children.
    bool active = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    if (active == activeInHierarchy_) return;  // then nothing below changes either
    activeInHierarchy_ = active;
    for (auto& child : children_) child->refreshActivity();
}

void SceneNode::setActive(bool active) {
    if (activeSelf_ == active) return;
    bool wasActive = activeInHierarchy();
    activeSelf_ = active;
    refreshActivity();
    // Under an inactive parent only activeSelf changes; the state before and after is the same and
    // the engine is not called.
    activationChanged(wasActive);
}

void SceneNode::activationChanged(bool wasActive) {
    bool isActive = activeInHierarchy();
    if (wasActive == isActive || !scene_ || !scene_->live()) return;
    Engine& engine = scene_->engine();
    if (isActive) engine.awaken(*this);
    else deactivateTree(engine);
}

void SceneNode::deactivateTree(Engine& engine) {
    // Indexed loops cope with lists that grow during a callback. Components already disabled are
    // passed on too.
    for (size_t i = 0; i < components_.size(); ++i) engine.componentBecameInactive(*components_[i]);
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->deactivateTree(engine);
}

// --- Components ---------------------------------------------------------------------------------

Component& SceneNode::attach(std::unique_ptr<Component> component) {
    Component& ref = *component;
    ref.node_ = this;
    // Asked again on removal, so a component's answer must not change while it is attached, or the
    // counts drift.
    if (ref.listensToTransform()) addTransformListeners(1);
    components_.push_back(std::move(component));
    if (scene_ && scene_->live()) {
        Engine& engine = scene_->engine();
        // Registration comes before activation; outside a live scene, attachTo registers the
        // component later.
        engine.registerComponent(ref);
        if (activeInHierarchy()) engine.componentBecameActive(ref);
    }
    return ref;
}

void SceneNode::removeDestroyedComponents() {
    // Counts are lowered first, while the components can still be asked.
    for (const auto& c : components_)
        if (c->destroyRequested() && c->listensToTransform()) addTransformListeners(-1);
    // Erasing destroys the components, so pointers to them end here; the rest keep their order.
    components_.erase(std::remove_if(components_.begin(), components_.end(),
                                     [](const auto& c) { return c->destroyRequested(); }),
                      components_.end());
}

}  // namespace ht
