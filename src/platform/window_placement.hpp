#pragma once
// How the game's window was left (windowed or fullscreen, its size, its display), kept in the
// preferences so that the next start opens it the same way.

#include <vector>

namespace ht {

class Preferences;

struct WindowPlacement {
    int display = 0;                  ///< index of the display, as SDL counts them
    int width = 1280, height = 720;   ///< the windowed size, in window units (kept while fullscreen)
    bool fullscreen = false;          ///< desktop fullscreen on that display
};

/// The usable area of a display (without panels and docks), in window units.
struct DisplayArea {
    int width = 0, height = 0;
};

/// The smallest window the game opens (window units): smaller stored sizes are not the player's.
constexpr int kSmallestWindowWidth = 320, kSmallestWindowHeight = 180;

/// The placement as the displays of today allow it: a display that is gone becomes the first,
/// a size too small for play becomes the fallback's, and a window larger than its display
/// shrinks to the display's usable area. With no display known the placement stays as it is.
WindowPlacement fitToDisplays(WindowPlacement wanted, const std::vector<DisplayArea>& displays,
                              const WindowPlacement& fallback);

/// What the command line asks of one run's window (--size, --fullscreen, --windowed): for that
/// run alone, never taken for the player's own choice.
struct WindowOverrides {
    bool sizeGiven = false;
    int width = 0, height = 0;
    bool fullscreenGiven = false;
    bool fullscreen = false;
};

/// The placement a run opens with: the remembered one under the run's overrides.
WindowPlacement placementToOpen(const WindowPlacement& remembered, const WindowOverrides& overrides);
/// The placement to remember after a run: how the player left the window, except where it is
/// still only what an override made it (then the remembered value stays).
WindowPlacement placementToKeep(WindowPlacement now, const WindowPlacement& remembered, const WindowOverrides& overrides);

/// The remembered placement, or fallback where nothing (or nothing sane) was stored.
WindowPlacement readWindowPlacement(const Preferences& preferences, const WindowPlacement& fallback);
/// Remembers the placement (written at once, as every setting).
void storeWindowPlacement(Preferences& preferences, const WindowPlacement& placement);

}  // namespace ht
