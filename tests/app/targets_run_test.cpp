// A recorded tap on the targets range, played by the headless runner.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/root_script.hpp"
#include "platform/render.hpp"
#include "support/game_fixture.hpp"

namespace ht {
namespace {

// The range is loaded twice: once in this process to find a target's place on the screen, then in
// the real executable, which plays the tap from a file.
class TargetsRun : public testing::GameTest {
protected:
    /// Where a world point shows on the screen once the range has settled, in viewport units.
    Vec2 viewportOf(const char* nodePath) {
        // Both processes must load the same scene, or the computed point would not match what the
        // executable shows. The 45 frames come before frame 50, in which the recorded tap begins.
        engine->loadSceneFileNow(testing::fixturePath("targets.json"));
        run(45);
        Vec3 v = root().mainCamera->worldToViewportPoint(engine->find(nodePath)->position());
        return {v.x, v.y};
    }
    nlohmann::json play(const std::string& inputText, int frames) {
        std::string base = ::testing::TempDir() + "targets_" + std::to_string(getpid());
        // The unnamed stream is destroyed at the end of this statement, which closes the file
        // before the child process opens it.
        std::ofstream(base + ".txt") << inputText;
        std::string command = std::string(HT_HANGTIME_EXE) + " --headless --scene " +
                              testing::fixturePath("targets.json") + " --frames " + std::to_string(frames) +
                              " --input " + base + ".txt --report " + base + ".json --watch EnemyNear --watch Sensor";
        int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
        std::ifstream in(base + ".json");
        return nlohmann::json::parse(in);
    }
    // A type that is not found gives a null value. Looking up "hitsTaken" in it gives null again,
    // which equals neither 0 nor 1, so the expectation fails.
    static nlohmann::json component(const nlohmann::json& watched, const std::string& type) {
        for (const auto& c : watched["components"])
            if (c["type"] == type) return c;
        return {};
    }
};

TEST_F(TargetsRun, ARecordedTapOnATargetShootsIt) {
    Vec2 v = viewportOf("EnemyNear");
    std::ostringstream input;
    input << "50 0 began " << v.x << " " << v.y << "\n52 0 ended " << v.x << " " << v.y << "\n";
    nlohmann::json report = play(input.str(), 60);
    EXPECT_EQ(component(report["watch"]["EnemyNear"], "PracticeTargetScript")["hitsTaken"], 1);
    EXPECT_EQ(component(report["watch"]["Sensor"], "PracticeTargetScript")["hitsTaken"], 0);
    EXPECT_EQ(report["root"]["tap"], false) << "a tap lives for one frame";
}

TEST_F(TargetsRun, ATapBesideEveryTargetShootsNothing) {
    // The timing equals that of the hitting tap, so only the position can explain a different
    // count.
    std::string input = "50 0 began 0.5 0.9\n52 0 ended 0.5 0.9\n";
    nlohmann::json report = play(input, 60);
    EXPECT_EQ(component(report["watch"]["EnemyNear"], "PracticeTargetScript")["hitsTaken"], 0);
}

}  // namespace
}  // namespace ht
