#pragma once
// A door that lets a fixed number of enemies into the level one after another: triggered once
// (the hero walking into its area, or a signal), it swings open, an enemy steps out towards
// the camera, the door swings shut, and the next enemy comes a set time after the previous one
// died. An enemy stepping out cannot spot the hero yet.

#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/engine.hpp"
#include "platform/math.hpp"

namespace ht {

class AudioSource;
class BoxCollider2D;
class EnemyScript;
class IOScript;
class SceneNode;

class SpawnDoorScript : public Component {
public:
    HT_COMPONENT(SpawnDoorScript)
    /// Frames an enemy takes to walk from behind the door to in front of it.
    static constexpr float kStepOutFrames = 30;
    /// Frames during which a new enemy cannot spot the hero.
    static constexpr float kBlindFrames = 25;
    /// Frames the door stays open after letting an enemy out.
    static constexpr float kOpenFrames = 40;

    // --- Designer-set ---------------------------------------------------------------------------
    /// The enemy to let out (a template with an EnemyScript on its root).
    std::string enemyTemplate;
    /// Optional: the door triggers when this signal is on.
    Handle<IOScript> ioInput;
    /// The door triggers when the hero enters its trigger area.
    bool spawnOnTrigger = false;
    /// Enemies still to come.
    int nrOfSpawns = 1;
    /// Hit points of each enemy.
    int enemyHealth = 1;
    /// Frames to wait after the previous enemy's death.
    float spawnDelay = 60;

    // --- State ----------------------------------------------------------------------------------
    Handle<BoxCollider2D> theBoxCollider;
    float spawnTimer = 0;
    /// Triggered (never cleared).
    bool activated = false;
    /// The first enemy has been let out.
    bool activatedDoOnce = false;
    Handle<SceneNode> lastSpawnedEnemy;
    Handle<EnemyScript> lastSpawnedEnemyScript;
    /// The door leaf, child "Door".
    Handle<SceneNode> door;
    /// Frames since the last enemy was let out.
    float spawnTransitionValue = 0;
    Handle<AudioSource> doorOpenAudio;
    /// Enemies let out so far.
    int spawnedCount = 0;
    /// The enemies still to come, built when the level starts, the next one last.
    std::vector<Engine::ReadyTree> readyEnemies;
    /// Their names, in the same order.
    std::vector<std::string> readyNames;
    /// The enemies to come have been built.
    bool builtAhead = false;

    bool checkContent(const NodeFinder& findNode, std::string& field, std::string& problem) const override;
    void onStart() override;
    void update() override;
    void onTriggerEnter(Collider2D& other) override;

private:
    /// Builds, at the level's start, every enemy the door will let out, their markers and their
    /// names, so that letting one out allocates nothing.
    void BuildEnemiesAhead();
    void LetEnemyOut();
    void StepOut();
};

}  // namespace ht
