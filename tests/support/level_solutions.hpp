#pragma once
// The levels' recorded solutions in content/solutions, for tests that replay them.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/input_script.hpp"

namespace ht::testing {

/// content/solutions/level_NN.txt of a level (level N is build index N + 1).
inline std::string solutionPath(int level) {
    char name[64];
    std::snprintf(name, sizeof name, "/../content/solutions/level_%02d.txt", level);
    return std::string(HT_TEST_DIR) + name;
}

inline bool hasSolution(int level) { return static_cast<bool>(std::ifstream(solutionPath(level))); }

/// The levels from `first` on (of the 37) that have a solution file.
inline std::vector<int> levelsWithSolutions(int first) {
    std::vector<int> levels;
    for (int level = first; level <= 36; ++level)
        if (hasSolution(level)) levels.push_back(level);
    return levels;
}

/// Reads a level's solution into `input`; false with a message in `error` if it cannot.
inline bool readSolution(int level, InputScript& input, std::string& error) {
    std::ifstream in(solutionPath(level));
    if (!in) {
        error = solutionPath(level) + ": cannot be read";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return input.parse(text.str(), solutionPath(level), error);
}

}  // namespace ht::testing
