// A catch forgives the length of the drag: where a solution jumps onto a cable or a rope, the
// same jump made a good deal shorter or longer (every hundredth from 85 % to 115 % of the
// recorded drag) still ends with the hero hanging from it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/headless/input_script.hpp"
#include "player/player_script.hpp"
#include "support/game_fixture.hpp"
#include "support/level_solutions.hpp"

namespace ht {
namespace {

/// A jump of a level's solution onto a device to hang from.
struct Catch {
    const char* name;
    int level;
    long dragFrame;   ///< the frame of the drag's `began` line
    long hangingBy;   ///< the hero hangs from the device in this frame
};

const Catch kCatches[] = {
    {"Level5FirstRope", 5, 118, 177},
    {"Level5LastRope", 5, 766, 830},
    {"Level6FirstCable", 6, 127, 168},
    {"Level6CableFromTheConveyor", 6, 454, 500},
    {"Level6CableFromTheShed", 6, 1033, 1077},
    {"Level10RopeOverThePit", 10, 169, 233},
    {"Level10CableFromTheRoofRail", 10, 775, 870},
    {"Level32CableFromTheRail", 32, 1178, 1270},
};

/// The solution with the touch lines of the gesture that begins in `frame` moved towards (or
/// away from) where it began, to `factor` of their distance.
std::string dragScaled(const std::string& text, long frame, float factor) {
    std::istringstream in(text);
    std::ostringstream out;
    std::string line;
    bool inGesture = false;
    float startX = 0, startY = 0;
    while (std::getline(in, line)) {
        long f;
        int finger;
        char phase[16];
        float x, y;
        if (std::sscanf(line.c_str(), "%ld %d %15s %f %f", &f, &finger, phase, &x, &y) == 5) {
            const std::string p = phase;
            if (f == frame && p == "began") {
                inGesture = true;
                startX = x;
                startY = y;
            }
            if (inGesture) {
                char scaled[96];
                std::snprintf(scaled, sizeof scaled, "%ld %d %s %.4f %.4f", f, finger, phase, startX + (x - startX) * factor,
                              startY + (y - startY) * factor);
                line = scaled;
                if (p == "ended" || p == "cancelled") inGesture = false;
            }
        }
        out << line << '\n';
    }
    return out.str();
}

class CatchRange : public testing::GameTest, public ::testing::WithParamInterface<Catch> {};

TEST_P(CatchRange, ShorterAndLongerDragsStillCatch) {
    const Catch c = GetParam();
    std::ifstream file(testing::solutionPath(c.level));
    ASSERT_TRUE(file);
    std::stringstream recorded;
    recorded << file.rdbuf();
    for (int percent = 85; percent <= 115; ++percent) {
        SCOPED_TRACE("the drag at " + std::to_string(percent) + " %");
        InputScript input;
        std::string error;
        ASSERT_TRUE(input.parse(dragScaled(recorded.str(), c.dragFrame, percent / 100.0f), "scaled", error)) << error;
        RootScript::ResetClassFields();
        RootScript::useHealthPoints = true;
        engine->loadSceneNow(c.level + 1);
        for (long frame = 1; frame <= c.hangingBy; ++frame) {
            input.apply(frame, engine->screen().width(), engine->screen().height(), engine->input());
            run(1);
        }
        PlayerScript* hero = PlayerScript::playerScriptInstance.get();
        ASSERT_NE(hero, nullptr);
        EXPECT_TRUE(hero->isSwinging) << "the hero is at " << hero->node().position().x << ", " << hero->node().position().y;
    }
}

INSTANTIATE_TEST_SUITE_P(Solutions, CatchRange, ::testing::ValuesIn(kCatches),
                         [](const ::testing::TestParamInfo<Catch>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ht
