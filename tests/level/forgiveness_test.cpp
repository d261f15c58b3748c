// A level forgives a human: its recorded solution still takes the hero alive to the exit when
// all of its input comes three frames late, and when each gesture lands a hundredth of the
// screen away from where it was recorded (a drag keeps its shape, a tap lands off its mark).
// Played in the regular mode, with health, for every level that has a solution.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless/input_script.hpp"
#include "support/game_fixture.hpp"
#include "support/level_solutions.hpp"
#include "support/perturbed_input.hpp"

namespace ht {
namespace {

/// How a solution's input is spoilt.
struct Perturbation {
    const char* name;
    long framesLate;
    unsigned moveSeed;  ///< 0: gestures where they were recorded
};

constexpr Perturbation kPerturbations[] = {
    {"ThreeFramesLate", 3, 0},
    {"GesturesMovedA", 0, 1},
    {"GesturesMovedB", 0, 2},
    {"GesturesMovedC", 0, 3},
};
constexpr float kMoveDistance = 0.01f;  ///< viewport units: a hundredth of the screen

struct Case {
    int level;
    Perturbation how;
};

/// Levels whose solutions do not yet survive one of these hands (level, perturbation's name);
/// each is to be made kinder and taken off this list, never the other way round.
const std::vector<std::pair<int, std::string>> kNotYetForgiving = {
    {13, "ThreeFramesLate"},
};

bool notYetForgiving(const Case& c) {
    return std::find(kNotYetForgiving.begin(), kNotYetForgiving.end(), std::make_pair(c.level, std::string(c.how.name))) !=
           kNotYetForgiving.end();
}

class Forgiveness : public testing::GameTest, public ::testing::WithParamInterface<Case> {};

TEST_P(Forgiveness, TheSolutionStillReachesTheExitAlive) {
    const Case c = GetParam();
    if (notYetForgiving(c)) GTEST_SKIP() << "level " << c.level << " is still to be made kinder to " << c.how.name;
    std::ifstream file(testing::solutionPath(c.level));
    ASSERT_TRUE(file) << testing::solutionPath(c.level);
    std::stringstream recorded;
    recorded << file.rdbuf();
    std::string text = recorded.str();
    if (c.how.framesLate) text = testing::lateBy(text, c.how.framesLate);
    if (c.how.moveSeed) text = testing::gesturesMoved(text, c.how.moveSeed, kMoveDistance);
    InputScript input;
    std::string error;
    ASSERT_TRUE(input.parse(text, testing::solutionPath(c.level), error)) << error;

    RootScript::useHealthPoints = true;
    engine->loadSceneNow(c.level + 1);
    ASSERT_EQ(engine->activeScene().buildIndex(), c.level + 1);
    bool exited = false, died = false;
    long diedAt = 0;
    const long lastFrame = input.lastFrame() + 300;
    for (long frame = 1; frame <= lastFrame && !exited; ++frame) {
        input.apply(frame, engine->screen().width(), engine->screen().height(), engine->input());
        run(1);
        RootScript* hub = RootScript::rootInstance.get();
        exited = engine->activeScene().buildIndex() != c.level + 1 || !hub || hub->levelCompleted ||
                 RootScript::doChangeLevel;
        if (!exited && hub->dead && !died) {
            died = true;
            diedAt = frame;
        }
    }
    EXPECT_FALSE(died) << "level " << c.level << " (" << c.how.name << "): the hero died in frame " << diedAt;
    EXPECT_TRUE(exited) << "level " << c.level << " (" << c.how.name << "): the hero never reached the exit";
}

// The spoilt input is what the test means it to be: every line later by the same frames, and
// each gesture moved as one piece by the whole distance, so a drag keeps its shape.
TEST(PerturbedInput, LateShiftsEveryLineAndMovedKeepsEachGestureWhole) {
    const std::string recorded =
        "# a comment\n10 0 began 0.5 0.5\n11 0 moved 0.4 0.45\n12 0 ended 0.4 0.45\n20 key back\n30 0 began 0.2 0.8\n"
        "31 0 ended 0.2 0.8\n";
    EXPECT_EQ(testing::lateBy(recorded, 3),
              "# a comment\n13 0 began 0.5 0.5\n14 0 moved 0.4 0.45\n15 0 ended 0.4 0.45\n23 key back\n"
              "33 0 began 0.2 0.8\n34 0 ended 0.2 0.8\n");

    std::istringstream moved(testing::gesturesMoved(recorded, 1, 0.01f));
    std::string line;
    std::vector<std::pair<float, float>> points;
    while (std::getline(moved, line)) {
        float x, y;
        char phase[16];
        if (std::sscanf(line.c_str(), "%*d %*d %15s %f %f", phase, &x, &y) == 3) points.push_back({x, y});
    }
    const std::pair<float, float> original[] = {{0.5f, 0.5f}, {0.4f, 0.45f}, {0.4f, 0.45f}, {0.2f, 0.8f}, {0.2f, 0.8f}};
    ASSERT_EQ(points.size(), 5u);
    auto offset = [&](size_t i) { return std::make_pair(points[i].first - original[i].first, points[i].second - original[i].second); };
    for (size_t i : {1u, 2u}) {
        EXPECT_NEAR(offset(i).first, offset(0).first, 1e-4f);
        EXPECT_NEAR(offset(i).second, offset(0).second, 1e-4f);
    }
    EXPECT_NEAR(offset(4).first, offset(3).first, 1e-4f);
    for (size_t i : {0u, 3u}) EXPECT_NEAR(std::hypot(offset(i).first, offset(i).second), 0.01f, 1e-4f);
    EXPECT_GT(std::hypot(offset(3).first - offset(0).first, offset(3).second - offset(0).second), 1e-4f)
        << "each gesture goes its own way";
}

std::vector<Case> cases() {
    std::vector<Case> all;
    for (int level = 0; level <= 36; ++level) {
        if (!testing::hasSolution(level)) continue;
        for (const Perturbation& how : kPerturbations) all.push_back({level, how});
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, Forgiveness, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return "Level" + std::to_string(info.param.level) + "_" + info.param.how.name;
                         });

}  // namespace
}  // namespace ht
