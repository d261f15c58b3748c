/*
 * Writes a play session's input to a text file, one line per change, and hands the game the same
 * input the file describes. After open, record is called once per frame: it compares the frame
 * with what was last written, appends lines for what differs, then rebuilds the Input from the
 * viewport fractions. Within a frame the order is step, back key, touches, mouse. Write errors
 * surface only in close, so a caller who needs to know the file is whole must call it.
 */
#include "platform/headless/input_recorder.hpp"

#include <algorithm>

namespace ht {

namespace {

// Nine significant digits give every float back exactly.
constexpr const char* kNumber = "%.9g";

// Positions are stored as fractions of the screen: x 640 on a width of 1280 becomes 0.5. Width and
// height must not be zero.
Vec2 toViewport(Vec2 pixels, int width, int height) {
    return {pixels.x / static_cast<float>(width), pixels.y / static_cast<float>(height)};
}

Vec2 toPixels(Vec2 viewport, int width, int height) {
    return {viewport.x * static_cast<float>(width), viewport.y * static_cast<float>(height)};
}

}  // namespace

// Closes a file still open but drops any error; close leaves file_ null, so it is not closed
// twice.
InputRecorder::~InputRecorder() {
    if (file_) std::fclose(file_);
}

// Replaces an existing file at path. On failure file_ stays null, which turns record into a no-op
// and makes close return true.
bool InputRecorder::open(const std::string& path, const std::string& header, std::string& error) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error = path + ": cannot write the recording";
        return false;
    }
    path_ = path;
    down_.reserve(16);
    rounded_.reserve(16);
    std::fprintf(file_, "# %s\n", header.c_str());
    return true;
}

void InputRecorder::record(long frame, float seconds, int screenWidth, int screenHeight, Input& input) {
    if (!file_) return;
    // A steady frame time costs one line; a new one is written only when the value changes.
    if (seconds != lastSeconds_) {
        std::fprintf(file_, "%ld step ", frame);
        std::fprintf(file_, kNumber, static_cast<double>(seconds));
        std::fputc('\n', file_);
        lastSeconds_ = seconds;
    }
    if (input.backKeyDown()) std::fprintf(file_, "%ld key back\n", frame);

    // A finger resting where it was last written plays back by itself; once any touch of the
    // frame needs a line, every touch gets one, so the replay lists them in the same order.
    rounded_.clear();
    bool anyChange = false;
    // This pass must finish before any touch is written: if the first finger rests and the second
    // moves, both need lines.
    for (int i = 0; i < input.touchCount(); ++i) {
        const TouchSample& t = input.touch(i);
        Vec2 viewport = toViewport(t.position, screenWidth, screenHeight);
        auto known = std::find_if(down_.begin(), down_.end(), [&](const Finger& f) { return f.id == t.fingerId; });
        anyChange = anyChange || known == down_.end() || t.phase != TouchPhase::Stationary ||
                    known->viewport.x != viewport.x || known->viewport.y != viewport.y;
    }
    for (int i = 0; i < input.touchCount(); ++i) {
        TouchSample t = input.touch(i);
        Vec2 viewport = toViewport(t.position, screenWidth, screenHeight);
        if (anyChange) {
            std::fprintf(file_, "%ld %d %s ", frame, t.fingerId, toString(t.phase));
            std::fprintf(file_, kNumber, static_cast<double>(viewport.x));
            std::fputc(' ', file_);
            std::fprintf(file_, kNumber, static_cast<double>(viewport.y));
            std::fputc('\n', file_);
        }
        auto known = std::find_if(down_.begin(), down_.end(), [&](const Finger& f) { return f.id == t.fingerId; });
        bool lifts = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled;
        if (lifts) {
            // Forgetting a lifted finger makes a later touch with the same id count as new.
            if (known != down_.end()) down_.erase(known);
        } else if (known != down_.end()) {
            known->viewport = viewport;
        } else {
            down_.push_back({t.fingerId, viewport});
        }
        t.position = toPixels(viewport, screenWidth, screenHeight);
        rounded_.push_back(t);
    }

    Vec2 mouse = toViewport(input.mousePosition(), screenWidth, screenHeight);
    bool held = input.mouseButtonHeld();
    // mouseWritten_ forces a line on the first frame, even if the mouse matches the initial field
    // values.
    if (!mouseWritten_ || held != mouseHeld_ || mouse.x != mouseViewport_.x || mouse.y != mouseViewport_.y) {
        std::fprintf(file_, "%ld mouse %s ", frame, held ? "held" : "up");
        std::fprintf(file_, kNumber, static_cast<double>(mouse.x));
        std::fputc(' ', file_);
        std::fprintf(file_, kNumber, static_cast<double>(mouse.y));
        std::fputc('\n', file_);
        mouseWritten_ = true;
        mouseHeld_ = held;
        mouseViewport_ = mouse;
    }

    // The game sees what the replay will see.
    bool back = input.backKeyDown();
    input.clearFrame();
    for (const TouchSample& t : rounded_) input.addTouch(t);
    if (back) input.pressBackKey();
    input.setMouse(held, toPixels(mouse, screenWidth, screenHeight));
}

bool InputRecorder::close(std::string& error) {
    if (!file_) return true;
    // ferror also catches failures of earlier writes, which record does not check.
    bool written = std::fflush(file_) == 0 && !std::ferror(file_);
    // fclose stands first so that it runs even when the flush failed.
    written = std::fclose(file_) == 0 && written;
    file_ = nullptr;
    if (!written) error = path_ + ": the recording could not be written whole";
    return written;
}

}  // namespace ht
