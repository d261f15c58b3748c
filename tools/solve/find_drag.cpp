// ht_find_drag: finds the drag that lands the hero (or clings him to a wall, hangs him on a
// rope or cable, or on something that carries him: a rail, a board, a table) nearest a chosen
// point, by playing the level: the recorded prefix, then a candidate drag, until he lands. A
// coarse grid over the drag range is refined round the best candidate. Prints the input lines
// to append to the solution.
//   ht_find_drag --scene N|FILE --target X,Y --at FRAME [--prefix FILE] [--frames F] [--seed S]
// FRAME is the frame the finger goes down (after the prefix); F the frames he may take to land
// (default 300). The lines go down at (0.5, 0.5), move in two steps and lift two frames later.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/game_components.hpp"
#include "core/root_script.hpp"
#include "platform/engine.hpp"
#include "platform/headless/input_script.hpp"
#include "platform/scene_file.hpp"
#include "player/player_script.hpp"
#include "solve_support.hpp"

namespace {

using namespace ht;

struct Settings {
    std::string scene, prefix;
    Vec2 target;
    long at = 0, frames = 300;
    std::uint64_t seed = 1;
};

struct Landing {
    bool landed = false;
    Vec2 position;
    long frame = 0;
};

std::string dragLines(long at, Vec2 drag) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "%ld 0 began 0.5 0.5\n%ld 0 moved %.4f %.4f\n%ld 0 moved %.4f %.4f\n%ld 0 ended %.4f %.4f\n", at, at + 1,
                  0.5 + drag.x * 0.5, 0.5 + drag.y * 0.5, at + 2, 0.5 + drag.x, 0.5 + drag.y, at + 4, 0.5 + drag.x, 0.5 + drag.y);
    return text;
}

/// Plays the prefix and the drag; where the hero first stands, clings to a wall, takes hold of a
/// rope or cable or is carried again after jumping (a solution may go on from any of them).
Landing play(const Settings& s, const std::string& prefixText, Vec2 drag) {
    EngineConfig config;
    config.seed = s.seed;
    Engine engine(config);
    solve::loadLevel(engine, s.scene);
    InputScript input;
    std::string error;
    if (!input.parse(prefixText + dragLines(s.at, drag), "input", error)) {
        std::fprintf(stderr, "ht_find_drag: %s\n", error.c_str());
        std::exit(2);
    }
    bool jumped = false;
    Landing result;
    for (long frame = 1; frame <= s.at + s.frames; ++frame) {
        input.apply(frame, engine.screen().width(), engine.screen().height(), engine.input());
        engine.step(1.0f / 60);
        PlayerScript* hero = PlayerScript::playerScriptInstance.get();
        if (!hero || frame <= s.at) continue;
        if (hero->jumping) jumped = true;
        Vec3 p = hero->node().position();
        result.position = {p.x, p.y};
        if (jumped && !hero->jumping && (hero->onGround || hero->wallSliding || hero->isSwinging || hero->isStickingToObject)) {
            result.landed = true;
            result.frame = frame;
            break;
        }
    }
    return result;
}

float miss(const Landing& l, Vec2 target) {
    float d = std::hypot(l.position.x - target.x, l.position.y - target.y);
    return l.landed ? d : d + 1000;  // a drag that never lands is worse than any that does
}

bool readOptions(int argc, char** argv, Settings& s) {
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string key = argv[i], value = argv[i + 1];
        if (key == "--scene") s.scene = value;
        else if (key == "--prefix") s.prefix = value;
        else if (key == "--at") s.at = std::atol(value.c_str());
        else if (key == "--frames") s.frames = std::atol(value.c_str());
        else if (key == "--seed") s.seed = std::strtoull(value.c_str(), nullptr, 10);
        else if (key == "--target" && std::sscanf(value.c_str(), "%f,%f", &s.target.x, &s.target.y) == 2) continue;
        else return false;
    }
    return !s.scene.empty() && s.at > 0 && s.frames > 0 && (argc % 2) == 1;
}

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    if (!readOptions(argc, argv, s)) {
        std::fprintf(stderr, "usage: ht_find_drag --scene N|FILE --target X,Y --at FRAME [--prefix FILE] [--frames F] [--seed S]\n");
        return 2;
    }
    std::string prefixText;
    if (!solve::readPrefix(s.prefix, prefixText)) {
        std::fprintf(stderr, "ht_find_drag: cannot read %s\n", s.prefix.c_str());
        return 2;
    }
    registerGameComponents(ComponentRegistry::global());
    try {
        // Drags reach 0.2 of the screen at most; beyond it they aim the same.
        const float range = 0.22f;
        Vec2 best;
        Landing bestLanding = play(s, prefixText, best);
        float step = range / 12;
        for (int round = 0; round < 5; ++round, step /= 3) {
            Vec2 centre = best;
            for (int ix = -12; ix <= 12; ++ix)
                for (int iy = -12; iy <= 12; ++iy) {
                    Vec2 drag(centre.x + ix * step, centre.y + iy * step);
                    if (std::fabs(drag.x) > range || std::fabs(drag.y) > range) continue;
                    Landing l = play(s, prefixText, drag);
                    if (miss(l, s.target) < miss(bestLanding, s.target)) {
                        best = drag;
                        bestLanding = l;
                    }
                }
        }
        std::printf("# lands at (%.2f, %.2f) in frame %ld, %.2f from the target%s\n%s", bestLanding.position.x,
                    bestLanding.position.y, bestLanding.frame, miss(bestLanding, s.target),
                    bestLanding.landed ? "" : " (never lands)", dragLines(s.at, best).c_str());
        return bestLanding.landed ? 0 : 1;
    } catch (const ContentError& e) {
        std::fprintf(stderr, "ht_find_drag: %s\n", e.what());
        return 2;
    }
}
