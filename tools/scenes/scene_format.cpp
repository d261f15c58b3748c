/*
 * Parses JSON text into a tree that keeps its key order, then prints the tree back in a layout
 * that depends on width. formatSceneText hands the root to write, which uses oneLine's text for a
 * value where that is allowed and short enough, and otherwise opens the value and calls itself on
 * each member. holdsNodes and listsNodes pick the values that open whatever their length.
 */
#include "scene_format.hpp"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace scenes {

namespace {

using Json = nlohmann::ordered_json;

std::string oneLine(const Json& value) {
    if (value.is_object()) {
        std::string out = "{";
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (it != value.begin()) out += ", ";
            out += Json(it.key()).dump() + ": " + oneLine(it.value());
        }
        return out + "}";
    }
    if (value.is_array()) {
        std::string out = "[";
        for (size_t i = 0; i < value.size(); ++i) out += (i ? ", " : "") + oneLine(value[i]);
        return out + "]";
    }
    return value.dump();
}

/// Lists of nodes: one node a line, however short the list.
bool listsNodes(const std::string& key) { return key == "nodes" || key == "children"; }

/// A node with children stands on several lines, so that each child has one of its own.
bool holdsNodes(const Json& value) {
    // Only direct members count, and an empty list does not, so a node with "children": [] may
    // stay on one line.
    if (!value.is_object()) return false;
    for (auto it = value.begin(); it != value.end(); ++it)
        if (listsNodes(it.key()) && it.value().is_array() && !it.value().empty()) return true;
    return false;
}

// column is where the value starts, after indentation and key. For "children" in an object at
// indent 4 it is 6 + 12 = 18, which leaves 142 columns. breakUp opens this value only; its members
// are judged afresh.
void write(std::string& out, const Json& value, int indent, int column, bool breakUp) {
    breakUp = breakUp || holdsNodes(value);
    std::string line = oneLine(value);
    // Scalars and empty containers go out whole, even when too long or told to break up.
    if (!value.is_structured() || value.empty() || (!breakUp && column + static_cast<int>(line.size()) <= kLineWidth)) {
        out += line;
        return;
    }
    const std::string inner(static_cast<size_t>(indent + 2), ' ');
    out += value.is_object() ? "{\n" : "[\n";
    size_t i = 0;
    for (auto it = value.begin(); it != value.end(); ++it, ++i) {
        out += inner;
        bool nodes = false;
        if (value.is_object()) {
            std::string key = Json(it.key()).dump() + ": ";
            out += key;
            nodes = listsNodes(it.key());
            write(out, it.value(), indent + 2, indent + 2 + static_cast<int>(key.size()), nodes);
        } else {
            write(out, *it, indent + 2, indent + 2, false);
        }
        out += i + 1 < value.size() ? ",\n" : "\n";
    }
    out += std::string(static_cast<size_t>(indent), ' ') + (value.is_object() ? "}" : "]");
}

}  // namespace

std::string formatSceneText(const std::string& text) {
    Json file;
    try {
        file = Json::parse(text);
    } catch (const Json::parse_error& e) {
        throw std::runtime_error(std::string("not JSON: ") + e.what());
    }
    std::string out;
    write(out, file, 0, 0, true);
    return out + "\n";
}

}  // namespace scenes
