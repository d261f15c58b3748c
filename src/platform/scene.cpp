/*
 * Owns the root nodes of one scene, takes in node trees and finds nodes by path. Every tree enters
 * through adopt, which links it and attaches it to the scene, and wakes it only if the scene is
 * already live. While a scene is being built its nodes are attached but asleep; setLive then
 * raises the flag and attaches all roots again. Lookups pass over nodes whose destruction was
 * requested.
 */
#include "platform/scene.hpp"

#include <algorithm>

#include "platform/engine.hpp"
#include "platform/scene_node.hpp"

namespace ht {

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : engine_(engine), name_(std::move(name)), buildIndex_(buildIndex) {}

// Defined here because destroying the roots needs the full SceneNode type, which the header only
// declares.
Scene::~Scene() = default;

SceneNode& Scene::createRoot(std::string name) {
    return adopt(std::make_unique<SceneNode>(std::move(name)));
}

SceneNode& Scene::adopt(std::unique_ptr<SceneNode> node, SceneNode* parent) {
    // The pointer is moved into a list below and is empty afterwards, so later steps go through
    // this reference.
    SceneNode& ref = *node;
    node->forgetWorldRotation();  // worked out, if at all, where it was built
    if (parent) {
        node->parent_ = parent;
        node->forgetWorldRotation();
        // Has to come before the move, which empties node.
        parent->addTransformListeners(node->transformListeners_);
        parent->children_.push_back(std::move(node));
        ref.refreshActivity();
    } else {
        roots_.push_back(std::move(node));
    }
    ref.attachTo(this);
    // In a scene still being built nothing is woken here.
    if (live_ && ref.activeInHierarchy()) engine_.awaken(ref);
    return ref;
}

namespace {
// Looks below node but not at node itself; each child is tested before its own descendants.
SceneNode* findByName(const SceneNode& node, std::string_view name) {
    for (int i = 0; i < node.childCount(); ++i) {
        SceneNode* c = node.child(i);
        if (c->name() == name && !c->destroyRequested()) return c;
        if (SceneNode* deeper = findByName(*c, name)) return deeper;
    }
    return nullptr;
}
}  // namespace

// "HUD/Canvas/BlackFade" tries each root named "HUD" in turn, so if the first lacks
// "Canvas/BlackFade" a second "HUD" may still supply it. An empty path finds nothing.
SceneNode* Scene::find(std::string_view path) const {
    if (path.empty()) return nullptr;
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (const auto& r : roots_) {
        if (r->name() != first || r->destroyRequested()) continue;
        if (slash == std::string_view::npos) return r.get();
        if (SceneNode* n = r->find(path.substr(slash + 1))) return n;
    }
    if (slash != std::string_view::npos) return nullptr;
    for (const auto& r : roots_)
        if (SceneNode* n = findByName(*r, path)) return n;
    return nullptr;
}

// Hands ownership to the caller and keeps the order of the other roots; nullptr if node is not a
// root of this scene.
std::unique_ptr<SceneNode> Scene::releaseRoot(SceneNode* node) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](const auto& r) { return r.get() == node; });
    if (it == roots_.end()) return nullptr;
    std::unique_ptr<SceneNode> owned = std::move(*it);
    roots_.erase(it);
    return owned;
}

void Scene::setLive() {
    // Set before attaching, so that attachTo already meets a live scene.
    live_ = true;
    for (auto& r : roots_) r->attachTo(this);
}

}  // namespace ht
