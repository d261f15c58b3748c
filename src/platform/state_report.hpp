#pragma once
// The state report of a headless run: one JSON object, written with keys in the order
// they were set, so that the same run gives the same bytes. Floats are written in their
// shortest exact form; the values JSON has no number for as the strings "NaN", "Infinity"
// and "-Infinity".

#include <memory>
#include <string>
#include <vector>

#include "platform/fields.hpp"
#include "platform/services.hpp"

namespace ht {

class SceneNode;
class AsyncLoad;

class StateReport {
public:
    StateReport();
    ~StateReport();

    void setInt(const std::string& key, long long value);
    void setFloat(const std::string& key, float value);
    void setBool(const std::string& key, bool value);
    void setString(const std::string& key, const std::string& value);
    void setStrings(const std::string& key, const std::vector<std::string>& values);
    /// An object of every field of a table (owner: the component, or nullptr for class-wide fields).
    void setFields(const std::string& key, const FieldTable& table, void* owner);
    /// Adds name to the object at key: a touch as {"fingerId", "phase", "position"}.
    void addTouch(const std::string& key, const std::string& name, const TouchSample& touch);
    /// Adds name to the object at key: a background load as {"buildIndex", "progress", "isDone"}, or null.
    void addLoad(const std::string& key, const std::string& name, const AsyncLoad* load);
    /// Under "watch": the node's world position, active flag and every field of its components
    /// (node nullptr: reported as not found).
    void addWatch(const std::string& path, SceneNode* node);
    /// Adds "viewport" [x, y] (0..1 from the bottom-left, as recorded input) to a watched node.
    void addWatchViewport(const std::string& path, Vec2 viewport);

    /// The report as pretty-printed JSON text, ending in a newline.
    std::string text() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ht
