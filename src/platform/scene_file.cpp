#include "platform/scene_file.hpp"

#include <fstream>
#include <map>
#include <sstream>

#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/field_json.hpp"
#include "platform/physics2d.hpp"
#include "platform/scene.hpp"
#include "platform/scene_node.hpp"

namespace ht {

using nlohmann::json;

// --- Component registry --------------------------------------------------------------------------

ComponentRegistry& ComponentRegistry::global() {
    static ComponentRegistry registry = [] {
        ComponentRegistry r;
        registerPlatformComponents(r);
        return r;
    }();
    return registry;
}

void ComponentRegistry::add(const std::string& typeName, ComponentFactory factory) {
    for (auto& f : factories_)
        if (f.first == typeName) {
            f.second = factory;
            return;
        }
    factories_.emplace_back(typeName, factory);
}

std::unique_ptr<Component> ComponentRegistry::make(const std::string& typeName) const {
    for (const auto& f : factories_)
        if (f.first == typeName) return f.second();
    return nullptr;
}

bool ComponentRegistry::has(const std::string& typeName) const {
    for (const auto& f : factories_)
        if (f.first == typeName) return true;
    return false;
}

// --- Errors and files ----------------------------------------------------------------------------

namespace {

[[noreturn]] void fail(const std::string& file, const std::string& nodePath, const std::string& field,
                       const std::string& message) {
    std::string text = file;
    if (!nodePath.empty()) text += ": node \"" + nodePath + "\"";
    if (!field.empty()) text += ": field \"" + field + "\"";
    throw ContentError(text + ": " + message);
}

json readJsonFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(path, "", "", "cannot open the file");
    std::stringstream text;
    text << in.rdbuf();
    try {
        return json::parse(text.str());
    } catch (const json::parse_error& e) {
        fail(path, "", "", std::string("malformed JSON: ") + e.what());
    }
}

void requireFormat(const json& doc, const std::string& file) {
    if (!doc.is_object()) fail(file, "", "", "expected a JSON object at the top");
    auto it = doc.find("format");
    if (it == doc.end()) fail(file, "", "format", "missing; expected 1");
    if (!it->is_number_integer() || it->get<int>() != 1)
        fail(file, "", "format", "expected 1, got " + it->dump());
}

void checkKeys(const json& object, std::initializer_list<const char*> allowed, const std::string& file,
               const std::string& nodePath) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool known = false;
        for (const char* a : allowed) known = known || it.key() == a;
        if (!known) {
            std::string list;
            for (const char* a : allowed) list += std::string(list.empty() ? "" : ", ") + a;
            fail(file, nodePath, it.key(), "unknown key; expected one of " + list);
        }
    }
}

const char* kindName(FieldKind kind) {
    switch (kind) {
        case FieldKind::NodeRef: return "a node path or null";
        case FieldKind::ComponentRef: return "a node path or null";
        case FieldKind::SnapshotRef: return "\"Mixer/Snapshot\" or null";
        default: return "a value";
    }
}

const FieldInfo* findField(const FieldTable& table, const std::string& name) {
    for (const auto& f : table)
        if (name == f.name) return &f;
    return nullptr;
}

}  // namespace

// --- Building trees ------------------------------------------------------------------------------

struct SceneFiles::Impl {
    Engine& engine;
    std::map<std::string, json> templates;  // parsed once, copied many times
    explicit Impl(Engine& e) : engine(e) {}

    std::string templatePath(const std::string& name) const {
        return engine.contentDir() + "/templates/" + name + ".json";
    }
    const json& templateDoc(const std::string& name, const std::string& usedInFile, const std::string& usedAt) {
        auto it = templates.find(name);
        if (it != templates.end()) return it->second;
        std::string path = templatePath(name);
        if (!std::ifstream(path)) fail(usedInFile, usedAt, "template", "no template named \"" + name + "\" (" + path + ")");
        json doc = readJsonFile(path);
        requireFormat(doc, path);
        checkKeys(doc, {"format", "node"}, path, "");
        if (!doc.contains("node") || !doc["node"].is_object()) fail(path, "", "node", "expected the template's node object");
        return templates.emplace(name, std::move(doc)).first->second;
    }
};

namespace {

/// A reference field waiting for the whole tree: base is the template root its path is
/// relative to, or nullptr for a path from the scene's roots.
struct PendingRef {
    Component* component;
    const FieldInfo* field;
    std::string path;
    SceneNode* base;
    std::string file, nodePath, fieldName;
};

class TreeBuilder {
public:
    TreeBuilder(SceneFiles::Impl& files, Scene* scene) : files_(files), scene_(scene) {}

