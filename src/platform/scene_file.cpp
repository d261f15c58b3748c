/*
 * Turns JSON content into scenes, template instances, audio mixers and layer settings. Text passes
 * a size limit, a nesting check and a parse that refuses repeated keys, and then its format number
 * and keys are checked. A TreeBuilder makes the nodes recursively and sets plain fields at once,
 * but collects node references, because a path may name a node that does not exist yet; resolve
 * fills them in when the trees are complete. Parsed templates stay cached for later builds.
 * Content errors leave through fail as a ContentError naming the file, node and field.
 */
#include "platform/scene_file.hpp"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/field_json.hpp"
#include "platform/physics2d.hpp"
#include "platform/plain_file.hpp"
#include "platform/scene.hpp"
#include "platform/scene_node.hpp"

namespace ht {

using nlohmann::json;

// --- Component registry --------------------------------------------------------------------------

ComponentRegistry& ComponentRegistry::global() {
    // The lambda runs once, on the first call, so the platform's types are present before any
    // caller sees the registry.
    static ComponentRegistry registry = [] {
        ComponentRegistry r;
        registerPlatformComponents(r);
        return r;
    }();
    return registry;
}

// Adding a known name replaces its factory and limit in place, so each name occurs once and keeps
// its position in typeNames().
void ComponentRegistry::add(const std::string& typeName, ComponentFactory factory, ComponentLimit limit) {
    for (Entry& f : factories_)
        if (f.typeName == typeName) {
            f.factory = factory;
            f.limit = limit;
            return;
        }
    factories_.push_back({typeName, factory, limit});
}

// An unknown name gives nullptr, which the caller must test before use.
std::unique_ptr<Component> ComponentRegistry::make(const std::string& typeName) const {
    for (const Entry& f : factories_)
        if (f.typeName == typeName) return f.factory();
    return nullptr;
}

bool ComponentRegistry::has(const std::string& typeName) const {
    for (const Entry& f : factories_)
        if (f.typeName == typeName) return true;
    return false;
}

std::vector<std::string> ComponentRegistry::typeNames() const {
    std::vector<std::string> names;
    for (const Entry& f : factories_) names.push_back(f.typeName);
    return names;
}

ComponentLimit ComponentRegistry::limit(const std::string& typeName) const {
    for (const Entry& f : factories_)
        if (f.typeName == typeName) return f.limit;
    // An unknown type gets the per-node limit; addComponent has already refused such a name before
    // it asks.
    return ComponentLimit::OnePerNode;
}

// --- Errors and files ----------------------------------------------------------------------------

namespace {

// Limits that keep a hostile or broken file from exhausting the stack, the memory or the
// physics: no scene of the game comes near them.
constexpr int kMaxJsonDepth = 256;       // arrays and objects inside each other
constexpr int kMaxNodeDepth = 100;       // nodes inside each other, templates included
constexpr int kMaxTemplateDepth = 16;    // templates inside templates
constexpr long kMaxNodes = 100000;       // nodes one scene or template may create
constexpr float kMaxCoordinate = 1e6f;   // positions (local and world) and Euler angles
constexpr float kMaxScale = 1e4f;        // scales (local and world), per axis
constexpr size_t kMaxMessage = 600;      // characters of one message

// Builds a message such as: level.json: node "HUD/Canvas": field "layer": expected ... Empty parts
// are left out. It always throws, so code after a failed check can rely on the checked value.
[[noreturn]] void fail(const std::string& file, const std::string& nodePath, const std::string& field,
                       const std::string& message) {
    std::string text = file;
    if (!nodePath.empty()) text += ": node \"" + nodePath + "\"";
    if (!field.empty()) text += ": field \"" + field + "\"";
    text += ": " + message;
    // One line, of a length a terminal shows: names from the file may hold anything.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    // Keeps the first 300 and the last 300 characters, so that both the file name at the start and
    // the end of the reason survive.
    if (text.size() > kMaxMessage) text = text.substr(0, kMaxMessage / 2) + " ... " + text.substr(text.size() - kMaxMessage / 2);
    throw ContentError(text);
}

/// Refuses text whose arrays and objects nest deeper than kMaxJsonDepth, before anything
/// walks the values recursively.
void checkNesting(const std::string& text, const std::string& path) {
    int depth = 0, line = 1;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (c == '\n') ++line;
        if (inString) {
            // An escape covers exactly one character: after \" the string goes on, while in \\"
            // the second backslash is used up and the quote ends it.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth)
                fail(path, "", "", "values nest deeper than " + std::to_string(kMaxJsonDepth) + " levels (line " +
                                       std::to_string(line) + ")");
        } else if (c == ']' || c == '}') {
            // Surplus closing brackets can take this below zero; the parser refuses such text
            // afterwards.
            --depth;
        }
    }
}

/// The text of a content file, read as a plain file within the size limit.
std::string readFileText(const std::string& path) {
    std::string content;
    int error = 0;
    // No case falls into the next one, because fail does not return.
    switch (readPlainFile(path, kMaxSceneFileBytes, content, error)) {
        case FileRead::Ok: break;
        case FileRead::Missing: fail(path, "", "", "cannot open the file (no such file)");
        case FileRead::Folder: fail(path, "", "", "is a folder, not a file");
        case FileRead::NotRegular: fail(path, "", "", "is not a regular file (a pipe or a device?); scenes are read from files");
        case FileRead::TooLarge: fail(path, "", "", "is larger than " + sizeText(kMaxSceneFileBytes) + ", the most a scene file may hold");
        case FileRead::Failed: fail(path, "", "", std::string("cannot read the file (") + std::strerror(error) + ")");
    }
    return content;
}

// Checks nesting first, then parses with a callback that watches the keys as they arrive, since
// the finished value no longer shows that a key came twice.
json parseJsonText(const std::string& content, const std::string& path) {
    checkNesting(content, path);
    try {
        // The parser keeps the last of two equal keys: a file that gives one twice is refused
        // rather than half read ("nodes" given again as [] would empty the scene).
        std::vector<std::set<std::string>> keysOfOpenObjects;
        // Holds the first repeated key; later ones are not recorded, so the message names the
        // earliest.
        std::string repeated;
        json doc = json::parse(content, [&](int, json::parse_event_t event, json& parsed) {
            if (event == json::parse_event_t::object_start) {
                // One set of keys per open object: {"a": {"a": 1}} passes because the two keys
                // belong to different objects, while {"a": 1, "a": 2} does not.
                keysOfOpenObjects.emplace_back();
            } else if (event == json::parse_event_t::object_end) {
                if (!keysOfOpenObjects.empty()) keysOfOpenObjects.pop_back();
            } else if (event == json::parse_event_t::key && !keysOfOpenObjects.empty() && repeated.empty()) {
                const std::string& key = parsed.get_ref<const std::string&>();
                if (!keysOfOpenObjects.back().insert(key).second) repeated = key;
            }
            // Returning true keeps the value; the callback only observes.
            return true;
        });
        // Reported after the parse has finished, so a syntax error further down the text is
        // reported in preference to a repeated key.
        if (!repeated.empty()) fail(path, "", "", "the key \"" + clipText(repeated) + "\" is given twice in one object");
        return doc;
    } catch (const json::parse_error& e) {
        fail(path, "", "", std::string("malformed JSON: ") + e.what());
    } catch (const json::exception& e) {
        // A number beyond what any type holds (1e400) is refused by the parser itself.
        fail(path, "", "", std::string("unreadable JSON: ") + e.what());
    }
}

json readJsonFile(const std::string& path) { return parseJsonText(readFileText(path), path); }

// Called before the other keys are looked at, so a file of another format is refused for its
// number and not for some key that format may have. It also ensures that doc is an object, which
// checkKeys and the lookups after it rely on.
void requireFormat(const json& doc, const std::string& file) {
    if (!doc.is_object()) fail(file, "", "", "expected a JSON object at the top");
    auto it = doc.find("format");
    if (it == doc.end()) fail(file, "", "format", "missing; expected 1");
    int format = 0;
    if (!jsonToInt(*it, format) || format != 1) fail(file, "", "format", "expected 1, got " + showJson(*it));
}

/// Template names are paths inside content/templates ("UI/EnemyHighlighter"): no part may
/// be empty, "." or "..", so that no name reaches a file outside that folder.
bool isTemplateName(const std::string& name) {
    if (name.empty() || name.size() > 200) return false;
    size_t start = 0;
    while (true) {
        size_t slash = name.find('/', start);
        // "UI/EnemyHighlighter" yields "UI" and then "EnemyHighlighter". A leading, trailing or
        // doubled slash yields an empty part and is refused.
        std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        // A backslash separates folders on some systems, so it could hide a ".." from the split at
        // '/'.
        for (char c : part)
            if (c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

/// A number for messages: the value as it stands, or what kind of thing came instead.
std::string got(const json& v) { return v.is_number() ? showJson(v) : describeJson(v); }

// Refuses misspelt keys instead of ignoring them. The list of allowed keys is put together only
// once an unknown key turns up.
void checkKeys(const json& object, std::initializer_list<const char*> allowed, const std::string& file,
               const std::string& nodePath) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool known = false;
        for (const char* a : allowed) known = known || it.key() == a;
        if (!known) {
            std::string list;
            for (const char* a : allowed) list += std::string(list.empty() ? "" : ", ") + a;
            fail(file, nodePath, clipText(it.key()), "unknown key; expected one of " + list);
        }
    }
}

// Words for the reference kinds alone; other fields get their expectation from fieldFromJson.
const char* kindName(FieldKind kind) {
    switch (kind) {
        case FieldKind::NodeRef: return "a node path or null";
        case FieldKind::ComponentRef: return "a node path or null";
        case FieldKind::SnapshotRef: return "\"Mixer/Snapshot\" or null";
        default: return "a value";
    }
}

// The pointer leads into the table, and PendingRef keeps it until resolve, so a field table must
// outlive the build.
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

    // Does no checking of its own: the name must have passed isTemplateName before the path is
    // opened.
    std::string templatePath(const std::string& name) const {
        return engine.contentDir() + "/templates/" + name + ".json";
    }
    bool templateFileExists(const std::string& name) const {
        // With an error code the file system query answers false on failure instead of throwing.
        // The name is tested first, so a refused name never reaches the disk.
        std::error_code ec;
        return isTemplateName(name) && std::filesystem::is_regular_file(templatePath(name), ec);
    }
    // The reference stays valid while nested templates are loaded, because a std::map does not
    // move its elements when others are added; build relies on that during its recursion.
    // usedInFile and usedAt say who asked, for the messages.
    const json& templateDoc(const std::string& name, const std::string& usedInFile, const std::string& usedAt) {
        auto it = templates.find(name);
        if (it != templates.end()) return it->second;
        if (!isTemplateName(name))
            fail(usedInFile, usedAt, "template",
                 "\"" + clipText(name) + "\" is not a template name (a path inside content/templates, without \".\" or \"..\" parts)");
        std::string path = templatePath(name);
        if (!templateFileExists(name)) fail(usedInFile, usedAt, "template", "no template named \"" + name + "\" (" + path + ")");
        // Faults inside the template are reported under its own path, no longer under that of the
        // file using it.
        json doc = readJsonFile(path);
        requireFormat(doc, path);
        checkKeys(doc, {"format", "node"}, path, "");
        if (!doc.contains("node") || !doc["node"].is_object()) fail(path, "", "node", "expected the template's node object");
        // Cached only after every check has passed, so a template found in the cache needs no
        // second look. A file changed on disk later is not read again.
        return templates.emplace(name, std::move(doc)).first->second;
    }
};

namespace {

/// A reference field waiting for the whole tree: base is the template root its path is
/// relative to, or nullptr for a path from the scene's roots.
struct PendingRef {
    // The component and the base are borrowed from the tree being built, so the tree must stay
    // alive until resolve has run.
    Component* component;
    const FieldInfo* field;
    std::string path;
    SceneNode* base;
    std::string file, nodePath, fieldName;
};

// Builds the trees of one scene, or one template instance, and carries what spans them: the node
// count, the one-per-scene types, the open references and the components to check. Call build for
// each root, then resolve once, after a scene has adopted its roots.
class TreeBuilder {
public:
    TreeBuilder(SceneFiles::Impl& files, Scene* scene) : files_(files), scene_(scene) {}

