#pragma once
// Looking up the nodes and components a level must have. A missing one is logged ("Scene is
// missing ...") so that a broken scene is easy to find, and the caller goes on without it.

#include <string>
#include <string_view>

#include "platform/engine.hpp"
#include "platform/scene_file.hpp"

namespace ht {

// The names and paths come as views and the message is built only for a missing part, so that
// binding a node that activates during play allocates nothing.

/// The node itself; when it is null, logs "Scene is missing <what>".
inline SceneNode* RequireNode(SceneNode* node, std::string_view what) {
    if (!node) Engine::current().log().info(std::string("Scene is missing ").append(what));
    return node;
}

/// The node at path under from (null from: nothing found), logged by its full path when missing.
inline SceneNode* RequireChild(SceneNode* from, std::string_view path) {
    SceneNode* found = from ? from->find(path) : nullptr;
    if (!found) RequireNode(nullptr, (from ? from->path() + "/" : std::string()).append(path));
    return found;
}

/// The node at a path of the active scene, logged when missing.
inline SceneNode* RequireInScene(std::string_view path) {
    return RequireNode(Engine::current().activeScene().find(path), path);
}

/// The node's T; a node without one is logged with what it was wanted for. A null node gives
/// null quietly (its absence was logged already).
template <class T>
T* RequireComponent(SceneNode* node, std::string_view what) {
    if (!node) return nullptr;
    T* c = node->getComponent<T>();
    if (!c)
        Engine::current().log().info("Scene node " + node->path() + " is missing its " + T::kTypeName + " (" +
                                     std::string(what) + ")");
    return c;
}

/// The node's T, or null for a null node (quietly: the node's absence was logged already).
template <class T>
T* componentOf(SceneNode* n) {
    return n ? n->getComponent<T>() : nullptr;
}

/// For a component's checkContent: whether the template a field names exists; false with the
/// field and the problem filled in when it does not.
inline bool TemplateFieldExists(const std::string& name, const char* fieldName, std::string& field, std::string& problem) {
    if (Engine::current().sceneFiles().templateExists(name)) return true;
    field = fieldName;
    problem = "no template named \"" + name + "\"";
    return false;
}

}  // namespace ht
