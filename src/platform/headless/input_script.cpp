/*
 * Turns a text of recorded input into two lists sorted by frame, one of events and one of time
 * steps, and plays them back frame by frame. load reads the file and hands its text to parse,
 * which stops at the first bad line. apply walks the events with a cursor that only moves forward,
 * so frames have to be asked for in rising order, and starting over takes another parse.
 * frameSeconds searches the steps on its own and moves nothing, so it can be asked about frames in
 * whatever order.
 */
#include "platform/headless/input_script.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/plain_file.hpp"

namespace ht {

namespace {

// Touches this far off the screen are a broken file, not a finger: beyond it, distances
// between touches stop fitting a float.
constexpr long kMaxViewportCoordinate = 1000;

/// A whole number of digits only, within min..max (beyond it is refused, never clamped).
bool parseWhole(const std::string& text, long min, long max, long& out) {
    // strtoll alone would take a sign or trailing letters; the digit test refuses "+5" and "5x".
    // The length test counts leading zeros too, so twenty characters are refused even when their
    // value is small.
    if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    errno = 0;
    long long value = std::strtoll(text.c_str(), nullptr, 10);
    // Nineteen digits can still overflow: 9999999999999999999 sets ERANGE. The range is compared
    // as long long, so the cast below loses nothing even where long has 32 bits.
    if (errno == ERANGE || value < min || value > max) return false;
    out = static_cast<long>(value);
    return true;
}

/// A finite number within -limit..limit, read straight to the float it names, so a recorded
/// value comes back to the bit.
bool parseBoundedFloat(const std::string& text, double limit, float& out) {
    char* end = nullptr;
    errno = 0;
    double value = std::strtod(text.c_str(), &end);
    // Empty text needs its own test, since strtod then leaves end on the terminator as if all had
    // been read. strtod also accepts "nan" and "inf", which isfinite refuses.
    if (text.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(value) || std::fabs(value) > limit) return false;
    // Read again from the text, not narrowed from value: rounding first to double and then to
    // float can end on a neighbouring float.
    out = std::strtof(text.c_str(), nullptr);
    return true;
}

bool parseCoordinate(const std::string& text, float& out) {
    return parseBoundedFloat(text, static_cast<double>(kMaxViewportCoordinate), out);
}

}  // namespace

bool InputScript::load(const std::string& path, std::string& error) {
    std::string text;
    int problem = 0;
    // A file that cannot be read leaves the script loaded before as it was; only parse clears it.
    switch (readPlainFile(path, kMaxFileBytes, text, problem)) {
        case FileRead::Ok: return parse(text, path, error);
        case FileRead::Missing: error = path + ": cannot open the input file (no such file)"; break;
        case FileRead::Folder: error = path + ": is a folder, not an input file"; break;
        case FileRead::NotRegular: error = path + ": is not a regular file (a pipe or a device?); input is read from files"; break;
        case FileRead::TooLarge: error = path + ": is larger than " + sizeText(kMaxFileBytes) + ", the most an input file may hold"; break;
        case FileRead::Failed: error = path + ": cannot read the input file (" + std::strerror(problem) + ")"; break;
    }
    return false;
}

bool InputScript::parse(const std::string& text, const std::string& name, std::string& error) {
    // After a false return the lists hold the lines before the bad one, still unsorted, so the
    // script must not be played until a later parse succeeds.
    events_.clear();
    steps_.clear();
    next_ = 0;
    down_.clear();
    usesMouse_ = mouseHeld_ = false;
    std::istringstream lines(text);
    std::string line;
    for (int lineNr = 1; std::getline(lines, line); ++lineNr) {
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string w; fields >> w;) words.push_back(w);
        if (words.empty()) continue;
        auto bad = [&](const std::string& what) {
            error = name + ":" + std::to_string(lineNr) + ": " + what;
            return false;
        };
        // Words are quoted in messages cut short and without control characters.
        auto shown = [](const std::string& word) {
            // The cast below matters where char is signed: bytes from 0x80 up would count as less
            // than 0x20 and letters outside ASCII would become '?'.
            std::string out = word.substr(0, 40);
            for (char& c : out)
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
            return "\"" + out + (word.size() > 40 ? "...\"" : "\"");
        };
        Event e{};
        if (!parseWhole(words[0], 1, LONG_MAX, e.frame))
            return bad("expected a frame number from 1 to " + std::to_string(LONG_MAX) + ", got " + shown(words[0]));
        // Needs words[first] and words[first + 1] to exist, which the callers' size checks ensure.
        // On failure the message is already set, so callers just return false.
        auto readPoint = [&](size_t first, Vec2& out) {
            float xy[2];
            for (size_t i = 0; i < 2; ++i) {
                const std::string& word = words[first + i];
                if (!parseCoordinate(word, xy[i])) {
                    bad("expected a number in viewport units from -" + std::to_string(kMaxViewportCoordinate) + " to " +
                        std::to_string(kMaxViewportCoordinate) + ", got " + shown(word));
                    return false;
                }
            }
            out = {xy[0], xy[1]};
            return true;
        };
        // The word count and the second word choose the form. "mouse" has to be tested before the
        // general five-word form, which would take it for a finger id and refuse the line.
        if (words.size() == 3 && words[1] == "key") {
            if (words[2] != "back") return bad("unknown key " + shown(words[2]) + " (only back)");
            e.kind = Kind::BackKey;
        } else if (words.size() == 3 && words[1] == "step") {
            Step step{e.frame, 0};
            // The bound of 1 also lets negatives through, hence the second test. It looks at the
            // float, so a step like 1e-60, which becomes 0 there, is refused.
            if (!parseBoundedFloat(words[2], 1, step.seconds) || !(step.seconds > 0))
                return bad("expected a time step in seconds above 0 and at most 1, got " + shown(words[2]));
            steps_.push_back(step);
            continue;
        } else if (words.size() == 5 && words[1] == "mouse") {
            if (words[2] != "held" && words[2] != "up") return bad("unknown mouse state " + shown(words[2]) + " (held, up)");
            e.kind = Kind::Mouse;
            e.mouseHeld = words[2] == "held";
            if (!readPoint(3, e.viewport)) return false;
            usesMouse_ = true;
        } else if (words.size() == 5) {
            e.kind = Kind::Touch;
            long finger = 0;
            if (!parseWhole(words[1], 0, INT_MAX, finger))
                return bad("expected a finger id from 0 to " + std::to_string(INT_MAX) + ", got " + shown(words[1]));
            e.finger = static_cast<int>(finger);
            if (!parseTouchPhase(words[2], e.phase))
                return bad("unknown phase " + shown(words[2]) + " (began, moved, stationary, ended, cancelled)");
            if (!readPoint(3, e.viewport)) return false;
        } else {
            return bad("expected \"<frame> <finger> <phase> <x> <y>\", \"<frame> key back\", "
                       "\"<frame> mouse <held|up> <x> <y>\" or \"<frame> step <seconds>\"");
        }
        events_.push_back(e);
    }
    // Stable, because order within a frame has meaning: "5 0 began" then "5 0 ended" is a tap, but
    // the other way round the finger would stay down.
    std::stable_sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) { return a.frame < b.frame; });
    std::stable_sort(steps_.begin(), steps_.end(), [](const Step& a, const Step& b) { return a.frame < b.frame; });
    // Room for ten fingers and more, so that replaying a frame allocates nothing.
    frameTouches_.reserve(16);
    down_.reserve(16);
    reported_.reserve(16);
    return true;
}

