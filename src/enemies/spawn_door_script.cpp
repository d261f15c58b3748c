// A spawn door's frame: the trigger (signal or hero), letting enemies out in turn, and the
// enemy stepping out while the door swings open and shut.
#include "enemies/spawn_door_script.hpp"

#include <string>

#include "core/dampen.hpp"
#include "core/root_script.hpp"
#include "core/scene_bindings.hpp"
#include "enemies/enemy_script.hpp"
#include "level/io_script.hpp"
#include "platform/audio.hpp"
#include "platform/physics2d.hpp"
#include "player/player_script.hpp"

namespace ht {

namespace {

bool alive(const Handle<EnemyScript>& enemy) {
    EnemyScript* e = enemy.get();
    return e && !e->dead;
}

}  // namespace

const FieldTable& SpawnDoorScript::fields() {
    static const FieldTable table = {
        HT_FIELD(SpawnDoorScript, enemyTemplate),
        HT_FIELD(SpawnDoorScript, ioInput),
        HT_FIELD(SpawnDoorScript, spawnOnTrigger),
        HT_FIELD(SpawnDoorScript, nrOfSpawns),
        HT_FIELD(SpawnDoorScript, enemyHealth),
        HT_FIELD(SpawnDoorScript, spawnDelay),
        HT_FIELD(SpawnDoorScript, spawnTimer),
        HT_FIELD(SpawnDoorScript, activated),
        HT_FIELD(SpawnDoorScript, activatedDoOnce),
        HT_FIELD(SpawnDoorScript, lastSpawnedEnemy),
        HT_FIELD(SpawnDoorScript, spawnTransitionValue),
        HT_FIELD(SpawnDoorScript, spawnedCount),
    };
    return table;
}

bool SpawnDoorScript::checkContent(const NodeFinder& /*findNode*/, std::string& field, std::string& problem) const {
    return nrOfSpawns <= 0 || TemplateFieldExists(enemyTemplate, "enemyTemplate", field, problem);
}

void SpawnDoorScript::onStart() {
    SceneNode& self = node();
    doorOpenAudio = self.getComponent<AudioSource>();
    theBoxCollider = self.getComponent<BoxCollider2D>();
    door = RequireChild(&self, "Door");
}

void SpawnDoorScript::onTriggerEnter(Collider2D& other) {
    // The first notification can come before the hub has bound the hero: he is known from his
    // creation on.
    SceneNode* hero = RootScript::thePlayer.get();
    if (!hero)
        if (PlayerScript* rider = PlayerScript::playerScriptInstance.get()) hero = &rider->node();
    if (!spawnOnTrigger || &other.node() != hero) return;
    activated = true;
    if (BoxCollider2D* area = theBoxCollider.get()) area->setEnabled(false);
}

// --- The frame --------------------------------------------------------------------------------------

void SpawnDoorScript::update() {
    if (!builtAhead) BuildEnemiesAhead();
    if (SignalOn(ioInput)) activated = true;
    if (activated && nrOfSpawns > 0) {
        if (!activatedDoOnce) {
            activatedDoOnce = true;
            LetEnemyOut();
        } else if (!alive(lastSpawnedEnemyScript)) {
            spawnTimer += RootScript::timescale;
            if (spawnTimer > spawnDelay) LetEnemyOut();
        }
    }
    StepOut();
}

void SpawnDoorScript::StepOut() {
    SceneNode* leaf = door.get();
    SceneNode* enemy = lastSpawnedEnemy.get();
    const Quat shut = Quat::identity();
    if (!enemy || !alive(lastSpawnedEnemyScript)) {
        if (leaf) leaf->setLocalRotation(Dampen::Damp(shut, leaf->localRotation(), 0.1f));
        return;
    }
    spawnTransitionValue += RootScript::timescale;
    // From behind the door to a unit in front of it, then held at that depth.
    const float doorZ = node().position().z;
    Vec3 pos = enemy->position();
    pos.z = mathf::lerp(doorZ + 1.5f, doorZ - 1, spawnTransitionValue / kStepOutFrames);
    enemy->setPosition(pos);
    if (spawnTransitionValue < kBlindFrames) lastSpawnedEnemyScript->isDoorSpawning = true;
    if (leaf) {
        if (spawnTransitionValue < kOpenFrames) leaf->setLocalRotation(Dampen::Damp(Quat::euler(0, -160, 0), leaf->localRotation(), 0.07f));
        else leaf->setLocalRotation(Dampen::Damp(shut, leaf->localRotation(), 0.1f));
    }
}

void SpawnDoorScript::BuildEnemiesAhead() {
    // In the first frame's steps, once the enemies placed in the level have started.
    builtAhead = true;
    Engine& engine = Engine::current();
    const int health = enemyHealth;
    readyEnemies.clear();
    readyNames.clear();
    for (int turn = spawnedCount + nrOfSpawns; turn > spawnedCount; --turn) {
        readyEnemies.push_back(engine.buildAhead(enemyTemplate, [health](SceneNode& enemy) {
            if (EnemyScript* brain = enemy.getComponent<EnemyScript>()) brain->health = health;
        }));
        // "SpawnDoor_1", "SpawnDoor_2": each enemy can be found by its door's name and its turn.
        readyNames.push_back(node().name() + "_" + std::to_string(turn));
    }
}

void SpawnDoorScript::LetEnemyOut() {
    Engine& engine = Engine::current();
    Random& random = engine.random();
    if (AudioSource* sound = doorOpenAudio.get()) {
        sound->pitch = random.range(0.6f, 0.8f);
        sound->volume = random.range(0.15f, 0.3f);
        sound->play();
    }
    const Vec3 at = node().position() + Vec3(0, 1, 1.5f);
    const Quat facing = Quat::euler(0, -90, 0);
    const bool ready = !readyEnemies.empty();
    SceneNode& enemy = ready ? engine.instantiate(std::move(readyEnemies.back()), at, facing) : engine.instantiate(enemyTemplate, at, facing);
    spawnedCount += 1;
    if (ready) {
        enemy.setName(std::move(readyNames.back()));
        readyEnemies.pop_back();
        readyNames.pop_back();
    } else {
        enemy.setName(node().name() + "_" + std::to_string(spawnedCount));
    }
    lastSpawnedEnemy = &enemy;
    lastSpawnedEnemyScript = enemy.getComponent<EnemyScript>();
    // Before the enemy's own start step, so that its health dots match.
    if (EnemyScript* brain = lastSpawnedEnemyScript.get()) brain->health = enemyHealth;
    spawnTimer = 0;
    spawnTransitionValue = 0;
    nrOfSpawns -= 1;
}

}  // namespace ht
