// Overview pictures: the whole level drawn from far away, with what a reviewer looks for
// marked on it (the hero's start, the exit, the enemies, the camera zones, and the signal
// wiring from writers to readers), so a level can be judged at a glance.
//   hangtime --scene N|FILE --overview FILE.png
// The level is loaded and its start-up frame run; the interface is hidden, fog turned off,
// and the main camera moved back until every solid piece is in view.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/run.hpp"
#include "camera/camera_zone_script.hpp"
#include "core/root_script.hpp"
#include "enemies/enemy_script.hpp"
#include "enemies/motorcycle_wave_script.hpp"
#include "enemies/truck_boss_script.hpp"
#include "level/exit_door_script.hpp"
#include "level/io_script.hpp"
#include "platform/engine.hpp"
#include "platform/physics2d.hpp"
#include "platform/render.hpp"
#include "platform/sdl/desktop.hpp"
#include "platform/ui.hpp"
#include "player/player_script.hpp"

namespace ht {

namespace {

constexpr float kFieldOfView = 20;     // degrees: a narrow view from far keeps the level flat
constexpr int kPictureWidth = 2400;    // pixels, unless --size names a size
constexpr float kMargin = 2;           // world units around the level

struct Bounds {
    Vec2 min{1e30f, 1e30f}, max{-1e30f, -1e30f};
    bool empty() const { return min.x > max.x; }
    void add(Vec2 p) {
        min = {std::min(min.x, p.x), std::min(min.y, p.y)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y)};
    }
};

template <class Visit>
void eachNode(SceneNode& node, Visit&& visit) {
    visit(node);
    for (int i = 0; i < node.childCount(); ++i) eachNode(*node.child(i), visit);
}

template <class Visit>
void eachNode(Scene& scene, Visit&& visit) {
    for (int i = 0; i < scene.rootCount(); ++i) eachNode(*scene.root(i), visit);
}

/// A flat coloured box standing in front of the level, centred at a point of the play plane.
void addMark(Engine& engine, const std::string& name, Vec2 at, Vec2 size, Rgba color) {
    SceneNode& mark = engine.createNode("Overview/" + name);
    mark.setPosition({at.x, at.y, -1.5f});
    mark.setLocalScale({size.x, size.y, 0.2f});
    mark.addComponent<MeshRenderer>().color = color;
}

/// A thin bar from one point of the play plane to another, with a square at the reader's end.
void addWire(Engine& engine, Vec2 from, Vec2 to, float width, Rgba color) {
    Vec2 d = to - from;
    float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (length < 1e-3f) return;
    SceneNode& wire = engine.createNode("Overview/Wire");
    wire.setPosition({(from.x + to.x) * 0.5f, (from.y + to.y) * 0.5f, -1.6f});
    wire.setRotation(Quat::euler(0, 0, std::atan2(d.y, d.x) * mathf::kRadToDeg));
    wire.setLocalScale({length, width, 0.1f});
    wire.addComponent<MeshRenderer>().color = color;
    addMark(engine, "WireEnd", to, {width * 4, width * 4}, color);
}

/// A signal field read by its component (its name says input), rather than written.
bool readsSignal(const std::string& field) {
    return field.find("nput") != std::string::npos;
}

void addLabel(Engine& engine, const std::string& text, Vec2 at, float height, Rgba color) {
    SceneNode& label = engine.createNode("Overview/Label");
    label.setPosition({at.x, at.y, -1.7f});
    TextMesh& mesh = label.addComponent<TextMesh>();
    mesh.text = text;
    mesh.color = color;
    mesh.characterSize = height;
}

/// Marks what matters for a review; returns the bounds the marks and the solid level cover.
Bounds markLevel(Engine& engine) {
    Bounds level;
    std::vector<Vec2> heroes, enemies;
    std::vector<Collider2D::Bounds> zones;
    std::vector<Vec2> exits;
    struct Wire {
        Vec2 from, to;
    };
    std::vector<Wire> wires;
    eachNode(engine.activeScene(), [&](SceneNode& node) {
        if (!node.activeInHierarchy()) return;
        for (int i = 0; i < node.componentCount(); ++i) {
            Component* c = node.component(i);
            Vec2 at(node.position().x, node.position().y);
            if (auto* collider = dynamic_cast<Collider2D*>(c); collider && !collider->isTrigger) {
                Collider2D::Bounds b = collider->bounds();
                if (b.size().x > 0 && b.size().x < 2000 && b.size().y < 2000) {
                    level.add(b.min);
                    level.add(b.max);
                }
            }
            if (dynamic_cast<PlayerScript*>(c)) heroes.push_back(at);
            if (dynamic_cast<EnemyScript*>(c)) enemies.push_back(at);
            if (dynamic_cast<ExitDoorScript*>(c)) exits.push_back(at);
            // Signal wiring: every reference to another node's signal, from writer to reader.
            for (const FieldInfo& f : c->fieldTable()) {
                if (f.kind != FieldKind::ComponentRef || !f.refTypeName || std::string(f.refTypeName) != "IOScript") continue;
                Component* signal = f.readRef(f.address(c));
                if (!signal || &signal->node() == &node) continue;
                Vec2 other(signal->node().position().x, signal->node().position().y);
                if (readsSignal(f.name)) wires.push_back({other, at});
                else wires.push_back({at, other});
            }
            if (dynamic_cast<CameraZoneScript*>(c))
                if (auto* area = node.getComponent<Collider2D>()) zones.push_back(area->bounds());
        }
    });
    float text = level.empty() ? 1 : std::max(0.6f, (level.max.x - level.min.x) / 80);
    for (Vec2 at : heroes) {
        addMark(engine, "Start", at, {1.2f, 2.0f}, {0.1f, 0.85f, 0.2f, 0.45f});
        addLabel(engine, "START", at + Vec2(0, 1.2f + text), text, {0.1f, 0.6f, 0.15f, 1});
        level.add(at);
    }
    for (const Collider2D::Bounds& zone : zones) {
        addMark(engine, "CameraZone", zone.center(), zone.size(), {0.2f, 0.4f, 1.0f, 0.18f});
        addLabel(engine, "CAMERA ZONE", {zone.center().x, zone.max.y - text}, text * 0.8f, {0.15f, 0.3f, 0.8f, 1});
    }
    for (const Wire& w : wires) addWire(engine, w.from, w.to, text * 0.12f, {1.0f, 0.75f, 0.05f, 0.9f});
    for (Vec2 at : exits) {
        addMark(engine, "Exit", at, {1.4f, 2.4f}, {1.0f, 0.85f, 0.1f, 0.45f});
        addLabel(engine, "EXIT", at + Vec2(0, 1.4f + text), text, {0.75f, 0.55f, 0.0f, 1});
        level.add(at);
    }
    for (Vec2 at : enemies) {
        addMark(engine, "Enemy", at, {1.0f, 1.8f}, {0.95f, 0.1f, 0.1f, 0.45f});
        level.add(at);
    }
    return level;
}

/// A riding stage's waves in the order they release one another: first those whose signal comes
/// from no other wave, then each wave after the one whose signal releases it.
std::vector<MotorcycleWaveScript*> wavesInOrder(Engine& engine) {
    std::vector<MotorcycleWaveScript*> waves, ordered;
    eachNode(engine.activeScene(), [&](SceneNode& node) {
        if (auto* wave = node.getComponent<MotorcycleWaveScript>()) waves.push_back(wave);
    });
    auto releasedBy = [&](const MotorcycleWaveScript* wave) -> const MotorcycleWaveScript* {
        IOScript* signal = wave->ioInput.get();
        return signal ? signal->node().getComponent<MotorcycleWaveScript>() : nullptr;
    };
    for (MotorcycleWaveScript* wave : waves)
        if (!releasedBy(wave)) ordered.push_back(wave);
    for (size_t i = 0; i < ordered.size(); ++i)
        for (MotorcycleWaveScript* wave : waves)
            if (releasedBy(wave) == ordered[i] && std::find(ordered.begin(), ordered.end(), wave) == ordered.end())
                ordered.push_back(wave);
    for (MotorcycleWaveScript* wave : waves)  // waves in a loop of signals, which never come
        if (std::find(ordered.begin(), ordered.end(), wave) == ordered.end()) ordered.push_back(wave);
    return ordered;
}

/// A riding stage streams its waves past the hero one after another, so the picture lays each
/// wave out as a strip of road seen from above (depth to the right, the left lane at the top),
/// the strips one under another in the order they come, and the truck's fight, if any, last.
/// The stage's own road and scenery are hidden. Returns the bounds of the strips.
Bounds markRide(Engine& engine) {
    constexpr float kRowGap = 22, kRoadWidth = 14, kMarkDepth = 3;
    const Rgba road(0.35f, 0.35f, 0.38f, 1), text(0.1f, 0.1f, 0.12f, 1);
    std::vector<SceneNode*> scenery;
    for (int i = 0; i < engine.activeScene().rootCount(); ++i) {
        SceneNode* root = engine.activeScene().root(i);
        bool drawn = false, camera = false;
        eachNode(*root, [&](SceneNode& node) {
            drawn = drawn || node.getComponent<MeshRenderer>() || node.getComponent<TextMesh>();
            camera = camera || node.getComponent<Camera>();
        });
        if (drawn && !camera) scenery.push_back(root);
    }
    for (SceneNode* node : scenery) node->setActive(false);

    Bounds level;
    float rowY = 0, end = 0, last = 0;  // the longest strip and the last one
    int number = 1;
    for (MotorcycleWaveScript* wave : wavesInOrder(engine)) {
        float length = 0;
        for (const Handle<SceneNode>& handle : wave->spawnedObjects) {
            SceneNode* object = handle.get();
            if (!object) continue;
            const Vec3 p = object->position();
            const float depth = p.z - MotorcycleWaveScript::kStartDistance;
            length = std::max(length, depth);
            if (object->getComponent<EnemyScript>()) {
                addMark(engine, "Rider", {depth, rowY - p.x}, {kMarkDepth, 1.6f}, {0.95f, 0.1f, 0.1f, 0.9f});
            } else {
                MeshRenderer* look = object->getComponent<MeshRenderer>();
                Rgba color = look ? look->color : Rgba(0.9f, 0.5f, 0.1f, 1);
                addMark(engine, "Obstacle", {depth, rowY - p.x}, {kMarkDepth, object->localScale().x}, color);
            }
        }
        SceneNode& strip = engine.createNode("Overview/Road");
        strip.setPosition({length * 0.5f, rowY, -1.2f});
        strip.setLocalScale({length + 10, kRoadWidth, 0.1f});
        strip.addComponent<MeshRenderer>().color = road;
        addLabel(engine, "WAVE " + std::to_string(number++), {-24, rowY + 1.5f}, 3, text);
        level.add({-38, rowY - kRoadWidth * 0.5f});
        level.add({length + 5, rowY + kRoadWidth * 0.5f});
        end = std::max(end, length);
        last = length;
        rowY -= kRowGap;
    }
    if (level.empty()) return level;
    addMark(engine, "Start", {-3, 0}, {2, 2}, {0.1f, 0.85f, 0.2f, 0.9f});
    bool truck = false;
    eachNode(engine.activeScene(), [&](SceneNode& node) { truck = truck || node.getComponent<TruckBossScript>(); });
    if (truck) {
        SceneNode& strip = engine.createNode("Overview/Road");
        strip.setPosition({end * 0.5f, rowY, -1.2f});
        strip.setLocalScale({end + 10, kRoadWidth, 0.1f});
        strip.addComponent<MeshRenderer>().color = road;
        addMark(engine, "Truck", {30, rowY}, {9, 4}, {0.32f, 0.35f, 0.3f, 1});
        addLabel(engine, "TRUCK", {-24, rowY + 1.5f}, 3, text);
        level.add({-38, rowY - kRoadWidth * 0.5f});
        last = end;
        rowY -= kRowGap;
    }
    // Under the end of the last strip: the stage ends once it has streamed past.
    addLabel(engine, "EXIT", {last - 10, rowY + kRowGap - kRoadWidth * 0.5f - 1}, 3, {0.75f, 0.55f, 0.0f, 1});
    level.add({last, rowY + kRowGap - kRoadWidth * 0.5f - 9});
    return level;
}

void hideInterface(Engine& engine) {
    std::vector<SceneNode*> canvases;
    eachNode(engine.activeScene(), [&](SceneNode& node) {
        if (node.getComponent<Canvas>()) canvases.push_back(&node);
    });
    for (SceneNode* node : canvases) node->setActive(false);
}

/// Moves the main camera back until the bounds fill the picture; false without a camera.
bool frameLevel(const Bounds& level, float aspect) {
    // The hub's camera, which a level need not tag as the main one.
    RootScript* root = RootScript::rootInstance.get();
    Camera* camera = root && root->mainCamera ? root->mainCamera.get() : Camera::main();
    if (!camera) return false;
    float width = level.max.x - level.min.x + 2 * kMargin, height = level.max.y - level.min.y + 2 * kMargin;
    float halfTan = std::tan(kFieldOfView * 0.5f * mathf::kDegToRad);
    float distance = std::max(height * 0.5f / halfTan, width * 0.5f / (halfTan * aspect));
    camera->fieldOfView = kFieldOfView;
    camera->farClipPlane = distance + 200;
    camera->node().setRotation(Quat());
    Vec2 centre = (level.min + level.max) * 0.5f;
    camera->node().setPosition({centre.x, centre.y, -distance});
    // The camera's own scripts would move it back to the hero.
    for (int i = 0; i < camera->node().componentCount(); ++i) {
        Component* c = camera->node().component(i);
        if (c != camera) c->setEnabled(false);
    }
    return true;
}

}  // namespace

