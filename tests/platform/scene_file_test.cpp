// Scene files: what they build, and how a bad one is refused without harm.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/root_script.hpp"
#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/render.hpp"
#include "platform/scene_file.hpp"
#include "platform/ui.hpp"
#include "support/game_fixture.hpp"

namespace ht {
namespace {

using testing::GameTest;

/// Holds one reference of each kind, for the reference tests.
class ReferenceHolder : public Component {
public:
    HT_COMPONENT(ReferenceHolder)
    Handle<SceneNode> target;
    // A Light reference is also written as a node path in a scene file. The loader looks for a
    // Light on that node, so it can fail in two ways: no such node, or a node without the
    // component. The target above can fail only in the first way.
    Handle<Light> light;
};
// The table is built on the first call and then shared. Its entries carry the member names that
// scene files use as keys and that error messages quote, as in "ReferenceHolder.target", so
// renaming a member changes both.
const FieldTable& ReferenceHolder::fields() {
    static const FieldTable table = {HT_FIELD(ReferenceHolder, target), HT_FIELD(ReferenceHolder, light)};
    return table;
}

// Adds two helpers to the game fixture: write puts scene text on disk, and expectRefused runs one
// complete refusal check against a live level. The table tests below combine them, one call of
// each per case.
class SceneFileTest : public GameTest {
protected:
    /// The file in a folder of this process's own: tests run side by side write files of the
    /// same names.
    std::string write(const std::string& name, const std::string& text) {
        const std::string dir = ::testing::TempDir() + "scene_files_" + std::to_string(getpid());
        // Succeeds without change when the folder exists, so a test may call write many times. A
        // later write under the same name replaces the earlier text.
        std::filesystem::create_directories(dir);
        std::string path = dir + "/" + name;
        // The stream is a temporary that is destroyed at the end of this statement, so the text is
        // flushed and the file closed before the path is handed to the loader.
        std::ofstream(path) << text;
        return path;
    }