    std::unique_ptr<SceneNode> build(const json& j, const std::string& file, const std::string& parentPath,
                                     SceneNode* base, int depth) {
        if (!j.is_object()) fail(file, parentPath, "", "expected a node object, got " + describeJson(j));
        if (depth > 16) fail(file, parentPath, "template", "templates nest too deeply (does one contain itself?)");
        std::unique_ptr<SceneNode> node;
        // Messages name the node by its path in this file, as far as it is known yet.
        auto nameIt = j.find("name");
        std::string ownName = nameIt != j.end() && nameIt->is_string() ? nameIt->get<std::string>() : "";
        std::string path = ownName.empty() ? parentPath : (parentPath.empty() ? ownName : parentPath + "/" + ownName);
        auto tmpl = j.find("template");
        if (tmpl != j.end()) {
            if (!tmpl->is_string()) fail(file, parentPath, "template", "expected a template name");
            std::string name = tmpl->get<std::string>();
            const json& doc = files_.templateDoc(name, file, parentPath);
            std::string tfile = files_.templatePath(name);
            node = build(doc["node"], tfile, "", nullptr, depth + 1);
            // Paths inside the template were resolved from its own root.
            for (auto& r : refs_)
                if (r.file == tfile && r.base == nullptr && r.component && isInside(r.component->node(), *node))
                    r.base = node.get();
            checkKeys(j, {"template", "name", "position", "rotation", "scale", "layer", "tag", "active",
                          "components", "children", "set"},
                      file, path);
        } else {
            checkKeys(j, {"name", "position", "rotation", "scale", "layer", "tag", "active", "components", "children"},
                      file, path);
            node = std::make_unique<SceneNode>("Node");
        }
        if (auto it = j.find("name"); it != j.end()) {
            if (!it->is_string() || it->get<std::string>().empty())
                fail(file, parentPath, "name", "expected a non-empty string");
            if (it->get<std::string>().find('/') != std::string::npos)
                fail(file, parentPath, "name", "a name cannot contain '/'");
            node->setName(it->get<std::string>());
        }
        path = parentPath.empty() ? node->name() : parentPath + "/" + node->name();
        readTransform(j, *node, file, path);
        if (auto it = j.find("components"); it != j.end()) {
            if (!it->is_array()) fail(file, path, "components", "expected an array of components");
            for (const auto& cj : *it) addComponent(cj, *node, file, path, base);
        }
        if (auto it = j.find("children"); it != j.end()) {
            if (!it->is_array()) fail(file, path, "children", "expected an array of nodes");
            for (const auto& child : *it) {
                node->addChild(build(child, file, path, base, depth));
            }
        }
        if (auto it = j.find("set"); it != j.end()) applyOverrides(*it, *node, file, path, base);
        return node;
    }

    /// Resolves every reference; base nullptr paths go through the scene (or the tree root).
    void resolve(SceneNode* treeRoot) {
        for (const PendingRef& r : refs_) {
            if (!r.component) continue;
            SceneNode* target = nullptr;
            if (r.base) target = r.path.empty() ? r.base : r.base->find(r.path);
            else if (scene_) target = scene_->find(r.path);
            else if (treeRoot) target = r.path.empty() ? treeRoot : treeRoot->find(r.path);
            if (!target) fail(r.file, r.nodePath, r.fieldName, "no node \"" + r.path + "\"");
            void* slot = r.field->address(r.component);
            if (r.field->kind == FieldKind::NodeRef) {
                *static_cast<Handle<SceneNode>*>(slot) = Handle<SceneNode>(target);
            } else {
                Component* c = r.field->findOnNode(*target);
                if (!c)
                    fail(r.file, r.nodePath, r.fieldName,
                         "node \"" + r.path + "\" has no " + r.field->refTypeName + " component");
                r.field->assignRef(slot, c);
            }
        }
        // Then what each component checks of itself (bindings the field table cannot express).
        Component::NodeFinder findNode = [&](std::string_view path) -> SceneNode* {
            if (scene_) return scene_->find(path);
            if (treeRoot) {
                size_t slash = path.find('/');
                if (path.substr(0, slash) == treeRoot->name())
                    return slash == std::string_view::npos ? treeRoot : treeRoot->find(path.substr(slash + 1));
            }
            return Engine::exists() ? Engine::current().find(path) : nullptr;
        };
        for (const BuiltComponent& b : built_) {
            std::string field, problem;
            if (!b.component->checkContent(findNode, field, problem)) fail(b.file, b.nodePath, field, problem);
        }
    }

private:
    static bool isInside(const SceneNode& n, const SceneNode& root) {
        for (const SceneNode* p = &n; p; p = p->parent())
            if (p == &root) return true;
        return false;
    }

