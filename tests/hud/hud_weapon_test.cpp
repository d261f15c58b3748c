// The ammunition display on the rig scene's HUD: its icon and its two rows of bars.
#include <gtest/gtest.h>

#include "hud/hud_weapon_script.hpp"
#include "platform/ui.hpp"
#include "support/game_fixture.hpp"

namespace ht {
namespace {

using testing::GameTest;

// The tests drive the display by direct calls to doPrepare, hideBullet and doHide, then read the
// result back from b and bImg. The two lists run in parallel, so one index names the same bar in
// both. One frame runs after the scene loads and before the instance is looked up.
class AmmoDisplayTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        loadRig();
        run(1);
        // A fatal failure in SetUp makes gtest skip the test body, so display() is not called on
        // an empty instance.
        ASSERT_TRUE(HudWeaponScript::instance);
    }
    HudWeaponScript& display() { return *HudWeaponScript::instance.get(); }
    RectTransform& bar(int i) { return *display().b[static_cast<size_t>(i)].get(); }
    Image& barImage(int i) { return *display().bImg[static_cast<size_t>(i)].get(); }
    // Counts each bar's own flag, which does not depend on whether the display around it is shown.
    int shownBars() {
        int n = 0;
        for (auto& b : display().b) n += b->node().activeSelf() ? 1 : 0;
        return n;
    }
};

TEST_F(AmmoDisplayTest, EightyBarsWaitHidden) {
    EXPECT_EQ(display().b.size(), 80u);
    EXPECT_EQ(display().bImg.size(), 80u);
    for (auto& b : display().b) EXPECT_TRUE(b) << "every bar is bound";
    EXPECT_FALSE(display().node().activeSelf()) << "hidden until the hero takes up a special weapon";
    float holderWidth = display().node().find("Icon/Ammo")->getComponent<RectTransform>()->size().x;
    // The usable width is 10 units less than the holder, and the expected positions below are
    // measured against it.
    EXPECT_EQ(display().hudAmmoHolderWidth, holderWidth - 10);
    for (const std::string& line : engine->log().lines()) ADD_FAILURE() << "unexpected log line: " << line;
}

TEST_F(AmmoDisplayTest, SixRoundsFillTheWidthInTwoRows) {
    display().doPrepare(6, 3);
    EXPECT_TRUE(display().node().activeSelf());
    // Weapon numbers start at 1 and the icon list at 0, so weapon 3 shows icon 2.
    EXPECT_EQ(display().iconImage->sprite, display().weaponIcons[2]);
    // Six rounds in two rows make three columns of width d. The rounds fill column by column, the
    // even index at -35 and the odd one at 0, so bar 2 stands at x = d, y = -35. Each bar is 5
    // units narrower than its column, which leaves the gap.
    float d = display().hudAmmoHolderWidth / 3;
    const float xs[] = {0, 0, d, d, 2 * d, 2 * d};
    const float ys[] = {-35, 0, -35, 0, -35, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(bar(i).anchoredPosition.x, xs[i]) << i;
        EXPECT_FLOAT_EQ(bar(i).anchoredPosition.y, ys[i]) << i;
        EXPECT_FLOAT_EQ(bar(i).size().x, d - 5) << i;
        EXPECT_EQ(barImage(i).color, Rgba::white());
        EXPECT_TRUE(bar(i).node().activeSelf());
    }
    EXPECT_EQ(shownBars(), 6);
}

TEST_F(AmmoDisplayTest, SpentRoundsDarkenAndANewWeaponLightsThemAgain) {
    display().doPrepare(8, 5);
    display().hideBullet(7);
    display().hideBullet(6);
    EXPECT_EQ(barImage(7).color, Rgba::black());
    EXPECT_EQ(barImage(6).color, Rgba::black());
    EXPECT_EQ(barImage(5).color, Rgba::white());
    display().hideBullet(80);  // no such bar: nothing happens
    display().hideBullet(-1);
    display().doPrepare(60, 2);
    EXPECT_EQ(shownBars(), 60);
    // Bar 7 was blackened under the previous weapon, so doPrepare has to reset the colour as well
    // as the visibility.
    EXPECT_EQ(barImage(7).color, Rgba::white());
    EXPECT_EQ(display().iconImage->sprite, display().weaponIcons[1]);
    display().doHide();
    EXPECT_FALSE(display().node().activeSelf());
}

TEST_F(AmmoDisplayTest, EveryMagazineStaysInsideTheHolder) {
    // Odd counts leave the last column with a single bar, and 200 exceeds the 80 bars there are,
    // so it shows 80.
    const int counts[] = {1, 7, 8, 20, 60, 79, 80, 200};
    for (int n : counts) {
        display().doPrepare(n, 4);
        int shown = n < 80 ? n : 80;
        EXPECT_EQ(shownBars(), shown) << n;
        for (int i = 0; i < shown; ++i)
            EXPECT_LE(bar(i).anchoredPosition.x + bar(i).size().x, display().hudAmmoHolderWidth + 0.01f) << n << " bar " << i;
    }
}

TEST_F(AmmoDisplayTest, AnUnknownWeaponKeepsTheIcon) {
    display().doPrepare(8, 5);
    std::string icon = display().iconImage->sprite;
    // Neither 9 nor 0 selects an icon, so weapon 5's stays, yet the number of bars still drops
    // from 8 to 4.
    display().doPrepare(4, 9);
    display().doPrepare(4, 0);
    EXPECT_EQ(display().iconImage->sprite, icon);
    EXPECT_EQ(shownBars(), 4);
    display().doPrepare(0, 2);
    EXPECT_EQ(shownBars(), 0);
}

}  // namespace
}  // namespace ht
