// ht_probe: plays a level with a solution's prefix and tells what a solution writer needs to
// know at a chosen frame: where the hero is and in which state, and where on the screen every
// shootable thing stands (in input-file viewport units), with the tap lines that shoot it.
//   ht_probe --scene N|FILE --at FRAME [--prefix FILE] [--every K] [--what X,Y] [--seed S]
// With --every K a line about the hero is printed every K frames up to FRAME as well; with
// --what X,Y the colliders at that point at FRAME (what stops the hero where nothing shows).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/game_components.hpp"
#include "core/root_script.hpp"
#include "core/tap_script.hpp"
#include "enemies/enemy_script.hpp"
#include "platform/engine.hpp"
#include "platform/headless/input_script.hpp"
#include "platform/physics2d.hpp"
#include "platform/render.hpp"
#include "platform/scene_file.hpp"
#include "player/player_script.hpp"
#include "solve_support.hpp"

namespace {

using namespace ht;

struct Settings {
    std::string scene, prefix;
    long at = 0, every = 0;
    bool what = false;
    Vec2 whatPoint;
    // The same default as in ht_find_drag, so both tools start the engine alike unless told
    // otherwise.
    std::uint64_t seed = 1;
};

// Reads flag and value in pairs. An unknown flag, or a --what that is not two numbers with a comma
// between, fails at once. Text that is no number makes atol give 0, which the last check rejects
// for --at but which simply turns --every off.
bool readOptions(int argc, char** argv, Settings& s) {
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string key = argv[i], value = argv[i + 1];
        if (key == "--scene") s.scene = value;
        else if (key == "--prefix") s.prefix = value;
        else if (key == "--at") s.at = std::atol(value.c_str());
        else if (key == "--every") s.every = std::atol(value.c_str());
        else if (key == "--seed") s.seed = std::strtoull(value.c_str(), nullptr, 10);
        else if (key == "--what" && std::sscanf(value.c_str(), "%f,%f", &s.whatPoint.x, &s.whatPoint.y) == 2) s.what = true;
        else return false;
    }
    // The program name plus whole pairs makes argc odd. With "--at 90 --every" it is 4: the loop
    // stops before the lone flag, and only this test catches it.
    return !s.scene.empty() && s.at > 0 && s.every >= 0 && (argc % 2) == 1;
}

// Walks the tree depth first, parents before children. An inactive node ends its whole branch, so
// hidden targets are not listed. The cast also accepts classes derived from TapScript. The
// pointers still belong to the scene's nodes, so use them before the engine steps again.
void collectTargets(SceneNode& node, std::vector<TapScript*>& out) {
    if (!node.activeInHierarchy()) return;
    for (int i = 0; i < node.componentCount(); ++i)
        if (auto* tap = dynamic_cast<TapScript*>(node.component(i))) out.push_back(tap);
    for (int i = 0; i < node.childCount(); ++i) collectTargets(*node.child(i), out);
}

// Several flags can be set at once and the first match wins, so the order is part of the result: a
// hero who jumps while skateboarding reads "skateboarding", and "falling" is what remains when no
// flag is set.
const char* heroState(const PlayerScript& hero) {
    if (hero.isSwinging) return "hanging";
    if (hero.isRailGrinding) return "grinding";
    if (hero.isSkateboarding) return "skateboarding";
    if (hero.isStickingToObject) return "carried";
    if (hero.jumping) return "jumping";
    if (hero.wallSliding) return "on a wall";
    if (hero.onGround) return "on the ground";
    return "falling";
}

// Needs the RootScript as well as the hero, because health, score and the end-of-level flags come
// from there. If either is missing it prints "no hero" and the run goes on.
void printHero(long frame) {
    PlayerScript* hero = PlayerScript::playerScriptInstance.get();
    RootScript* root = RootScript::rootInstance.get();
    if (!hero || !root) {
        std::printf("frame %ld: no hero\n", frame);
        return;
    }
    Vec3 p = hero->node().position();
    std::printf("frame %ld: hero at (%.2f, %.2f) %s, health %.0f, score %.0f%s%s\n", frame, p.x, p.y, heroState(*hero),
                RootScript::health, root->score, root->dead ? ", DEAD" : "", root->levelCompleted ? ", level completed" : "");
}

