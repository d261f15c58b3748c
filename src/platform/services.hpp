#pragma once
// Small engine services: time, log, random numbers and noise, input samples, screen and
// application.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/math.hpp"

namespace ht {

/// Frame times in seconds. The engine advances it once per frame.
class Time {
public:
    /// Scaled frame time: min(unscaled, maximum) × time scale.
    float deltaTime() const { return deltaTime_; }
    /// Raw frame time, not capped.
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float maximumDeltaTime() const { return maximumDeltaTime_; }
    void setMaximumDeltaTime(float seconds) { maximumDeltaTime_ = seconds; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
    /// Length of a physics step in seconds of game time.
    float fixedDeltaTime() const { return fixedDeltaTime_; }
    void setFixedDeltaTime(float seconds) { fixedDeltaTime_ = seconds; }
    /// Scaled seconds since start, and since the current level was loaded.
    double time() const { return time_; }
    double timeSinceLevelLoad() const { return levelTime_; }
    double unscaledTime() const { return unscaledTime_; }
    /// Frames run so far (the current frame counts from 1).
    std::int64_t frameCount() const { return frameCount_; }

    void beginFrame(float unscaledSeconds);
    void levelLoaded() { levelTime_ = 0; }

private:
    float deltaTime_ = 1.0f / 60;
    float unscaledDeltaTime_ = 1.0f / 60;
    float maximumDeltaTime_ = 1.0f / 3;
    float timeScale_ = 1;
    float fixedDeltaTime_ = 0.02f;
    // The level's own sum, not a difference of two large times: a level's clock reads exactly
    // the same however long the game ran before it.
    double time_ = 0, unscaledTime_ = 0, levelTime_ = 0;
    std::int64_t frameCount_ = 0;
};

/// Plain-text diagnostic lines, kept in order (the state report lists them).
class Log {
public:
    void info(std::string line);
    const std::vector<std::string>& lines() const { return lines_; }
    /// Also print each line to stderr as it comes (windowed runs).
    void setEcho(bool echo) { echo_ = echo; }

private:
    std::vector<std::string> lines_;
    bool echo_ = false;
};

/// Seeded random numbers; both ends of every range are included.
class Random {
public:
    explicit Random(std::uint64_t seed = 1) { setSeed(seed); }
    void setSeed(std::uint64_t seed);
    /// Uniform in 0..1, both included.
    float value();
    /// Uniform float in min..max, both included.
    float range(float min, float max);
    /// Uniform integer in min..max, both included.
    int range(int min, int max);

private:
    std::uint32_t next();
    std::uint64_t state_ = 0, inc_ = 0;
};

/// Smooth 2D gradient noise in 0..1 (about 0.5 on integer lattice points).
float perlinNoise(float x, float y);

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

/// One touch reported by the platform in a frame. Positions in pixels from the
/// bottom-left corner.
struct TouchSample {
    int fingerId = -1;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position;
};

const char* toString(TouchPhase phase);
bool parseTouchPhase(const std::string& text, TouchPhase& out);

/// The input of the current frame, filled by the backend before the frame runs.
class Input {
public:
    Input() { touches_.reserve(16); }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const TouchSample& touch(int index) const { return touches_[static_cast<size_t>(index)]; }
    /// The primary mouse button is held this frame.
    bool mouseButtonHeld() const { return mouseHeld_; }
    /// Pointer position in pixels (the current touch on a touch screen).
    Vec2 mousePosition() const { return mousePosition_; }
    /// The back key (Escape, the Android back button) went down this frame.
    bool backKeyDown() const { return backKeyDown_; }

    void clearFrame() {
        touches_.clear();
        backKeyDown_ = false;
    }
    void addTouch(const TouchSample& t) { touches_.push_back(t); }
    void setMouse(bool held, Vec2 position) {
        mouseHeld_ = held;
        mousePosition_ = position;
    }
    void pressBackKey() { backKeyDown_ = true; }

private:
    std::vector<TouchSample> touches_;
    bool mouseHeld_ = false;
    Vec2 mousePosition_;
    bool backKeyDown_ = false;
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
};

/// The screen in pixels, its safe area and the application's wishes about it.
class Screen {
public:
    int width() const { return width_; }
    int height() const { return height_; }
    /// Part of the screen not covered by notches or rounded corners, in pixels.
    Rect safeArea() const { return safeArea_; }
    void setSize(int width, int height);
    void setSafeArea(Rect area) { safeArea_ = area; }
    /// A simulated notch (desktop and headless runs): the safe area lies these fractions of the
    /// screen's width and height inside its left, bottom, right and top edges, also after
    /// changes of size.
    void setSafeAreaInsets(float left, float bottom, float right, float top);
    /// The screen less the simulated insets, in pixels (the whole screen without insets).
    Rect insetSafeArea() const;
    bool neverSleep = false;
    int targetFrameRate = -1;
    bool multiTouchSimulatesMouse = true;

private:
    int width_ = 1280, height_ = 720;
    Rect safeArea_{0, 0, 1280, 720};
    float insetLeft_ = 0, insetBottom_ = 0, insetRight_ = 0, insetTop_ = 0;
    bool hasInsets_ = false;
};

/// Fog and ambient light of the active scene.
struct RenderSettings {
    bool fog = true;
    Rgba fogColor{0.5f, 0.5f, 0.5f, 1};
    float fogStartDistance = 20, fogEndDistance = 120;
    Rgba ambientSkyColor{0.6f, 0.6f, 0.7f, 1};
    Rgba ambientEquatorColor{0.4f, 0.4f, 0.4f, 1};
    Rgba ambientGroundColor{0.2f, 0.2f, 0.2f, 1};
    std::string skyMaterial;
    /// Nothing in the world moves (the game is paused, a menu or the level-complete screen over
    /// it): a backend may show its last picture of the world instead of drawing it again.
    bool worldStill = false;
};

/// What the game asks of the application.
class Application {
public:
    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    /// Remembered for the backend to open in the system's browser; the headless backend
    /// only keeps it (callers log it).
    void openUrl(std::string url) { openedUrls_.push_back(std::move(url)); }
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }
    /// The pages asked for since the last call, handed to the backend once.
    std::vector<std::string> takeOpenedUrls() {
        std::vector<std::string> urls(openedUrls_.begin() + static_cast<std::ptrdiff_t>(handedOut_), openedUrls_.end());
        handedOut_ = openedUrls_.size();
        return urls;
    }
    bool focused() const { return focused_; }
    bool suspended() const { return suspended_; }
    bool analyticsEnabled = false;
    bool performanceReportingEnabled = false;

private:
    friend class Engine;
    bool quitRequested_ = false;
    bool focused_ = true;
    bool suspended_ = false;
    std::vector<std::string> openedUrls_;
    size_t handedOut_ = 0;
};

}  // namespace ht
