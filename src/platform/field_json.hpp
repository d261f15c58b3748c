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

}  // namespace ht
