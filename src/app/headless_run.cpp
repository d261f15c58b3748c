// Headless runs: no window, no sound, exactly 1/60 s per frame (or the time steps a recording
// carries) and seeded random numbers, so the same scene, input and seed end in the same state,
// bit for bit.
#include <cstdio>
#include <cstring>

#include "app/run.hpp"
#include "platform/engine.hpp"
#include "platform/headless/input_script.hpp"
#include "platform/plain_file.hpp"

namespace ht {

int runHeadless(const Options& options) {
    prepareGame(options);
    EngineConfig config;
    config.seed = options.seed;
    Engine engine(config);
    engine.screen().setSize(options.width, options.height);
    if (options.hasSafeArea)
        engine.screen().setSafeAreaInsets(options.safeLeft, options.safeBottom, options.safeRight, options.safeTop);
    // Headless runs keep settings and progress in memory unless a folder is named, so that a
    // run never depends on what an earlier one saved.
    if (!options.dataDir.empty()) installStorage(engine, options.dataDir, options.syncDir);
    else if (options.syncDir) engine.log().info("Storage: --sync-dir is used with --data-dir in headless runs; ignored");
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
    // A recording from the window carries its own time steps; without them frames last 1/60 s.
    const float frameTime = 1.0f / 60.0f;
    long framesRun = 0;
    for (long frame = 1; frame <= options.frames; ++frame) {
        framesRun = frame;
        input.apply(frame, engine.screen().width(), engine.screen().height(), engine.input());
        engine.step(input.frameSeconds(frame, frameTime));
        if (!engine.pendingContentError().empty()) {
            std::fprintf(stderr, "hangtime: %s\n", engine.pendingContentError().c_str());
            return 2;
        }
        if (engine.application().quitRequested()) break;
    }
    if (!options.reportFile.empty()) {
        int error = 0;
        if (!writeWholeFile(options.reportFile, buildReport(engine, options, framesRun), error)) {
            std::fprintf(stderr, "hangtime: cannot write the report %s (%s)\n", options.reportFile.c_str(), std::strerror(error));
            return 1;
        }
    }
    return 0;
}

}  // namespace ht