    /// Builds the node j and everything below it. templateDepth counts the templates this node
    /// is inside; nodeDepth is its depth in the finished tree (a root is 1).
    std::unique_ptr<SceneNode> build(const json& j, const std::string& file, const std::string& parentPath,
                                     SceneNode* base, int templateDepth, int nodeDepth) {
        if (!j.is_object()) fail(file, parentPath, "", "expected a node object, got " + describeJson(j));
        // A template that contains itself grows by one level per round and stops here at level 17,
        // before the recursion can exhaust the stack.
        if (templateDepth > kMaxTemplateDepth)
            fail(file, parentPath, "template", "templates nest too deeply (does one contain itself?)");
        if (nodeDepth > kMaxNodeDepth)
            fail(file, parentPath, "children", "nodes nest deeper than " + std::to_string(kMaxNodeDepth) + " levels");
        std::unique_ptr<SceneNode> node;
        // Messages name the node by its path in this file, as far as it is known yet.
        auto nameIt = j.find("name");
        // Provisional, for messages only; a name of the wrong type counts as absent here and is
        // refused further down.
        std::string ownName = nameIt != j.end() && nameIt->is_string() ? nameIt->get<std::string>() : "";
        std::string path = ownName.empty() ? parentPath : (parentPath.empty() ? ownName : parentPath + "/" + ownName);
        auto tmpl = j.find("template");
        if (tmpl != j.end()) {
            if (!tmpl->is_string()) fail(file, parentPath, "template", "expected a template name");
            std::string name = tmpl->get<std::string>();
            // Taken before the recursion, and still valid after it, as templateDoc's map keeps its
            // elements in place.
            const json& doc = files_.templateDoc(name, file, parentPath);
            std::string tfile = files_.templatePath(name);
            // The template's root takes the place of this node, so nodeDepth stays the same while
            // templateDepth rises. The base is nullptr because the root does not exist yet; the
            // loop below fills it in. References of an earlier instance already have their base
            // and are left alone.
            node = build(doc["node"], tfile, "", nullptr, templateDepth + 1, nodeDepth);
            // Paths inside the template were resolved from its own root.
            for (auto& r : refs_)
                if (r.file == tfile && r.base == nullptr && r.component && isInside(r.component->node(), *node))
                    r.base = node.get();
            // "set" is allowed only beside "template". The other keys change or extend what the
            // template gave.
            checkKeys(j, {"template", "name", "position", "rotation", "scale", "layer", "tag", "active",
                          "components", "children", "set"},
                      file, path);
        } else {
            checkKeys(j, {"name", "position", "rotation", "scale", "layer", "tag", "active", "components", "children"},
                      file, path);
            node = std::make_unique<SceneNode>("Node");
            // Counted only where a node is really made; a node from a template was counted in the
            // recursive call. The count runs over all roots of the builder.
            if (++nodesBuilt_ > kMaxNodes)
                fail(file, parentPath, "", "the scene would hold more than " + std::to_string(kMaxNodes) +
                                               " nodes (does a template repeat itself too often?)");
        }
        if (auto it = j.find("name"); it != j.end()) {
            if (!it->is_string() || it->get<std::string>().empty())
                fail(file, parentPath, "name", "expected a non-empty string");
            // The slash separates the names in a path, so a name holding one could not be found
            // again.
            if (it->get<std::string>().find('/') != std::string::npos)
                fail(file, parentPath, "name", "a name cannot contain '/'");
            node->setName(it->get<std::string>());
        }
        // Worked out anew from the final name, which may come from the template or be the default
        // "Node" if the object gives none.
        path = parentPath.empty() ? node->name() : parentPath + "/" + node->name();
        // Keys that are absent leave the template's transform, layer, tag and active state as they
        // are.
        readTransform(j, *node, file, path);
        if (auto it = j.find("components"); it != j.end()) {
            if (!it->is_array()) fail(file, path, "components", "expected an array of components");
            // These add to the components a template brought, and the one-per-node limit counts
            // those too. Their references belong to the file being read, hence base and not the
            // template's root.
            for (const auto& cj : *it) addComponent(cj, *node, file, path, base);
        }
        if (auto it = j.find("children"); it != j.end()) {
            if (!it->is_array()) fail(file, path, "children", "expected an array of nodes");
            for (const auto& child : *it) {
                // Children go behind those the template already has.
                node->addChild(build(child, file, path, base, templateDepth, nodeDepth + 1));
            }
        }
        // Comes last, so that "set" can also reach components and children added by this same
        // object.
        if (auto it = j.find("set"); it != j.end()) applyOverrides(*it, *node, file, path, base);
        return node;
    }

