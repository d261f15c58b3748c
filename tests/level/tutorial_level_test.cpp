// The tutorial level (build index 1) played by the headless runner from its recorded solution:
// the introduction, every lesson, the crate and the gunman, the exit with the hero unharmed.
#include <gtest/gtest.h>

#include "support/headless_report.hpp"

namespace {

using ht::testing::logged;
using ht::testing::component;

TEST(TutorialLevel, TheRecordedSolutionCompletesItWithTheHeroAlive) {
    nlohmann::json report = ht::testing::runHeadlessReport(
        "--scene 1 --frames 1500 --input " + std::string(HT_TEST_DIR) + "/../content/solutions/level_00.txt" +
            " --watch Crate --watch Gunman --watch Player --watch TutorialCanvas/JumpTutorial",
        "tutorial_level");
    EXPECT_EQ(report["scene"], "Tutorial");
    EXPECT_EQ(report["buildIndex"].get<int>(), 1);
    EXPECT_TRUE(component(report, "Crate", "CrateScript")["dead"].get<bool>()) << "the tunnel's crate was shot";
    EXPECT_TRUE(component(report, "Gunman", "EnemyScript")["dead"].get<bool>());
    EXPECT_EQ(report["kills"].get<int>(), 1);
    EXPECT_FALSE(report["dead"].get<bool>());
    EXPECT_FLOAT_EQ(report["health"].get<float>(), 3) << "unharmed";
    // A story level is never rated: its exit goes straight on, without the level-complete screen.
    EXPECT_TRUE(logged(report, "Do Change Level"));
    EXPECT_FALSE(report["levelCompleted"].get<bool>());
    EXPECT_EQ(report["rating"].get<int>(), 0);
    EXPECT_FALSE(report["watch"]["TutorialCanvas/JumpTutorial"]["activeSelf"].get<bool>())
        << "the tutorial ended on the roof and its overlay faded away";
    EXPECT_GT(report["watch"]["Player"]["position"][0].get<float>(), 44);
}

}  // namespace
