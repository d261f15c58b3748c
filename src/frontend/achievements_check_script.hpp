#pragma once
// The achievements that depend on how far the player has come.

namespace ht {

class AchievementsCheckScript {
public:
    /// Unlocks the regional and end-of-game achievements of the given mode for level value lvl.
    static void DoLevelCheck(int lvl, bool useHealthPoints, bool finishedGame);
};

}  // namespace ht