void printTargets(Engine& engine, long frame) {
    RootScript* root = RootScript::rootInstance.get();
    if (!root || !root->mainCamera) return;
    std::vector<TapScript*> targets;
    Scene& scene = engine.activeScene();
    for (int i = 0; i < scene.rootCount(); ++i) collectTargets(*scene.root(i), targets);
    for (TapScript* tap : targets) {
        SceneNode& node = tap->node();
        // The point to tap is the node's position shifted by the script's own offset, not the bare
        // origin; the offset leaves z alone.
        Vec3 world = node.position() + Vec3(tap->posOffset.x, tap->posOffset.y, 0);
        Vec3 view = root->mainCamera->worldToViewportPoint(world);
        std::string about;
        if (auto* enemy = node.getComponent<EnemyScript>()) {
            about = enemy->dead ? " dead" : " health " + std::to_string(enemy->health);
            if (enemy->engagedWithPlayer) about += " engaged";
        }
        // The bounds are strict: a point exactly on the screen's edge counts as off screen and
        // gets no tap line.
        bool onScreen = view.x > 0 && view.x < 1 && view.y > 0 && view.y < 1;
        std::printf("  %-28s (%.2f, %.2f) on screen (%.4f, %.4f)%s%s\n", node.path().c_str(), world.x, world.y, view.x, view.y,
                    onScreen ? "" : " OFF SCREEN", about.c_str());
        // The positions are those after this frame's step, so the earliest usable input is the
        // next frame: with --at 120 the finger goes down in 121 and lifts in 122. The slash stands
        // between two separate input lines.
        if (onScreen)
            std::printf("      tap: %ld 0 began %.4f %.4f / %ld 0 ended %.4f %.4f\n", frame + 1, view.x, view.y, frame + 2, view.x,
                        view.y);
    }
}

// Takes a point in world units, like the hero's printed position, and asks for every layer.
// Triggers are listed too, but marked so they can be told from solid colliders.
void printCollidersAt(Engine& engine, Vec2 point) {
    std::vector<Collider2D*> found;
    engine.physics2d().overlapPointAll(point, LayerSet::all(), found);
    std::printf("colliders at (%.2f, %.2f):%s\n", point.x, point.y, found.empty() ? " none" : "");
    for (Collider2D* collider : found)
        std::printf("  %s (layer %d%s)\n", collider->node().path().c_str(), collider->node().layer(),
                    collider->isTrigger ? ", trigger" : "");
}

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    if (!readOptions(argc, argv, s)) {
        std::fprintf(stderr, "usage: ht_probe --scene N|FILE --at FRAME [--prefix FILE] [--every K] [--seed S]\n");
        return 2;
    }
    std::string prefixText;
    // Without --prefix this succeeds with empty text, and the level plays with no input.
    if (!solve::readPrefix(s.prefix, prefixText)) {
        std::fprintf(stderr, "ht_probe: cannot read %s\n", s.prefix.c_str());
        return 2;
    }
    registerGameComponents(ComponentRegistry::global());
    try {
        EngineConfig config;
        config.seed = s.seed;
        Engine engine(config);
        solve::loadLevel(engine, s.scene);
        InputScript input;
        std::string error;
        if (!input.parse(prefixText, "input", error)) {
            std::fprintf(stderr, "ht_probe: %s\n", error.c_str());
            return 2;
        }
        // Frames count from 1, and a frame's input is applied before its step, as in ht_find_drag,
        // so frame numbers carry over between the tools. The step is fixed at 1/60 second: --at
        // 300 shows the level after five seconds.
        for (long frame = 1; frame <= s.at; ++frame) {
            input.apply(frame, engine.screen().width(), engine.screen().height(), engine.input());
            engine.step(1.0f / 60);
            // The last frame is left to the printHero call below, so it is not printed twice:
            // --every 30 --at 90 gives 30, 60 and then 90. Testing every first avoids a remainder
            // by zero.
            if (s.every > 0 && frame % s.every == 0 && frame != s.at) printHero(frame);
        }
        printHero(s.at);
        printTargets(engine, s.at);
        if (s.what) printCollidersAt(engine, s.whatPoint);
        // A missing or dead hero still gives 0; 2 is kept for bad options, unreadable or malformed
        // input and content errors.
        return 0;
    } catch (const ContentError& e) {
        std::fprintf(stderr, "ht_probe: %s\n", e.what());
        return 2;
    }
}
