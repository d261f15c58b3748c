// Cost of a windowed frame of the rig scene: events, step, drawing and present, offscreen at
// 1280x720 on the software renderer, each frame waited for. Reports the median and worst of
// 600 frames after the first, and the time from opening the window to the first frame shown.
// Run: build/ht_bench --benchmark_filter=RigWindowed
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/game_components.hpp"
#include "core/root_script.hpp"
#include "platform/engine.hpp"
#include "platform/scene_file.hpp"
#include "platform/sdl/desktop.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void RigWindowedFrames(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);  // no window on screen, Mesa's software renderer
    ht::registerGameComponents(ht::ComponentRegistry::global());
    constexpr int kFrames = 600;
    std::vector<double> frames;
    frames.reserve(kFrames);
    for (auto _ : state) {
        ht::RootScript::ResetClassFields();
        ht::Engine engine;
        engine.screen().setSize(1280, 720);
        Clock::time_point opening = Clock::now();
        ht::gl::Desktop desktop;
        ht::gl::WindowConfig window;
        window.vsync = false;
        std::string error;
        if (!desktop.open(engine, window, error)) {
            state.SkipWithError(("no OpenGL window: " + error).c_str());
            return;
        }
        engine.loadSceneFileNow(std::string(HT_TEST_DIR) + "/scenes/rig.json");
        auto frame = [&] {
            desktop.pollEvents(engine);
            engine.step(1.0f / 60);
            desktop.draw(engine);
            desktop.present();
            desktop.finish();
        };
        frame();
        double firstFrame = millisecondsSince(opening);
        frames.clear();
        for (int i = 0; i < kFrames; ++i) {
            Clock::time_point start = Clock::now();
            frame();
            frames.push_back(millisecondsSince(start));
        }
        std::vector<double> sorted = frames;
        std::sort(sorted.begin(), sorted.end());
        double median = sorted[sorted.size() / 2], worst = sorted.back();
        state.counters["median_ms"] = median;
        state.counters["worst_ms"] = worst;
        state.counters["first_frame_ms"] = firstFrame;
        std::printf("windowed rig 1280x720 offscreen: median %.2f ms, worst %.2f ms of %d frames; first frame %.1f ms\n",
                    median, worst, kFrames, firstFrame);
    }
}
BENCHMARK(RigWindowedFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
