/*
 * Turns a window placement from stored preferences into one a window can open with, and back
 * again. Stored values are checked on the way in: readWindowPlacement drops sizes out of range,
 * and fitToDisplays bends what is left to the displays present. placementToOpen lays one run's
 * overrides over the remembered placement, and placementToKeep takes them off again, so both need
 * the same overrides and the same remembered value. Nothing here keeps state; each function works
 * on its arguments alone.
 */
#include "platform/window_placement.hpp"

#include <algorithm>

#include "platform/storage.hpp"

namespace ht {

namespace {
constexpr const char* kFullscreenKey = "windowFullscreen";
constexpr const char* kWidthKey = "windowWidth";
constexpr const char* kHeightKey = "windowHeight";
constexpr const char* kDisplayKey = "windowDisplay";
constexpr int kLargestWindowSide = 16384;
}  // namespace

WindowPlacement fitToDisplays(WindowPlacement wanted, const std::vector<DisplayArea>& displays,
                              const WindowPlacement& fallback) {
    // One side too small replaces both, so the shape stays the fallback's: 300 x 900 with a 1280 x
    // 720 fallback gives 1280 x 720. This comes before the display limit, so the fallback's size
    // is shrunk too.
    if (wanted.width < kSmallestWindowWidth || wanted.height < kSmallestWindowHeight) {
        wanted.width = fallback.width;
        wanted.height = fallback.height;
    }
    if (displays.empty()) return wanted;
    if (wanted.display < 0 || wanted.display >= static_cast<int>(displays.size())) wanted.display = 0;
    const DisplayArea& area = displays[static_cast<size_t>(wanted.display)];
    // An area below the smallest window is ignored, because shrinking to it would undo the minimum
    // checked above.
    if (area.width >= kSmallestWindowWidth && area.height >= kSmallestWindowHeight) {
        wanted.width = std::min(wanted.width, area.width);
        wanted.height = std::min(wanted.height, area.height);
    }
    return wanted;
}

WindowPlacement placementToOpen(const WindowPlacement& remembered, const WindowOverrides& overrides) {
    WindowPlacement placement = remembered;
    if (overrides.sizeGiven) {
        placement.width = overrides.width;
        placement.height = overrides.height;
    }
    if (overrides.fullscreenGiven) placement.fullscreen = overrides.fullscreen;
    return placement;
}

WindowPlacement placementToKeep(WindowPlacement now, const WindowPlacement& remembered, const WindowOverrides& overrides) {
    // A size asked on the command line is the run's, unless the player resized the window since.
    if (overrides.sizeGiven && now.width == overrides.width && now.height == overrides.height) {
        now.width = remembered.width;
        now.height = remembered.height;
    }
    // Judged apart from the size: a run forced to fullscreen but left windowed keeps windowed.
    if (overrides.fullscreenGiven && now.fullscreen == overrides.fullscreen) now.fullscreen = remembered.fullscreen;
    return now;
}

WindowPlacement readWindowPlacement(const Preferences& preferences, const WindowPlacement& fallback) {
    WindowPlacement placement = fallback;
    // Without both sizes the whole fallback counts, its display and fullscreen included.
    if (!preferences.hasKey(kWidthKey) || !preferences.hasKey(kHeightKey)) return placement;
    const int width = preferences.getInt(kWidthKey, fallback.width);
    const int height = preferences.getInt(kHeightKey, fallback.height);
    // A hand-edited or damaged file may hold anything: only sizes a window can have count.
    if (width >= kSmallestWindowWidth && width <= kLargestWindowSide && height >= kSmallestWindowHeight &&
        height <= kLargestWindowSide) {
        placement.width = width;
        placement.height = height;
    }
    placement.fullscreen = preferences.getInt(kFullscreenKey, fallback.fullscreen ? 1 : 0) == 1;
    // Only negative indices are mended here; one too high is left to fitToDisplays, which knows
    // the count.
    placement.display = std::max(0, preferences.getInt(kDisplayKey, fallback.display));
    return placement;
}

void storeWindowPlacement(Preferences& preferences, const WindowPlacement& placement) {
    preferences.setInt(kFullscreenKey, placement.fullscreen ? 1 : 0);
    preferences.setInt(kWidthKey, placement.width);
    preferences.setInt(kHeightKey, placement.height);
    preferences.setInt(kDisplayKey, placement.display);
}

}  // namespace ht
