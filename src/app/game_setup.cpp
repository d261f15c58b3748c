// Setting up a run of the game, the same for the headless and the windowed backend.
#include <climits>
#include <cstdlib>

#include "app/run.hpp"

#include <filesystem>

#include "camera/camera_script.hpp"
#include "camera/camera_zone_script.hpp"
#include "core/game_components.hpp"
#include "core/root_script.hpp"
#include "enemies/enemy_script.hpp"
#include "frontend/saved_progress.hpp"
#include "hud/achievement_toast.hpp"
#include "hud/level_complete_script.hpp"
#include "platform/render.hpp"
#include "platform/engine.hpp"
#include "platform/file_storage.hpp"
#include "platform/scene_file.hpp"
#include "platform/state_report.hpp"
#include "platform/ui.hpp"

namespace ht {

// Runs before the engine is built in both runHeadless and runOverview. The static flag makes the
// component registration happen once per process, while the mode below is set again on every call,
// so a later run can play in a different mode.
void prepareGame(const Options& options) {
    static bool registered = false;
    if (!registered) {
        registerGameComponents(ComponentRegistry::global());
        registered = true;
    }
    RootScript::useHealthPoints = !options.videvOdiv;
}

// Turns the text of --scene into a loaded scene: empty loads build index 0, digits only load that
// build index, and anything else is taken as a file path. Throws ContentError for an index that
// cannot exist; callers catch it and exit with code 2.
void loadStartScene(Engine& engine, const Options& options) {
    AchievementToast::Install(engine);  // over every scene of the run
    const std::string& scene = options.scene;
    // The same test as in parseOptions, so both read the text alike: "12" is a build index,
    // "12.json" and "./12" are files. An empty text has no non-digit either, hence the separate
    // check for it.
    bool isIndex = !scene.empty() && scene.find_first_not_of("0123456789") == std::string::npos;
    if (scene.empty()) {
        engine.loadSceneNow(0);
    } else if (isIndex) {
        // Digits beyond any build index are no scene of the build, not a reason to abort.
        long long index = scene.size() > 10 ? -1 : std::strtoll(scene.c_str(), nullptr, 10);
        // Ten digits give at most 9999999999, which fits a long long, so strtoll cannot overflow.
        // The value may still exceed an int: 2147483648 becomes -1 here and is refused below
        // instead of being cut short by the cast.
        if (index > INT_MAX) index = -1;
        if (index < 0) throw ContentError("content/build.json: no scene with build index " + scene);
        engine.loadSceneNow(static_cast<int>(index));
    } else {
        engine.loadSceneFileNow(scene);
    }
}

// Collects the state after the last frame. Values held in static fields are read directly; those
// held by the root, the fade image, the complete screen or the camera fall back to 0, false or an
// empty string when that object does not exist, so any scene can be reported.
std::string buildReport(Engine& engine, const Options& options, long framesRun) {
    StateReport report;
    RootScript* root = RootScript::rootInstance.get();
    Image* fade = root ? root->blackFade.get() : nullptr;
    report.setString("scene", engine.activeScene().name());
    report.setString("language", engine.localisation().languageCode());
    report.setString("contentDir", engine.contentDir());
    report.setInt("buildIndex", engine.activeScene().buildIndex());
    report.setInt("frames", framesRun);
    report.setInt("framesRendered", RootScript::framesRendered);
    report.setFloat("timescale", RootScript::timescale);
    report.setFloat("timescaleUnscaled", RootScript::timescaleUnscaled);
    report.setFloat("referenceTimescale", RootScript::referenceTimescale);
    report.setFloat("blackFade", fade ? fade->color.a : 0);
    report.setFloat("timer", RootScript::timer);
    report.setFloat("health", RootScript::health);
    report.setBool("dead", root && root->dead);
    report.setBool("paused", root && root->paused);
    // The level's end: the complete screen, the stars reached and what the store keeps.
    report.setBool("levelCompleted", root && root->levelCompleted);
    // The saved ratings and scores are looked up by a number one below the build index: build
    // index 3 reads the entries for 2.
    int level = engine.activeScene().buildIndex() - 1;
    report.setInt("rating", saved::LvlRating(level).value());
    report.setInt("topScore", saved::TopScoreLvl(level).value());
    LevelCompleteScript* complete = LevelCompleteScript::instance.get();
    report.setFloat("starValue", complete ? complete->rating : 0);
    CameraScript* cameraScript = CameraScript::cameraScriptInstance.get();
    CameraZoneScript* zone = cameraScript ? cameraScript->ActiveZone() : nullptr;
    report.setString("cameraZone", zone ? zone->node().path() : "");
    report.setBool("useHealthPoints", RootScript::useHealthPoints);
    report.setFloat("engineTimeScale", engine.time().timeScale());
    // The fight: banked score, the running chain, kills so far and enemies engaged this frame.
    report.setFloat("score", root ? root->score : 0);
    report.setFloat("chainScore", root ? root->tempScore : 0);
    report.setFloat("multiplier", root ? root->multiplier : 0);
    int kills = 0;
    // Counted from the list as it stands now; an entry whose handle no longer leads to an enemy is
    // passed over.
    if (root)
        for (const Handle<EnemyScript>& enemy : root->enemyList)
            if (enemy && enemy->dead) ++kills;
    report.setInt("kills", kills);
    report.setInt("engagedEnemies", RootScript::engagedEnemies);
    report.setStrings("log", engine.log().lines());
    report.setFields("root", RootScript::classFields(), nullptr);
    report.addTouch("root", "curTouch", RootScript::curTouch);
    report.addLoad("root", "levelAsyncLoad", RootScript::levelAsyncLoad.get());
    Camera* camera = root ? root->mainCamera.get() : nullptr;
    for (const std::string& path : options.watch) {
        SceneNode* node = engine.find(path);
        // Called even when no node was found, so node may be null here.
        report.addWatch(path, node);
        // Where the main camera shows the node, so that taps on it can be recorded from outside.
        if (node && camera) {
            Vec3 v = camera->worldToViewportPoint(node->position());
            report.addWatchViewport(path, {v.x, v.y});
        }
    }
    return report.text();
}

void installStorage(Engine& engine, const std::string& dataDir, const std::optional<std::string>& syncDirOption) {
    std::string dir = dataDir.empty() ? defaultDataDir() : dataDir;
    Log& log = engine.log();
    if (!ensureDirectory(dir)) {
        log.info("Storage: cannot use " + escapeControlCharacters(dir) + "; settings and progress are not kept");
        return;
    }
    auto device = std::make_shared<StorageFolder>(dir, log);
    auto prefs = std::make_unique<FilePreferences>(device);
    // No option leaves the remembered folder alone, whereas an empty one overwrites it with an
    // empty text, which turns syncing off below.
    if (syncDirOption) {
        // Remembered as an absolute path: later runs may start from another folder.
        std::error_code error;
        // Run from /home/u/game, "../sync" is stored as /home/u/sync. If no absolute path can be
        // made, the text is stored as it was given.
        std::filesystem::path chosen = syncDirOption->empty() ? std::filesystem::path() : std::filesystem::absolute(*syncDirOption, error);
        prefs->setText("syncDir", error ? *syncDirOption : chosen.lexically_normal().string());
    }
    // Read back from the preferences rather than from the option, so a run without --sync-dir
    // still uses the folder an earlier run stored.
    std::string syncDir = prefs->getText("syncDir", "");
    std::shared_ptr<StorageFolder> cloud;
    if (!syncDir.empty() && sameDirectory(syncDir, dir))
        log.info("Storage: the sync folder " + escapeControlCharacters(syncDir) + " is the data folder itself; it is not used");
    else if (!syncDir.empty())
        cloud = std::make_shared<StorageFolder>(syncDir, log);
    // The cloud pointer stays null without a usable sync folder. Preferences and best runs are
    // given only the device folder. The move empties prefs, so every use of it has to come before
    // this line.
    engine.setStorage(std::move(prefs), std::make_unique<FileCloudStore>(device, cloud),
                      std::make_unique<FileAchievements>(device, cloud));
    engine.setBestRuns(std::make_unique<FileBestRuns>(device));
}

}  // namespace ht
