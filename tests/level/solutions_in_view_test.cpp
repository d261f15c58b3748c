// A recorded solution is one a player can follow on a 16:9 screen: in every frame of play the
// hero stays inside the middle 90 % of the screen, and every tap (a touch that goes down and up
// without moving: a shot) lands inside the middle 90 % too, where a thumb reaches and the target
// is not half cut off by the screen's edge. Every level with a solution file is checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "camera/cutscene_camera_script.hpp"
#include "level/io_script.hpp"
#include "player/player_script.hpp"
#include "support/game_fixture.hpp"
#include "support/level_solutions.hpp"

namespace ht {
namespace {

/// The band along each edge of the screen (viewport units) the hero and the taps keep out of.
constexpr float kEdgeBand = 0.05f;

bool insideMiddle(float x, float y) {
    return x >= kEdgeBand && x <= 1 - kEdgeBand && y >= kEdgeBand && y <= 1 - kEdgeBand;
}

/// A touch of a solution that went down and up in one place: a tap.
struct Tap {
    long frame;
    float x, y;
};

/// The taps of a solution file (its touch lines; a finger that moved between began and ended
/// was a drag).
std::vector<Tap> tapsOf(const std::string& path) {
    std::vector<Tap> taps;
    std::ifstream in(path);
    std::string line;
    bool down = false, moved = false;
    Tap began{};
    while (std::getline(in, line)) {
        std::istringstream fields(line.substr(0, line.find('#')));
        long frame;
        std::string finger, phase;
        float x, y;
        if (!(fields >> frame >> finger >> phase >> x >> y) || finger == "mouse") continue;
        if (phase == "began") {
            down = true;
            moved = false;
            began = {frame, x, y};
        } else if (phase == "moved" && (x != began.x || y != began.y)) {
            moved = true;
        } else if ((phase == "ended" || phase == "cancelled") && down) {
            if (!moved) taps.push_back(began);
            down = false;
        }
    }
    return taps;
}

/// Levels whose camera or solution does not yet keep to this; each is to be mended and taken
/// off the list, never the other way round.
const std::vector<int> kNotYetInView = {};

/// Frames a camera may take to come back to the hero after a cut-scene showed something else.
constexpr long kCameraComesBackFrames = 45;

class SolutionsInView : public testing::GameTest, public ::testing::WithParamInterface<int> {
protected:
    /// A cut-scene camera shows something else on purpose (the gate a switch opened far
    /// ahead): the hero is off the screen then because the level means him to be.
    bool cutsceneHoldsTheCamera() {
        cutscenes.clear();
        for (int i = 0; i < engine->activeScene().rootCount(); ++i)
            engine->activeScene().root(i)->getComponentsInChildren(cutscenes);
        for (const CutsceneCameraScript* c : cutscenes) {
            const IOScript* activation = c->optionalActivationInput.get();
            if (c->isActiveAndEnabled() && (!activation || activation->activated)) return true;
        }
        return false;
    }
    std::vector<CutsceneCameraScript*> cutscenes;
};

TEST_P(SolutionsInView, TheHeroAndEveryTapStayInsideTheMiddleOfTheScreen) {
    const int level = GetParam();
    if (std::find(kNotYetInView.begin(), kNotYetInView.end(), level) != kNotYetInView.end())
        GTEST_SKIP() << "level " << level << " is still to be mended";
    InputScript input;
    std::string error;
    ASSERT_TRUE(testing::readSolution(level, input, error)) << error;
    ASSERT_EQ(engine->screen().width() * 9, engine->screen().height() * 16) << "a 16:9 screen";

    for (const Tap& tap : tapsOf(testing::solutionPath(level)))
        EXPECT_TRUE(insideMiddle(tap.x, tap.y)) << "level " << level << ": the tap in frame " << tap.frame << " at ("
                                                << tap.x << ", " << tap.y << ") is at the screen's edge";

    RootScript::useHealthPoints = true;
    engine->loadSceneNow(level + 1);
    // Stretches of frames in which the hero was outside, reported once each.
    long outsideSince = 0;
    long lastFrameOfPlay = 0;
    long lastCutsceneFrame = 0;
    Vec3 firstOutside;
    auto reportStretch = [&](long until) {
        if (outsideSince)
            ADD_FAILURE() << "level " << level << ": the hero is at the screen's edge in frames " << outsideSince << " to "
                          << until << " (first at " << firstOutside.x << ", " << firstOutside.y << ")";
        outsideSince = 0;
    };
    for (long frame = 1; frame <= input.lastFrame() + 300 && engine->activeScene().buildIndex() == level + 1; ++frame) {
        input.apply(frame, engine->screen().width(), engine->screen().height(), engine->input());
        run(1);
        RootScript* hub = RootScript::rootInstance.get();
        PlayerScript* hero = PlayerScript::playerScriptInstance.get();
        if (engine->activeScene().buildIndex() != level + 1 || !hub || !hero || !hub->mainCamera) break;
        if (hub->levelCompleted || RootScript::doChangeLevel || hub->dead) break;
        lastFrameOfPlay = frame;
        Vec3 view = hub->mainCamera->worldToViewportPoint(hero->node().position());
        if (cutsceneHoldsTheCamera()) lastCutsceneFrame = frame;
        // After a cut-scene the camera takes a moment to come back to the hero.
        const bool cameraComingBack = lastCutsceneFrame > 0 && frame - lastCutsceneFrame <= kCameraComesBackFrames;
        if (insideMiddle(view.x, view.y) || cameraComingBack) {
            reportStretch(frame - 1);
        } else if (!outsideSince) {
            outsideSince = frame;
            firstOutside = view;
        }
    }
    reportStretch(lastFrameOfPlay);
}

INSTANTIATE_TEST_SUITE_P(Levels, SolutionsInView, ::testing::ValuesIn(testing::levelsWithSolutions(0)),
                         [](const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace ht