    void readTransform(const json& j, SceneNode& node, const std::string& file, const std::string& path) {
        auto vec3 = [&](const char* key, Vec3& out) {
            auto it = j.find(key);
            if (it == j.end()) return false;
            bool ok = it->is_array() && it->size() == 3;
            for (size_t i = 0; ok && i < 3; ++i) ok = (*it)[i].is_number();
            if (!ok) fail(file, path, key, "expected an array of 3 numbers, got " + describeJson(*it));
            out = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
            return true;
        };
        Vec3 v;
        if (vec3("position", v)) node.setLocalPosition(v);
        if (vec3("rotation", v)) node.setLocalRotation(Quat::euler(v));
        if (vec3("scale", v)) node.setLocalScale(v);
        if (auto it = j.find("layer"); it != j.end()) {
            if (!it->is_number_integer() || it->get<int>() < 0 || it->get<int>() > 31)
                fail(file, path, "layer", "expected an integer 0..31, got " + it->dump());
            node.setLayer(it->get<int>());
        }
        if (auto it = j.find("tag"); it != j.end()) {
            if (!it->is_string()) fail(file, path, "tag", "expected a string");
            node.setTag(it->get<std::string>());
        }
        if (auto it = j.find("active"); it != j.end()) {
            if (!it->is_boolean()) fail(file, path, "active", "expected true or false");
            node.setActive(it->get<bool>());
        }
    }

    void addComponent(const json& cj, SceneNode& node, const std::string& file, const std::string& path,
                      SceneNode* base) {
        if (!cj.is_object()) fail(file, path, "components", "expected a component object, got " + describeJson(cj));
        auto type = cj.find("type");
        if (type == cj.end() || !type->is_string()) fail(file, path, "type", "every component needs a \"type\" name");
        std::string typeName = type->get<std::string>();
        std::unique_ptr<Component> c = ComponentRegistry::global().make(typeName);
        if (!c) fail(file, path, "type", "unknown component type \"" + typeName + "\"");
        Component& ref = node.attach(std::move(c));
        built_.push_back({&ref, file, path});
        applyFields(cj, ref, file, path, base, true);
    }

    void applyFields(const json& cj, Component& c, const std::string& file, const std::string& path,
                     SceneNode* base, bool allowTypeKey) {
        const FieldTable& table = c.fieldTable();
        for (auto it = cj.begin(); it != cj.end(); ++it) {
            const std::string& key = it.key();
            if (allowTypeKey && key == "type") continue;
            if (key == "enabled") {
                if (!it->is_boolean()) fail(file, path, std::string(c.typeName()) + ".enabled", "expected true or false");
                c.setEnabled(it->get<bool>());
                continue;
            }
            std::string fieldName = std::string(c.typeName()) + "." + key;
            const FieldInfo* f = findField(table, key);
            if (!f) fail(file, path, fieldName, std::string("unknown field of ") + c.typeName());
            if (f->kind == FieldKind::NodeRef || f->kind == FieldKind::ComponentRef) {
                if (it->is_null()) continue;
                if (!it->is_string()) fail(file, path, fieldName, std::string("expected ") + kindName(f->kind) + ", got " + describeJson(*it));
                refs_.push_back({&c, f, it->get<std::string>(), base, file, path, fieldName});
            } else if (f->kind == FieldKind::SnapshotRef) {
                ResourceRef& slot = *static_cast<ResourceRef*>(f->address(&c));
                if (it->is_null()) {
                    slot = {};
                    continue;
                }
                std::string text = it->is_string() ? it->get<std::string>() : "";
                size_t slash = text.find('/');
                if (slash == std::string::npos) fail(file, path, fieldName, std::string("expected ") + kindName(f->kind) + ", got " + it->dump());
                std::string mixer = text.substr(0, slash), snapshot = text.substr(slash + 1);
                if (!files_.engine.hasMixer(mixer)) fail(file, path, fieldName, "no audio mixer \"" + mixer + "\"");
                if (!files_.engine.mixer(mixer).hasSnapshot(snapshot))
                    fail(file, path, fieldName, "mixer \"" + mixer + "\" has no snapshot \"" + snapshot + "\"");
                slot = {mixer, snapshot};
            } else {
                std::string expected = fieldFromJson(*f, &c, *it);
                if (!expected.empty()) fail(file, path, fieldName, "expected " + expected + ", got " + describeJson(*it));
            }
        }
    }

