// The window opens as the player left it: fullscreen or windowed, its size and its display,
// with sane fallbacks when the display or size no longer fits, and --size, --fullscreen and
// --windowed for one run only.
#include <gtest/gtest.h>

#include "platform/storage.hpp"
#include "platform/window_placement.hpp"

namespace ht {
namespace {

// Feeds literal placements through the functions that fit a window to the connected displays,
// store and read it through preferences, and merge it with one run's overrides. same() compares
// the four fields, and text() spells out both sides when a row of the table fails. The remembered
// placement goes into placementToOpen at the start of a run and into placementToKeep at its end,
// so the last test checks both against the same values.
bool same(const WindowPlacement& a, const WindowPlacement& b) {
    return a.display == b.display && a.width == b.width && a.height == b.height && a.fullscreen == b.fullscreen;
}

std::string text(const WindowPlacement& p) {
    return "display " + std::to_string(p.display) + ", " + std::to_string(p.width) + "x" + std::to_string(p.height) +
           (p.fullscreen ? ", fullscreen" : ", windowed");
}

TEST(WindowPlacement, FitsTheDisplaysThereAreToday) {
    // Of the table's rows only the too small one takes its size from here: 100x50 becomes
    // 1280x720. With no display listed, or one of 0x0, the wanted placement is expected back
    // unchanged, even display index 2.
    const WindowPlacement fallback{0, 1280, 720, false};
    // 1900x1000 would fit display 0 but not display 1, so the expected 1366x738 shows that the
    // size is cut to the display the window is on.
    const std::vector<DisplayArea> two = {{1920, 1050}, {1366, 738}};
    struct Case {
        const char* what;
        WindowPlacement wanted;
        std::vector<DisplayArea> displays;
        WindowPlacement expected;
    } cases[] = {
        {"as left", {1, 1000, 600, true}, two, {1, 1000, 600, true}},
        {"the second display is gone", {1, 1000, 600, false}, {{1920, 1050}}, {0, 1000, 600, false}},
        {"a display index below zero", {-3, 1000, 600, false}, two, {0, 1000, 600, false}},
        {"larger than its display", {1, 1900, 1000, false}, two, {1, 1366, 738, false}},
        {"too small for play", {0, 100, 50, false}, two, {0, 1280, 720, false}},
        {"no display known", {2, 1000, 600, false}, {}, {2, 1000, 600, false}},
        {"a display that tells no size", {0, 1000, 600, false}, {{0, 0}}, {0, 1000, 600, false}},
    };
    for (const Case& c : cases) {
        WindowPlacement got = fitToDisplays(c.wanted, c.displays, fallback);
        EXPECT_TRUE(same(got, c.expected)) << c.what << ": got " << text(got) << ", expected " << text(c.expected);
    }
}

TEST(WindowPlacement, IsRememberedAndReadBackWithNonsenseRefused) {
    MemoryPreferences preferences;
    const WindowPlacement fallback{0, 1280, 720, false};
    EXPECT_TRUE(same(readWindowPlacement(preferences, fallback), fallback)) << "nothing stored yet";

    storeWindowPlacement(preferences, {1, 1600, 900, true});
    EXPECT_TRUE(same(readWindowPlacement(preferences, fallback), {1, 1600, 900, true}));

    // Width and height are refused as a pair: the stored height of 900 is still sensible, yet the
    // fallback's 1280x720 is expected. The display falls back to 0 separately, and the fullscreen
    // flag stored earlier survives.
    preferences.setInt("windowWidth", 99999);  // a hand-edited file
    preferences.setInt("windowDisplay", -5);
    EXPECT_TRUE(same(readWindowPlacement(preferences, fallback), {0, 1280, 720, true}));
}

TEST(WindowPlacement, TheCommandLineChoosesForOneRunOnly) {
    const WindowPlacement remembered{1, 1600, 900, false};
    WindowOverrides fullscreen;
    fullscreen.fullscreenGiven = true;
    fullscreen.fullscreen = true;
    WindowOverrides size;
    size.sizeGiven = true;
    size.width = 844;
    size.height = 390;

    EXPECT_TRUE(same(placementToOpen(remembered, {}), remembered));
    EXPECT_TRUE(same(placementToOpen(remembered, fullscreen), {1, 1600, 900, true}));
    EXPECT_TRUE(same(placementToOpen(remembered, size), {1, 844, 390, false}));

    // Left as the override made it: the remembered choice stays.
    EXPECT_TRUE(same(placementToKeep({1, 1600, 900, true}, remembered, fullscreen), remembered));
    EXPECT_TRUE(same(placementToKeep({1, 844, 390, false}, remembered, size), remembered));
    // Changed by the player during the run: that is the player's choice.
    EXPECT_TRUE(same(placementToKeep({0, 1600, 900, false}, remembered, fullscreen), {0, 1600, 900, false}));
    // 1000x700 is not the 844x390 the override asked for, so the final placement is kept whole.
    EXPECT_TRUE(same(placementToKeep({1, 1000, 700, false}, remembered, size), {1, 1000, 700, false}));
    EXPECT_TRUE(same(placementToKeep({0, 1200, 800, true}, remembered, {}), {0, 1200, 800, true}));
}

}  // namespace
}  // namespace ht
