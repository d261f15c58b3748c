/*
 * Advances the frame clock, collects log lines, draws random numbers, computes noise, converts
 * touch phases to and from text, and keeps the safe area in step with the screen size. Random's
 * drawing methods go through next(), which moves one shared state, so for a given seed the order
 * of calls decides the results. Noise keeps no state and ignores the seed: equal coordinates give
 * equal values.
 */
#include "platform/services.hpp"

#include <cmath>
#include <cstdio>

namespace ht {

// --- Time -----------------------------------------------------------------------------------

void Time::beginFrame(float unscaledSeconds) {
    // A negative frame time counts as 0, so unscaled time cannot run backwards.
    unscaledDeltaTime_ = unscaledSeconds < 0 ? 0 : unscaledSeconds;
    float capped = unscaledDeltaTime_ > maximumDeltaTime_ ? maximumDeltaTime_ : unscaledDeltaTime_;
    // The cap applies before the scale, so scaled time may exceed it. With a cap of 1/3 and a
    // scale of 2, a frame of 1 s adds 2/3 to time_ and levelTime_, but a full 1 to unscaledTime_.
    deltaTime_ = capped * timeScale_;
    time_ += deltaTime_;
    levelTime_ += deltaTime_;
    unscaledTime_ += unscaledDeltaTime_;
    ++frameCount_;
}

// --- Log -----------------------------------------------------------------------------------

void Log::info(std::string line) {
    // Echoes first, because the move below takes the text out of line.
    if (echo_) std::fprintf(stderr, "%s\n", line.c_str());
    lines_.push_back(std::move(line));
}

// --- Random (PCG32) --------------------------------------------------------------------------

void Random::setSeed(std::uint64_t seed) {
    state_ = 0;
    // The increment must be odd for the generator to pass through all 2^64 states. The shift drops
    // the seed's top bit, but the XOR into state_ below still uses it.
    inc_ = (seed << 1u) | 1u;
    next();
    state_ += 0x853c49e6748fea9bULL ^ seed;
    next();
}

std::uint32_t Random::next() {
    std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<std::uint32_t>(old >> 59u);
    // Rotates right by rot, which is 0..31. For rot 0 the mask turns a left shift by 32, undefined
    // for this type, into a shift by 0.
    return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
}

float Random::value() {
    // 24 bits over 0..2^24-1 divided by 2^24-1 so that both 0 and 1 occur.
    return static_cast<float>(next() >> 8) / static_cast<float>(0xFFFFFF);
}

float Random::range(float min, float max) { return min + (max - min) * value(); }

int Random::range(int min, int max) {
    if (max < min) std::swap(min, max);
    // Computed in 64 bits because the full int range has 2^32 values, more than 32 bits hold.
    auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min) + 1;
    // Rejection sampling keeps every value equally likely.
    std::uint64_t limit = (0x100000000ULL / span) * span;
    std::uint64_t r;
    // Redraws the uneven tail above the last whole multiple of span. For 1..6 the limit is
    // 4294967292, so the top four of the 2^32 results are drawn again. One call may therefore use
    // several draws.
    do r = next(); while (r >= limit);
    return static_cast<int>(min + static_cast<std::int64_t>(r % span));
}

// --- Noise ------------------------------------------------------------------------------------

namespace {
const unsigned char kPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,
    69,  142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,
    94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136,
    171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122,
    60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161,
    1,   216, 80,  73,  209, 76,  132, 187, 208, 89,  18,  169, 200, 196, 135, 130, 116, 188, 159, 86,
    164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250, 124, 123, 5,   202, 38,  147, 118, 126,
    255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189, 28,  42,  223, 183, 170, 213,
    119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,   129, 22,  39,  253,
    19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,  242, 193,
    238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,
    222, 114, 67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

// The mask wraps negative indices too (-1 becomes 255), which makes the noise repeat every 256
// units along both axes.
int perm(int i) { return kPermutation[i & 255]; }
// Maps 0 to 0, 0.5 to 0.5 and 1 to 1 with zero slope at both ends, so neighbouring cells join
// without a crease.
float fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }
// Dot product of the offset (x, y) with one of eight directions, chosen by the low three bits of
// hash.
float grad(int hash, float x, float y) {
    switch (hash & 7) {
        case 0: return x + y;
        case 1: return -x + y;
        case 2: return x - y;
        case 3: return -x - y;
        case 4: return x;
        case 5: return -x;
        case 6: return y;
        default: return -y;
    }
}
}  // namespace

