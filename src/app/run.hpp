#pragma once
// The two ways to run the game: headless (fixed frames, recorded input, a state report)
// and in a window.

#include <string>

#include "app/options.hpp"

namespace ht {

class Engine;

/// Registers the component types and applies the mode a scene started directly plays in.
void prepareGame(const Options& options);
/// Loads the scene the options name (the world map by default). Throws ContentError.
void loadStartScene(Engine& engine, const Options& options);
/// Keeps settings, progress and achievements in files of dataDir (empty: the player's data
/// folder), with a second copy of progress and achievements in the sync folder: the one named
/// here (and then remembered in the preferences; empty forgets it) or the remembered one.
/// Without it they live in memory for the run.
void installStorage(Engine& engine, const std::string& dataDir,
                    const std::optional<std::string>& syncDirOption = std::nullopt);
/// The state report of a run after its last frame.
std::string buildReport(Engine& engine, const Options& options, long framesRun);

int runHeadless(const Options& options);
int runWindowed(const Options& options);
/// Draws the overview picture of the scene the options name.
int runOverview(const Options& options);

}  // namespace ht