    /// Loads path over a running level: it must be refused with one short line naming every
    /// part of mustMention, and the level must go on as before.
    void expectRefused(const std::string& name, const std::string& path, const std::vector<std::string>& mustMention) {
        // Each call makes its own SetUp and TearDown, on top of those GoogleTest makes around the
        // test body. That lets a test call this helper in a loop, with a level loaded again for
        // each case. Code that uses the engine after this helper returns must call SetUp first.
        SetUp();
        loadRig();
        run(2);
        // Kept only to compare addresses afterwards, never followed. Together with the root count
        // it shows that the refused load neither swapped the hub nor added or dropped root nodes
        // in the running scene.
        RootScript* hubBefore = RootScript::rootInstance.get();
        int rootsBefore = engine->activeScene().rootCount();
        try {
            engine->loadSceneFileNow(path);
            // Records the failure without leaving the function, so the state checks and TearDown
            // below still run. An exception other than ContentError is not caught here and would
            // skip them.
            ADD_FAILURE() << name << " was accepted";
        } catch (const ContentError& e) {
            std::string message = e.what();
            for (const std::string& part : mustMention)
                EXPECT_NE(message.find(part), std::string::npos) << name << ": \"" << message << "\" lacks " << part;
            EXPECT_EQ(message.find('\n'), std::string::npos) << "one line";
            // The bound covers the whole message, including the file path and the node path. It
            // holds only if the loader shortens text quoted from the file, since some cases below
            // carry keys and type names of 100000 characters.
            EXPECT_LE(message.size(), 700u) << name << ": a short line, whatever the file holds";
        }
        EXPECT_EQ(RootScript::rootInstance.get(), hubBefore) << name << ": the running level stays";
        EXPECT_EQ(engine->activeScene().rootCount(), rootsBefore) << name;
        run(2);  // and keeps running
        TearDown();
    }
};

/// Text of n nodes, each the only child of the one before.
std::string nestedNodes(int n) {
    // Every node adds two levels of JSON, its object and its children array, on top of the outer
    // object and the nodes array, so n nodes nest 2n + 2 levels deep. With n = 101 that is 204,
    // under the parser's limit of 256, so the separate limit of 100 nested nodes must catch it.
    // With n = 12000 it is 24002, and the parser's limit comes first.
    std::string text = R"({"format": 1, "nodes": [)";
    for (int i = 0; i < n; ++i) text += R"({"name": "N", "children": [)";
    for (int i = 0; i < n; ++i) text += "]}";
    return text + "]}";
}

// One file exercises the ordinary features together: render settings, nested transforms, an
// inactive node, a disabled component, and colours given both as a hex string and as an array.
TEST_F(SceneFileTest, BuildsNodesTransformsComponentsAndReferences) {
    std::string path = write("good.json", R"({
      "format": 1, "name": "Good",
      "renderSettings": {"fogColor": [0.1, 0.2, 0.3], "fogEndDistance": 50},
      "nodes": [
        {"name": "A", "position": [1, 2, 3], "rotation": [0, 0, 90], "scale": [2, 2, 2], "layer": 8, "tag": "Swing",
         "children": [{"name": "B", "active": false, "position": [1, 0, 0],
                       "components": [{"type": "Light", "color": "#FF8000", "intensity": 3}]}]},
        {"name": "Watcher", "components": [{"type": "Image", "color": [1, 1, 1, 0.5], "enabled": false}]}
      ]})");
    engine->loadSceneFileNow(path);
    Scene& scene = engine->activeScene();
    EXPECT_EQ(scene.name(), "Good");
    SceneNode* a = scene.find("A");
    // B is marked inactive in the file, so this lookup also shows that find reaches inactive nodes
    // by path.
    SceneNode* b = scene.find("A/B");
    // Stops the test here, because the lines below dereference both pointers.
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->layer(), 8);
    EXPECT_EQ(a->tag(), "Swing");
    EXPECT_FALSE(b->activeSelf());
    Vec3 p = b->position();  // turned 90° and scaled 2 by A
    // B's local (1, 0, 0) is scaled by 2 to (2, 0, 0), turned 90 degrees about z to (0, 2, 0),
    // then moved by A's (1, 2, 3) to (1, 4, 3). The tolerance absorbs the rounding of the
    // rotation.
    EXPECT_NEAR(p.x, 1, 1e-5f);
    EXPECT_NEAR(p.y, 4, 1e-5f);
    Light* light = b->getComponent<Light>();
    ASSERT_TRUE(light);
    // The hex pair 80 is 128, and channels are stored as fractions of 255, so green is about
    // 0.502.
    EXPECT_FLOAT_EQ(light->color.g, 128.0f / 255);
    EXPECT_EQ(light->intensity, 3);
    EXPECT_FALSE(scene.find("Watcher")->getComponent<Image>()->enabled());
    EXPECT_FLOAT_EQ(engine->renderSettings().fogColor.b, 0.3f);
    EXPECT_EQ(engine->renderSettings().fogEndDistance, 50);
}

// The set object is keyed by node within the template, then by component type, then by field. The
// test checks overrides on the template's root and on a child, plus a field that no override
// mentions.
TEST_F(SceneFileTest, TemplatesCanBeOverriddenWithSet) {
    std::string path = write("templated.json", R"({
      "format": 1, "name": "T", "buildIndex": 4,
      "nodes": [{"template": "Hub", "position": [0, 1, 0],
                 "set": {"": {"RootScript": {"levelTimer": 42, "isStoryLevel": true}},
                         "BulletImpactAudio": {"AudioSource": {"pitch": 1.5}}}}]})");
    engine->loadSceneFileNow(path);
    // The scene entry gives no name of its own, so "Root" has to come from the template.
    SceneNode* hub = engine->activeScene().find("Root");
    ASSERT_TRUE(hub);
    EXPECT_EQ(hub->position().y, 1);
    RootScript* rs = hub->getComponent<RootScript>();
    EXPECT_EQ(rs->levelTimer, 42);
    EXPECT_TRUE(rs->isStoryLevel);
    // This field is absent from set, so changing levelTimer and isStoryLevel on the same component
    // must leave it alone.
    EXPECT_EQ(rs->pausedAudioMixerSnapshot, (ResourceRef{"Master", "Paused"}));
    EXPECT_EQ(hub->getComponent<AudioSource>("BulletImpactAudio")->pitch, 1.5f);
    EXPECT_EQ(engine->activeScene().buildIndex(), 4);
}

// Plain pointers are enough here because the tables hold string literals, which outlive the test.
// Texts assembled at run time need HostileScene, which owns its strings.
struct BadScene {
    const char* name;
    const char* text;  // nullptr: the file does not exist
    const char* mustMention[3];
};

