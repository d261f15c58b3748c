#pragma once
// The hero in the rig (a long floor with its top at y = 0 and walls at x = ±12), with level
// pieces added in code and aimed moves made through real touches.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/root_script.hpp"
#include "platform/physics2d.hpp"
#include "platform/render.hpp"
#include "player/player_script.hpp"
#include "support/game_fixture.hpp"

namespace ht::testing {

class HeroTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine->loadSceneFileNow(scenePath());
        run(40);  // past the fade and the 30 frames without taps after start
    }
    /// The scene the hero plays in.
    virtual std::string scenePath() const { return rigPath(); }
    PlayerScript& hero() { return *PlayerScript::playerScriptInstance.get(); }
    Vec3 heroPos() { return hero().node().position(); }

    /// A solid block spanning x0..x1 and y0..y1 on a layer.
    SceneNode& block(const char* name, float x0, float x1, float y0, float y1, int layer = 8) {
        SceneNode& n = engine->createNode(name);
        n.setPosition({(x0 + x1) / 2, (y0 + y1) / 2, 0});
        n.setLocalScale({x1 - x0, y1 - y0, 1});
        n.setLayer(layer);
        n.addComponent<BoxCollider2D>();
        return n;
    }
    /// Puts the hero somewhere and lets him settle there.
    void placeHero(Vec3 pos, int settleFrames = 20) {
        hero().node().setPosition(pos);
        hero().speed = {};
        run(settleFrames);
    }

    /// One frame with the main finger at a viewport point (or no finger).
    void touch(TouchPhase phase, Vec2 viewport) {
        engine->input().clearFrame();
        engine->input().addTouch({0, phase, {viewport.x * 1280, viewport.y * 720}});
        run(1);
    }
    void noTouch() {
        engine->input().clearFrame();
        run(1);
    }
    /// Holds a drag that makes gameplayDrag equal aim (small aims: the finger moves aim / 1.35
    /// from its start; invertDrag off), for holdFrames frames, without releasing.
    void holdAim(Vec2 aim, int holdFrames = 3) {
        RootScript::invertDrag = false;
        Vec2 start{0.5f, 0.5f};
        Vec2 finger = start + aim / 1.35f;
        touch(TouchPhase::Began, start);
        // Short drags count only once the threshold has shrunk to them.
        for (int i = 0; i < 25 && !RootScript::isDraging; ++i) touch(TouchPhase::Moved, finger);
        for (int i = 0; i < holdFrames; ++i) touch(TouchPhase::Moved, finger);
        lastFinger = finger;
    }
    void release() { touch(TouchPhase::Ended, lastFinger); }
    void aimAndRelease(Vec2 aim) {
        holdAim(aim);
        release();
    }
    /// Runs until the flight ends (at most maxFrames); the frame it ends in has run.
    int flyToTheEnd(int maxFrames = 400, const std::function<void()>& eachFrame = {}) {
        for (int i = 0; i < maxFrames; ++i) {
            if (!hero().jumping) return i;
            noTouch();
            if (eachFrame) eachFrame();
        }
        return maxFrames;
    }
    int visibleDots() {
        int n = 0;
        for (auto& dot : hero().aimDots)
            if (dot->position().z != -99) ++n;
        return n;
    }

    Vec2 lastFinger{0.5f, 0.5f};
};

}  // namespace ht::testing
