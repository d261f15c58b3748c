#pragma once
// A level running in a fresh engine, for tests that play frames.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/game_components.hpp"
#include "core/root_script.hpp"
#include "frontend/credits_script.hpp"
#include "platform/engine.hpp"
#include "platform/render.hpp"
#include "platform/scene_file.hpp"

namespace ht::testing {

inline std::string rigPath() { return std::string(HT_TEST_DIR) + "/scenes/rig.json"; }
inline std::string fixturePath(const std::string& name) { return std::string(HT_TEST_DIR) + "/scenes/" + name; }

inline void registerGameOnce() {
    static bool done = false;
    if (!done) {
        registerGameComponents(ComponentRegistry::global());
        done = true;
    }
}

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerGameOnce();
        RootScript::ResetClassFields();
        CreditsScript::showCredits = false;
        engine = std::make_unique<Engine>();
    }
    void TearDown() override { engine.reset(); }

    void loadRig() { engine->loadSceneFileNow(rigPath()); }
    /// Runs frames of exactly 1/60 s.
    void run(int frames) {
        for (int i = 0; i < frames; ++i) engine->step(1.0f / 60.0f);
    }
    RootScript& root() { return *RootScript::rootInstance.get(); }
    /// A two-frame press and release with the finger over a world point, as a player's tap.
    void tapWorld(Vec3 world) {
        Vec3 screen = root().mainCamera->worldToScreenPoint(world);
        for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Ended}) {
            engine->input().clearFrame();
            engine->input().addTouch({0, phase, {screen.x, screen.y}});
            run(1);
        }
        engine->input().clearFrame();
    }

    std::unique_ptr<Engine> engine;
};

}  // namespace ht::testing