TEST_F(SceneFileTest, BadFilesAreRefusedWithOneMessageAndNothingLoaded) {
    // The button cases also pin the order of checks. An onClick entry is an optional node path and
    // a colon, then component and operation. "PauseMenuScript.Fly" must be reported as an unknown
    // operation even though node B has no PauseMenuScript either, so the operation name is checked
    // before the component is looked up. The snapshot case places its fault in the second root
    // node, after a valid one, so a loader that changed the running scene node by node would fail
    // the checks on the old level.
    const BadScene cases[] = {
        {"missing.json", nullptr, {"missing.json", "cannot open", ""}},
        {"malformed.json", R"({"format": 1, "nodes": [ {"name": "A",, } ]})", {"malformed.json", "malformed JSON", ""}},
        {"version.json", R"({"format": 7, "nodes": []})", {"version.json", "format", "expected 1"}},
        {"unknown_type.json", R"({"format": 1, "nodes": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Teleporter"}]}]}]})",
         {"unknown_type.json", "node \"A/B\"", "unknown component type \"Teleporter\""}},
        {"unknown_field.json", R"({"format": 1, "nodes": [{"name": "L", "components": [{"type": "Light", "brightness": 2}]}]})",
         {"node \"L\"", "field \"Light.brightness\"", "unknown field"}},
        {"wrong_type.json", R"({"format": 1, "nodes": [{"name": "L", "components": [{"type": "Light", "intensity": "bright"}]}]})",
         {"node \"L\"", "field \"Light.intensity\"", "expected a number, got a string"}},
        {"wrong_vector.json", R"({"format": 1, "nodes": [{"name": "N", "position": [1, 2]}]})",
         {"node \"N\"", "field \"position\"", "array of 3 numbers"}},
        {"bad_node_key.json", R"({"format": 1, "nodes": [{"name": "N", "colour": 1}]})", {"node \"N\"", "field \"colour\"", "unknown key"}},
        {"bad_snapshot.json", R"({"format": 1, "nodes": [{"name": "Menu", "components": [{"type": "PauseMenuScript"}]},
            {"name": "R", "components": [{"type": "RootScript", "normalAudioMixerSnapshot": "Master/Nope"}]}]})",
         {"node \"R\"", "RootScript.normalAudioMixerSnapshot", "no snapshot \"Nope\""}},
        {"button_operation.json", R"({"format": 1, "nodes": [{"name": "B", "components": [{"type": "Button", "onClick": ["PauseMenuScript.Fly"]}]}]})",
         {"node \"B\"", "field \"Button.onClick\"", "no operation \"PauseMenuScript.Fly\""}},
        {"button_node.json", R"({"format": 1, "nodes": [{"name": "B", "components": [{"type": "Button", "onClick": ["Menu/Root:PauseMenuScript.Play"]}]}]})",
         {"node \"B\"", "field \"Button.onClick\"", "no node \"Menu/Root\""}},
        {"button_component.json", R"({"format": 1, "nodes": [{"name": "B", "components": [{"type": "Button", "onClick": ["PauseMenuScript.Play"]}]}]})",
         {"node \"B\"", "field \"Button.onClick\"", "no PauseMenuScript component"}},
        {"bad_template.json", R"({"format": 1, "nodes": [{"template": "NoSuchThing"}]})", {"bad_template.json", "template", "NoSuchThing"}},
    };
    for (const BadScene& c : cases) {
        // A case without text must not reach write, which would stream a null pointer and create
        // the file. Its path points straight into the temporary folder, where no such file is
        // written by this test.
        std::string path = c.text ? write(c.name, c.text) : ::testing::TempDir() + c.name;
        expectRefused(c.name, path, {c.mustMention[0], c.mustMention[1], c.mustMention[2]});
    }
}

