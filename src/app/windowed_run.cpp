// Windowed runs: the desktop backend opens the window, draws, plays and reads input.
// The frame loop: events -> step (the real frame time; exactly 1/60 s with --frames) ->
// sound -> drawing -> present, at most 60 frames per second. On the desktop the loop blocks;
// in the browser the page calls one frame per animation frame, so the run's state lives on
// the heap rather than on main's stack.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "app/run.hpp"
#include "core/show_the_way.hpp"
#include "frontend/saved_progress.hpp"
#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/frame_pacer.hpp"
#include "platform/headless/input_recorder.hpp"
#include "platform/headless/input_script.hpp"
#include "platform/plain_file.hpp"
#include "platform/sdl/browser.hpp"
#include "platform/sdl/desktop.hpp"
#include "platform/storage.hpp"
#include "platform/window_placement.hpp"
#if __has_include("platform/sdl/openal_audio.hpp")
#include "platform/sdl/openal_audio.hpp"
#define HT_HAS_OPENAL 1
#endif

namespace ht {

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrameSeconds = 1.0f / 60.0f;

#if defined(__linux__) && !defined(__ANDROID__)
/// The variable is set to something (an empty value names nothing).
bool environmentNames(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}
#endif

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

/// One windowed run: everything its frames need, and what ended it.
struct WindowedRun {
    explicit WindowedRun(const Options& o) : options(o), engine(configFor(o)) {}

    static EngineConfig configFor(const Options& o) {
        EngineConfig config;
        config.seed = o.seed;
        return config;
    }

    /// One frame; false once the run is over (exitCode says how).
    bool frame() {
        if (fixedFrames && frameCount >= options.frames) return false;
        Clock::time_point start = Clock::now();
        if (!desktop.pollEvents(engine)) {
            closed = true;
            return false;
        }
        ++frameCount;
        if (gl::takeArrivedFiles()) {
            engine.clips().forgetMissing();
#ifdef HT_HAS_OPENAL
            audio.forgetMissing();
#endif
        }
        if (!options.inputFile.empty())
            recorded.apply(frameCount, engine.screen().width(), engine.screen().height(), engine.input());
        // A demonstration replays a solution recorded at 1/60 s a frame: it plays at that step, or
        // it would not go as recorded.
        float seconds = fixedFrames || frameCount == 1 || ShowTheWay::active
                            ? kFrameSeconds
                            : std::chrono::duration<float>(start - previous).count();
        seconds = std::clamp(seconds, 1e-4f, 1.0f);  // the range a recording may hold
        previous = start;
        recorder.record(frameCount, seconds, engine.screen().width(), engine.screen().height(), engine.input());
        engine.step(seconds);
        const Clock::time_point stepped = Clock::now();
        // Pictures and recordings played back never start a browser; the log names the page.
        if (!fixedFrames) desktop.openWebPages(engine);
#ifdef HT_HAS_OPENAL
        audio.sync(engine);
#endif
        if (!engine.pendingContentError().empty()) {
            exitCode = contentFailure(engine.pendingContentError());
            return false;
        }

        bool last = (fixedFrames && frameCount == options.frames) || engine.application().quitRequested();
        if (!desktop.suspended() || last) desktop.draw(engine);
        if (last && !options.screenshotFile.empty()) {
            if (!saveScreenshot(desktop, options.screenshotFile)) {
                exitCode = 1;
                return false;
            }
            screenshotSaved = true;
        }
        desktop.present();
        if (frameTimes) {
            desktop.finish();
            auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
            std::fprintf(frameTimes, "%ld %.2f %.2f\n", frameCount, ms(Clock::now() - start), ms(stepped - start));
        }
        if (last) return false;
        // Vsync usually paces the loop; this keeps it to the player's cap without (or where the
        // display is faster). The browser paces its animation frames itself.
        if (!fixedFrames && !gl::inBrowser()) {
            followFrameRateCap();
            pacer.wait(frameCap);
        }
        return true;
    }

    /// The frame rate cap of the settings (30, 60 or none), followed as the player changes it.
    void followFrameRateCap() {
        static const std::string key = saved::kFrameRateCap.key;
        const int cap = saved::FrameRateCap(engine.preferences().getInt(key, saved::kFrameRateCap.defaultValue));
        if (cap == frameCap) return;
        frameCap = cap;
        desktop.window().setPacing(cap);
    }

    /// After the last frame: the screenshot of a closed window, the report, closing down.
    void finish() {
        if (exitCode == 0 && closed && frameCount > 0 && !screenshotSaved && !options.screenshotFile.empty()) {
            desktop.draw(engine);  // the back buffer is undefined after a swap: draw the last state again
            if (!saveScreenshot(desktop, options.screenshotFile)) exitCode = 1;
        }
        if (remembersWindow) rememberWindow();
        std::string error;
        if (!recorder.close(error) && exitCode == 0) {
            std::fprintf(stderr, "hangtime: --record: %s\n", error.c_str());
            exitCode = 1;
        }
        int writeError = 0;
        if (exitCode == 0 && !options.reportFile.empty() &&
            !writeWholeFile(options.reportFile, buildReport(engine, options, frameCount), writeError)) {
            std::fprintf(stderr, "hangtime: cannot write the report %s (%s)\n", options.reportFile.c_str(), std::strerror(writeError));
            exitCode = 1;
        }
#ifdef HT_HAS_OPENAL
        audio.close();
#endif
        desktop.close();
        if (frameTimes && std::fclose(frameTimes) != 0 && exitCode == 0) {
            std::fprintf(stderr, "hangtime: --frame-times: %s cannot be written\n", options.frameTimesFile.c_str());
            exitCode = 1;
        }
        frameTimes = nullptr;
    }

