#pragma once
// A loaded scene: its root nodes, its build index and name.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services.hpp"

namespace ht {

class Engine;
class SceneNode;

class Scene {
public:
    Scene(Engine& engine, std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    /// Index in the build list; -1 for a scene loaded from a file outside the list.
    int buildIndex() const { return buildIndex_; }
    Engine& engine() const { return engine_; }
    /// A live scene runs its components; a scene being built does not yet.
    bool live() const { return live_; }

    SceneNode& createRoot(std::string name);
    /// Takes a node tree made outside any scene; it becomes a root (or goes under parent).
    SceneNode& adopt(std::unique_ptr<SceneNode> node, SceneNode* parent = nullptr);
    int rootCount() const { return static_cast<int>(roots_.size()); }
    SceneNode* root(int index) const { return roots_[static_cast<size_t>(index)].get(); }
    /// Node by path whose first name is a root ("HUD/Canvas/BlackFade"); inactive nodes
    /// are found too. Without a slash, a root of that name or else the first node of that
    /// name anywhere (depth first).
    SceneNode* find(std::string_view path) const;

    /// The file the scene was built from.
    std::string sourcePath;

    /// Fog and ambient light this scene brings; they become the engine's when it goes live.
    RenderSettings renderSettings;

private:
    friend class Engine;
    friend class SceneNode;
    std::unique_ptr<SceneNode> releaseRoot(SceneNode* node);
    void setLive();

    Engine& engine_;
    std::string name_;
    int buildIndex_;
    bool live_ = false;
    std::vector<std::unique_ptr<SceneNode>> roots_;
};

}  // namespace ht
