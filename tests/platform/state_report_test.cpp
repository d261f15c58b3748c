// The state report's numbers: exact, and written safely whatever a float holds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/state_report.hpp"

namespace ht {
namespace {

TEST(StateReport, FloatsOfEveryRangeAreWrittenInOneStatedWay) {
    // Values JSON has no number for become strings; values beyond the integer range stay
    // numbers (converting them to an integer on the way would be undefined).
    const float inf = std::numeric_limits<float>::infinity();
    StateReport report;
    report.setFloat("whole", 7);
    report.setFloat("fraction", 0.1f);
    report.setFloat("nan", std::nanf(""));
    report.setFloat("infinity", inf);
    report.setFloat("minusInfinity", -inf);
    report.setFloat("beyondLong", 3e20f);
    report.setFloat("belowLong", -3e20f);
    report.setFloat("largest", std::numeric_limits<float>::max());
    report.setFloat("billions", 4e9f);
    nlohmann::json j = nlohmann::json::parse(report.text());
    EXPECT_TRUE(j["whole"].is_number_integer());
    EXPECT_EQ(j["whole"], 7);
    EXPECT_EQ(j["fraction"].get<double>(), 0.1) << "the shortest text that reads back as the same float";
    EXPECT_EQ(j["nan"], "NaN");
    EXPECT_EQ(j["infinity"], "Infinity");
    EXPECT_EQ(j["minusInfinity"], "-Infinity");
    EXPECT_EQ(static_cast<float>(j["beyondLong"].get<double>()), 3e20f);
    EXPECT_EQ(static_cast<float>(j["belowLong"].get<double>()), -3e20f);
    EXPECT_EQ(static_cast<float>(j["largest"].get<double>()), std::numeric_limits<float>::max());
    EXPECT_EQ(static_cast<float>(j["billions"].get<double>()), 4e9f);
}

}  // namespace
}  // namespace ht