    /// What the command line asks of this run's window alone.
    WindowOverrides windowOverrides() const {
        WindowOverrides overrides;
        overrides.sizeGiven = options.sizeGiven;
        overrides.width = options.width;
        overrides.height = options.height;
        overrides.fullscreenGiven = options.windowMode != Options::WindowMode::Remembered;
        overrides.fullscreen = options.windowMode == Options::WindowMode::Fullscreen;
        return overrides;
    }

    /// The window opens as the player left it, under what the command line asks for this run.
    gl::WindowConfig windowConfig(bool picture) {
        WindowPlacement open{0, options.width, options.height, false};
        if (remembersWindow) open = readWindowPlacement(engine.preferences(), open);
        open = placementToOpen(open, windowOverrides());
        gl::WindowConfig window;
        window.width = open.width;
        window.height = open.height;
        window.display = open.display;
        window.fullscreen = open.fullscreen;
        window.fitToDisplays = remembersWindow && !options.sizeGiven;
        window.allowOffscreen = picture;
        return window;
    }

    void rememberWindow() {
        Preferences& preferences = engine.preferences();
        WindowPlacement now = desktop.window().placement();
        storeWindowPlacement(preferences, placementToKeep(now, readWindowPlacement(preferences, WindowPlacement{}), windowOverrides()));
    }

    Options options;
    Engine engine;
    InputScript recorded;
    InputRecorder recorder;  // --record: the play in the window, to replay headless
    gl::Desktop desktop;
#ifdef HT_HAS_OPENAL
    OpenAlAudio audio;
#endif
    bool fixedFrames = false, screenshotSaved = false, closed = false;
    int frameCap = -1;  // frames a second the loop keeps to (0: none); -1 until first read
    FramePacer pacer;
    /// A player's own run, not a picture, a replay or the browser's page (which sizes itself).
    bool remembersWindow = false;
    long frameCount = 0;
    int exitCode = 0;
    std::FILE* frameTimes = nullptr;  // --frame-times
    Clock::time_point previous = Clock::now();
};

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
    auto run = std::make_unique<WindowedRun>(options);
    Engine& engine = run->engine;
    engine.log().setEcho(true);
    engine.screen().setSize(options.width, options.height);
    if (options.hasSafeArea)
        engine.screen().setSafeAreaInsets(options.safeLeft, options.safeBottom, options.safeRight, options.safeTop);
    if (!engine.pendingContentError().empty()) return contentFailure(engine.pendingContentError());
    gl::preparePage();
    installStorage(engine, options.dataDir, options.syncDir);  // the player's settings and progress
    // Until the player chooses, the game speaks the system's language where it can. A replay
    // of recorded input keeps its own (a speech's length changes how long it shows).
    if (options.inputFile.empty()) engine.localisation().followSystemLanguages(gl::systemLanguages());
    if (!options.inputFile.empty()) {
        std::string error;
        if (!run->recorded.load(options.inputFile, error)) return contentFailure(error);
    }

    if (!options.frameTimesFile.empty()) {
        run->frameTimes = std::fopen(options.frameTimesFile.c_str(), "w");
        if (!run->frameTimes) {
            std::fprintf(stderr, "hangtime: --frame-times: cannot write %s (%s)\n", options.frameTimesFile.c_str(), std::strerror(errno));
            return 1;
        }
    }
    run->remembersWindow = options.frames < 0 && options.inputFile.empty() && !gl::inBrowser();
    gl::WindowConfig window = run->windowConfig(picture);
    std::string error;
    if (!run->desktop.open(engine, window, error)) {
        std::fprintf(stderr, "hangtime: no display available (%s)\n", error.c_str());
        return 1;
    }
    run->desktop.setWorldScale(options.renderScale);
#ifdef HT_HAS_OPENAL
    run->audio.open(engine.log());  // without a device the game plays silently
#endif
    try {
        loadStartScene(engine, options);
    } catch (const ContentError& e) {
        return contentFailure(e.what());
    }

    if (!options.recordFile.empty()) {
        std::string header = "recorded by hangtime --scene " + (options.scene.empty() ? std::string("0") : options.scene) +
                             " --seed " + std::to_string(options.seed) + " --size " + std::to_string(options.width) + "x" +
                             std::to_string(options.height) + (options.videvOdiv ? " --mode videvodiv" : "");
        if (!run->recorder.open(options.recordFile, header, error)) {
            std::fprintf(stderr, "hangtime: --record: %s\n", error.c_str());
            return 1;
        }
    }

    run->fixedFrames = options.frames >= 0;
    run->previous = Clock::now();
    WindowedRun* r = run.release();  // the loop owns it from here
    static int exitCode;  // not on the stack: the browser unwinds it before the last frame
    exitCode = 0;
    gl::setReportSource([r](const std::vector<std::string>& watch) {
        Options withWatch = r->options;
        withWatch.watch.insert(withWatch.watch.end(), watch.begin(), watch.end());
        return buildReport(r->engine, withWatch, r->frameCount);
    });
    gl::runFrameLoop([r] { return r->frame(); },
                     [r] {
                         gl::setReportSource(nullptr);
                         r->finish();
                         exitCode = r->exitCode;
                         delete r;
                     });
    return exitCode;
}

}  // namespace ht
