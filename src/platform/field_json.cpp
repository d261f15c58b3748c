/*
 * Moves single fields of a component or class between memory and JSON, choosing the C++ type by
 * the kind stored in the field's table entry. Reading goes through fieldFromJson, which checks a
 * whole value in local variables and assigns the field last, so a refused value leaves the field
 * as it was and the returned text says what was expected. Writing goes through fieldToJson, which
 * formats floats for stable text and turns references into paths. The two are not mirror images:
 * references are written here but refused on reading. The other functions check number ranges and
 * shorten values for messages.
 */
#include "platform/field_json.hpp"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/scene_node.hpp"

namespace ht {

using nlohmann::json;
using ordered = nlohmann::ordered_json;

namespace {

// The cast is unchecked, so T has to be the type that kindOf pairs with f.kind. For a member field
// the owner must be a Component pointer turned into void*, because memberAddress casts it back to
// Component first; a class-wide field ignores the owner.
template <class T>
T& at(const FieldInfo& f, void* owner) {
    return *static_cast<T*>(f.address(owner));
}

// On failure the first elements of out may already be overwritten, so callers pass a scratch array
// and not the field itself. Elements past v.size() keep what the caller put there, which is how a
// three-number colour keeps its alpha of 1.
bool readFloats(const json& v, float* out, size_t minCount, size_t maxCount) {
    if (!v.is_array() || v.size() < minCount || v.size() > maxCount) return false;
    for (size_t i = 0; i < v.size(); ++i)
        if (!jsonToFloat(v[i], out[i])) return false;
    return true;
}

/// What an array of numbers was expected to be; an array whose numbers are only too large
/// says so, rather than leaving the reader to wonder what was wrong with it.
std::string expectedFloats(const json& v, size_t minCount, size_t maxCount, const char* expected) {
    // Called after readFloats has failed. If the count fits and all items are numbers, the one
    // cause left is the range: [1, 1e300] for a Vec2 gets the longer text, while [1, "a"] and [1]
    // get the plain one.
    bool allNumbers = v.is_array() && v.size() >= minCount && v.size() <= maxCount;
    for (size_t i = 0; allNumbers && i < v.size(); ++i) allNumbers = v[i].is_number();
    return allNumbers ? std::string(expected) + ", each finite within the range of a float" : expected;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes # and 6 or 8 hex digits of either case, and leaves out untouched on failure. "#FF8000"
// gives 255/255 = 1, 128/255 = about 0.502 and 0, with alpha staying at 1.
bool readHexColour(const std::string& s, Rgba& out) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    float ch[4] = {0, 0, 0, 1};
    // The pair sits at i + 1 and i + 2 and its channel is i / 2. With 7 characters i runs 0, 2, 4;
    // with 9 it also takes 6, the alpha pair.
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
        if (hi < 0 || lo < 0) return false;
        ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
}

// Floats print with the shortest text that reads back to the same float, so reports stay
// short and identical between runs. JSON has no numbers for the non-finite values: they are
// written as the strings "NaN", "Infinity" and "-Infinity".
ordered number(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    // Whole numbers below a billion print without a fraction; the range test comes first,
    // since converting a float beyond the integer range is undefined.
    if (v < 1e9f && v > -1e9f && v == std::trunc(v)) return static_cast<long long>(v);
    char buf[32];
    // Nine significant digits are enough to identify any float, so the loop ends with a text that
    // reads back exactly. 0.1f already passes at 6 digits as "0.1".
    for (int precision = 6; precision <= 9; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(v));
        if (std::strtof(buf, nullptr) == v) break;
    }
    // Parsed as a double because the JSON library prints doubles: 0.1 stays 0.1, while widening
    // the float directly would print 0.10000000149011612.
    return std::strtod(buf, nullptr);
}

}  // namespace

std::string describeJson(const json& value) {
    switch (value.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return "a boolean";
        case json::value_t::string: return "a string";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned: return "an integer";
        case json::value_t::number_float: return "a number";
        case json::value_t::object: return "an object";
        case json::value_t::array: return "an array of " + std::to_string(value.size()) + " items";
        default: return "something else";
    }
}

std::string showJson(const json& value) {
    constexpr size_t kMaxShown = 40;
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        // The limit counts bytes, so the cut can fall inside a multi-byte character; the replace
        // handler substitutes the broken piece where dump would otherwise throw.
        std::string shown = json(text.size() > kMaxShown ? text.substr(0, kMaxShown) : text).dump(
            -1, ' ', true, json::error_handler_t::replace);
        // The last character is the closing quote, so the dots go in before it.
        if (text.size() > kMaxShown) shown.insert(shown.size() - 1, "...");
        return shown;
    }
    if (value.is_array() || value.is_object()) return describeJson(value);
    return value.dump();
}

