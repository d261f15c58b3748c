#pragma once
// One wave of a riding stage: objects laid out from a compact table (lane, kind, distance),
// built hidden at level start, released together on a signal, and over once every one of them
// has passed the hero, when the wave raises its own signal for the next wave.

#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace ht {

class IOScript;
class SceneNode;

class MotorcycleWaveScript : public Component {
public:
    HT_COMPONENT(MotorcycleWaveScript)
    /// Distance between lanes (world units).
    static constexpr float kLaneWidth = 3.5f;
    /// How far ahead a wave starts (world units).
    static constexpr float kStartDistance = 120;

    // --- Designer-set ---------------------------------------------------------------------------
    /// Released when this signal is on; unset: the nearest node below the wave with a signal.
    Handle<IOScript> ioInput;
    /// The kinds of object the wave can hold (template names).
    std::vector<std::string> refObj;
    /// One entry per object: x = lane, y = index into refObj, z = distance.
    std::vector<Vec3> waveObj;
    /// Added once more for each new distance value in the table (world units).
    float extraSpacingForEachObject = 0;

    // --- State ----------------------------------------------------------------------------------
    /// The signal on the wave's own node, raised when the wave is over.
    Handle<IOScript> ioOutput;
    /// The created objects, in table order.
    std::vector<Handle<SceneNode>> spawnedObjects;
    bool beenActivated = false;

    /// Where the table's entry is placed, given the running spacing sum.
    static Vec3 ObjectPosition(Vec3 entry, float spacingSum);

    bool checkContent(const NodeFinder& findNode, std::string& field, std::string& problem) const override;
    void onStart() override;
    void update() override;

private:
    void FindInputBelow();
    void BuildObjects();
};

}  // namespace ht
