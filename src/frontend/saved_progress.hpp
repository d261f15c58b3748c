#pragma once
// The one list of what the game keeps: the five local preferences with their defaults, and
// the synchronised values with their policies. Components make their handles here, so that
// every key and its policy are written once.

#include <string>

#include "platform/storage.hpp"

namespace ht::saved {

/// A local preference: its key and the value an absent key stands for.
struct PreferenceKey {
    const char* key;
    int defaultValue;
};
inline constexpr PreferenceKey kBloodEnabled{"bloodEnabled", 1};  // 0, 1
inline constexpr PreferenceKey kSfxVol{"sfxVol", 3};              // 0..3
inline constexpr PreferenceKey kMusicVol{"musicVol", 3};          // 0..3
inline constexpr PreferenceKey kGameMode{"gameMode", 0};          // 0 regular, 1 VidevOdiv
inline constexpr PreferenceKey kInvertDrag{"invertDrag", 1};      // 0, 1
inline constexpr PreferenceKey kGhostsEnabled{"ghostsEnabled", 1};  // 0, 1: the best run's ghost races along
inline constexpr PreferenceKey kFrameRateCap{"frameRateCap", 60};  // frames a second: 30, 60, or 0 for no cap
/// A frame rate cap as the game keeps to it: 30, 60 or 0 (none); anything else stored is 60.
int FrameRateCap(int stored);
/// The preference as stored (out-of-range values unchanged), or its default when absent.
int ReadPreference(const PreferenceKey& preference);

/// Regular-mode progress: the number of levels available (level n when n <= value - 1).
inline SyncedInt LevelReached() { return SyncedInt("levelReached", SyncPolicy::Highest, 0); }
inline SyncedInt LevelReachedVidevOdiv() { return SyncedInt("levelReachedVidevOdiv", SyncPolicy::Highest, 0); }
/// Build index of the level started last.
inline SyncedInt LastLvlPlayed() { return SyncedInt("lastLvlPlayed", SyncPolicy::Latest, 0); }
/// The last level has been completed in the mode.
inline SyncedBool FinishedGame() { return SyncedBool("finishedGame", SyncPolicy::Highest, false); }
inline SyncedBool FinishedGameVidevOdiv() { return SyncedBool("finishedGameVidevOdiv", SyncPolicy::Highest, false); }
/// Stars earned on a level (0..3), regular mode only.
inline SyncedInt LvlRating(int level) { return SyncedInt("lvlRating" + std::to_string(level), SyncPolicy::Highest, 0); }
/// Best score of a level, regular mode only.
inline SyncedInt TopScoreLvl(int level) { return SyncedInt("topScoreLvl" + std::to_string(level), SyncPolicy::Highest, 0); }

}  // namespace ht::saved