void InputScript::apply(long frame, int screenWidth, int screenHeight, Input& input) {
    input.clearFrame();
    frameTouches_.clear();
    auto toPixels = [&](Vec2 v) { return Vec2(v.x * static_cast<float>(screenWidth), v.y * static_cast<float>(screenHeight)); };
    reported_.clear();  // fingers with a line in this frame
    for (; next_ < events_.size() && events_[next_].frame <= frame; ++next_) {
        const Event& e = events_[next_];
        // Events of frames that were skipped are dropped, not caught up: if the first call is for
        // frame 10, a finger that began in frame 5 is never down.
        if (e.frame < frame) continue;
        if (e.kind == Kind::BackKey) {
            input.pressBackKey();
            continue;
        }
        if (e.kind == Kind::Mouse) {
            mouseHeld_ = e.mouseHeld;
            mouseViewport_ = e.viewport;
            continue;
        }
        // down_ keeps viewport units, so a held finger follows a change of screen size. A moved or
        // stationary line for an unknown finger puts it down as began does.
        auto it = std::find_if(down_.begin(), down_.end(), [&](const DownFinger& d) { return d.finger == e.finger; });
        bool lifts = e.phase == TouchPhase::Ended || e.phase == TouchPhase::Cancelled;
        if (it == down_.end() && !lifts) down_.push_back({e.finger, e.viewport});
        else if (it != down_.end() && !lifts) it->viewport = e.viewport;
        else if (it != down_.end() && lifts) down_.erase(it);
        frameTouches_.push_back({e.finger, e.phase, toPixels(e.viewport)});
        reported_.push_back(e.finger);
    }
    // Fingers that are down without a line this frame stay where they were.
    for (const DownFinger& d : down_)
        if (std::find(reported_.begin(), reported_.end(), d.finger) == reported_.end())
            frameTouches_.push_back({d.finger, TouchPhase::Stationary, toPixels(d.viewport)});
    for (const TouchSample& t : frameTouches_) input.addTouch(t);
    // The last mouse line holds until the next one, so the state is passed on in frames without a
    // mouse line too.
    if (usesMouse_) input.setMouse(mouseHeld_, toPixels(mouseViewport_));
}

float InputScript::frameSeconds(long frame, float fallback) const {
    // Finds the first step after the frame; the one before it is in force. With steps at 5 and 10,
    // frame 9 uses the step of 5, frame 10 its own, and frame 3 the fallback. Of two steps for one
    // frame, the later in the file wins.
    auto after = std::upper_bound(steps_.begin(), steps_.end(), frame, [](long f, const Step& s) { return f < s.frame; });
    return after == steps_.begin() ? fallback : std::prev(after)->seconds;
}

}  // namespace ht