float perlinNoise(float x, float y) {
    // Floor, not a plain cast, which would round towards zero: x = -0.25 belongs to cell -1 with
    // xf = 0.75.
    int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    float xf = x - static_cast<float>(xi), yf = y - static_cast<float>(yi);
    float u = fade(xf), v = fade(yf);
    // Hashes the four corners, the first letter for the x side and the second for the y side.
    // Adjacent cells compute the same hash for a shared corner, which keeps the noise continuous
    // across their border.
    int aa = perm(perm(xi) + yi), ab = perm(perm(xi) + yi + 1);
    int ba = perm(perm(xi + 1) + yi), bb = perm(perm(xi + 1) + yi + 1);
    // Each gradient is measured from its own corner, hence the - 1 for the far sides.
    float x1 = mathf::lerpUnclamped(grad(aa, xf, yf), grad(ba, xf - 1, yf), u);
    float x2 = mathf::lerpUnclamped(grad(ab, xf, yf - 1), grad(bb, xf - 1, yf - 1), u);
    float n = mathf::lerpUnclamped(x1, x2, v);  // about -1..1
    return mathf::clamp01(n * 0.5f + 0.5f);
}

// --- Input ------------------------------------------------------------------------------------

const char* toString(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began: return "began";
        case TouchPhase::Moved: return "moved";
        case TouchPhase::Stationary: return "stationary";
        case TouchPhase::Ended: return "ended";
        case TouchPhase::Cancelled: return "cancelled";
    }
    return "?";
}

// Matches the exact spelling of toString(). On failure out keeps its old value. A new phase has to
// be added both to this array and to that switch.
bool parseTouchPhase(const std::string& text, TouchPhase& out) {
    static const TouchPhase all[] = {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Stationary,
                                     TouchPhase::Ended, TouchPhase::Cancelled};
    for (TouchPhase p : all)
        if (text == toString(p)) {
            out = p;
            return true;
        }
    return false;
}

// --- Screen -----------------------------------------------------------------------------------

void Screen::setSize(int width, int height) {
    // Must be worked out before width_ and height_ change, since it asks whether the safe area
    // covered the old screen.
    bool safeWasFull = safeArea_.x == 0 && safeArea_.y == 0 &&
                       safeArea_.width == static_cast<float>(width_) &&
                       safeArea_.height == static_cast<float>(height_);
    width_ = width;
    height_ = height;
    // Insets take precedence and are applied to the new size. Without them, a safe area smaller
    // than the old screen keeps its pixels unchanged.
    if (hasInsets_) safeArea_ = insetSafeArea();
    else if (safeWasFull) safeArea_ = {0, 0, static_cast<float>(width), static_cast<float>(height)};
}

void Screen::setSafeAreaInsets(float left, float bottom, float right, float top) {
    insetLeft_ = left;
    insetBottom_ = bottom;
    insetRight_ = right;
    insetTop_ = top;
    // Set before the call below, which would otherwise return the whole screen.
    hasInsets_ = true;
    safeArea_ = insetSafeArea();
}

Rect Screen::insetSafeArea() const {
    float w = static_cast<float>(width_), h = static_cast<float>(height_);
    if (!hasInsets_) return {0, 0, w, h};
    // On 1280x720 with only a left inset of 0.05 this gives x = 64 and width = 1216.
    return {insetLeft_ * w, insetBottom_ * h, (1 - insetLeft_ - insetRight_) * w, (1 - insetBottom_ - insetTop_) * h};
}

}  // namespace ht
