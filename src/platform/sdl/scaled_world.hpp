#pragma once
// The world drawn at fewer pixels than the screen on large screens, then stretched onto it;
// the interface is drawn over it at the screen's own pixels, so its text stays sharp. A
// software renderer's cost grows with the pixels it fills, and past about two megapixels the
// world alone no longer fits in a frame at 60 Hz.

namespace ht::gl {

/// The world's pixels per screen pixel along each side (0.5 to 1) for a drawable of
/// width × height pixels: 1 up to kFullScalePixels, then as much as keeps the world to about
/// kFullScalePixels. asked > 0 (the --render-scale option) is taken instead, within 0.25 to 1.
float worldRenderScale(int width, int height, float asked);

/// Screens up to this many pixels draw the world at their own resolution (1920 × 1080).
inline constexpr int kFullScalePixels = 1920 * 1080;

class ScaledWorld {
public:
    ScaledWorld() = default;
    ~ScaledWorld();
    ScaledWorld(const ScaledWorld&) = delete;
    ScaledWorld& operator=(const ScaledWorld&) = delete;

    /// Frees the framebuffer (needs the context current).
    void release();
    /// Binds a framebuffer of width × height pixels for the world to be drawn into; false
    /// (and nothing bound) when the driver cannot make one, and the world is drawn at full size.
    bool begin(int width, int height);
    /// Stretches what was drawn since begin() over the screen's width × height pixels.
    void end(int screenWidth, int screenHeight);
    /// Stretches a tiny picture once and frees it again, so that the first frame drawn
    /// smaller does not also pay for the software renderer making its stretching code.
    void warmUp();

private:
    unsigned int framebuffer_ = 0, colour_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
    bool failed_ = false;  // the driver refused the framebuffer once: no more tries
};

}  // namespace ht::gl
