/*
 * Checks the enemy list each frame and, once it holds no living enemy, counts down to a single
 * level change.
 */
#include "level/arena_cleared_script.hpp"

#include "core/root_script.hpp"
#include "enemies/enemy_script.hpp"

namespace ht {

const FieldTable& ArenaClearedScript::fields() {
    static const FieldTable table = {
        HT_FIELD(ArenaClearedScript, delayFrames),
        HT_FIELD(ArenaClearedScript, clearedTimer),
        HT_FIELD(ArenaClearedScript, completed),
    };
    return table;
}

void ArenaClearedScript::update() {
    RootScript* root = RootScript::rootInstance.get();
    if (completed || !root || root->dead || root->enemyList.empty()) return;
    // An entry whose enemy no longer exists counts as down; a living one added later pauses
    // clearedTimer without resetting it.
    for (const Handle<EnemyScript>& entry : root->enemyList)
        if (EnemyScript* enemy = entry.get(); enemy && !enemy->dead) return;
    clearedTimer += RootScript::timescale;
    if (clearedTimer < delayFrames) return;
    completed = true;
    Engine& engine = Engine::current();
    int next = engine.activeScene().buildIndex() + 1;
    // From the last of three scenes next is 3, so scene 0 loads.
    RootScript::LoadLevel(next > 0 && next < engine.sceneCountInBuild() ? next : 0);
    RootScript::completeLevel();
}

}  // namespace ht
