// Level 4's upper roof is edged with barbed wire: a hero who drops onto the roof just past the
// lip lands in it and loses health, while one who jumps the full length lands clear of it.
#include <gtest/gtest.h>

#include <ostream>

#include "player/player_script.hpp"
#include "support/game_fixture.hpp"

namespace ht {
namespace {

constexpr int kLevel4 = 5;  // build index of level 4

struct Drop {
    const char* what;
    float x;  ///< where the hero drops onto the upper roof, world units
    bool hurt;
};

void PrintTo(const Drop& drop, std::ostream* out) { *out << drop.what << " (x " << drop.x << ")"; }

class RoofEdgeWire : public testing::GameTest, public ::testing::WithParamInterface<Drop> {};

TEST_P(RoofEdgeWire, OnlyAShortJumpLandsInTheWire) {
    const Drop drop = GetParam();
    RootScript::useHealthPoints = true;
    engine->loadSceneNow(kLevel4);
    run(10);
    PlayerScript* hero = PlayerScript::playerScriptInstance.get();
    ASSERT_NE(hero, nullptr);
    const float before = RootScript::health;
    hero->node().setPosition({drop.x, 23, 0});
    run(60);
    EXPECT_TRUE(hero->onGround) << "he stands on the roof";
    if (drop.hurt) EXPECT_LT(RootScript::health, before) << drop.what;
    else EXPECT_EQ(RootScript::health, before) << drop.what;
    EXPECT_FALSE(root().dead);
}

INSTANTIATE_TEST_SUITE_P(Level4, RoofEdgeWire,
                         ::testing::Values(Drop{"just past the lip", 35.6f, true}, Drop{"in the middle of the wire", 36.3f, true},
                                           Drop{"where a full jump from the shaft lands", 37.9f, false},
                                           Drop{"by the crate", 40.5f, false}),
                         [](const ::testing::TestParamInfo<Drop>& info) { return "At" + std::to_string(info.index); });

}  // namespace
}  // namespace ht
