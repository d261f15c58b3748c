#pragma once
// The puzzle scene (tests/scenes/signals.json) running in a fresh engine: a crate stack, a
// canister beside a gunman, a switch with its delay and timer, a sliding door, a jump pad, a
// swing door and the exit, with a dispenser and a big crate on the left.

#include <gtest/gtest.h>

#include <string>

#include "core/root_script.hpp"
#include "core/tap_script.hpp"
#include "level/io_script.hpp"
#include "platform/render.hpp"
#include "player/player_script.hpp"
#include "support/game_fixture.hpp"

namespace ht::testing {

class SignalsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load(fixturePath("signals.json"));
    }
    void load(const std::string& path) {
        engine->loadSceneFileNow(path);
        // Past the first frames, in which the level settles and the hero takes no taps yet.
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
    bool signal(const std::string& path) { return get<IOScript>(path).activated; }
    PlayerScript& hero() { return *PlayerScript::playerScriptInstance.get(); }
    /// Puts the hero standing on the floor (or a ledge) at x, and lets him settle there.
    void placeHero(float x, float floorY = 0) {
        hero().node().setPosition({x, floorY + 0.76f, 0});
        run(3);
    }
    /// A fight would slow time to a fifth; most tests count frames at full speed.
    void removeGunman() { engine->destroyImmediate(at("Gunman")); }
    /// count friendly bullets striking the node's target in this frame, as pellets would.
    void hit(const std::string& path, int count = 1) {
        TapScript& target = get<TapScript>(path);
        Vec3 aim = target.AimPoint();
        for (int i = 0; i < count; ++i) root().FireBullet(aim + Vec3(0, 2, 0), aim, 1, true, false, &target);
    }
};

}  // namespace ht::testing