    /// Resolves every reference; base nullptr paths go through the scene (or the tree root).
    void resolve(SceneNode* treeRoot) {
        // References are filled in the order they were read. One given by "set" comes after the
        // template's own for the same field and so overwrites it.
        for (const PendingRef& r : refs_) {
            if (!r.component) continue;
            SceneNode* target = nullptr;
            // Inside a template paths start below its root, and an empty path means the root
            // itself.
            if (r.base) target = r.path.empty() ? r.base : r.base->find(r.path);
            else if (scene_) target = scene_->find(r.path);
            else if (treeRoot) target = r.path.empty() ? treeRoot : treeRoot->find(r.path);
            if (!target) fail(r.file, r.nodePath, r.fieldName, "no node \"" + r.path + "\"");
            // The field's kind tells which type lies at this address, which is what makes the cast
            // below valid.
            void* slot = r.field->address(r.component);
            if (r.field->kind == FieldKind::NodeRef) {
                *static_cast<Handle<SceneNode>*>(slot) = Handle<SceneNode>(target);
            } else {
                // A component reference names only the node; the field knows which component type
                // to look for on it.
                Component* c = r.field->findOnNode(*target);
                if (!c)
                    fail(r.file, r.nodePath, r.fieldName,
                         "node \"" + r.path + "\" has no " + r.field->refTypeName + " component");
                r.field->assignRef(slot, c);
            }
        }
        // Then what each component checks of itself (bindings the field table cannot express).
        Component::NodeFinder findNode = [&](std::string_view path) -> SceneNode* {
            // Lookup for the components' own checks. In a scene it searches the scene. For a
            // template instance, a path starting with the root's name is searched in the new tree
            // only, and any other path goes to the running engine, if there is one.
            if (scene_) return scene_->find(path);
            if (treeRoot) {
                size_t slash = path.find('/');
                if (path.substr(0, slash) == treeRoot->name())
                    return slash == std::string_view::npos ? treeRoot : treeRoot->find(path.substr(slash + 1));
            }
            return Engine::exists() ? Engine::current().find(path) : nullptr;
        };
        // Runs after all references are filled in, so a check may look at them.
        for (const BuiltComponent& b : built_) {
            std::string field, problem;
            if (!b.component->checkContent(findNode, field, problem)) fail(b.file, b.nodePath, field, problem);
        }
    }

