// The level's score: points go into the running chain's pot, kills raise its multiplier, and
// when the chain's timer runs out the pot times the multiplier is banked.
#include <cmath>
#include <string>

#include "core/root_script.hpp"
#include "platform/ui.hpp"

namespace ht {

void RootScript::GiveScore(float amount, bool increaseMultiplier, Vec3 /*pos*/) {
    tempScore = std::nearbyint(tempScore + amount);
    if (increaseMultiplier) {
        multiplier += 1;
        multiplierTimer = 1;
    } else {
        multiplierTimer = std::fmin(1.0f, std::fmax(0.0f, amount / 300 + multiplierTimer));
    }
}

void RootScript::EndScoreMultiplier() {
    // The chain is banked: its pot times its multiplier goes into the score.
    score = std::nearbyint(score + tempScore * multiplier);
    tempScore = 0;
    multiplier = 0;
    multiplierTimer = 0;
}

void RootScript::UpdateScoreDisplay() {
    if (multiplierTimer > 0) {
        multiplierTimer -= timescale / 360;
        if (multiplierTimer <= 0) EndScoreMultiplier();
    }
    if (score == shownScore_) return;
    shownScore_ = score;
    if (Label* label = scoreText.get()) label->text = addCommasToNumber(score);
}

std::string RootScript::addCommasToNumber(float nr) { return std::to_string(static_cast<long long>(nr)); }

}  // namespace ht
