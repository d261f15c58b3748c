#include "core/show_the_way.hpp"

#include <cstdio>
#include <fstream>

#include "core/root_script.hpp"
#include "hud/pause_menu_script.hpp"
#include "platform/engine.hpp"

namespace ht {

bool ShowTheWay::active = false;
bool ShowTheWay::ended = false;
long ShowTheWay::frame = 0;
InputScript ShowTheWay::solution_;
InputScript ShowTheWay::input_;
std::array<TouchSample, ShowTheWay::kMaxTouches> ShowTheWay::applied_;
int ShowTheWay::appliedCount_ = 0;

std::string ShowTheWay::SolutionPath(const Engine& engine, int level) {
    char name[48];
    std::snprintf(name, sizeof name, "/solutions/level_%02d.txt", level);
    return engine.contentDir() + name;
}

bool ShowTheWay::HasSolution(const Engine& engine, int level) {
    return level >= 0 && static_cast<bool>(std::ifstream(SolutionPath(engine, level)));
}

bool ShowTheWay::Start(Engine& engine, int level) {
    std::string error;
    InputScript solution;
    if (!HasSolution(engine, level) || !solution.load(SolutionPath(engine, level), error)) {
        engine.log().info("Show the way: no solution to show (" + (error.empty() ? SolutionPath(engine, level) : error) + ")");
        return false;
    }
    solution_ = std::move(solution);
    input_ = solution_;
    active = true;
    ended = false;
    frame = 0;
    appliedCount_ = 0;
    engine.log().info("Show the way: level " + std::to_string(level));
    return true;
}

void ShowTheWay::ApplyFrame(Engine& engine) {
    if (!active) return;
    Input& in = engine.input();
    // A finger put down by the player (not the solution's own touches of the frame before,
    // which a backend that does not clear its input would still hold).
    bool stillOurs = in.touchCount() == appliedCount_;
    for (int i = 0; stillOurs && i < in.touchCount(); ++i) {
        const TouchSample& t = in.touch(i);
        const TouchSample& ours = applied_[static_cast<std::size_t>(i)];
        stillOurs = t.fingerId == ours.fingerId && t.phase == ours.phase && t.position == ours.position;
    }
    if (in.backKeyDown()) {
        End();
        return;
    }
    if (!stillOurs)
        for (int i = 0; i < in.touchCount(); ++i)
            if (in.touch(i).phase == TouchPhase::Began) {
                End();
                return;
            }
    ++frame;
    in.clearFrame();
    input_.apply(frame, engine.screen().width(), engine.screen().height(), in);
    appliedCount_ = 0;
    for (int i = 0; i < in.touchCount() && i < kMaxTouches; ++i) applied_[static_cast<std::size_t>(appliedCount_++)] = in.touch(i);
}

void ShowTheWay::LevelStarted() {
    frame = 0;
    appliedCount_ = 0;
    input_ = solution_;  // from its first line, whatever the frames before the start applied
    RootScript::ResetFrameState();  // as a first try starts: the solution was recorded so
}

void ShowTheWay::End() {
    if (!active) return;
    active = false;
    ended = true;
    Engine::current().log().info("Show the way: ended in frame " + std::to_string(frame));
    // Back to the menu's choices: restart, quit, or the shown way once more.
    if (PauseMenuScript* menu = PauseMenuScript::pauseMenuScriptInstance.get()) menu->ShowDeathScreen();
    else if (RootScript* root = RootScript::rootInstance.get()) root->paused = true;
}

void ShowTheWay::Reset() {
    active = ended = false;
    frame = 0;
    appliedCount_ = 0;
}

}  // namespace ht
