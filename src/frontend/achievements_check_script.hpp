#pragma once
// The game's ten achievements and the checks that unlock them. Every check may be requested
// freely and repeatedly: the achievement service keeps the first unlock (on disk) and the toast
// shows it once.
//
// Who calls what:
//   DoLevelCheck      every level start (build index, current mode, finished false), and the
//                     world map's badge set-up, once per mode (DoBadgeChecks)
//   DoMultiplierCheck the score code, whenever the multiplier changes
//   DoNoDeathCheck    the last level's exit door and its level-complete reveal
//   DoBadgeChecks     the world map, each time it sets up its badges (AllStars in the regular mode)
//   Unlock            anything else that unlocks an achievement by identifier

#include <string>
#include <vector>

namespace ht {

class AchievementsCheckScript {
public:
    /// Build index of the last level, the one NoDeath is earned on.
    static constexpr int kLastLevelBuildIndex = 37;

    /// The identifiers of the game's achievements.
    static const std::vector<std::string>& Identifiers();
    /// The name the player reads when it unlocks (the identifier itself when unknown).
    static std::string Title(const std::string& id);
    /// Unlocks a known achievement; true when it was locked until now. An unknown identifier
    /// is logged and ignored.
    static bool Unlock(const std::string& id);

    /// The level check: the regional achievements of the mode from level value 14 and 26, the
    /// end of the game above 36 with the finished flag.
    static void DoLevelCheck(int lvl, bool useHealthPoints, bool finishedGame);
    /// x15 when the score multiplier has reached exactly 15, x25 at exactly 25.
    static void DoMultiplierCheck(int multiplier);
    /// NoDeath when the level just completed is the last one and the hero has not died since
    /// the tutorial level started.
    static void DoNoDeathCheck(int buildIndex, bool haventDiedSinceFirstLevel);
    /// The world map's badge set-up: the level checks of both modes from the synchronised
    /// store, and AllStars when useHealthPoints (the regular mode).
    static void DoBadgeChecks(bool useHealthPoints);
    /// AllStars: every level from 1 to the last is available and each of them that is not a
    /// story level has 3 stars ("lvlRating" + N). levelCount: the levels of the game (0..count-1).
    static void DoAllStarsCheck(int levelCount);
    /// Levels 0, 11, 23 and 35 tell the story and are not rated.
    static bool IsStoryLevel(int level);
};

}  // namespace ht
