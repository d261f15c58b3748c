#pragma once
// A test scene running in a fresh engine, with its nodes and components found by path and the
// hero placed by hand.

#include <gtest/gtest.h>

#include <string>

#include "player/player_script.hpp"
#include "support/game_fixture.hpp"

namespace ht::testing {

class SceneTest : public GameTest {
protected:
    /// Loads a scene of tests/scenes and runs past the first frames, in which the level settles
    /// and the hero takes no taps yet.
    void loadScene(const std::string& path) {
        engine->loadSceneFileNow(path);
        run(40);
    }
    SceneNode& at(const std::string& path) {
        SceneNode* n = engine->find(path);
        EXPECT_NE(n, nullptr) << path;
        return *n;
    }
    template <class T>
    T& get(const std::string& path) {
        T* c = at(path).getComponent<T>();
        EXPECT_NE(c, nullptr) << path << " has no " << T::kTypeName;
        return *c;
    }
    PlayerScript& hero() { return *PlayerScript::playerScriptInstance.get(); }
    /// Puts the hero standing on the floor (or a surface at floorY) at x, and lets him settle there.
    void placeHero(float x, float floorY = 0) {
        hero().node().setPosition({x, floorY + 0.76f, 0});
        run(3);
    }
};

}  // namespace ht::testing
