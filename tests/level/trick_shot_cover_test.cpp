// Level 9's gunmen stand behind cover the hero cannot shoot through: the yard's behind a wall,
// the shop's behind a counter. A shot at one of them stops in the cover; the hanging sign sends
// shots back over the wall, and the pan, thrown up by a first shot, sends the next ones over the
// counter, each at the nearest gunman.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "enemies/enemy_script.hpp"
#include "player/player_script.hpp"
#include "support/game_fixture.hpp"

namespace ht {
namespace {

constexpr int kLevel9 = 10;  // build index of level 9

struct Cover {
    const char* what;
    float heroX;        ///< where the hero stands, world units
    const char* near;   ///< the gunman nearest the trick shot's surface
    const char* far;    ///< the other one
    const char* prop;   ///< the sign or the pan
    bool throwUpFirst;  ///< the pan only sends shots on while it is in the air
};

void PrintTo(const Cover& cover, std::ostream* out) { *out << cover.what; }

class TrickShotCover : public testing::GameTest, public ::testing::WithParamInterface<Cover> {
protected:
    SceneNode& at(const std::string& name) {
        SceneNode* node = engine->find(name);
        EXPECT_NE(node, nullptr) << name;
        return *node;
    }
    bool dead(const char* gunman) { return at(gunman).getComponent<EnemyScript>()->dead; }
    /// The point a tap on the prop aims at: the sign's plate hangs a unit below its hook.
    Vec3 aimAt(const Cover& cover) {
        Vec3 p = at(cover.prop).position();
        return std::string(cover.prop) == "SignYard" ? p - Vec3(0, 1, 0) : p;
    }
};

TEST_P(TrickShotCover, OnlyTheTrickShotReachesTheGunmenBehindIt) {
    const Cover cover = GetParam();
    RootScript::useHealthPoints = true;
    engine->loadSceneNow(kLevel9);
    run(10);
    PlayerScript* hero = PlayerScript::playerScriptInstance.get();
    ASSERT_NE(hero, nullptr);
    hero->node().setPosition({cover.heroX, 0.75f, 0});
    run(60);  // the camera follows him there

    tapWorld(at(cover.near).position() + Vec3(0, 0.3f, 0));
    run(20);
    EXPECT_FALSE(dead(cover.near) || dead(cover.far)) << "a direct shot stops in the cover";

    if (cover.throwUpFirst) {
        tapWorld(aimAt(cover));
        run(30);
        EXPECT_GT(at(cover.prop).position().y, 2.0f) << "the first shot throws the pan up";
    }
    tapWorld(aimAt(cover));
    run(12);
    EXPECT_TRUE(dead(cover.near)) << "the trick shot takes the nearest gunman first";
    EXPECT_FALSE(dead(cover.far));
    tapWorld(aimAt(cover));
    run(12);
    EXPECT_TRUE(dead(cover.far)) << "and the next one the other";
    EXPECT_FALSE(root().dead);
}

INSTANTIATE_TEST_SUITE_P(Level9, TrickShotCover,
                         ::testing::Values(Cover{"the yard wall and its sign", 5.3f, "GunmanYardFar", "GunmanYardNear", "SignYard", false},
                                           Cover{"the shop counter and its pan", 21.5f, "GunmanShopNear", "GunmanShopFar", "PanShop", true}),
                         [](const ::testing::TestParamInfo<Cover>& info) { return info.index == 0 ? "Sign" : "Pan"; });

}  // namespace
}  // namespace ht
