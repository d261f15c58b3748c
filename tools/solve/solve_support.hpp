#pragma once
// What the solution-writing tools share: reading a solution's prefix and starting a level.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/root_script.hpp"
#include "platform/engine.hpp"

namespace ht::solve {

/// The prefix file's text, ending in a line break; false when it cannot be read ("" reads as empty).
inline bool readPrefix(const std::string& path, std::string& text) {
    text.clear();
    if (path.empty()) return true;
    std::ifstream in(path);
    if (!in) return false;
    std::stringstream whole;
    whole << in.rdbuf();
    text = whole.str();
    if (!text.empty() && text.back() != '\n') text += '\n';
    return true;
}

/// Loads a scene given by build index or file into the engine, with the hub's state fresh.
inline void loadLevel(Engine& engine, const std::string& scene) {
    RootScript::ResetClassFields();
    if (scene.find_first_not_of("0123456789") == std::string::npos) engine.loadSceneNow(std::atoi(scene.c_str()));
    else engine.loadSceneFileNow(scene);
}

}  // namespace ht::solve