    /// Refuses a tree whose nodes end up, through their parents, where no number holds them
    /// (scales multiply down the tree): the physics would be handed infinities.
    void checkWorldTransforms(const SceneNode& root, const std::string& file) const {
        std::vector<SceneNode*> nodes;
        root.collectDescendants(nodes);
        // The root is put in front so that it is checked along with its descendants; the cast only
        // fits it into the list, and the nodes are merely read.
        nodes.insert(nodes.begin(), const_cast<SceneNode*>(&root));
        for (const SceneNode* n : nodes) {
            Vec3 p = n->position(), s = n->lossyScale();
            auto within = [](Vec3 v, float limit) {
                // NaN fails these comparisons, so it is refused like a value that is too large.
                return std::fabs(v.x) <= limit && std::fabs(v.y) <= limit && std::fabs(v.z) <= limit;
            };
            if (!within(p, kMaxCoordinate))
                fail(file, n->path(), "position", "the node's world position has a coordinate beyond " +
                                                      std::to_string(static_cast<long>(kMaxCoordinate)) + " (its parents move it there)");
            if (!within(s, kMaxScale))
                fail(file, n->path(), "scale", "the node's scale in the world exceeds " +
                                                   std::to_string(static_cast<long>(kMaxScale)) + " (its parents' scales multiply)");
        }
    }

private:
    // A node counts as inside itself, which covers references held by the template's root.
    static bool isInside(const SceneNode& n, const SceneNode& root) {
        for (const SceneNode* p = &n; p; p = p->parent())
            if (p == &root) return true;
        return false;
    }

