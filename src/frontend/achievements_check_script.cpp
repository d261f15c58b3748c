/*
 * Turns game progress into achievement unlocks. The checks compare level numbers, the multiplier
 * or saved values with fixed conditions and pass an identifier to Unlock, which lets only
 * identifiers from the table through to the engine's achievement service. The class holds no
 * progress of its own: DoBadgeChecks reads it from the synchronised store, so level and star
 * achievements missed earlier are caught up when it runs.
 */
#include "frontend/achievements_check_script.hpp"

#include <algorithm>

#include "frontend/saved_progress.hpp"
#include "platform/engine.hpp"
#include "platform/storage.hpp"

namespace ht {

namespace {

struct AchievementInfo {
    const char* id;
    const char* title;
};

const AchievementInfo kAchievements[] = {
    {"OldTown", "Through the Old Town"},
    {"DistrictNull", "Into District Null"},
    {"FinishGame", "The end of the line"},
    {"VidevOdivOldTown", "Old Town against the clock"},
    {"VidevOdivDistrictNull", "District Null against the clock"},
    {"VidevOdivGame", "The whole way against the clock"},
    {"x15", "Chain of fifteen"},
    {"x25", "Chain of twenty-five"},
    {"AllStars", "Every star"},
    {"NoDeath", "Not a scratch"},
};

}  // namespace

const std::vector<std::string>& AchievementsCheckScript::Identifiers() {
    static const std::vector<std::string> ids = [] {
        std::vector<std::string> out;
        for (const AchievementInfo& a : kAchievements) out.emplace_back(a.id);
        return out;
    }();
    return ids;
}

std::string AchievementsCheckScript::Title(const std::string& id) {
    for (const AchievementInfo& a : kAchievements)
        if (id == a.id) return a.title;
    return id;
}

bool AchievementsCheckScript::Unlock(const std::string& id) {
    Engine& engine = Engine::current();
    const std::vector<std::string>& ids = Identifiers();
    // Checked before the service is asked, so a misspelled identifier leaves a log line and
    // returns false.
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
        engine.log().info("Achievements: no achievement is called \"" + id + "\"");
        return false;
    }
    return engine.achievements().unlock(id);
}

// The thresholds add up: 26 in the regular mode requests both OldTown and DistrictNull, and 37
// with the finished flag adds FinishGame. Without the flag, 37 stops at the first two.
void AchievementsCheckScript::DoLevelCheck(int lvl, bool useHealthPoints, bool finishedGame) {
    if (lvl < 14) return;
    Unlock(useHealthPoints ? "OldTown" : "VidevOdivOldTown");
    if (lvl < 26) return;
    Unlock(useHealthPoints ? "DistrictNull" : "VidevOdivDistrictNull");
    if (lvl > 36 && finishedGame) Unlock(useHealthPoints ? "FinishGame" : "VidevOdivGame");
}

void AchievementsCheckScript::DoMultiplierCheck(int multiplier) {
    if (multiplier == 15) Unlock("x15");
    if (multiplier == 25) Unlock("x25");
}

void AchievementsCheckScript::DoNoDeathCheck(int buildIndex, bool haventDiedSinceFirstLevel) {
    if (buildIndex == kLastLevelBuildIndex && haventDiedSinceFirstLevel) Unlock("NoDeath");
}

void AchievementsCheckScript::DoBadgeChecks(bool useHealthPoints) {
    DoLevelCheck(saved::LevelReached().value(), true, saved::FinishedGame().value());
    DoLevelCheck(saved::LevelReachedVidevOdiv().value(), false, saved::FinishedGameVidevOdiv().value());
    // One scene of the build is not counted as a level, and the count passed on is at least 1.
    if (useHealthPoints) DoAllStarsCheck(std::max(1, Engine::current().sceneCountInBuild() - 1));
}

void AchievementsCheckScript::DoAllStarsCheck(int levelCount) {
    // Level n is available when n <= levelReached - 1: the last one needs levelCount.
    if (saved::LevelReached().value() < levelCount) return;
    // With levelCount 38 this walks levels 1 to 37 and passes over 11, 23 and 35; the first other
    // level below 3 stars ends the check without an unlock.
    for (int level = 1; level < levelCount; ++level)
        if (!IsStoryLevel(level) && saved::LvlRating(level).value() < 3) return;
    Unlock("AllStars");
}

bool AchievementsCheckScript::IsStoryLevel(int level) {
    return level == 0 || level == 11 || level == 23 || level == 35;
}

}  // namespace ht
