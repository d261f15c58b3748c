#pragma once
// Field values to and from JSON. Internal to the engine layer: only its .cpp files include
// this (it pulls in nlohmann/json).

#include <nlohmann/json.hpp>
#include <string>

#include "platform/fields.hpp"

namespace ht {

class SceneNode;

/// Writes a field's value as JSON: numbers, booleans, strings, arrays for vectors and
/// colours, Euler angles for rotations, node paths (or null) for references.
nlohmann::ordered_json fieldToJson(const FieldInfo& field, void* owner);

/// Reads a plain value (not a reference) into the field. Returns an empty string on
/// success, otherwise what was expected ("a number", "an array of 3 numbers").
std::string fieldFromJson(const FieldInfo& field, void* owner, const nlohmann::json& value);

/// Describes a JSON value's kind for error messages ("a string", "an array of 2 items").
std::string describeJson(const nlohmann::json& value);

/// A JSON value for an error message, never more than a short line: scalars as written
/// (long strings cut), arrays and objects by their kind.
std::string showJson(const nlohmann::json& value);

/// Text from a file made safe for a one-line message: control characters escaped, at most
/// 60 characters kept.
std::string clipText(const std::string& text);

/// An integer that fits an int (4294967304 does not, and is refused rather than wrapped).
bool jsonToInt(const nlohmann::json& value, int& out);

/// A number that is finite as a float (1e300 is not, and is refused rather than made infinite).
bool jsonToFloat(const nlohmann::json& value, float& out);

}  // namespace ht
