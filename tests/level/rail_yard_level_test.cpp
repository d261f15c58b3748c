// Level 11, the rail yard (build index 12), played from its recorded solution: every speech of
// the companion is shown, and the way through uses each of the yard's machines: the cart shoved
// by shots up to the embankment, the lift whose counterweight raises the gate, the yard lift up
// to the roof. Stepping off the lift too soon shuts the gate but strands nobody.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "hud/speechbubble.hpp"
#include "level/weighted_platform_door_script.hpp"
#include "platform/headless/input_script.hpp"
#include "player/player_script.hpp"
#include "support/game_fixture.hpp"

namespace ht {
namespace {

constexpr int kBuildIndex = 12;

class RailYardLevel : public testing::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(readInput(std::string(HT_TEST_DIR) + "/../content/solutions/level_11.txt"));
        RootScript::useHealthPoints = true;
        engine->loadSceneNow(kBuildIndex);
    }
    void readInput(const std::string& path) {
        input = InputScript();
        std::ifstream in(path);
        ASSERT_TRUE(in) << path;
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        ASSERT_TRUE(input.parse(text.str(), path, error)) << error;
    }
    /// Plays the solution while the level is the active scene, calling watch after each frame.
    template <class Watch>
    void play(Watch watch) {
        for (long frame = 1; frame <= input.lastFrame() + 300 && engine->activeScene().buildIndex() == kBuildIndex;
             ++frame) {
            input.apply(frame, engine->screen().width(), engine->screen().height(), engine->input());
            run(1);
            if (engine->activeScene().buildIndex() == kBuildIndex) watch();
        }
    }
    InputScript input;
};

TEST_F(RailYardLevel, TheSolutionHearsEverySpeechOfTheCompanion) {
    std::set<std::string> shown;
    play([&] {
        Speechbubble* bubble = Speechbubble::instance.get();
        if (bubble && bubble->active && bubble->curText >= 0 && bubble->curText < int(bubble->textArray.size()))
            shown.insert(bubble->textArray[bubble->curText]);
    });
    const Localisation& loc = engine->localisation();
    for (const char* term : {"lvl11Intro_0", "lvl11Intro_1", "lvl11HeroReply_0", "lvl11Cart_0", "lvl11Cart_1",
                             "lvl11Lift_0", "lvl11Lift_1", "lvl11Carrier_0", "story11_0"}) {
        ASSERT_TRUE(loc.hasTerm(term)) << term;
        EXPECT_TRUE(shown.count(loc.term(term))) << term << " was never shown";
    }
    EXPECT_EQ(engine->activeScene().buildIndex(), kBuildIndex + 1);
}

TEST_F(RailYardLevel, TheWayThroughUsesTheCartTheCounterweightGateAndTheYardLift) {
    SceneNode& cart = *engine->find("Cart");
    SceneNode& gate = *engine->find("Gate");
    SceneNode& yardLift = *engine->find("YardLift");
    const float cartStart = cart.position().x;
    const float gateStart = gate.getComponent<WeightedPlatformDoorScript>()->startPos.y;
    float cartAtTheWall = cartStart, gateRaised = 0, headAboveGateBottom = 99, rodeTheYardLiftTo = 0;
    bool passedTheGate = false;
    play([&] {
        PlayerScript& hero = *PlayerScript::playerScriptInstance.get();
        Vec3 at = hero.node().position();
        cartAtTheWall = std::max(cartAtTheWall, cart.position().x);
        gateRaised = std::max(gateRaised, gate.position().y - gateStart);
        // Passing the gate, the hero's head is below its bottom edge: it was held open for him.
        if (!passedTheGate && at.x > gate.position().x) {
            passedTheGate = true;
            headAboveGateBottom = at.y + hero.playerSize.y - gate.position().y;
        }
        if (hero.groundTransform.get() == &yardLift) rodeTheYardLiftTo = std::max(rodeTheYardLiftTo, at.y);
    });
    EXPECT_GT(cartAtTheWall - cartStart, 4) << "the cart was shot along its rail up to the embankment";
    EXPECT_GT(gateRaised, 4.5f) << "the sinking lift raised its gate";
    EXPECT_TRUE(passedTheGate);
    EXPECT_LT(headAboveGateBottom, 0) << "the hero went under the raised gate";
    EXPECT_GT(rodeTheYardLiftTo, 6.5f) << "the yard lift carried the hero up to the roof";
    EXPECT_EQ(engine->activeScene().buildIndex(), kBuildIndex + 1) << "and on through the exit";
}

TEST_F(RailYardLevel, AHeroWhoStepsOffTheLiftTooSoonClimbsBackOntoItFromTheSleepers) {
    ASSERT_NO_FATAL_FAILURE(readInput(std::string(HT_TEST_DIR) + "/inputs/level11_back_onto_the_lift.txt"));
    SceneNode& lift = *engine->find("Lift");
    SceneNode& gate = *engine->find("Gate");
    const float gateStart = gate.getComponent<WeightedPlatformDoorScript>()->startPos.y;
    bool gateShutAgain = false;
    play([&] {
        PlayerScript& hero = *PlayerScript::playerScriptInstance.get();
        if (hero.groundTransform.get() == engine->find("Sleepers")) gateShutAgain = gate.position().y <= gateStart;
    });
    EXPECT_TRUE(gateShutAgain) << "off the lift, its gate dropped shut";
    PlayerScript& hero = *PlayerScript::playerScriptInstance.get();
    EXPECT_EQ(hero.groundTransform.get(), &lift) << "back on the lift";
    EXPECT_GT(gate.position().y, gateStart) << "which raises the gate again";
    EXPECT_FALSE(root().dead);
}

}  // namespace
}  // namespace ht