// Covers two kinds of duplicate: components limited to one per node or one per scene, and JSON
// keys repeated within one object. Many JSON parsers silently keep just one of two equal keys, so
// the loader has to detect the repeat itself. For the two hubs, the message must give the path of
// the second and also name the first.
TEST_F(SceneFileTest, AComponentThatMustBeAloneAndAKeyGivenTwiceAreRefused) {
    const BadScene cases[] = {
        // Two camera scripts on one camera both move it, each from where the other left it.
        {"camera_twice.json", R"({"format": 1, "nodes": [{"name": "Main Camera", "components": [{"type": "Camera"},
            {"type": "CameraScript"}, {"type": "CameraScript"}]}]})",
         {"camera_twice.json", "node \"Main Camera\"", "a second CameraScript"}},
        {"light_twice.json", R"({"format": 1, "nodes": [{"name": "L", "components": [{"type": "Light"}, {"type": "Light"}]}]})",
         {"node \"L\"", "a second Light on the node", ""}},
        // The game reaches its hub, its hero and its camera script through one instance each.
        {"two_hubs.json", R"({"format": 1, "nodes": [{"name": "Root", "components": [{"type": "RootScript"}]},
            {"name": "Other", "children": [{"name": "Root2", "components": [{"type": "RootScript"}]}]}]})",
         {"node \"Other/Root2\"", "a second RootScript in the scene", "\"Root\""}},
        {"dup_keys.json", R"({"format": 1, "nodes": [{"name": "A"}], "nodes": []})", {"dup_keys.json", "\"nodes\"", "twice"}},
        {"dup_field.json", R"({"format": 1, "nodes": [{"name": "L", "components": [{"type": "Light", "intensity": 2, "intensity": 3}]}]})",
         {"dup_field.json", "\"intensity\"", "twice"}},
    };
    for (const BadScene& c : cases) expectRefused(c.name, write(c.name, c.text), {c.mustMention[0], c.mustMention[1], c.mustMention[2]});

    // What may stack still does: colliders, sounds.
    SetUp();
    engine->loadSceneFileNow(write("stacked.json", R"({"format": 1, "nodes": [{"name": "N", "components": [
        {"type": "BoxCollider2D"}, {"type": "CircleCollider2D"}, {"type": "CircleCollider2D"},
        {"type": "AudioSource"}, {"type": "AudioSource"}]}]})"));
    // One box collider, two circle colliders and two audio sources make five, so no duplicate was
    // dropped or merged.
    EXPECT_EQ(engine->activeScene().find("N")->componentCount(), 5);
}

// Owns its strings because many texts are joined at run time; pointers into those temporaries
// would dangle once the table was built. The vector also lets a case list as many expected parts
// as it needs.
struct HostileScene {
    std::string name;
    std::string text;
    std::vector<std::string> mustMention;
};

