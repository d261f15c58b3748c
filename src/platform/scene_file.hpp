#pragma once
// Scene files, templates and mixers: JSON in content/, turned into node trees.
//
// Scene file: {"format": 1, "name": "...", "buildIndex": n (optional), "renderSettings": {...},
//              "nodes": [node, ...]}
// Node:       {"name", "position" [x,y,z], "rotation" [Euler x,y,z in degrees], "scale",
//              "layer", "tag", "active", "components": [{"type": "Light", field: value, ...}],
//              "children": [node, ...]}
//             or {"template": "HUD", ...the same keys to override the copy's root...,
//              "set": {"Child/Path": {"ComponentType": {field: value}}}}
// Template:   content/templates/<Name>.json = {"format": 1, "node": node}
// References in fields are node paths: from the scene's roots in a scene, from the
// template's root in a template ("" is the root itself).
// Anything wrong raises ContentError naming the file, the node path and the field, in one
// line of at most 600 characters. Limits: values nest at most 256 deep, nodes 100 deep
// (templates included), templates 16 deep; one scene or template creates at most 100000
// nodes; positions and Euler angles lie within -1000000..1000000 and scales within
// -10000..10000 (per axis, in the node's parent and in the world); numbers must be finite
// for their type (integers within an int). Template names are paths inside
// content/templates without "." or ".." parts. A file is a plain file of at most 16 MiB, and
// no object in it gives a key twice. A node holds one component of each type unless the type
// stacks (colliders, sounds; see ComponentLimit), and a scene one hub, hero and camera script.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/component.hpp"

namespace ht {

class Engine;
class Scene;
class SceneNode;
class AudioMixer;
class Physics2D;

using ComponentFactory = std::unique_ptr<Component> (*)();

/// How many components of a type a scene file may put where.
enum class ComponentLimit {
    OnePerNode,   // the usual: a component drives its node alone (two camera scripts would fight)
    Many,         // may stack on a node (colliders, sounds)
    OnePerScene,  // others reach it through its one instance (the hub, the hero)
};

/// Component types by the name scene files use.
class ComponentRegistry {
public:
    static ComponentRegistry& global();
    template <class T>
    void add(ComponentLimit limit = ComponentLimit::OnePerNode) {
        add(T::kTypeName, []() -> std::unique_ptr<Component> { return std::make_unique<T>(); }, limit);
    }
    void add(const std::string& typeName, ComponentFactory factory, ComponentLimit limit = ComponentLimit::OnePerNode);
    /// A new component of the named type, or nullptr for an unknown name.
    std::unique_ptr<Component> make(const std::string& typeName) const;
    bool has(const std::string& typeName) const;
    /// The limit of a registered type (OnePerNode for an unknown one).
    ComponentLimit limit(const std::string& typeName) const;
    /// Every registered type's name, in the order of registration.
    std::vector<std::string> typeNames() const;

private:
    struct Entry {
        std::string typeName;
        ComponentFactory factory;
        ComponentLimit limit;
    };
    std::vector<Entry> factories_;
};

/// Registers the engine's own component types (colliders, audio, drawing, interface ...).
void registerPlatformComponents(ComponentRegistry& registry);

/// The most a scene, template or other content file may hold: the game's own are well under
/// a megabyte.
constexpr std::size_t kMaxSceneFileBytes = std::size_t{16} << 20;

class SceneFiles {
public:
    explicit SceneFiles(Engine& engine);
    ~SceneFiles();

    /// The scene paths (relative to the content folder) of content/build.json.
    std::vector<std::string> readBuildList(const std::string& path);
    /// Builds a whole scene, not yet live. Throws ContentError; nothing is kept on error.
    std::unique_ptr<Scene> buildScene(const std::string& path, int buildIndex);
    /// The same from a scene file's text; path names it in messages.
    std::unique_ptr<Scene> buildSceneFromText(const std::string& text, const std::string& path, int buildIndex);
    /// The words of the format as they stand in a file: every key ("\"nodes\":"), component
    /// field ("\"fieldOfView\":"), component type and template name ("\"Hub\""); a fuzzer's
    /// dictionary.
    std::vector<std::string> formatWords() const;
    /// Builds a copy of the named template (content/templates/<name>.json), outside any scene.
    std::unique_ptr<SceneNode> buildTemplate(const std::string& name);
    bool templateExists(const std::string& name) const;
    std::unique_ptr<AudioMixer> loadMixer(const std::string& name);
    bool mixerExists(const std::string& name) const;
    /// Reads content/project.json: {"format": 1, "ignoredLayerPairs": [[a, b], ...]} lists the
    /// layer pairs whose overlaps never notify triggers. A missing file means every pair does.
    void applyProjectSettings(const std::string& path, Physics2D& physics);
    /// Applies the scene's render settings to the engine (when it goes live).
    void applySceneSettings(Scene& scene);

    struct Impl;  // parsed templates; the tree builder in the .cpp uses it

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace ht
