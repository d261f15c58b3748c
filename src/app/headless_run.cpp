// Headless runs: no window, no sound, exactly 1/60 s per frame and seeded random numbers,
// so the same scene, input and seed end in the same state, bit for bit.
#include <cstdio>
#include <fstream>

#include "app/run.hpp"
#include "core/game_components.hpp"
#include "core/root_script.hpp"
#include "platform/engine.hpp"
#include "platform/headless/input_script.hpp"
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
    if (scene.empty()) engine.loadSceneNow(0);
    else if (isIndex) engine.loadSceneNow(std::stoi(scene));
    else engine.loadSceneFileNow(scene);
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

int runHeadless(const Options& options) {
    prepareGame(options);
    EngineConfig config;
    config.seed = options.seed;
    Engine engine(config);
    engine.screen().setSize(options.width, options.height);
    if (!engine.pendingContentError().empty()) {
        std::fprintf(stderr, "hangtime: %s\n", engine.pendingContentError().c_str());
        return 2;
    }
    InputScript input;
    if (!options.inputFile.empty()) {
        std::string error;
        if (!input.load(options.inputFile, error)) {
            std::fprintf(stderr, "hangtime: %s\n", error.c_str());
            return 2;
        }
    }
    try {
        loadStartScene(engine, options);
    } catch (const ContentError& e) {
        std::fprintf(stderr, "hangtime: %s\n", e.what());
        return 2;
    }
    const float frameTime = 1.0f / 60.0f;
    for (long frame = 1; frame <= options.frames; ++frame) {
        input.apply(frame, engine.screen().width(), engine.screen().height(), engine.input());
        engine.step(frameTime);
        if (!engine.pendingContentError().empty()) {
            std::fprintf(stderr, "hangtime: %s\n", engine.pendingContentError().c_str());
            return 2;
        }
        if (engine.application().quitRequested()) break;
    }
    if (!options.reportFile.empty()) {
        std::ofstream out(options.reportFile, std::ios::binary);
        out << buildReport(engine, options, options.frames);
        if (!out) {
            std::fprintf(stderr, "hangtime: cannot write the report %s\n", options.reportFile.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace ht
