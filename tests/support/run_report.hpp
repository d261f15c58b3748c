#pragma once
// Reading the headless runner's report in tests that play a scene through the executable.

#include <nlohmann/json.hpp>

namespace ht::testing {

/// The first component of the type on a watched node, as the report wrote it (empty if none).
inline nlohmann::json component(const nlohmann::json& report, const char* node, const char* type) {
    for (const auto& c : report["watch"][node]["components"])
        if (c["type"] == type) return c;
    return {};
}

}  // namespace ht::testing
