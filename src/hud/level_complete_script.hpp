#pragma once
// The level-complete screen of the regular mode: the world stops, a panel unfolds, the
// score counts up, up to three stars fill by the score against the level's reference, the
// stars are revealed and the rating, top score and progress are saved (never lowered). A tap
// skips the count; a tap after the reveal moves on to the next level. It runs on unscaled
// frames, since the world's time is stopped while it shows.

#include <vector>

#include "platform/audio.hpp"
#include "platform/storage.hpp"
#include "platform/ui.hpp"

namespace ht {

class LevelCompleteScript : public Component {
public:
    HT_COMPONENT(LevelCompleteScript)
    /// Keys (rating input 0..3, star value 0..3), straight between them.
    std::vector<Vec2> scoreRatingCurve{{0, 0}, {0.3f, 1}, {1, 2}, {3, 3}};
    static Handle<LevelCompleteScript> instance;

    Handle<RectTransform> screenHolder;
    float screenHolderStartHeight = 0;
    Handle<Image> star1, star1Fill, star2, star2Fill, star3, star3Fill;
    Handle<Label> refScore1, refScore2, refScore3;
    Handle<Label> scoreText;
    /// "Tap to continue": shown only once a tap moves on, fading in.
    Handle<Label> tapHint;
    Rgba tapHintColor;
    /// Unscaled frames since the screen was shown.
    float timer = 0;
    Handle<SceneNode> background;
    /// 0 before the appear sound, 1 after it, 2 once the rating is revealed and saved.
    int doOnceNr = 0;
    Handle<AudioSource> screenAppearSound, revealRatingSound, countingSound;
    float prevCountNr = 0;
    /// A tap arrived this frame.
    bool tapped = false;
    SyncedInt lvlRating, lvlScore, lvlReached, lvlReachedVidevOdiv;
    /// 85 % of the level's reference score: the score that earns all three stars.
    float adjustedTopReferenceScore = 0;
    /// The star value reached so far, 0..3.
    float rating = 0;

    /// Stops the world and shows the screen (the exit door's call).
    void ShowLevelCompleteScreen();
    /// A tap on the screen (bound to its button).
    void doTap();
    /// The rating input of a score at full count: its share of the adjusted reference × 3, 0..3.
    float RatingInput(float score) const;
    /// The star value of a score at full count, 0..3.
    float RatingFor(float score) const;

    void onCreate() override { instance = this; }
    void onStart() override;
    void update() override;

    /// Registers the button operation "LevelCompleteScript.doTap".
    static void RegisterOperations();

    /// Unscaled frames after the reveal before a tap moves on.
    static constexpr float kLeaveAfterReveal = 60;

private:
    void Reveal(float g);
    void ShowTapHint();
    void SaveRating(float g, float score);
    void Leave();
};

}  // namespace ht