    void readTransform(const json& j, SceneNode& node, const std::string& file, const std::string& path) {
        // Returns false for a missing key, so the caller leaves that part of the transform alone.
        // A key that is present but unusable ends in fail, never in false.
        auto vec3 = [&](const char* key, float limit, Vec3& out) {
            auto it = j.find(key);
            if (it == j.end()) return false;
            bool ok = it->is_array() && it->size() == 3;
            // The shape is checked before the range, so that the range message can name the one
            // number that is out of bounds.
            for (size_t i = 0; ok && i < 3; ++i) ok = (*it)[i].is_number();
            if (!ok) fail(file, path, key, "expected an array of 3 numbers, got " + describeJson(*it));
            float c[3];
            for (size_t i = 0; i < 3; ++i)
                if (!jsonToFloat((*it)[i], c[i]) || std::fabs(c[i]) > limit)
                    fail(file, path, key, "expected an array of 3 numbers within -" + std::to_string(static_cast<long>(limit)) +
                                              ".." + std::to_string(static_cast<long>(limit)) + ", got " + got((*it)[i]));
            out = {c[0], c[1], c[2]};
            return true;
        };
        Vec3 v;
        if (vec3("position", kMaxCoordinate, v)) node.setLocalPosition(v);
        if (vec3("rotation", kMaxCoordinate, v)) node.setLocalRotation(Quat::euler(v));
        if (vec3("scale", kMaxScale, v)) node.setLocalScale(v);
        if (auto it = j.find("layer"); it != j.end()) {
            int layer = -1;
            // Layers are bits of the 32-bit culling masks, hence 0 to 31.
            if (!jsonToInt(*it, layer) || layer < 0 || layer > 31)
                fail(file, path, "layer", "expected an integer 0..31, got " + showJson(*it));
            node.setLayer(layer);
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
        const ComponentRegistry& registry = ComponentRegistry::global();
        std::unique_ptr<Component> c = registry.make(typeName);
        if (!c) fail(file, path, "type", "unknown component type \"" + clipText(typeName) + "\"");
        ComponentLimit limit = registry.limit(typeName);
        // Tested before the new component is attached, so it does not count itself.
        if (limit != ComponentLimit::Many)
            for (int i = 0; i < node.componentCount(); ++i)
                if (typeName == node.component(i)->typeName())
                    fail(file, path, "components", "a second " + typeName + " on the node; a node holds one");
        if (limit == ComponentLimit::OnePerScene) {
            // emplace leaves an existing entry untouched and returns it, so the message can name
            // the node that came first. The map belongs to this builder: all roots of a scene
            // share it, while each template instance made during play starts with an empty one.
            auto [first, isFirst] = onePerScene_.emplace(typeName, path);
            if (!isFirst)
                fail(file, path, "components", "a second " + typeName + " in the scene (the first is on \"" + first->second +
                                                   "\"); a scene holds one");
        }
        // Ownership passes to the node here; ref is what the fields, the references and the later
        // check go on using.
        Component& ref = node.attach(std::move(c));
        built_.push_back({&ref, file, path});
        applyFields(cj, ref, file, path, base, true);
    }

    // Serves both the "components" entries and the "set" overrides; keys that are absent keep
    // their present value. In a component entry "type" has already been used to make the component
    // and is skipped, while under "set" it is looked up like any other field.
    void applyFields(const json& cj, Component& c, const std::string& file, const std::string& path,
                     SceneNode* base, bool allowTypeKey) {
        const FieldTable& table = c.fieldTable();
        for (auto it = cj.begin(); it != cj.end(); ++it) {
            const std::string& key = it.key();
            if (allowTypeKey && key == "type") continue;
            // Handled apart from the field table, as every component has it.
            if (key == "enabled") {
                if (!it->is_boolean()) fail(file, path, std::string(c.typeName()) + ".enabled", "expected true or false");
                c.setEnabled(it->get<bool>());
                continue;
            }
            std::string fieldName = std::string(c.typeName()) + "." + clipText(key);
            const FieldInfo* f = findField(table, key);
            if (!f) fail(file, path, fieldName, std::string("unknown field of ") + c.typeName());
            if (f->kind == FieldKind::NodeRef || f->kind == FieldKind::ComponentRef) {
                if (it->is_null()) continue;
                if (!it->is_string()) fail(file, path, fieldName, std::string("expected ") + kindName(f->kind) + ", got " + got(*it));
                // Only noted here, as the node may come later in the file; resolve looks it up.
                refs_.push_back({&c, f, it->get<std::string>(), base, file, path, fieldName});
            } else if (f->kind == FieldKind::SnapshotRef) {
                // Snapshots can be settled at once, because mixers come from the engine and not
                // from the tree being built.
                ResourceRef& slot = *static_cast<ResourceRef*>(f->address(&c));
                if (it->is_null()) {
                    slot = {};
                    continue;
                }
                std::string text = it->is_string() ? it->get<std::string>() : "";
                // Splits at the first slash, so a snapshot's name may contain further slashes but
                // a mixer's may not. A value that is not a string becomes empty text and fails for
                // want of a slash.
                size_t slash = text.find('/');
                if (slash == std::string::npos) fail(file, path, fieldName, std::string("expected ") + kindName(f->kind) + ", got " + showJson(*it));
                std::string mixer = text.substr(0, slash), snapshot = text.substr(slash + 1);
                // Asked first, so an unknown mixer is reported against this field before mixer()
                // is called for it.
                if (!files_.engine.hasMixer(mixer)) fail(file, path, fieldName, "no audio mixer \"" + clipText(mixer) + "\"");
                if (!files_.engine.mixer(mixer).hasSnapshot(snapshot))
                    fail(file, path, fieldName, "mixer \"" + mixer + "\" has no snapshot \"" + clipText(snapshot) + "\"");
                slot = {mixer, snapshot};
            } else {
                // An empty result means the value was stored; otherwise it says what the field
                // expects.
                std::string expected = fieldFromJson(*f, &c, *it);
                if (!expected.empty()) fail(file, path, fieldName, "expected " + expected + ", got " + got(*it));
            }
        }
    }

    // Each key of set is a path below the template's root, with an empty key for the root itself,
    // and holds fields grouped by component type. Overrides change existing components only;
    // adding one is the work of "components".
    void applyOverrides(const json& set, SceneNode& node, const std::string& file, const std::string& path,
                        SceneNode* base) {
        if (!set.is_object()) fail(file, path, "set", "expected {\"child/path\": {\"ComponentType\": {fields}}}");
        for (auto it = set.begin(); it != set.end(); ++it) {
            SceneNode* target = it.key().empty() ? &node : node.find(it.key());
            std::string targetPath = it.key().empty() ? path : path + "/" + clipText(it.key());
            if (!target) fail(file, path, "set", "the template has no node \"" + clipText(it.key()) + "\"");
            if (!it->is_object()) fail(file, targetPath, "set", "expected {\"ComponentType\": {fields}}");
            for (auto ct = it->begin(); ct != it->end(); ++ct) {
                Component* c = nullptr;
                // Stops at the first component of that type, so on a node with several of a kind
                // only the first can be reached.
                for (int i = 0; i < target->componentCount() && !c; ++i)
                    if (ct.key() == target->component(i)->typeName()) c = target->component(i);
                if (!c) fail(file, targetPath, "set", "no " + clipText(ct.key()) + " component to set fields of");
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
    long nodesBuilt_ = 0;
    std::map<std::string, std::string> onePerScene_;  // type: the node that holds it
    std::vector<PendingRef> refs_;
    std::vector<BuiltComponent> built_;
};

}  // namespace

// --- SceneFiles ------------------------------------------------------------------------------------

SceneFiles::SceneFiles(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}
// Defined where Impl is complete, which destroying the unique_ptr to it requires.
SceneFiles::~SceneFiles() = default;

// Returns the paths in file order and does not test whether they exist; a wrong one shows up when
// its scene is read.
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

// Reads the text and hands it on, so a scene from disk and one from memory pass the same checks.
std::unique_ptr<Scene> SceneFiles::buildScene(const std::string& path, int buildIndex) {
    return buildSceneFromText(readFileText(path), path, buildIndex);
}

std::unique_ptr<Scene> SceneFiles::buildSceneFromText(const std::string& text, const std::string& path, int buildIndex) {
    // Text that did not come through readFileText has not met the size limit yet.
    if (text.size() > kMaxSceneFileBytes) fail(path, "", "", "is larger than " + sizeText(kMaxSceneFileBytes) + ", the most a scene file may hold");
    json doc = parseJsonText(text, path);
    requireFormat(doc, path);
    checkKeys(doc, {"format", "name", "buildIndex", "renderSettings", "nodes"}, path, "");
    std::string name = "Scene";
    if (auto it = doc.find("name"); it != doc.end()) {
        if (!it->is_string()) fail(path, "", "name", "expected a string");
        name = it->get<std::string>();
    }
    // An index given by the caller wins. With -1 the file's own is used, so -1 and a file saying 3
    // give 3, and without the key it stays -1.
    if (auto it = doc.find("buildIndex"); it != doc.end() && buildIndex < 0) {
        if (!jsonToInt(*it, buildIndex) || buildIndex < 0)
            fail(path, "", "buildIndex", "expected a whole number from 0, got " + got(*it));
    }
    // The scene is not live yet, so adopting nodes below wakes none of them.
    auto scene = std::make_unique<Scene>(impl_->engine, name, buildIndex);
    scene->sourcePath = path;
    if (auto it = doc.find("renderSettings"); it != doc.end()) {
        if (!it->is_object()) fail(path, "", "renderSettings", "expected an object");
        checkKeys(*it, {"fog", "fogColor", "fogStartDistance", "fogEndDistance", "ambientSkyColor",
                        "ambientEquatorColor", "ambientGroundColor", "skyMaterial"},
                  path, "renderSettings");
        RenderSettings& rs = scene->renderSettings;
        // An absent key keeps the default. Three numbers leave alpha at the 1 preset in c, and out
        // is written only after all of them were read.
        auto readColour = [&](const char* key, Rgba& out) {
            if (!it->contains(key)) return;
            const json& v = (*it)[key];
            float c[4] = {0, 0, 0, 1};
            bool ok = v.is_array() && (v.size() == 3 || v.size() == 4);
            for (size_t i = 0; ok && i < v.size(); ++i) ok = jsonToFloat(v[i], c[i]);
            if (!ok) fail(path, "renderSettings", key, "expected a colour: an array of 3 or 4 finite numbers");
            out = {c[0], c[1], c[2], c[3]};
        };
        auto readFloat = [&](const char* key, float& out) {
            if (!it->contains(key)) return;
            if (!jsonToFloat((*it)[key], out))
                fail(path, "renderSettings", key, "expected a finite number, got " + got((*it)[key]));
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
    // One builder for all roots, so the node limit, the one-per-scene types and the references
    // cover the whole scene.
    TreeBuilder builder(*impl_, scene.get());
    if (auto it = doc.find("nodes"); it != doc.end()) {
        if (!it->is_array()) fail(path, "", "nodes", "expected an array of nodes");
        for (const auto& nj : *it) {
            std::unique_ptr<SceneNode> root = builder.build(nj, path, "", nullptr, 0, 1);
            // Checked before the scene takes the tree over. A root has no parent, so its world
            // transforms are already final.
            builder.checkWorldTransforms(*root, path);
            scene->adopt(std::move(root));
        }
    }
    // Only now are all roots in the scene, so a reference in the first may name a node under the
    // last.
    builder.resolve(nullptr);
    return scene;
}

// Collects the format's vocabulary as it appears in JSON text: keys with quotes and colon, such as
// "nodes":, and component types and template names with quotes alone. The set removes duplicates,
// for instance a field name shared by several types, and leaves the words sorted.
std::vector<std::string> SceneFiles::formatWords() const {
    std::set<std::string> words;
    for (const char* key : {"format", "name", "buildIndex", "renderSettings", "nodes", "node", "position", "rotation",
                            "scale", "layer", "tag", "active", "components", "children", "template", "set", "type",
                            "enabled", "fog", "fogColor", "fogStartDistance", "fogEndDistance", "ambientSkyColor",
                            "ambientEquatorColor", "ambientGroundColor", "skyMaterial"})
        words.insert("\"" + std::string(key) + "\":");
    const ComponentRegistry& registry = ComponentRegistry::global();
    for (const std::string& type : registry.typeNames()) {
        words.insert("\"" + type + "\"");
        // A component is made just to reach its field table. The table must not depend on that
        // object's life, which holds for tables kept in function-local statics.
        for (const FieldInfo& field : registry.make(type)->fieldTable()) words.insert("\"" + std::string(field.name) + "\":");
    }
    std::error_code error;
    const std::filesystem::path templates = std::filesystem::path(impl_->engine.contentDir()) / "templates";
    // Both the start and each step report through error, so a missing or unreadable folder ends
    // the walk without throwing, and the words gathered so far are returned.
    for (auto it = std::filesystem::recursive_directory_iterator(templates, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->path().extension() == ".json")
            words.insert("\"" + std::filesystem::relative(it->path(), templates).replace_extension().generic_string() + "\"");
    return {words.begin(), words.end()};
}

bool SceneFiles::templateExists(const std::string& name) const { return impl_->templateFileExists(name); }

std::unique_ptr<SceneNode> SceneFiles::buildTemplate(const std::string& name) {
    // No content file is involved in this call, so the text in brackets stands where a message
    // would name one. After the first use the document comes from the cache, and each call builds
    // a separate tree from it.
    const json& doc = impl_->templateDoc(name, "(instantiated by the game)", "");
    // Without a scene, paths written in this template are resolved from the root handed to resolve
    // below.
    TreeBuilder builder(*impl_, nullptr);
    std::unique_ptr<SceneNode> root = builder.build(doc["node"], impl_->templatePath(name), "", nullptr, 0, 1);
    builder.checkWorldTransforms(*root, impl_->templatePath(name));
    builder.resolve(root.get());
    return root;
}

bool SceneFiles::mixerExists(const std::string& name) const {
    // Tests whether the file can be opened; its content is judged only by loadMixer.
    return static_cast<bool>(std::ifstream(impl_->engine.contentDir() + "/audio/" + name + ".mixer.json"));
}

std::unique_ptr<AudioMixer> SceneFiles::loadMixer(const std::string& name) {
    std::string path = impl_->engine.contentDir() + "/audio/" + name + ".mixer.json";
    json doc = readJsonFile(path);
    requireFormat(doc, path);
    checkKeys(doc, {"format", "parameters", "snapshots"}, path, "");
    auto mixer = std::make_unique<AudioMixer>(name);
    auto params = doc.find("parameters");
    // The parameters are required and the snapshots optional. Parameters must be read first,
    // because each snapshot value is checked against them.
    if (params == doc.end() || !params->is_object()) fail(path, "", "parameters", "expected {\"name\": value}");
    for (auto it = params->begin(); it != params->end(); ++it) {
        float value = 0;
        if (!jsonToFloat(*it, value)) fail(path, "", clipText(it.key()), "expected a finite number, got " + got(*it));
        mixer->addParameter(it.key(), value);
    }
    if (auto snaps = doc.find("snapshots"); snaps != doc.end()) {
        if (!snaps->is_object()) fail(path, "", "snapshots", "expected {\"name\": {\"parameter\": value}}");
        for (auto s = snaps->begin(); s != snaps->end(); ++s) {
            if (!s->is_object()) fail(path, "", clipText(s.key()), "expected {\"parameter\": value}");
            // A snapshot may list some of the parameters; only those it names are handed over with
            // it.
            std::map<std::string, float> values;
            for (auto v = s->begin(); v != s->end(); ++v) {
                std::string field = clipText(s.key()) + "." + clipText(v.key());
                if (!mixer->hasParameter(v.key())) fail(path, "", field, "not an exposed parameter of the mixer");
                float value = 0;
                if (!jsonToFloat(*v, value)) fail(path, "", field, "expected a finite number, got " + got(*v));
                values[v.key()] = value;
            }
            mixer->addSnapshot(s.key(), std::move(values));
        }
    }
    return mixer;
}

void SceneFiles::applyProjectSettings(const std::string& path, Physics2D& physics) {
    // The settings are optional: if the file cannot be opened, the physics keeps its layer
    // collisions as they are.
    if (!std::ifstream(path)) return;
    json doc = readJsonFile(path);
    requireFormat(doc, path);
    checkKeys(doc, {"format", "ignoredLayerPairs"}, path, "");
    auto pairs = doc.find("ignoredLayerPairs");
    if (pairs == doc.end()) return;
    if (!pairs->is_array()) fail(path, "", "ignoredLayerPairs", "expected an array of [layer, layer] pairs");
    for (const auto& pair : *pairs) {
        int layers[2] = {-1, -1};
        bool ok = pair.is_array() && pair.size() == 2;
        // The loop stops at the first bad entry; the preset -1 is not a valid layer, so nothing
        // unread can pass for one.
        for (size_t i = 0; ok && i < 2; ++i) ok = jsonToInt(pair[i], layers[i]) && layers[i] >= 0 && layers[i] < 32;
        // A short array is printed in full; anything else is only described, to keep the message
        // small.
        if (!ok) fail(path, "", "ignoredLayerPairs", "expected [layer, layer] with layers 0..31, got " + (pair.is_array() && pair.size() <= 2 ? pair.dump() : describeJson(pair)));
        // Takes effect pair by pair, so pairs before a refused one have already been applied when
        // fail throws. Pairs not listed are left untouched.
        physics.setLayerCollision(layers[0], layers[1], false);
    }
}

// Replaces the engine's settings as a whole: what the scene file left out arrives as the default
// and not as the previous scene's value.
void SceneFiles::applySceneSettings(Scene& scene) { impl_->engine.renderSettings() = scene.renderSettings; }

}  // namespace ht
