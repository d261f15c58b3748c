#pragma once
// A test scene played by the headless runner from a recorded input file, and the pieces of its
// report that the run tests read.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>

namespace ht::testing {

/// Runs tests/scenes/<scene>.json for frames with tests/inputs/<input> and returns the report,
/// watching the given nodes.
inline nlohmann::json PlayRecorded(const std::string& scene, const std::string& input, int frames,
                                   std::initializer_list<const char*> watched) {
    std::string report = ::testing::TempDir() + scene + "_" + std::to_string(frames) + "_" + std::to_string(getpid()) + ".json";
    std::string command = std::string(HT_HANGTIME_EXE) + " --headless --scene " + HT_TEST_DIR + "/scenes/" + scene +
                          ".json --frames " + std::to_string(frames) + " --input " + HT_TEST_DIR + "/inputs/" + input +
                          " --report " + report;
    for (const char* node : watched) command += std::string(" --watch ") + node;
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    std::ifstream in(report);
    return nlohmann::json::parse(in);
}

/// The report of a watched node's component of that type (empty when it has none).
inline nlohmann::json WatchedComponent(const nlohmann::json& report, const char* node, const char* type) {
    for (const auto& c : report["watch"][node]["components"])
        if (c["type"] == type) return c;
    return {};
}

}  // namespace ht::testing
