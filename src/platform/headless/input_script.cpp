#include "platform/headless/input_script.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace ht {

bool InputScript::load(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot open the input file";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return parse(text.str(), path, error);
}

bool InputScript::parse(const std::string& text, const std::string& name, std::string& error) {
    events_.clear();
    next_ = 0;
    down_.clear();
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
        Event e{};
        char* end = nullptr;
        e.frame = std::strtol(words[0].c_str(), &end, 10);
        if (*end != '\0' || e.frame < 1) return bad("expected a frame number from 1, got \"" + words[0] + "\"");
        if (words.size() == 3 && words[1] == "key") {
            if (words[2] != "back") return bad("unknown key \"" + words[2] + "\" (only back)");
            e.backKey = true;
        } else if (words.size() == 5) {
            e.finger = static_cast<int>(std::strtol(words[1].c_str(), &end, 10));
            if (*end != '\0' || e.finger < 0) return bad("expected a finger id (0 or more), got \"" + words[1] + "\"");
            if (!parseTouchPhase(words[2], e.phase))
                return bad("unknown phase \"" + words[2] + "\" (began, moved, stationary, ended, cancelled)");
            float xy[2];
            for (int i = 0; i < 2; ++i) {
                xy[i] = std::strtof(words[static_cast<size_t>(3 + i)].c_str(), &end);
                if (*end != '\0' || xy[i] != xy[i]) return bad("expected a number, got \"" + words[static_cast<size_t>(3 + i)] + "\"");
            }
            e.viewport = {xy[0], xy[1]};
        } else {
            return bad("expected \"<frame> <finger> <phase> <x> <y>\" or \"<frame> key back\"");
        }
        events_.push_back(e);
    }
    std::stable_sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) { return a.frame < b.frame; });
    frameTouches_.reserve(16);
    return true;
}

void InputScript::apply(long frame, int screenWidth, int screenHeight, Input& input) {
    input.clearFrame();
    frameTouches_.clear();
    auto toPixels = [&](Vec2 v) { return Vec2(v.x * static_cast<float>(screenWidth), v.y * static_cast<float>(screenHeight)); };
    std::vector<int> reported;  // fingers with a line in this frame
    for (; next_ < events_.size() && events_[next_].frame <= frame; ++next_) {
        const Event& e = events_[next_];
        if (e.frame < frame) continue;
        if (e.backKey) {
            input.pressBackKey();
            continue;
        }
        auto it = std::find_if(down_.begin(), down_.end(), [&](const DownFinger& d) { return d.finger == e.finger; });
        bool lifts = e.phase == TouchPhase::Ended || e.phase == TouchPhase::Cancelled;
        if (it == down_.end() && !lifts) down_.push_back({e.finger, e.viewport});
        else if (it != down_.end() && !lifts) it->viewport = e.viewport;
        else if (it != down_.end() && lifts) down_.erase(it);
        frameTouches_.push_back({e.finger, e.phase, toPixels(e.viewport)});
        reported.push_back(e.finger);
    }
    // Fingers that are down without a line this frame stay where they were.
    for (const DownFinger& d : down_)
        if (std::find(reported.begin(), reported.end(), d.finger) == reported.end())
            frameTouches_.push_back({d.finger, TouchPhase::Stationary, toPixels(d.viewport)});
    for (const TouchSample& t : frameTouches_) input.addTouch(t);
}

}  // namespace ht
