// Windowed runs: the desktop backend opens the window, draws, plays and reads input.
// The frame loop: events -> step (the real frame time; exactly 1/60 s with --frames) ->
// sound -> drawing -> present, at most 60 frames per second.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "app/run.hpp"
#include "platform/engine.hpp"
#include "platform/headless/input_recorder.hpp"
#include "platform/headless/input_script.hpp"
#include "platform/sdl/desktop.hpp"
#if __has_include("platform/sdl/openal_audio.hpp")
#include "platform/sdl/openal_audio.hpp"
#define HT_HAS_OPENAL 1
#endif

namespace ht {

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrameSeconds = 1.0f / 60.0f;

/// The variable is set to something (an empty value names nothing).
bool environmentNames(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

int contentFailure(const std::string& message) {
    std::fprintf(stderr, "hangtime: %s\n", message.c_str());
    return 2;
}

bool saveScreenshot(gl::Desktop& desktop, const std::string& path) {
    std::string error;
    if (desktop.saveScreenshot(path, error)) return true;
    std::fprintf(stderr, "hangtime: screenshot: %s\n", error.c_str());
    return false;
}

}  // namespace

int runWindowed(const Options& options) {
    // A run that only makes a picture needs no display; any other needs one, and says so
    // before anything starts.
    const bool picture = options.frames >= 0 && !options.screenshotFile.empty();
#if defined(__linux__) && !defined(__ANDROID__)
    if (!environmentNames("SDL_VIDEODRIVER") && !environmentNames("DISPLAY") && !environmentNames("WAYLAND_DISPLAY")) {
        if (!picture) {
            std::fprintf(stderr, "hangtime: no display available (neither DISPLAY nor WAYLAND_DISPLAY is set; "
                                 "SDL_VIDEODRIVER=offscreen draws off screen)\n");
            return 1;
        }
        setenv("SDL_VIDEODRIVER", "offscreen", 1);  // straight there, without probing for displays
    }
#endif
    prepareGame(options);
    EngineConfig config;
    config.seed = options.seed;
    Engine engine(config);
    engine.log().setEcho(true);
    engine.screen().setSize(options.width, options.height);
    if (options.hasSafeArea)
        engine.screen().setSafeAreaInsets(options.safeLeft, options.safeBottom, options.safeRight, options.safeTop);
    if (!engine.pendingContentError().empty()) return contentFailure(engine.pendingContentError());
    installStorage(engine, options.dataDir, options.syncDir);  // the player's settings and progress
    InputScript recorded;
    if (!options.inputFile.empty()) {
        std::string error;
        if (!recorded.load(options.inputFile, error)) return contentFailure(error);
    }

    gl::Desktop desktop;
    gl::WindowConfig window;
    window.width = options.width;
    window.height = options.height;
    window.allowOffscreen = picture;
    std::string error;
    if (!desktop.open(engine, window, error)) {
        std::fprintf(stderr, "hangtime: no display available (%s)\n", error.c_str());
        return 1;
    }
#ifdef HT_HAS_OPENAL
    OpenAlAudio audio;
    audio.open(engine.log());  // without a device the game plays silently
#endif
    try {
        loadStartScene(engine, options);
    } catch (const ContentError& e) {
        return contentFailure(e.what());
    }

    InputRecorder recorder;
    if (!options.recordFile.empty()) {
        std::string header = "recorded by hangtime --scene " + (options.scene.empty() ? std::string("0") : options.scene) +
                             " --seed " + std::to_string(options.seed) + " --size " + std::to_string(options.width) + "x" +
                             std::to_string(options.height) + (options.videvOdiv ? " --mode videvodiv" : "");
        if (!recorder.open(options.recordFile, header, error)) {
            std::fprintf(stderr, "hangtime: --record: %s\n", error.c_str());
            return 1;
        }
    }

    const bool fixedFrames = options.frames >= 0;
    bool screenshotSaved = false, closed = false;
    long frame = 0;
    Clock::time_point previous = Clock::now();
    while (!fixedFrames || frame < options.frames) {
        Clock::time_point start = Clock::now();
        if (!desktop.pollEvents(engine)) {
            closed = true;
            break;
        }
        ++frame;
        if (!options.inputFile.empty())
            recorded.apply(frame, engine.screen().width(), engine.screen().height(), engine.input());
        float seconds = fixedFrames || frame == 1 ? kFrameSeconds : std::chrono::duration<float>(start - previous).count();
        seconds = std::clamp(seconds, 1e-4f, 1.0f);  // the range a recording may hold
        previous = start;
        recorder.record(frame, seconds, engine.screen().width(), engine.screen().height(), engine.input());
        engine.step(seconds);
        // Pictures and recordings played back never start a browser; the log names the page.
        if (!fixedFrames) desktop.openWebPages(engine);
#ifdef HT_HAS_OPENAL
        audio.sync(engine);
#endif
        if (!engine.pendingContentError().empty()) return contentFailure(engine.pendingContentError());

        bool last = (fixedFrames && frame == options.frames) || engine.application().quitRequested();
        if (!desktop.suspended() || last) desktop.draw(engine);
        if (last && !options.screenshotFile.empty()) {
            if (!saveScreenshot(desktop, options.screenshotFile)) return 1;
            screenshotSaved = true;
        }
        desktop.present();
        if (engine.application().quitRequested()) break;
        // Vsync usually paces the loop; this keeps it near 60 without (or on faster displays).
        if (!fixedFrames) {
            Clock::duration spent = Clock::now() - start;
            auto target = std::chrono::duration<float>(kFrameSeconds - 0.002f);
            if (spent < target) std::this_thread::sleep_for(target - spent);
        }
    }
    if (closed && frame > 0 && !screenshotSaved && !options.screenshotFile.empty()) {
        desktop.draw(engine);  // the back buffer is undefined after a swap: draw the last state again
        if (!saveScreenshot(desktop, options.screenshotFile)) return 1;
    }
    if (!recorder.close(error)) {
        std::fprintf(stderr, "hangtime: --record: %s\n", error.c_str());
        return 1;
    }
    if (!options.reportFile.empty()) {
        std::ofstream out(options.reportFile, std::ios::binary);
        out << buildReport(engine, options, frame);
        if (!out) {
            std::fprintf(stderr, "hangtime: cannot write the report %s\n", options.reportFile.c_str());
            return 1;
        }
    }
#ifdef HT_HAS_OPENAL
    audio.close();
#endif
    desktop.close();
    return 0;
}

}  // namespace ht
