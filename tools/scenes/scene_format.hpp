#pragma once
// The compact form of scene and template files: a line per placed piece. An object or array
// stands on one line when it fits in kLineWidth columns, otherwise its members go one to a
// line; the scene's "nodes" and a node's "children" always list one node a line. Keys keep
// their order and numbers their spelling, so formatting never changes what a file means.

#include <string>

namespace scenes {

constexpr int kLineWidth = 160;

/// The compact form of a scene or template file's text. Throws std::runtime_error naming the
/// problem when the text is not JSON.
std::string formatSceneText(const std::string& text);

}  // namespace scenes