// The shared prefix leaves the node object open, so each case that uses it appends its keys and
// then closes the node, the array and the file. Limits apply to world values as well as local
// ones: scales of 1000 and 1000 each pass the limit of 10000, but multiply to 1000000 on the
// child. Likewise a local x of 10000 under a scale of 1000 lands at 10000000, beyond the position
// limit of 1000000.
TEST_F(SceneFileTest, HostileFilesAreRefusedWithOneShortLine) {
    // What a hostile or careless hand may write: numbers beyond their types, values that turn
    // into infinities, nesting that would exhaust the stack, names that leave their folder.
    const std::string node = R"({"format": 1, "nodes": [{"name": "N", )";
    // The large integers are chosen to look valid if narrowed to 32 bits before the range check:
    // 4294967304 is 2^32 + 8 and would become layer 8, 4294967297 would become format 1, and
    // 4294967296 would become build index 0. For the reals, 1e400 overflows even a double and is
    // refused while parsing, whereas 1e39 is a valid double but exceeds the float maximum of about
    // 3.4e38, so it has to be checked before conversion.
    const HostileScene cases[] = {
        {"too_large.json", node + R"("position": [1e400, 0, 0]}]})", {"too_large.json", "number overflow", "1e400"}},
        {"far_position.json", node + R"("position": [1e39, 0, 0]}]})",
         {"node \"N\"", "field \"position\"", "within -1000000..1000000"}},
        {"far_rotation.json", node + R"("rotation": [0, 0, -1e30]}]})", {"field \"rotation\"", "within", "-1e+30"}},
        {"huge_scale.json", node + R"("scale": [1, 100000, 1]}]})", {"field \"scale\"", "within -10000..10000", "100000"}},
        {"world_scale.json", node + R"("scale": [1000, 1, 1], "children": [{"name": "C", "scale": [1000, 1, 1]}]}]})",
         {"node \"N/C\"", "field \"scale\"", "in the world exceeds 10000"}},
        {"world_position.json", node + R"("scale": [1000, 1, 1], "children": [{"name": "C", "position": [10000, 0, 0]}]}]})",
         {"node \"N/C\"", "field \"position\"", "world position"}},
        {"fov_overflow.json", node + R"("components": [{"type": "Camera", "fieldOfView": 1e300}]}]})",
         {"field \"Camera.fieldOfView\"", "finite number", "1e+300"}},
        {"fov_huge.json", node + R"("components": [{"type": "Camera", "fieldOfView": 1e30}]}]})",
         {"node \"N\"", "field \"Camera.fieldOfView\"", "between 0 and 180"}},
        {"fov_flat.json", node + R"("components": [{"type": "Camera", "fieldOfView": 180}]}]})",
         {"field \"Camera.fieldOfView\"", "between 0 and 180", ""}},
        {"clip_planes.json", node + R"("components": [{"type": "Camera", "nearClipPlane": 5, "farClipPlane": 5}]}]})",
         {"field \"Camera.farClipPlane\"", "nearClipPlane < farClipPlane", ""}},
        {"collider_size.json", node + R"("components": [{"type": "BoxCollider2D", "size": [1e39, 1]}]}]})",
         {"field \"BoxCollider2D.size\"", "each finite within the range of a float", ""}},
        {"fog.json", R"({"format": 1, "renderSettings": {"fogEndDistance": 1e300}, "nodes": []})",
         {"field \"fogEndDistance\"", "finite number", "1e+300"}},
        {"layer_wraps.json", node + R"("layer": 4294967304}]})", {"field \"layer\"", "0..31", "4294967304"}},
        {"format_wraps.json", R"({"format": 4294967297, "nodes": []})", {"field \"format\"", "expected 1", "4294967297"}},
        {"format_string.json", R"({"format": ")" + std::string(5000, 'x') + R"(", "nodes": []})",
         {"field \"format\"", "expected 1", "xxx...\""}},
        {"int_wraps.json", node + R"("components": [{"type": "Camera", "clearFlags": 4294967297}]}]})",
         {"field \"Camera.clearFlags\"", "an integer within", "4294967297"}},
        {"build_index.json", R"({"format": 1, "buildIndex": 4294967296, "nodes": []})", {"field \"buildIndex\"", "4294967296", ""}},
        {"deep_nodes.json", nestedNodes(12000), {"deep_nodes.json", "nest deeper than 256 levels", "line 1"}},
        {"deep_tree.json", nestedNodes(101), {"deep_tree.json", "field \"children\"", "nodes nest deeper than 100 levels"}},
        {"deep_array.json", node + R"("position": )" + std::string(300, '[') + std::string(300, ']') + "}]}",
         {"deep_array.json", "nest deeper than 256 levels", ""}},
        {"escaping_template.json", R"({"format": 1, "nodes": [{"template": "../scenes/world_map"}]})",
         {"field \"template\"", "\"../scenes/world_map\" is not a template name", ""}},
        {"absolute_template.json", R"({"format": 1, "nodes": [{"template": "/etc/passwd"}]})",
         {"field \"template\"", "is not a template name", ""}},
        {"long_key.json", node + "\"" + std::string(100000, 'k') + "\\nline\": 1}]}", {"node \"N\"", "unknown key", "kkk..."}},
        {"long_type.json", node + R"("components": [{"type": ")" + std::string(100000, 'T') + R"("}]}]})",
         {"unknown component type", "TTT...", ""}},
    };
    // The long key ends in an escaped newline, which becomes a real line break once parsed. The
    // message must therefore cut or escape quoted text to stay on one line.
    for (const HostileScene& c : cases) expectRefused(c.name, write(c.name, c.text), c.mustMention);
    // On Linux a folder can be opened for reading and fails only when read, so it needs a check of
    // its own to get a clear message.
    expectRefused("a folder", ::testing::TempDir(), {"is a folder, not a file"});
}

