#pragma once
// The arena: the hero on a floor between walls, a patrolling gunman to his right, one on a
// ledge further right and one behind cover on his left.

#include <gtest/gtest.h>

#include <string>

#include "core/root_script.hpp"
#include "core/tap_script.hpp"
#include "enemies/enemy_script.hpp"
#include "platform/render.hpp"
#include "player/player_script.hpp"
#include "support/game_fixture.hpp"

namespace ht::testing {

class ArenaTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine->loadSceneFileNow(fixturePath("arena.json"));
    }
    EnemyScript& enemy(const char* name) { return *engine->find(name)->getComponent<EnemyScript>(); }
    PlayerScript& hero() { return *PlayerScript::playerScriptInstance.get(); }
    /// A friendly bullet from just above the enemy straight down into it.
    void shoot(EnemyScript& e) {
        Vec3 at = e.node().position();
        root().FireBullet(at + Vec3(0, 1.5f, 0), at, 1, true, false);
    }
};

}  // namespace ht::testing
