// A wave's start (its input found from the layout if not given, its objects built hidden) and
// its frame (released on its signal, then over once its objects are past the hero).
#include "enemies/motorcycle_wave_script.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "enemies/motorcycle_level_move_script.hpp"
#include "level/io_script.hpp"
#include "core/scene_bindings.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"

namespace ht {

namespace {

/// Kind index that rides higher above the road (a raised obstacle).
constexpr int kRaisedKind = 2;
constexpr float kRoadHeight = -3, kRaisedHeight = -2.3f;

/// The node strictly below y with the smallest height difference, among node and its
/// descendants (skip excluded).
void nearestBelow(SceneNode& node, const SceneNode& skip, float y, SceneNode*& best, float& bestGap) {
    if (&node != &skip) {
        float gap = y - node.position().y;
        if (gap > 0 && gap < bestGap) {
            best = &node;
            bestGap = gap;
        }
    }
    for (int i = 0; i < node.childCount(); ++i) nearestBelow(*node.child(i), skip, y, best, bestGap);
}

}  // namespace

const FieldTable& MotorcycleWaveScript::fields() {
    static const FieldTable table = {
        HT_FIELD(MotorcycleWaveScript, ioInput),
        HT_FIELD(MotorcycleWaveScript, refObj),
        HT_FIELD(MotorcycleWaveScript, waveObj),
        HT_FIELD(MotorcycleWaveScript, beenActivated),
        HT_FIELD(MotorcycleWaveScript, extraSpacingForEachObject),
    };
    return table;
}

Vec3 MotorcycleWaveScript::ObjectPosition(Vec3 entry, float spacingSum) {
    const int kind = static_cast<int>(entry.y);
    return {entry.x * kLaneWidth, kind == kRaisedKind ? kRaisedHeight : kRoadHeight, entry.z + kStartDistance + spacingSum};
}

bool MotorcycleWaveScript::checkContent(const NodeFinder& /*findNode*/, std::string& field, std::string& problem) const {
    for (const std::string& kind : refObj)
        if (!TemplateFieldExists(kind, "refObj", field, problem)) return false;
    for (const Vec3& entry : waveObj)
        if (entry.y < 0 || static_cast<size_t>(entry.y) >= refObj.size()) {
            field = "waveObj";
            problem = "an entry's kind " + std::to_string(static_cast<int>(entry.y)) + " is not an index into refObj";
            return false;
        }
    return true;
}

void MotorcycleWaveScript::onStart() {
    ioOutput = node().getComponent<IOScript>();
    if (!ioInput) FindInputBelow();
    BuildObjects();
}

void MotorcycleWaveScript::FindInputBelow() {
    // Waves stacked upwards in the editor release one another in order.
    SceneNode& self = node();
    const float y = self.position().y;
    SceneNode* best = nullptr;
    float bestGap = INFINITY;
    if (SceneNode* parent = self.parent()) {
        nearestBelow(*parent, self, y, best, bestGap);
    } else {
        Scene& scene = Engine::current().activeScene();
        for (int i = 0; i < scene.rootCount(); ++i) nearestBelow(*scene.root(i), self, y, best, bestGap);
    }
    ioInput = best ? best->getComponent<IOScript>() : nullptr;
}

void MotorcycleWaveScript::BuildObjects() {
    Engine& engine = Engine::current();
    float spacingSum = 0, previousDistance = 0;
    spawnedObjects.clear();
    spawnedObjects.reserve(waveObj.size());
    for (const Vec3& entry : waveObj) {
        if (entry.z != previousDistance) {
            spacingSum += extraSpacingForEachObject;
            previousDistance = entry.z;
        }
        const auto kind = static_cast<size_t>(std::max(entry.y, 0.0f));
        if (kind >= refObj.size()) continue;  // refused when the scene loads
        SceneNode& object = engine.instantiate(refObj[kind], ObjectPosition(entry, spacingSum), Quat::identity());
        object.setActive(false);
        // What its start would make (markers, followers' targets) is made now.
        engine.prepareAhead(object);
        // Named after the wave and its table entry, so that a report or a test can find it.
        object.setName(node().name() + "_" + std::to_string(spawnedObjects.size()));
        spawnedObjects.emplace_back(&object);
    }
}

void MotorcycleWaveScript::update() {
    if (!beenActivated) {
        if (ioInput && !SignalOn(ioInput)) return;
        for (const Handle<SceneNode>& object : spawnedObjects)
            if (SceneNode* o = object.get()) o->setActive(true);
        beenActivated = true;
        return;
    }
    for (const Handle<SceneNode>& object : spawnedObjects)
        if (SceneNode* o = object.get(); o && o->activeSelf() && o->position().z > MotorcycleLevelMoveScript::kRetireDepth) return;
    SetSignal(ioOutput, true);
    node().setActive(false);
}

}  // namespace ht
