/*
 * Builds a JSON object in memory, one setter or add call at a time, and turns it into text on
 * request. The set methods write a top-level key, while the add methods write into a nested object
 * that is created on first use. Component fields and single floats both pass through fieldToJson,
 * so they share one number format. Call addWatch before addWatchViewport for the same path,
 * because addWatch replaces the whole entry.
 */
#include "platform/state_report.hpp"

#include "platform/field_json.hpp"
#include "platform/engine.hpp"
#include "platform/scene_node.hpp"

namespace ht {

using ordered = nlohmann::ordered_json;

// Defined here so that the header needs no JSON library. The destructor is defined below it
// because unique_ptr needs the complete type to delete it.
struct StateReport::Impl {
    ordered root = ordered::object();
};

StateReport::StateReport() : impl_(std::make_unique<Impl>()) {}
StateReport::~StateReport() = default;

// Setting a key again replaces its value but keeps its original place in the output.
void StateReport::setInt(const std::string& key, long long value) { impl_->root[key] = value; }

namespace {
ordered number(float v);
}

void StateReport::setFloat(const std::string& key, float value) { impl_->root[key] = number(value); }

void StateReport::setBool(const std::string& key, bool value) { impl_->root[key] = value; }
void StateReport::setString(const std::string& key, const std::string& value) { impl_->root[key] = value; }
void StateReport::setStrings(const std::string& key, const std::vector<std::string>& values) {
    impl_->root[key] = values;
}

void StateReport::setFields(const std::string& key, const FieldTable& table, void* owner) {
    ordered object = ordered::object();
    for (const FieldInfo& f : table) object[f.name] = fieldToJson(f, owner);
    impl_->root[key] = std::move(object);
}

namespace {
// Borrows the field converter by placing v in a static that a one-entry table points to. The slot
// is shared, so calls must not overlap; the result is returned by value and survives the next
// call.
ordered number(float v) {
    static float slot;
    static const FieldTable table = {makeStaticField<&slot>("value")};
    slot = v;
    return fieldToJson(table[0], nullptr);
}
}  // namespace

void StateReport::addTouch(const std::string& key, const std::string& name, const TouchSample& touch) {
    ordered t = ordered::object();
    t["fingerId"] = touch.fingerId;
    t["phase"] = toString(touch.phase);
    t["position"] = ordered::array({number(touch.position.x), number(touch.position.y)});
    // Creates the object at key if it is absent. A key that already holds a plain value, such as a
    // number, makes the JSON library throw.
    impl_->root[key][name] = std::move(t);
}

void StateReport::addLoad(const std::string& key, const std::string& name, const AsyncLoad* load) {
    // A missing load is written as null, so its name still appears in the report.
    if (!load) {
        impl_->root[key][name] = nullptr;
        return;
    }
    ordered l = ordered::object();
    l["buildIndex"] = load->buildIndex();
    l["progress"] = number(load->progress());
    l["isDone"] = load->isDone();
    impl_->root[key][name] = std::move(l);
}

void StateReport::addWatch(const std::string& path, SceneNode* node) {
    // This reference points into root, whose ordered members live in a vector. Adding another
    // top-level key before the last line of this method could invalidate it.
    ordered& watch = impl_->root["watch"];
    if (!watch.is_object()) watch = ordered::object();
    ordered entry = ordered::object();
    entry["found"] = node != nullptr;
    if (node) {
        // Static because the field table is bound to this address once; the value is refreshed on
        // every call.
        static Vec3 position;
        static const FieldTable positionField = {makeStaticField<&position>("position")};
        position = node->position();
        entry["position"] = fieldToJson(positionField[0], nullptr);
        entry["active"] = node->activeInHierarchy();
        entry["activeSelf"] = node->activeSelf();
        ordered components = ordered::array();
        for (int i = 0; i < node->componentCount(); ++i) {
            Component* c = node->component(i);
            ordered fields = ordered::object();
            fields["type"] = c->typeName();
            fields["enabled"] = c->enabled();
            for (const FieldInfo& f : c->fieldTable()) fields[f.name] = fieldToJson(f, c);
            components.push_back(std::move(fields));
        }
        entry["components"] = std::move(components);
    }
    watch[path] = std::move(entry);
}

void StateReport::addWatchViewport(const std::string& path, Vec2 viewport) {
    ordered& entry = impl_->root["watch"][path];
    entry["viewport"] = ordered::array({number(viewport.x), number(viewport.y)});
}

// Strings must be valid UTF-8, since dump throws on anything else by default.
std::string StateReport::text() const { return impl_->root.dump(2) + "\n"; }

}  // namespace ht
