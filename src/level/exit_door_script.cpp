/*
 * Each frame this measures how far the hero is from a point in the doorway and moves through two
 * latched stages: start loading the next scene, then end the level. The stages sit in one if/else
 * chain, so they take at least two frames even when a signal is already on. After the end, the
 * hero is eased into the doorway frame by frame unless a signal is wired.
 */
#include "level/exit_door_script.hpp"

#include "core/dampen.hpp"
#include "core/root_script.hpp"
#include "core/show_the_way.hpp"
#include "frontend/achievements_check_script.hpp"
#include "frontend/credits_script.hpp"
#include "frontend/saved_progress.hpp"
#include "level/io_script.hpp"
#include "player/player_script.hpp"

namespace ht {

const FieldTable& ExitDoorScript::fields() {
    static const FieldTable table = {
        HT_FIELD(ExitDoorScript, changeLevelOnInput),
        HT_FIELD(ExitDoorScript, skipLevelCompleteScreen),
        HT_FIELD(ExitDoorScript, startLevelLoading),
        HT_FIELD(ExitDoorScript, changeLevel),
        HT_FIELD(ExitDoorScript, playerDist),
    };
    return table;
}

void ExitDoorScript::onStart() {
    finishedGame = saved::FinishedGame();
    finishedGameVidevOdiv = saved::FinishedGameVidevOdiv();
}

void ExitDoorScript::update() {
    RootScript* root = RootScript::rootInstance.get();
    PlayerScript* hero = PlayerScript::playerScriptInstance.get();
    if (!root || root->dead || !hero) return;

    SceneNode& heroNode = hero->node();
    const Vec3 door = node().position();
    const Vec3 heroPos = heroNode.position();
    // Measured to a point half a unit right of and one unit above the node. A hero 3.5 right and 5
    // up is at offset (3, 4), distance 5, which is just too far to start loading.
    playerDist = Vec2::distance({door.x + 0.5f, door.y + 1}, {heroPos.x, heroPos.y});
    const bool inputOn = SignalOn(changeLevelOnInput);

    if (!startLevelLoading) {
        if (inputOn || (playerDist < 5 && heroPos.y >= door.y)) {
            Engine& engine = Engine::current();
            int count = engine.sceneCountInBuild();
            int next = engine.activeScene().buildIndex() + 1;
            // Past the last scene the index wraps to 0: with 10 scenes, index 3 loads 4 and index
            // 9 loads 0.
            RootScript::LoadLevel(count > 0 && next < count && next >= 0 ? next : 0);
            startLevelLoading = true;
        }
    } else if (!changeLevel && (inputOn || playerDist < 1)) {
        // Runs once, since changeLevel is set below even when a demonstration ends here.
        EndLevel();
        hero->allowPlayerInput = false;
        hero->targetXSpeed = 0;
        changeLevel = true;
    }

    if (changeLevel && !changeLevelOnInput) {
        Vec3 doorway(door.x + 0.8f, door.y + 0.2f + hero->playerSize.y, 0);
        heroNode.setPosition(Dampen::Damp(doorway, heroNode.position(), 0.1f));
    }
}

void ExitDoorScript::EndLevel() {
    // A demonstration ends at the door: nothing is completed, rated or saved.
    if (ShowTheWay::active) {
        ShowTheWay::End();
        return;
    }
    Engine& engine = Engine::current();
    // Dereferenced below without a check; update() has already returned if it is null.
    RootScript* root = RootScript::rootInstance.get();
    const int lastLevel = AchievementsCheckScript::kLastLevelBuildIndex;
    if (engine.activeScene().buildIndex() == lastLevel) {
        // The two modes keep separate finished flags, and only the current mode's flag is set.
        if (RootScript::useHealthPoints) finishedGame.setValue(true);
        else finishedGameVidevOdiv.setValue(true);
        CreditsScript::showCredits = true;
        AchievementsCheckScript::DoNoDeathCheck(lastLevel, RootScript::haventDiedSinceFirstLevel);
        engine.cloudStore().save();
    }
    if (RootScript::useHealthPoints && !skipLevelCompleteScreen) root->completeLevel();
    else RootScript::ChangeLevel();
}

}  // namespace ht