    void applyOverrides(const json& set, SceneNode& node, const std::string& file, const std::string& path,
                        SceneNode* base) {
        if (!set.is_object()) fail(file, path, "set", "expected {\"child/path\": {\"ComponentType\": {fields}}}");
        for (auto it = set.begin(); it != set.end(); ++it) {
            SceneNode* target = it.key().empty() ? &node : node.find(it.key());
            std::string targetPath = it.key().empty() ? path : path + "/" + it.key();
            if (!target) fail(file, path, "set", "the template has no node \"" + it.key() + "\"");
            if (!it->is_object()) fail(file, targetPath, "set", "expected {\"ComponentType\": {fields}}");
            for (auto ct = it->begin(); ct != it->end(); ++ct) {
                Component* c = nullptr;
                for (int i = 0; i < target->componentCount() && !c; ++i)
                    if (ct.key() == target->component(i)->typeName()) c = target->component(i);
                if (!c) fail(file, targetPath, "set", "no " + ct.key() + " component to set fields of");
                if (!ct->is_object()) fail(file, targetPath, ct.key(), "expected an object of fields");
                // A reference set from outside is a path of the file that writes it.
                applyFields(*ct, *c, file, targetPath, base, false);
            }
        }
    }

    struct BuiltComponent {
        Component* component;
        std::string file, nodePath;
    };

    SceneFiles::Impl& files_;
    Scene* scene_;
    std::vector<PendingRef> refs_;
    std::vector<BuiltComponent> built_;
};

}  // namespace

// --- SceneFiles ------------------------------------------------------------------------------------

SceneFiles::SceneFiles(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}
SceneFiles::~SceneFiles() = default;

std::vector<std::string> SceneFiles::readBuildList(const std::string& path) {
    json doc = readJsonFile(path);
    requireFormat(doc, path);
    checkKeys(doc, {"format", "scenes"}, path, "");
    auto it = doc.find("scenes");
    if (it == doc.end() || !it->is_array()) fail(path, "", "scenes", "expected an array of scene file paths");
    std::vector<std::string> list;
    for (const auto& s : *it) {
        if (!s.is_string()) fail(path, "", "scenes", "expected scene file paths, got " + describeJson(s));
        list.push_back(s.get<std::string>());
    }
    return list;
}

std::unique_ptr<Scene> SceneFiles::buildScene(const std::string& path, int buildIndex) {
    json doc = readJsonFile(path);
    requireFormat(doc, path);
    checkKeys(doc, {"format", "name", "buildIndex", "renderSettings", "nodes"}, path, "");
    std::string name = "Scene";
    if (auto it = doc.find("name"); it != doc.end()) {
        if (!it->is_string()) fail(path, "", "name", "expected a string");
        name = it->get<std::string>();
    }
    if (auto it = doc.find("buildIndex"); it != doc.end() && buildIndex < 0) {
        if (!it->is_number_integer()) fail(path, "", "buildIndex", "expected an integer");
        buildIndex = it->get<int>();
    }
    auto scene = std::make_unique<Scene>(impl_->engine, name, buildIndex);
    scene->sourcePath = path;
    if (auto it = doc.find("renderSettings"); it != doc.end()) {
        if (!it->is_object()) fail(path, "", "renderSettings", "expected an object");
        checkKeys(*it, {"fog", "fogColor", "fogStartDistance", "fogEndDistance", "ambientSkyColor",
                        "ambientEquatorColor", "ambientGroundColor", "skyMaterial"},
                  path, "renderSettings");
        RenderSettings& rs = scene->renderSettings;
        auto readColour = [&](const char* key, Rgba& out) {
            if (!it->contains(key)) return;
            const json& v = (*it)[key];
            bool ok = v.is_array() && (v.size() == 3 || v.size() == 4);
            for (size_t i = 0; ok && i < v.size(); ++i) ok = v[i].is_number();
            if (!ok) fail(path, "renderSettings", key, "expected a colour: an array of 3 or 4 numbers");
            out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() == 4 ? v[3].get<float>() : 1.0f};
        };
        auto readFloat = [&](const char* key, float& out) {
            if (!it->contains(key)) return;
            if (!(*it)[key].is_number()) fail(path, "renderSettings", key, "expected a number");
            out = (*it)[key].get<float>();
        };
        if (it->contains("fog")) {
            if (!(*it)["fog"].is_boolean()) fail(path, "renderSettings", "fog", "expected true or false");
            rs.fog = (*it)["fog"].get<bool>();
        }
        if (it->contains("skyMaterial")) {
            if (!(*it)["skyMaterial"].is_string()) fail(path, "renderSettings", "skyMaterial", "expected a string");
            rs.skyMaterial = (*it)["skyMaterial"].get<std::string>();
        }
        readColour("fogColor", rs.fogColor);
        readFloat("fogStartDistance", rs.fogStartDistance);
        readFloat("fogEndDistance", rs.fogEndDistance);
        readColour("ambientSkyColor", rs.ambientSkyColor);
        readColour("ambientEquatorColor", rs.ambientEquatorColor);
        readColour("ambientGroundColor", rs.ambientGroundColor);
    }
    TreeBuilder builder(*impl_, scene.get());
    if (auto it = doc.find("nodes"); it != doc.end()) {
        if (!it->is_array()) fail(path, "", "nodes", "expected an array of nodes");
        for (const auto& nj : *it) scene->adopt(builder.build(nj, path, "", nullptr, 0));
    }
    builder.resolve(nullptr);
    return scene;
}

