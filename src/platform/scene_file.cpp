#include "platform/scene_file.hpp"
#include "platform/audio.hpp"
#include "platform/engine.hpp"
namespace ht {
struct SceneFiles::Impl {};
ComponentRegistry& ComponentRegistry::global() { static ComponentRegistry r; return r; }
void ComponentRegistry::add(const std::string& n, ComponentFactory f) { factories_.emplace_back(n, f); }
std::unique_ptr<Component> ComponentRegistry::make(const std::string& n) const { for (auto& f : factories_) if (f.first == n) return f.second(); return nullptr; }
bool ComponentRegistry::has(const std::string& n) const { for (auto& f : factories_) if (f.first == n) return true; return false; }
SceneFiles::SceneFiles(Engine&) {}
SceneFiles::~SceneFiles() = default;
std::vector<std::string> SceneFiles::readBuildList(const std::string&) { return {}; }
std::unique_ptr<Scene> SceneFiles::buildScene(const std::string&, int) { throw ContentError("todo"); }
std::unique_ptr<SceneNode> SceneFiles::buildTemplate(const std::string&) { throw ContentError("todo"); }
bool SceneFiles::templateExists(const std::string&) const { return false; }
std::unique_ptr<AudioMixer> SceneFiles::loadMixer(const std::string& n) { return std::make_unique<AudioMixer>(n); }
bool SceneFiles::mixerExists(const std::string&) const { return false; }
void SceneFiles::applySceneSettings(Scene&) {}
}
