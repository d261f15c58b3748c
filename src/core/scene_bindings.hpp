#pragma once
// Looking up the nodes and components a level must have. A missing one is logged ("Scene is
// missing ...") so that a broken scene is easy to find, and the caller goes on without it.

#include <string>

#include "platform/engine.hpp"

namespace ht {

/// node itself; when it is null, logs "Scene is missing <what>".
inline SceneNode* RequireNode(SceneNode* node, const std::string& what) {
    if (!node) Engine::current().log().info("Scene is missing " + what);
    return node;
}

/// The node at path under from (null from: nothing found), logged by its full path when missing.
inline SceneNode* RequireChild(SceneNode* from, const std::string& path) {
    return RequireNode(from ? from->find(path) : nullptr, (from ? from->path() + "/" : std::string()) + path);
}

/// The node at a path of the active scene, logged when missing.
inline SceneNode* RequireInScene(const std::string& path) {
    return RequireNode(Engine::current().activeScene().find(path), path);
}

/// The node's T; a node without one is logged with what it was wanted for. A null node gives
/// null quietly (its absence was logged already).
template <class T>
T* RequireComponent(SceneNode* node, const std::string& what) {
    if (!node) return nullptr;
    T* c = node->getComponent<T>();
    if (!c) Engine::current().log().info("Scene node " + node->path() + " is missing its " + T::kTypeName + " (" + what + ")");
    return c;
}

/// The node's T, or null for a null node (quietly: the node's absence was logged already).
template <class T>
T* componentOf(SceneNode* n) {
    return n ? n->getComponent<T>() : nullptr;
}

}  // namespace ht
