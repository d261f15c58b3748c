#pragma once
// The shown way: the level's recorded solution played from the start as a demonstration, for
// a player stuck on a level (three deaths in it) or curious about one already completed. The
// solution's input replaces the player's, whose first touch stops the demonstration; at the
// exit, or when stopped, the menu offers its choices again. A demonstration never earns
// progress, stars, a best run or an achievement.

#include <array>
#include <string>

#include "platform/headless/input_script.hpp"

namespace ht {

class Engine;

class ShowTheWay {
public:
    /// Deaths that make the death menu offer the shown way.
    static constexpr int kDeathsBeforeOffer = 3;

    /// A demonstration is playing.
    static bool active;
    /// A demonstration has ended in this level: the menu stays with its choices.
    static bool ended;
    /// Frames of the demonstration played so far.
    static long frame;

    /// content/solutions/level_NN.txt of a level (level N is build index N + 1).
    static std::string SolutionPath(const Engine& engine, int level);
    static bool HasSolution(const Engine& engine, int level);
    /// Reads the level's solution and arms the demonstration for the level's next start;
    /// false (with a log line) when the solution cannot be read.
    static bool Start(Engine& engine, int level);
    /// Called first thing in every frame of a level: replaces the frame's input with the
    /// solution's, or stops the demonstration when the player touched the screen or pressed
    /// the back key.
    static void ApplyFrame(Engine& engine);
    /// The level has started over for the demonstration: its solution plays from frame 1.
    static void LevelStarted();
    /// The demonstration is over (the exit reached, or the player stopped it): the menu
    /// shows its choices.
    static void End();
    /// Forgets everything (a level left, or tests).
    static void Reset();

private:
    static constexpr int kMaxTouches = 16;
    static InputScript solution_, input_;  // as read, and as being played
    /// The touches the solution put into the last frame's input.
    static std::array<TouchSample, kMaxTouches> applied_;
    static int appliedCount_;
};

}  // namespace ht
