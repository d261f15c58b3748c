// Setting up a run of the game, the same for the headless and the windowed backend.
#include <climits>
#include <cstdlib>

#include "app/run.hpp"
#include "core/game_components.hpp"
#include "core/root_script.hpp"
#include "platform/engine.hpp"
#include "platform/file_storage.hpp"
#include "platform/scene_file.hpp"
#include "platform/state_report.hpp"
#include "platform/ui.hpp"

namespace ht {

void prepareGame(const Options& options) {
    static bool registered = false;
    if (!registered) {
        registerGameComponents(ComponentRegistry::global());
        registered = true;
    }
    RootScript::useHealthPoints = !options.videvOdiv;
}

void loadStartScene(Engine& engine, const Options& options) {
    const std::string& scene = options.scene;
    bool isIndex = !scene.empty() && scene.find_first_not_of("0123456789") == std::string::npos;
    if (scene.empty()) {
        engine.loadSceneNow(0);
    } else if (isIndex) {
        // Digits beyond any build index are no scene of the build, not a reason to abort.
        long long index = scene.size() > 10 ? -1 : std::strtoll(scene.c_str(), nullptr, 10);
        if (index > INT_MAX) index = -1;
        if (index < 0) throw ContentError("content/build.json: no scene with build index " + scene);
        engine.loadSceneNow(static_cast<int>(index));
    } else {
        engine.loadSceneFileNow(scene);
    }
}

std::string buildReport(Engine& engine, const Options& options, long framesRun) {
    StateReport report;
    RootScript* root = RootScript::rootInstance.get();
    Image* fade = root ? root->blackFade.get() : nullptr;
    report.setString("scene", engine.activeScene().name());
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
    report.setBool("useHealthPoints", RootScript::useHealthPoints);
    report.setFloat("engineTimeScale", engine.time().timeScale());
    report.setStrings("log", engine.log().lines());
    report.setFields("root", RootScript::classFields(), nullptr);
    report.addTouch("root", "curTouch", RootScript::curTouch);
    report.addLoad("root", "levelAsyncLoad", RootScript::levelAsyncLoad.get());
    for (const std::string& path : options.watch) report.addWatch(path, engine.find(path));
    return report.text();
}

void installStorage(Engine& engine, const std::string& dataDir) {
    std::string dir = dataDir.empty() ? defaultDataDir() : dataDir;
    if (!ensureDirectory(dir)) {
        engine.log().info("Storage: cannot use " + dir + "; settings and progress are not kept");
        return;
    }
    engine.setStorage(std::make_unique<FilePreferences>(dir, engine.log()),
                      std::make_unique<FileCloudStore>(dir, engine.log()),
                      std::make_unique<FileAchievements>(dir, engine.log()));
}

}  // namespace ht