TEST_F(SceneFileTest, TemplatesCannotMultiplyBeyondTheNodeLimit) {
    // Eight templates, each ten copies of the next: a hundred million nodes if nothing stopped it.
    std::string content = ::testing::TempDir() + "bomb_content_" + std::to_string(::getpid());
    std::filesystem::create_directories(content + "/templates");
    // T1 is used once, T2 ten times, and T6 already 100000 times, so the limit is passed long
    // before the expansion ends. The files themselves stay tiny, which is why the loader must
    // count nodes as it builds rather than judge by file size.
    for (int level = 1; level <= 8; ++level) {
        std::string children;
        // The level test leaves T8 without children. The chain is finite and has no cycle, so the
        // node count is what must stop it, not a check for templates that include themselves.
        for (int i = 0; i < 10 && level < 8; ++i)
            children += std::string(i ? ", " : "") + R"({"template": "T)" + std::to_string(level + 1) + R"("})";
        // A template file holds a single "node" object, unlike a scene file with its "nodes"
        // array, and is found by its name under the templates folder of the content directory.
        std::ofstream(content + "/templates/T" + std::to_string(level) + ".json")
            << R"({"format": 1, "node": {"name": "T", "children": [)" << children << "]}}";
    }
    // The scene file lies outside the content folder. Its template name is resolved through the
    // engine's contentDir, not relative to the scene.
    std::string scene = write("bomb.json", R"({"format": 1, "nodes": [{"template": "T1"}]})");
    engine.reset();  // the engine of this content is the current one
    EngineConfig config;
    config.contentDir = content;
    Engine bombed(config);
    try {
        bombed.loadSceneFileNow(scene);
        ADD_FAILURE() << "a hundred million nodes were accepted";
    } catch (const ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("more than 100000 nodes"), std::string::npos) << e.what();
    }
    // The limit is hit partway through the build, so this shows that the partial tree was
    // discarded instead of being left in the active scene.
    EXPECT_EQ(bombed.activeScene().rootCount(), 0);
    std::filesystem::remove_all(content);
}

// The registry is global, so the added type stays known to later tests in the same process. It has
// to be registered before the loads below, or the files would be refused for an unknown component
// type instead of a bad reference.
TEST_F(SceneFileTest, ReferencesToMissingNodesOrComponentsAreRefused) {
    // Component references resolve after the whole scene is built; a wrong path is named.
    ComponentRegistry::global().add<ReferenceHolder>();
    std::string missingNode = write("ref_node.json", R"({"format": 1, "nodes": [
        {"name": "H", "components": [{"type": "ReferenceHolder", "target": "Nowhere/Here"}]}]})");
    std::string missingComponent = write("ref_component.json", R"({"format": 1, "nodes": [
        {"name": "Plain"}, {"name": "H", "components": [{"type": "ReferenceHolder", "light": "Plain"}]}]})");
    // H comes before Lamp on purpose: both references point forward to nodes that do not exist yet
    // when H is read, so they can resolve only after the whole tree is built.
    std::string good = write("ref_good.json", R"({"format": 1, "nodes": [
        {"name": "H", "components": [{"type": "ReferenceHolder", "light": "Lamp/Bulb", "target": "Lamp"}]},
        {"name": "Lamp", "children": [{"name": "Bulb", "components": [{"type": "Light"}]}]}]})");
    try {
        engine->loadSceneFileNow(missingNode);
        ADD_FAILURE();
    } catch (const ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("node \"H\": field \"ReferenceHolder.target\": no node \"Nowhere/Here\""), std::string::npos) << e.what();
    }
    try {
        // Uses the same engine as the refused load above, without a new SetUp, so a refusal must
        // leave the engine able to load again.
        engine->loadSceneFileNow(missingComponent);
        ADD_FAILURE();
    } catch (const ContentError& e) {
        // The message names the node the path led to, since that node exists and merely lacks the
        // component.
        EXPECT_NE(std::string(e.what()).find("node \"Plain\" has no Light component"), std::string::npos) << e.what();
    }
    engine->loadSceneFileNow(good);
    auto* holder = engine->find("H")->getComponent<ReferenceHolder>();
    EXPECT_EQ(holder->light.get(), engine->find("Lamp/Bulb")->getComponent<Light>());
    EXPECT_EQ(holder->target.get(), engine->find("Lamp"));
}

TEST_F(SceneFileTest, EveryBuildSceneLoads) {
    // Pins the number of scenes in the build; adding or removing one means updating it here. It
    // also guards against the loop below passing with an empty list.
    ASSERT_EQ(engine->sceneCountInBuild(), 38);
    // All scenes load in turn into one engine, so leftovers from one level can show up in the
    // next. The log gathers lines across the whole loop and is checked once at the end, where
    // searching for the prefix at position 0 is a starts-with test and any other line fails with
    // its text.
    for (int i = 0; i < engine->sceneCountInBuild(); ++i) {
        engine->loadSceneNow(i);
        // Lets the scene run before the next load, so complaints raised while running reach the
        // log too, not just those raised while loading.
        run(1);
        EXPECT_EQ(engine->activeScene().buildIndex(), i);
    }
    // The world map's progress line is the only line a healthy scene writes.
    for (const std::string& line : engine->log().lines())
        if (line.rfind("lvlReachedVidevOdiv.Value: ", 0) != 0) ADD_FAILURE() << line;
}

}  // namespace
}  // namespace ht