bool SceneFiles::templateExists(const std::string& name) const {
    return static_cast<bool>(std::ifstream(impl_->templatePath(name)));
}

std::unique_ptr<SceneNode> SceneFiles::buildTemplate(const std::string& name) {
    const json& doc = impl_->templateDoc(name, "(instantiated by the game)", "");
    TreeBuilder builder(*impl_, nullptr);
    std::unique_ptr<SceneNode> root = builder.build(doc["node"], impl_->templatePath(name), "", nullptr, 0);
    builder.resolve(root.get());
    return root;
}

bool SceneFiles::mixerExists(const std::string& name) const {
    return static_cast<bool>(std::ifstream(impl_->engine.contentDir() + "/audio/" + name + ".mixer.json"));
}

std::unique_ptr<AudioMixer> SceneFiles::loadMixer(const std::string& name) {
    std::string path = impl_->engine.contentDir() + "/audio/" + name + ".mixer.json";
    json doc = readJsonFile(path);
    requireFormat(doc, path);
    checkKeys(doc, {"format", "parameters", "snapshots"}, path, "");
    auto mixer = std::make_unique<AudioMixer>(name);
    auto params = doc.find("parameters");
    if (params == doc.end() || !params->is_object()) fail(path, "", "parameters", "expected {\"name\": value}");
    for (auto it = params->begin(); it != params->end(); ++it) {
        if (!it->is_number()) fail(path, "", it.key(), "expected a number");
        mixer->addParameter(it.key(), it->get<float>());
    }
    if (auto snaps = doc.find("snapshots"); snaps != doc.end()) {
        if (!snaps->is_object()) fail(path, "", "snapshots", "expected {\"name\": {\"parameter\": value}}");
        for (auto s = snaps->begin(); s != snaps->end(); ++s) {
            if (!s->is_object()) fail(path, "", s.key(), "expected {\"parameter\": value}");
            std::map<std::string, float> values;
            for (auto v = s->begin(); v != s->end(); ++v) {
                if (!mixer->hasParameter(v.key()))
                    fail(path, "", s.key() + "." + v.key(), "not an exposed parameter of the mixer");
                if (!v->is_number()) fail(path, "", s.key() + "." + v.key(), "expected a number");
                values[v.key()] = v->get<float>();
            }
            mixer->addSnapshot(s.key(), std::move(values));
        }
    }
    return mixer;
}

void SceneFiles::applyProjectSettings(const std::string& path, Physics2D& physics) {
    if (!std::ifstream(path)) return;
    json doc = readJsonFile(path);
    requireFormat(doc, path);
    checkKeys(doc, {"format", "ignoredLayerPairs"}, path, "");
    auto pairs = doc.find("ignoredLayerPairs");
    if (pairs == doc.end()) return;
    if (!pairs->is_array()) fail(path, "", "ignoredLayerPairs", "expected an array of [layer, layer] pairs");
    for (const auto& pair : *pairs) {
        bool ok = pair.is_array() && pair.size() == 2;
        for (size_t i = 0; ok && i < 2; ++i) ok = pair[i].is_number_integer() && pair[i].get<int>() >= 0 && pair[i].get<int>() < 32;
        if (!ok) fail(path, "", "ignoredLayerPairs", "expected [layer, layer] with layers 0..31, got " + pair.dump());
        physics.setLayerCollision(pair[0].get<int>(), pair[1].get<int>(), false);
    }
}

void SceneFiles::applySceneSettings(Scene& scene) { impl_->engine.renderSettings() = scene.renderSettings; }

}  // namespace ht