std::string clipText(const std::string& text) {
    constexpr size_t kMaxKept = 60;
    std::string out;
    for (size_t i = 0; i < text.size() && i < kMaxKept; ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the < 0x20 test; as
        // unsigned they are kept, so UTF-8 letters survive.
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') out += "\\n";
        else if (c < 0x20 || c == 0x7f) out += '?';
        else out += static_cast<char>(c);
    }
    if (text.size() > kMaxKept) out += "...";
    return out;
}

bool jsonToInt(const json& v, int& out) {
    // The parser stores non-negative integers as unsigned, and is_number_integer is true for those
    // too, so this test comes first. Read as int64_t, 18446744073709551615 would become -1 and
    // pass the range test below.
    if (v.is_number_unsigned()) {
        if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT_MAX)) return false;
    } else if (v.is_number_integer()) {
        std::int64_t i = v.get<std::int64_t>();
        if (i < INT_MIN || i > INT_MAX) return false;
    } else {
        return false;
    }
    out = v.get<int>();
    return true;
}

bool jsonToFloat(const json& v, float& out) {
    if (!v.is_number()) return false;
    double d = v.get<double>();
    // The range is tested on the double, since converting one beyond the float range is undefined.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(FLT_MAX)) return false;
    out = static_cast<float>(d);
    return true;
}

std::string fieldFromJson(const FieldInfo& f, void* owner, const json& v) {
    switch (f.kind) {
        case FieldKind::Bool:
            if (!v.is_boolean()) return "true or false";
            at<bool>(f, owner) = v.get<bool>();
            return {};
        case FieldKind::Int: {
            int i = 0;
            // An integer that is merely out of range gets the limits in its message; 2.5, 2.0 and
            // "2" are told that an integer is needed.
            if (!jsonToInt(v, i)) return v.is_number_integer() ? "an integer within -2147483648..2147483647" : "an integer";
            at<int>(f, owner) = i;
            return {};
        }
        case FieldKind::Float: {
            float x = 0;
            if (!jsonToFloat(v, x)) return v.is_number() ? "a finite number within the range of a float" : "a number";
            at<float>(f, owner) = x;
            return {};
        }
        case FieldKind::String:
            if (!v.is_string()) return "a string";
            at<std::string>(f, owner) = v.get<std::string>();
            return {};
        case FieldKind::Vec2: {
            float c[2];
            if (!readFloats(v, c, 2, 2)) return expectedFloats(v, 2, 2, "an array of 2 numbers");
            at<Vec2>(f, owner) = {c[0], c[1]};
            return {};
        }
        case FieldKind::Vec3: {
            float c[3];
            if (!readFloats(v, c, 3, 3)) return expectedFloats(v, 3, 3, "an array of 3 numbers");
            at<Vec3>(f, owner) = {c[0], c[1], c[2]};
            return {};
        }
        case FieldKind::Quat: {
            float c[3];
            if (!readFloats(v, c, 3, 3)) return expectedFloats(v, 3, 3, "an array of 3 numbers (Euler angles in degrees)");
            at<Quat>(f, owner) = Quat::euler(c[0], c[1], c[2]);
            return {};
        }
        case FieldKind::Rgba: {
            float c[4] = {0, 0, 0, 1};
            Rgba colour;
            // A string that is no hex colour falls through to readFloats, which refuses it because
            // it is not an array, so both forms share one message.
            if (v.is_string() && readHexColour(v.get<std::string>(), colour)) {
                at<Rgba>(f, owner) = colour;
                return {};
            }
            if (!readFloats(v, c, 3, 4)) return expectedFloats(v, 3, 4, "a colour: an array of 3 or 4 numbers, or \"#RRGGBB\"");
            at<Rgba>(f, owner) = {c[0], c[1], c[2], c[3]};
            return {};
        }
        case FieldKind::StringList: {
            if (!v.is_array()) return "an array of strings";
            std::vector<std::string> list;
            for (const auto& item : v) {
                if (!item.is_string()) return "an array of strings";
                list.push_back(item.get<std::string>());
            }
            at<std::vector<std::string>>(f, owner) = std::move(list);
            return {};
        }
        case FieldKind::FloatList: {
            if (!v.is_array()) return "an array of numbers";
            std::vector<float> list;
            for (const auto& item : v) {
                float x = 0;
                if (!jsonToFloat(item, x)) return "an array of finite numbers";
                list.push_back(x);
            }
            at<std::vector<float>>(f, owner) = std::move(list);
            return {};
        }
        case FieldKind::RgbaList: {
            const char* expected = "an array of colours (each an array of 3 or 4 numbers, or \"#RRGGBB\")";
            if (!v.is_array()) return expected;
            std::vector<Rgba> list;
            for (const auto& item : v) {
                Rgba colour;
                // Declared inside the loop so that alpha starts at 1 for each item; otherwise [0,
                // 0, 0, 0.5] followed by a three-number colour would pass its 0.5 on.
                float c[4] = {0, 0, 0, 1};
                if (item.is_string() && readHexColour(item.get<std::string>(), colour)) {
                    list.push_back(colour);
                } else if (readFloats(item, c, 3, 4)) {
                    list.push_back({c[0], c[1], c[2], c[3]});
                } else {
                    return expected;
                }
            }
            at<std::vector<Rgba>>(f, owner) = std::move(list);
            return {};
        }
        case FieldKind::Vec2List: {
            const char* expected = "an array of points (each an array of 2 numbers)";
            if (!v.is_array()) return expected;
            std::vector<Vec2> list;
            for (const auto& item : v) {
                float c[2];
                if (!readFloats(item, c, 2, 2)) return expected;
                list.push_back({c[0], c[1]});
            }
            at<std::vector<Vec2>>(f, owner) = std::move(list);
            return {};
        }
        case FieldKind::Vec3List: {
            const char* expected = "an array of points (each an array of 3 numbers)";
            if (!v.is_array()) return expected;
            std::vector<Vec3> list;
            for (const auto& item : v) {
                float c[3];
                if (!readFloats(item, c, 3, 3)) return expected;
                list.push_back({c[0], c[1], c[2]});
            }
            at<std::vector<Vec3>>(f, owner) = std::move(list);
            return {};
        }
        // Refused without touching the field: finding the target takes the scene's nodes, which
        // this function is not given.
        case FieldKind::NodeRef:
        case FieldKind::ComponentRef:
        case FieldKind::SnapshotRef:
            return "a reference (resolved by the scene loader)";
    }
    return "a known kind of value";
}