int runOverview(const Options& options) {
    prepareGame(options);
    EngineConfig config;
    config.seed = options.seed;
    Engine engine(config);
    if (!engine.pendingContentError().empty()) {
        std::fprintf(stderr, "hangtime: %s\n", engine.pendingContentError().c_str());
        return 2;
    }
    try {
        loadStartScene(engine, options);
    } catch (const ContentError& e) {
        std::fprintf(stderr, "hangtime: %s\n", e.what());
        return 2;
    }
    engine.step(1.0f / 60);  // the level's start-up
    Bounds level = RootScript::InMotorcycleLevel() ? markRide(engine) : markLevel(engine);
    if (level.empty()) {
        std::fprintf(stderr, "hangtime: --overview: the scene has no solid pieces to show\n");
        return 2;
    }
    int width = options.sizeGiven ? options.width : kPictureWidth;
    int height = options.sizeGiven ? options.height
                                   : std::clamp(static_cast<int>(std::lround(kPictureWidth * (level.max.y - level.min.y + 2 * kMargin) /
                                                                             (level.max.x - level.min.x + 2 * kMargin))),
                                                400, 1600);
    engine.screen().setSize(width, height);
    hideInterface(engine);
    engine.renderSettings().fog = false;
    if (!frameLevel(level, static_cast<float>(width) / static_cast<float>(height))) {
        std::fprintf(stderr, "hangtime: --overview: the scene has no main camera\n");
        return 2;
    }

    setenv("SDL_VIDEODRIVER", "offscreen", 0);  // a picture needs no display
    gl::Desktop desktop;
    gl::WindowConfig window;
    window.width = width;
    window.height = height;
    window.allowOffscreen = true;
    std::string error;
    if (!desktop.open(engine, window, error)) {
        std::fprintf(stderr, "hangtime: no drawing available (%s)\n", error.c_str());
        return 1;
    }
    desktop.setWorldScale(1);  // a picture of the whole level keeps every pixel, however large
    desktop.draw(engine);
    if (!desktop.saveScreenshot(options.overviewFile, error)) {
        std::fprintf(stderr, "hangtime: --overview: %s\n", error.c_str());
        return 1;
    }
    desktop.close();
    return 0;
}

}  // namespace ht
