#include "frontend/achievements_check_script.hpp"

#include "platform/engine.hpp"
#include "platform/storage.hpp"

namespace ht {

void AchievementsCheckScript::DoLevelCheck(int lvl, bool useHealthPoints, bool finishedGame) {
    Achievements& achievements = Engine::current().achievements();
    if (lvl < 14) return;
    achievements.unlock(useHealthPoints ? "OldTown" : "VidevOdivOldTown");
    if (lvl < 26) return;
    achievements.unlock(useHealthPoints ? "DistrictNull" : "VidevOdivDistrictNull");
    if (lvl > 36 && finishedGame) achievements.unlock(useHealthPoints ? "FinishGame" : "VidevOdivGame");
}

}  // namespace ht
