// The signal network in the puzzle scene: the switch, the gate, the doors, the trigger zone,
// the jump pad, the level actions, the hide-on-play marker and the exit door in both modes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "enemies/enemy_script.hpp"
#include "frontend/credits_script.hpp"
#include "frontend/saved_progress.hpp"
#include "level/button_script.hpp"
#include "level/crate_script.hpp"
#include "level/custom_function_script.hpp"
#include "level/door_script.hpp"
#include "level/exit_door_script.hpp"
#include "level/force_jump_script.hpp"
#include "level/io_door_script.hpp"
#include "level/io_logic_script.hpp"
#include "level/signals_fixture.hpp"
#include "platform/physics2d.hpp"
#include "platform/storage.hpp"

namespace ht {
namespace {

using testing::SignalsTest;

// Compares whole lines, so a longer line that merely contains the text does not count.
bool logHas(Engine& engine, const std::string& line) {
    for (const std::string& l : engine.log().lines())
        if (l == line) return true;
    return false;
}

// Follows one shot through the chain: the tap fires a bullet, the hit turns the switch on, the
// door counts its delay and opens, and later the timer turns the same switch off and the door
// counts back.
TEST_F(SignalsTest, ShootingTheSwitchOpensTheDoorAfterItsDelayAndTheTimerClosesItAgain) {
    removeGunman();
    placeHero(14);
    run(120);  // the camera catches up, so the switch is on screen
    BoxCollider2D& doorCollider = get<BoxCollider2D>("Door/Collision");
    ASSERT_TRUE(doorCollider.enabled());
    EXPECT_TRUE(at("Door/OffLights").activeSelf());
    EXPECT_TRUE(at("Switch/OffLight").activeSelf());

    tapWorld(at("Switch").position());
    run(1);  // the hero fires in his late step; the switch reads the hit in the next frame  // the hero fires in his late step; the switch reads the hit in the next frame
    ASSERT_TRUE(signal("Switch")) << "the shot toggled the switch";
    EXPECT_FALSE(at("Switch/OffLight").activeSelf());
    EXPECT_FALSE(get<BoxCollider2D>("Switch").enabled()) << "only in the world while tapped";

    // The door is still shut 51 frames after the tap's frame began and open by 66, which brackets
    // a delay of about a second.
    run(50);
    EXPECT_TRUE(doorCollider.enabled()) << "still counting the delay";
    run(15);
    EXPECT_FALSE(doorCollider.enabled()) << "the full count opened the door";
    run(10);
    EXPECT_FLOAT_EQ(get<IODoorScript>("Door").openAmount, 1);
    EXPECT_NEAR(at("Door/MechanicalDoor").localPosition().z, 2, 1e-5f);
    EXPECT_FALSE(at("Door/OffLights").activeSelf());

    // The timer runs out 480 frames after the toggle and switches the switch off; the delay's
    // count then holds a second and runs down before the door shuts.
    run(420);
    // The frames since the tap add up to 1 + 50 + 15 + 10 + 420 = 496, just past the timer's 480,
    // so the signal is off while the door is still held open.
    EXPECT_FALSE(signal("Switch"));
    EXPECT_FALSE(doorCollider.enabled());
    run(130);
    EXPECT_TRUE(doorCollider.enabled()) << "shut again";
    EXPECT_TRUE(at("Switch/OffLight").activeSelf()) << "the light follows the timer's write";
}

TEST_F(SignalsTest, AWiredCarrierWaitsForItsSignalAndHoldsWhereItIsWhenTheSignalGoesOff) {
    removeGunman();
    // This local name hides the fixture's signal() helper for the rest of the test.
    IOScript& signal = get<IOScript>("CarrierSignal");
    const float start = at("SwitchCarrier").position().x;
    run(120);
    EXPECT_FLOAT_EQ(at("SwitchCarrier").position().x, start) << "waits while its signal is off";

    signal.activated = true;
    run(30);  // half of its one-second way out
    const float halfway = at("SwitchCarrier").position().x;
    EXPECT_NEAR(halfway, start + 2, 0.2f);

    signal.activated = false;
    // Twice the time the other half of the way would take, so a carrier that kept going or turned
    // back would be clearly elsewhere.
    run(60);
    EXPECT_FLOAT_EQ(at("SwitchCarrier").position().x, halfway) << "held where it was, not sent back";

    signal.activated = true;
    // The remaining half needs about 30 frames; the spare ones show that it does not overshoot the
    // far end.
    run(40);
    EXPECT_NEAR(at("SwitchCarrier").position().x, start + 4, 1e-3f) << "goes on from there to the far end";
}

// The switch must clear the hit it refuses. The bullet afterwards shows that the refusal leaves it
// working.
TEST_F(SignalsTest, AnExplosionNeverTogglesTheSwitchAndItsHitIsUsedUp) {
    removeGunman();
    root().Explode(at("Switch").position());
    run(2);
    EXPECT_FALSE(signal("Switch"));
    EXPECT_FALSE(get<TapScript>("Switch").bulletHit);
    // A bullet still toggles it afterwards.
    hit("Switch");
    run(1);
    EXPECT_TRUE(signal("Switch"));
}

TEST_F(SignalsTest, TheGateActivatesOnWhicheverConditionHoldsFirstAndStaysOn) {
    struct Case {
        bool byCollider;
    };
    // Each round builds its own gate with both conditions wired but makes only one of them true,
    // so either alone has to be enough.
    for (Case c : {Case{true}, Case{false}}) {
        SceneNode& node = engine->createNode(c.byCollider ? "GateA" : "GateB");
        // The gate reports through the IOScript on its own node, which is why the two components
        // are added together.
        IOScript& out = node.addComponent<IOScript>();
        IOLogicScript& gate = node.addComponent<IOLogicScript>();
        gate.inputScript = &get<IOScript>("Switch");
        gate.activateOnColInactive = &get<BoxCollider2D>("StackBottom");
        gate.activationDelay = 5;
        run(10);
        ASSERT_FALSE(out.activated);
        if (c.byCollider) get<BoxCollider2D>("StackBottom").setEnabled(false);
        else get<IOScript>("Switch").activated = true;
        // With a delay of 5, four frames are too few and the two after them make six, enough to
        // pass it.
        run(4);
        EXPECT_FALSE(out.activated) << "within the delay";
        run(2);
        EXPECT_TRUE(out.activated);
        // Taking both conditions away tests the latch and also resets the shared switch and
        // collider for the next round's gate.
        get<BoxCollider2D>("StackBottom").setEnabled(true);
        get<IOScript>("Switch").activated = false;
        run(5);
        EXPECT_TRUE(out.activated) << "a latch: never turned off";
    }
}

// The signal passes from the zone to the gate and on to the pad. The zone turns its own node off
// after firing, yet its signal stays on for the gate to read.
TEST_F(SignalsTest, TheTriggerZoneFiresOnceAndTheLogicGateDelaysThePad) {
    removeGunman();
    placeHero(24);
    EXPECT_TRUE(signal("PadZone"));
    EXPECT_FALSE(at("PadZone").activeSelf()) << "fires once";
    EXPECT_FALSE(at("PadZone/Marker").activeInHierarchy()) << "the marker is hidden in play";
    // Long enough for the gate's delay to run out and for the pad to start its jump.
    run(20);
    EXPECT_TRUE(signal("PadGate"));
    EXPECT_TRUE(get<ForceJumpScript>("JumpPad").activatedDoOnce);
}

TEST_F(SignalsTest, AForceJumpPadLaysOutHalfItsLengthInDotsAndLandsTheHeroBeforeActing) {
    removeGunman();
    ForceJumpScript& pad = get<ForceJumpScript>("JumpPad");
    placeHero(24);
    while (!pad.activatedDoOnce) run(1);
    // Checked in the frame the pad starts, before the flight. Dots below half the length are laid
    // out and the others are parked far away: a length of 15 gives 7.5, so dots 0 to 7 are used.
    for (int i = 0; i < PlayerScript::kAimDotCount; ++i) {
        Vec3 p = hero().aimDots[static_cast<size_t>(i)]->position();
        if (static_cast<float>(i) < 0.5f * static_cast<float>(pad.jumpLength)) EXPECT_GT(p.y, 0) << "dot " << i;
        else EXPECT_EQ(p, Vec3(-99, -99, -99)) << "dot " << i;
    }
    EXPECT_TRUE(hero().jumping);
    EXPECT_FALSE(hero().allowPlayerInput);
    EXPECT_FALSE(signal("JumpPad")) << "only after the landing";
    run(150);
    EXPECT_TRUE(signal("JumpPad"));
    // The pad serves once: after the landing it sets its signal, returns the input and disables
    // itself.
    EXPECT_FALSE(pad.enabled());
    EXPECT_TRUE(hero().allowPlayerInput) << "given back after the jump";
    EXPECT_FALSE(root().playerHasJumped) << "a scripted jump does not start the clock";
    EXPECT_GT(hero().node().position().x, 26) << "on the ledge";
    EXPECT_NEAR(hero().node().position().y, 3.75f, 0.05f);
}

// The hero is put in the state that the end of a scripted jump would also leave. A pad that judged
// by him alone, without having started a jump itself, would set its signal, disable itself or hand
// back his input.
TEST_F(SignalsTest, AForceJumpPadDoesNothingUntilTriggeredWhateverTheHeroDoes) {
    removeGunman();
    ForceJumpScript& pad = get<ForceJumpScript>("JumpPad");
    root().playerHasJumped = true;
    // Input off and a finished move: what a cut-scene or a speech leaves behind.
    hero().allowPlayerInput = false;
    hero().jumpValueTotal = 1;
    run(30);
    EXPECT_FALSE(hero().jumping);
    EXPECT_FALSE(signal("JumpPad"));
    EXPECT_TRUE(pad.enabled());
    EXPECT_TRUE(root().playerHasJumped);
    EXPECT_FALSE(hero().allowPlayerInput);
}

TEST_F(SignalsTest, TheSwingDoorOpensAwayFromTheHeroAndStaysOpen) {
    removeGunman();
    DoorScript& door = get<DoorScript>("SwingDoor");
    EXPECT_TRUE(get<BoxCollider2D>("SwingDoor").enabled());
    // The collider goes off as soon as the door is pushed, while the graphic still needs frames to
    // swing round.
    placeHero(29, 3);
    EXPECT_EQ(door.openDir, 1) << "the hero came from the left";
    EXPECT_FALSE(get<BoxCollider2D>("SwingDoor").enabled());
    run(60);
    Quat open = Quat::euler(-90, 0, -180);
    EXPECT_LT(Quat::angle(at("SwingDoor/Graphic").localRotation(), open), 1);
    // Now he stands on the other side, where a door that chose its direction afresh would turn the
    // other way.
    placeHero(32, 3);
    run(30);
    EXPECT_EQ(door.openDir, 1) << "it never closes";
}

TEST_F(SignalsTest, CrateCheckWaitsForEveryCrateAndPlacesItsNodesAtTheLastOne) {
    for (const char* name : {"M1", "M2", "M3"}) engine->createNode(name);
    SceneNode& node = engine->createNode("Check");
    IOScript& out = node.addComponent<IOScript>();
    CustomFunctionScript& check = node.addComponent<CustomFunctionScript>();
    check.functionName = "CrateCheck";
    check.referenceObj = {"M1", "M2", "M3"};
    check.disableOnTrigger = true;
    // The check has to see the crates intact first, so that it can remember which one was the last
    // alive.
    run(2);
    ASSERT_EQ(check.crates.size(), 4u) << "the stack and the big crate";
    EXPECT_FALSE(out.activated);
    for (const char* name : {"BigCrate", "StackBottom", "StackMiddle"}) get<CrateScript>(name).dead = true;
    run(2);
    EXPECT_FALSE(out.activated);
    EXPECT_EQ(check.lastCrateAlive.get(), &at("StackTop"));
    // Read while the crate is still alive, as the nodes are placed relative to this point. The
    // position in referenceObj picks the offset: for a crate at (10, 2, 0), M1 goes to (8, 3, -2)
    // and M3 to (9, 3, -16).
    Vec3 last = at("StackTop").position();
    get<CrateScript>("StackTop").dead = true;
    run(2);
    EXPECT_TRUE(out.activated);
    EXPECT_FALSE(check.enabled());
    EXPECT_EQ(at("M1").position(), last + Vec3(-2, 1, -2));
    EXPECT_EQ(at("M2").position(), last + Vec3(0, 1, -2));
    EXPECT_EQ(at("M3").position(), last + Vec3(-1, 1, -16));
}

TEST_F(SignalsTest, CrateCheckBeforeAnyCrateWasSeenIntactTreatsTheCratesAsGone) {
    // All are dead before the check exists, so it never gets a last living crate and has to fall
    // back on another place for its node.
    for (const char* name : {"BigCrate", "StackBottom", "StackMiddle", "StackTop"}) get<CrateScript>(name).dead = true;
    engine->createNode("M1");
    SceneNode& node = engine->createNode("Check");
    IOScript& out = node.addComponent<IOScript>();
    CustomFunctionScript& check = node.addComponent<CustomFunctionScript>();
    check.functionName = "CrateCheck";
    check.referenceObj = {"M1"};
    run(2);
    EXPECT_TRUE(out.activated);
    EXPECT_EQ(check.lastCrateAlive.get(), nullptr);
    EXPECT_EQ(at("M1").position(), at("BigCrate").position() + Vec3(-2, 1, -2)) << "placed at the first crate of the scene";
}

TEST_F(SignalsTest, LevelActionsRunWhileTheirInputIsOn) {
    SceneNode& target = engine->createNode("Hidden");
    target.setActive(false);
    SceneNode& node = engine->createNode("Act");
    node.addComponent<IOScript>();
    CustomFunctionScript& act = node.addComponent<CustomFunctionScript>();
    act.functionName = "ActivateObjectIfNotVidevOdiv";
    // The node is named, not pointed to, and it is found although it is inactive at the time.
    act.referenceObj = {"Hidden"};
    act.inputScript = &get<IOScript>("Switch");
    run(3);
    EXPECT_FALSE(target.activeSelf()) << "the input is off";
    get<IOScript>("Switch").activated = true;
    run(1);
    EXPECT_TRUE(target.activeSelf()) << "regular mode";
}

// --- The exit door ----------------------------------------------------------------------------------

class ExitDoorTest : public SignalsTest {
protected:
    // Goes past SignalsTest::SetUp on purpose: no scene is loaded yet, so each test can choose the
    // mode or the scene file before it calls load().
    void SetUp() override { testing::GameTest::SetUp(); }
    /// The puzzle scene as the last level of the game, in a file of its own.
    std::string lastLevelCopy() {
        std::ifstream in(testing::fixturePath("signals.json"));
        nlohmann::json scene = nlohmann::json::parse(in);
        // The build has 38 scenes, numbered 0 to 37, so this index makes the door's level the last
        // one.
        scene["buildIndex"] = 37;
        std::string path = ::testing::TempDir() + "signals_last_level.json";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(path) << scene.dump();
        return path;
    }
    void walkIn() {
        // The gunman goes first, because the door ignores a dead hero.
        removeGunman();
        placeHero(33.1f, 3);
        run(3);
    }
};

TEST_F(ExitDoorTest, InTheRegularModeTheLevelCompletesOnItsScreen) {
    load(testing::fixturePath("signals.json"));
    walkIn();
    ExitDoorScript& door = get<ExitDoorScript>("ExitDoor");
    EXPECT_TRUE(door.startLevelLoading);
    EXPECT_TRUE(door.changeLevel);
    EXPECT_TRUE(root().levelCompleted);
    EXPECT_TRUE(logHas(*engine, "Level complete"));
    EXPECT_TRUE(root().paused) << "the level-complete screen holds the world";
    // Here lies the difference between the modes: the regular one stops at levelCompleted and
    // leaves doChangeLevel to the screen, the clock mode sets doChangeLevel at once.
    EXPECT_FALSE(RootScript::doChangeLevel) << "the screen changes the level once it is left";
    EXPECT_FALSE(hero().allowPlayerInput);
    EXPECT_FALSE(CreditsScript::showCredits) << "not the last level";
    EXPECT_FALSE(saved::FinishedGame().value());
}

TEST_F(ExitDoorTest, InTheClockModeTheDoorGoesStraightOn) {
    // Set before the load, so that the scene starts in the clock mode.
    RootScript::useHealthPoints = false;
    load(testing::fixturePath("signals.json"));
    walkIn();
    EXPECT_TRUE(get<ExitDoorScript>("ExitDoor").changeLevel);
    EXPECT_FALSE(root().levelCompleted) << "no level-complete step";
    EXPECT_TRUE(RootScript::doChangeLevel);
    EXPECT_TRUE(logHas(*engine, "Do Change Level"));
    run(20);  // the fade to the next scene takes a little longer
    EXPECT_NEAR(hero().node().position().x, at("ExitDoor").position().x + 0.8f, 0.1f) << "drawn into the doorway, from 33.1";
}

TEST_F(ExitDoorTest, AfterTheLastLevelTheGameIsFinishedInTheModePlayed) {
    struct Case {
        bool regular;
    };
    for (Case c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.regular ? "regular" : "clock");
        // Each round needs a fresh engine, or the first round's finished game would still be there
        // in the second. The pair also balances the SetUp and TearDown that the test framework
        // runs around the body.
        TearDown();
        SetUp();
        RootScript::useHealthPoints = c.regular;
        RootScript::haventDiedSinceFirstLevel = true;
        load(lastLevelCopy());
        ASSERT_EQ(engine->activeScene().buildIndex(), 37);
        walkIn();
        // Exactly one of the two records is set, the one for the mode played.
        EXPECT_EQ(saved::FinishedGame().value(), c.regular);
        EXPECT_EQ(saved::FinishedGameVidevOdiv().value(), !c.regular);
        EXPECT_TRUE(CreditsScript::showCredits);
        EXPECT_TRUE(engine->achievements().isUnlocked("NoDeath"));
        EXPECT_EQ(root().levelCompleted, c.regular);
        EXPECT_TRUE(logHas(*engine, "Started loading level 0")) << "the scene after the last is the world map";
    }
}

TEST_F(ExitDoorTest, ADoorEndingOnASignalDoesNotDrawTheHeroIn) {
    load(testing::fixturePath("signals.json"));
    removeGunman();
    ExitDoorScript& door = get<ExitDoorScript>("ExitDoor");
    // The hero stays where the scene put him, away from the door, so only the signal can end the
    // level.
    door.changeLevelOnInput = &get<IOScript>("Switch");
    Vec3 before = hero().node().position();
    get<IOScript>("Switch").activated = true;
    run(3);
    EXPECT_TRUE(door.startLevelLoading);
    EXPECT_TRUE(door.changeLevel);
    // A small tolerance instead of equality, as he may still settle a little in three frames.
    EXPECT_LT((hero().node().position() - before).length(), 0.05f);
}

TEST_F(ExitDoorTest, TheDoorDoesNothingWhileTheHeroIsDead) {
    load(testing::fixturePath("signals.json"));
    root().dead = true;
    hero().node().setPosition(at("ExitDoor").position() + Vec3(0.5f, 1, 0));
    // As many frames as walkIn() gives a living hero, for whom they are enough to finish the
    // level.
    run(3);
    EXPECT_FALSE(get<ExitDoorScript>("ExitDoor").startLevelLoading);
    EXPECT_FALSE(root().levelCompleted);
}

}  // namespace
}  // namespace ht
