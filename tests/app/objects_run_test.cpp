// The level furniture's scene played by the headless runner from a recorded try-out: the weapons
// on the left and the wall they blow open, the window, the wire, the sign and the pan, the
// weight, the carrier, both weighted platforms and the door they lift.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/headless_report.hpp"

namespace {

nlohmann::json playObjects(int frames) {
    return ht::testing::PlayRecorded("objects", "objects_tryout.txt", frames,
                                     {"Player", "BreakableWall", "Window", "ShelfCrate", "PanCrate", "PushObject", "WeightedDoor",
                                      "WeightedPlatform", "BazookaPickup", "UziPickup", "RiflePickup", "ShotgunPickup", "Carrier"});
}

using ht::testing::component;

float x(const nlohmann::json& report, const char* node) { return report["watch"][node]["position"][0].get<float>(); }
float y(const nlohmann::json& report, const char* node) { return report["watch"][node]["position"][1].get<float>(); }

TEST(ObjectsRun, TheTryOutBlowsTheWallLiftsTheDoorAndEndsBeyondIt) {
    nlohmann::json report = playObjects(2560);
    EXPECT_EQ(report["scene"], "Objects");
    EXPECT_FALSE(report["dead"].get<bool>());
    // The rocket's blast broke the wall; its pieces have fallen away.
    EXPECT_TRUE(component(report, "BreakableWall", "BreakableWallScript")["exploded"].get<bool>());
    EXPECT_FALSE(report["watch"]["BreakableWall"]["activeSelf"].get<bool>());
    // The uzis and the rifle are taken for good; the bazooka came back when its last rocket went,
    // and the shotgun came back and was taken again on the way.
    EXPECT_FALSE(report["watch"]["UziPickup"]["activeSelf"].get<bool>());
    EXPECT_FALSE(report["watch"]["RiflePickup"]["activeSelf"].get<bool>());
    EXPECT_FALSE(component(report, "BazookaPickup", "PickupScript")["isDisabled"].get<bool>());
    EXPECT_TRUE(component(report, "ShotgunPickup", "PickupScript")["isDisabled"].get<bool>());
    EXPECT_EQ(component(report, "Player", "PlayerScript")["weapon"].get<int>(), 3);
    // Jumping through the pane from the left broke it towards +x.
    EXPECT_EQ(component(report, "Window", "BreakableWindowScript")["breakDir"].get<int>(), 1);
    // Caught in the wire: half a point on contact and a tenth 30 frames later.
    EXPECT_FLOAT_EQ(report["health"].get<float>(), 2.4f);
    // The sign's ricochet struck the crate on its shelf; the pan's, the crate on the other shelf.
    EXPECT_EQ(component(report, "ShelfCrate", "CrateScript")["nrOfHits"].get<int>(), 1);
    EXPECT_EQ(component(report, "PanCrate", "CrateScript")["nrOfHits"].get<int>(), 1);
    // Shoved right from where it stood.
    EXPECT_GT(x(report, "PushObject"), 29.5f);
    // Beyond the door, which has come down again behind him.
    EXPECT_GT(x(report, "Player"), 49);
    EXPECT_FLOAT_EQ(y(report, "WeightedDoor"), 0);
    EXPECT_FLOAT_EQ(y(report, "WeightedPlatform"), 3);
}

TEST(ObjectsRun, TheCarrierTookHimAcrossAndTheDoorWasUpWhileHeStoodOnThePlatform) {
    nlohmann::json riding = playObjects(2185);
    EXPECT_GT(x(riding, "Player"), 37.5f) << "carried to the carrier's far end";
    EXPECT_NEAR(y(riding, "Player"), 2.95f, 0.02f) << "standing on it";
    nlohmann::json standing = playObjects(2440);
    EXPECT_GT(y(standing, "WeightedDoor"), 1.9f) << "the door is up";
    EXPECT_LT(y(standing, "WeightedPlatform"), 1.1f);
}

}  // namespace
