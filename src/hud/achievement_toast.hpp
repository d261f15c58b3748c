#pragma once
// A short message over the game when an achievement unlocks: a dark strip slides down from
// the top edge with the achievement's name, stays a moment and slides back. It runs on
// unscaled time, so it also shows in slow motion and pauses, and shows each unlock once, in
// order. Once in a run, before any unlock, it tells the player that progress cannot be saved
// when the store refuses saves. Its node is kept across scene loads and builds its own widgets.

#include <string>
#include <vector>

#include "platform/ui.hpp"

namespace ht {

class Engine;

class AchievementToast : public Component {
public:
    HT_COMPONENT(AchievementToast)
    static Handle<AchievementToast> instance;

    /// Stands in the queue for the notice that progress cannot be saved.
    static constexpr const char* kSaveNotice = "#saveNotice";

    /// Seconds the message stays fully shown.
    float showSeconds = 2.5f;
    /// Seconds the notice that progress cannot be saved stays shown (it takes longer to read).
    float noticeSeconds = 6;
    /// That notice has been queued in this run.
    bool saveNoticeGiven = false;
    /// Seconds it takes to slide in (and out).
    float slideSeconds = 0.25f;
    /// The identifier on show (empty: none).
    std::string showing;
    /// Identifiers waiting for their turn.
    std::vector<std::string> waiting;
    /// Seconds since the one on show started sliding in.
    float shownFor = 0;
    /// How far the strip is out, 0 (hidden above the edge) .. 1.
    float slide = 0;

    /// The toast of the running game, created (and kept across loads) the first time.
    static AchievementToast& Install(Engine& engine);

    void onCreate() override;
    void update() override;

private:
    void BuildWidgets();
    void Show(const std::string& id);

    Handle<RectTransform> safeArea_, panel_;
    Handle<Label> text_;
};

}  // namespace ht
