#include "frontend/world_scene_script.hpp"

#include "core/root_script.hpp"
#include "frontend/achievements_check_script.hpp"
#include "frontend/music_handler_script.hpp"
#include "platform/engine.hpp"
#include "platform/storage.hpp"
#include "platform/ui.hpp"

namespace ht {

Handle<WorldSceneScript> WorldSceneScript::instance;
bool WorldSceneScript::disableLevelSelect = false;

const FieldTable& WorldSceneScript::fields() {
    static const FieldTable table = {HT_FIELD(WorldSceneScript, startLevelBuildIndex)};
    return table;
}

void WorldSceneScript::RegisterOperations() {
    ButtonOperations::add<WorldSceneScript>("StartLevel", &WorldSceneScript::StartLevel);
}

void WorldSceneScript::onCreate() {
    Application& app = Engine::current().application();
    app.analyticsEnabled = false;
    app.performanceReportingEnabled = false;
    instance = this;
}

void WorldSceneScript::onStart() {
    Engine& engine = Engine::current();
    // Every visit to the map starts a new run.
    RootScript::haventDiedSinceFirstLevel = false;
    disableLevelSelect = false;
    RootScript::haveVisitedWorldScene = true;
    engine.screen().targetFrameRate = 60;
    engine.time().setTimeScale(1);
    engine.time().setFixedDeltaTime(0.08f);
    RootScript::timescale = RootScript::timescaleUnscaled = 1;
    RootScript::doChangeLevel = false;
    RootScript::health = 3;

    // Settings: built-in defaults, then whatever the player has chosen.
    Preferences& prefs = engine.preferences();
    RootScript::bloodEnabled = prefs.hasKey("bloodEnabled") ? prefs.getInt("bloodEnabled") : 1;
    RootScript::sfxVol = prefs.hasKey("sfxVol") ? prefs.getInt("sfxVol") : 3;
    RootScript::musicVol = prefs.hasKey("musicVol") ? prefs.getInt("musicVol") : 3;
    RootScript::useHealthPoints = prefs.hasKey("gameMode") ? prefs.getInt("gameMode") == 0 : true;
    RootScript::invertDrag = prefs.hasKey("invertDrag") ? prefs.getInt("invertDrag") == 1 : true;
    prefs.setInt("gameMode", RootScript::useHealthPoints ? 0 : 1);
    RootScript::SetSFXVolume();
    RootScript::SetMusicVolume();
    if (MusicHandlerScript* music = MusicHandlerScript::instance.get()) music->targetVolume = 1;
    SetUpLevelBadges(true);
}

void WorldSceneScript::SetUpLevelBadges(bool /*firstTime*/) {
    AchievementsCheckScript::DoBadgeChecks(RootScript::useHealthPoints);
}

void WorldSceneScript::update() {
    // No level hub here: the map keeps the frame factors itself.
    Time& time = Engine::current().time();
    RootScript::timescale = time.deltaTime() * 60;
    RootScript::timescaleUnscaled = time.unscaledDeltaTime() * 60;
    if (starting_ && RootScript::levelAsyncLoad && RootScript::levelAsyncLoad->progress() >= 0.9f)
        RootScript::levelAsyncLoad->allowSceneActivation = true;
}

void WorldSceneScript::StartLevel() {
    if (starting_ || disableLevelSelect) return;
    starting_ = true;
    RootScript::LoadLevel(startLevelBuildIndex);
}

}  // namespace ht
