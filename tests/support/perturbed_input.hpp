#pragma once
// Recorded input played as a human would play it: a little late, or a little off target. The
// text is an input file's (platform/headless/input_script.hpp); comments and blank lines pass
// through as they are.

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace ht::testing {

/// The same input with every line's frame `frames` later (touches, keys, the mouse and time steps).
inline std::string lateBy(const std::string& text, long frames) {
    std::istringstream in(text);
    std::ostringstream out;
    std::string line;
    while (std::getline(in, line)) {
        long frame = 0;
        int used = 0;
        if (line.empty() || line[0] == '#' || std::sscanf(line.c_str(), "%ld%n", &frame, &used) != 1) {
            out << line << '\n';
            continue;
        }
        out << frame + frames << line.substr(static_cast<size_t>(used)) << '\n';
    }
    return out.str();
}

/// The same input with each gesture (a finger from its `began` to its `ended` or `cancelled`, or
/// the mouse from `held` to `up`) moved as a whole by `distance` viewport units, each in a direction
/// of its own drawn from `seed`. A drag keeps its shape; a tap lands a little off.
inline std::string gesturesMoved(const std::string& text, unsigned seed, float distance) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
    struct Gesture {
        std::string id;  // the finger's number, or "mouse"
        float dx, dy;
    };
    std::vector<Gesture> open;
    auto offsetOf = [&](const std::string& id) -> Gesture& {
        for (Gesture& g : open)
            if (g.id == id) return g;
        const float a = angle(random);
        open.push_back({id, distance * std::cos(a), distance * std::sin(a)});
        return open.back();
    };
    auto close = [&](const std::string& id) {
        for (size_t i = 0; i < open.size(); ++i)
            if (open[i].id == id) {
                open.erase(open.begin() + static_cast<long>(i));
                return;
            }
    };

    std::istringstream in(text);
    std::ostringstream out;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string frame, who, phase;
        float x = 0, y = 0;
        if (line.empty() || line[0] == '#' || !(fields >> frame >> who >> phase >> x >> y)) {
            out << line << '\n';
            continue;
        }
        const bool mouse = who == "mouse";
        const bool ends = mouse ? phase == "up" : (phase == "ended" || phase == "cancelled");
        const Gesture& g = offsetOf(who);
        char moved[160];
        std::snprintf(moved, sizeof moved, "%s %s %s %.5f %.5f", frame.c_str(), who.c_str(), phase.c_str(), x + g.dx,
                      y + g.dy);
        out << moved << '\n';
        if (ends) close(who);
    }
    return out.str();
}

}  // namespace ht::testing
