#pragma once
// Runs of the hangtime executable headless, read back from their reports.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>

#include "support/run_report.hpp"

namespace ht::testing {

/// Runs `hangtime --headless <arguments> --report <a temporary file>` (a failed run fails the
/// test) and returns the report; tag keeps the files of several runs apart.
inline nlohmann::json runHeadlessReport(const std::string& arguments, const std::string& tag) {
    std::string report = ::testing::TempDir() + tag + "_" + std::to_string(getpid()) + ".json";
    std::string command = std::string(HT_HANGTIME_EXE) + " --headless " + arguments + " --report " + report;
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    std::ifstream in(report);
    return nlohmann::json::parse(in);
}

/// Runs tests/scenes/<scene>.json for frames with tests/inputs/<input> and returns the report,
/// watching the given nodes.
inline nlohmann::json PlayRecorded(const std::string& scene, const std::string& input, int frames,
                                   std::initializer_list<const char*> watched) {
    std::string arguments = "--scene " + std::string(HT_TEST_DIR) + "/scenes/" + scene + ".json --frames " +
                            std::to_string(frames) + " --input " + HT_TEST_DIR + "/inputs/" + input;
    for (const char* node : watched) arguments += std::string(" --watch ") + node;
    return runHeadlessReport(arguments, scene + "_" + std::to_string(frames));
}

/// The run logged exactly this line.
inline bool logged(const nlohmann::json& report, const std::string& line) {
    const auto& log = report["log"];
    return std::find(log.begin(), log.end(), line) != log.end();
}

}  // namespace ht::testing