ordered fieldToJson(const FieldInfo& f, void* owner) {
    switch (f.kind) {
        case FieldKind::Bool: return at<bool>(f, owner);
        case FieldKind::Int: return at<int>(f, owner);
        case FieldKind::Float: return number(at<float>(f, owner));
        case FieldKind::String: return at<std::string>(f, owner);
        case FieldKind::Vec2: {
            Vec2 v = at<Vec2>(f, owner);
            return ordered::array({number(v.x), number(v.y)});
        }
        case FieldKind::Vec3: {
            Vec3 v = at<Vec3>(f, owner);
            return ordered::array({number(v.x), number(v.y), number(v.z)});
        }
        case FieldKind::Quat: {
            Vec3 e = at<Quat>(f, owner).eulerAngles();
            return ordered::array({number(e.x), number(e.y), number(e.z)});
        }
        case FieldKind::Rgba: {
            Rgba c = at<Rgba>(f, owner);
            // Colours go out as four numbers even if they were read from hex: "#FF0000" comes back
            // as [1, 0, 0, 1].
            return ordered::array({number(c.r), number(c.g), number(c.b), number(c.a)});
        }
        case FieldKind::StringList: return at<std::vector<std::string>>(f, owner);
        case FieldKind::FloatList: {
            ordered list = ordered::array();
            // Handing the vector over directly would print widened doubles, and null for NaN.
            for (float x : at<std::vector<float>>(f, owner)) list.push_back(number(x));
            return list;
        }
        case FieldKind::RgbaList: {
            ordered list = ordered::array();
            for (const Rgba& c : at<std::vector<Rgba>>(f, owner))
                list.push_back(ordered::array({number(c.r), number(c.g), number(c.b), number(c.a)}));
            return list;
        }
        case FieldKind::Vec2List: {
            ordered list = ordered::array();
            for (const Vec2& p : at<std::vector<Vec2>>(f, owner)) list.push_back(ordered::array({number(p.x), number(p.y)}));
            return list;
        }
        case FieldKind::Vec3List: {
            ordered list = ordered::array();
            for (const Vec3& p : at<std::vector<Vec3>>(f, owner))
                list.push_back(ordered::array({number(p.x), number(p.y), number(p.z)}));
            return list;
        }
        case FieldKind::NodeRef: {
            SceneNode* n = at<Handle<SceneNode>>(f, owner).get();
            return n ? ordered(n->path()) : ordered(nullptr);
        }
        case FieldKind::ComponentRef: {
            // The concrete Handle type is not known here, so the pointer comes from readRef, which
            // fillRefOps sets for component references. The path written is that of the node
            // holding the component; the component's type is not part of it.
            Component* c = f.readRef(f.address(owner));
            return c ? ordered(c->node().path()) : ordered(nullptr);
        }
        case FieldKind::SnapshotRef: {
            const ResourceRef& r = at<ResourceRef>(f, owner);
            return r.empty() ? ordered(nullptr) : ordered(r.owner + "/" + r.name);
        }
    }
    return nullptr;
}

}  // namespace ht
