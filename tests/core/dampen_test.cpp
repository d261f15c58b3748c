/*
 * Checks the damping functions, which close the fraction 1 - exp(-smoothing * factor) of the gap
 * between a source and a target. The Damp kinds return the new value and the DampAdd kinds return
 * only the increment. The factor is not an argument: scaled kinds take it from
 * RootScript::timescale, unscaled kinds from the engine's current frame, where 1/60 second counts
 * as 1. Tests therefore set this shared state before they call, and the fixture resets it for each
 * of them.
 */
#include "core/dampen.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/root_script.hpp"
#include "platform/engine.hpp"

namespace ht {
namespace {

// NaN compares unequal even to itself, so the tests expect the untouched source value and do not
// compare against this constant.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

class DampenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The hub's time factors are static and outlive a test, so a pause set by one test would
        // otherwise carry over into the next.
        RootScript::ResetClassFields();
        engine.time().beginFrame(1.0f / 60);  // unscaled factor 1
    }
    Engine engine;
};

TEST_F(DampenTest, ClosesTheExpectedFractionOfTheGapAtSixtyFramesPerSecond) {
    RootScript::timescale = 1;
    EXPECT_NEAR(Dampen::Damp(1.0f, 0.0f, 0.3f), 1 - std::exp(-0.3f), 1e-6f);
    // The gap is 10 - 4 = 6 and the fraction is about 0.0488, so the increment is about 0.293. The
    // source value of 4 is not included in it.
    EXPECT_NEAR(Dampen::DampAdd(10.0f, 4.0f, 0.05f), 6 * (1 - std::exp(-0.05f)), 1e-5f);
    EXPECT_NEAR(Dampen::DampUnscaled(1.0f, 0.0f, 0.3f), 1 - std::exp(-0.3f), 1e-6f);
}

struct EdgeCase {
    const char* name;
    float timescale;
    float smoothing;
    float target;
    float expected;  // from source 2
};

TEST_F(DampenTest, EdgeCasesOfTheFloatKinds) {
    // Exact comparison works here. With a smoothing of 1e6 the exponential underflows to 0, so the
    // whole gap of 3 is closed. A smoothing of -0.5 would give a fraction of about -0.65 and push
    // the value away from the target, so it has to count as no movement.
    const EdgeCase cases[] = {
        {"smoothing 0 returns the source", 1, 0, 5, 2},
        {"paused scaled kind does not move", 0, 0.3f, 5, 2},
        {"huge factor reaches the target exactly", 1, 1e6f, 5, 5},
        {"negative smoothing does not move", 1, -0.5f, 5, 2},
        {"target NaN leaves the value", 1, 0.3f, kNaN, 2},
    };
    for (const EdgeCase& c : cases) {
        RootScript::timescale = c.timescale;
        EXPECT_EQ(Dampen::Damp(c.target, 2.0f, c.smoothing), c.expected) << c.name;
        float increment = Dampen::DampAdd(c.target, 2.0f, c.smoothing);
        EXPECT_EQ(2.0f + increment, c.expected) << c.name;
    }
}

TEST_F(DampenTest, NaNGuardCoversEveryValueType) {
    RootScript::timescale = 1;
    Vec2 v2{1, 2};
    Vec3 v3{1, 2, 3};
    Rgba c{0.1f, 0.2f, 0.3f, 0.4f};
    Quat q = Quat::euler(0, 0, 30);
    // One NaN component, whatever its position, must protect the whole value. Otherwise the
    // healthy components would move on and a rotation would be left half changed.
    EXPECT_EQ(Dampen::Damp(Vec2(kNaN, 0), v2, 0.3f), v2);
    EXPECT_EQ(Dampen::Damp(Vec3(0, kNaN, 0), v3, 0.3f), v3);
    EXPECT_EQ(Dampen::Damp(Rgba(0, 0, 0, kNaN), c, 0.3f), c);
    EXPECT_EQ(Dampen::Damp(Quat(kNaN, 0, 0, 1), q, 0.3f), q);
    EXPECT_EQ(Dampen::DampUnscaled(Quat(kNaN, 0, 0, 1), q, 0.3f), q);
    // The additive kinds answer a NaN with a zero increment, so a caller who adds the result keeps
    // the old value.
    EXPECT_EQ(Dampen::DampAdd(Vec3(kNaN, 0, 0), v3, 0.3f), Vec3());
    EXPECT_EQ(Dampen::DampAddUnscaled(Rgba(kNaN, 0, 0, 0), c, 0.3f), Rgba(0, 0, 0, 0));
    EXPECT_EQ(Dampen::DampAddUnscaled(Vec2(kNaN, 0), v2, 0.3f), Vec2());
}

TEST_F(DampenTest, ColoursDampEveryChannelIncludingAlpha) {
    // The large factor makes the fraction exactly 1, so the result can be compared exactly with
    // the target, including alpha going from 1 to 0.
    RootScript::timescale = 1e6f;
    Rgba target{1, 0.5f, 0.25f, 0};
    EXPECT_EQ(Dampen::Damp(target, Rgba(0, 0, 0, 1), 1), target);
}

TEST_F(DampenTest, RotationsTakeTheShorterArc) {
    RootScript::timescale = 1;
    // From 10 to 350 degrees is 20 degrees by way of 0 and 340 the other way. A smoothing of 0.3
    // closes about 26 percent, or 5 degrees, so the result lies near 5 degrees, within both limits
    // below.
    Quat source = Quat::euler(0, 0, 10);
    // The same rotation written with the opposite sign must not swing the long way round.
    Quat target = Quat::euler(0, 0, 350);
    Quat flipped{-target.x, -target.y, -target.z, -target.w};
    Quat a = Dampen::Damp(target, source, 0.3f), b = Dampen::Damp(flipped, source, 0.3f);
    EXPECT_LT(Quat::angle(a, b), 0.01f);
    EXPECT_LT(Quat::angle(a, source), 20.0f);
    EXPECT_LT(Quat::angle(a, Quat::euler(0, 0, 0)), 10.0f);
}

TEST_F(DampenTest, UnscaledKindsIgnoreThePauseAndTheHubsCap) {
    RootScript::timescale = 0;
    RootScript::timescaleUnscaled = 0;  // the hub's factor plays no part
    engine.time().setTimeScale(0);
    engine.time().beginFrame(2.0f / 60);  // a long frame: factor 2, not capped
    // Two sixtieths of a second give a factor of 2, hence the exponent 0.3 * 2 = 0.6, although
    // both hub factors and the engine's time scale are 0.
    EXPECT_NEAR(Dampen::DampUnscaled(1.0f, 0.0f, 0.3f), 1 - std::exp(-0.6f), 1e-6f);
    EXPECT_EQ(Dampen::Damp(1.0f, 0.0f, 0.3f), 0.0f);
}

}  // namespace
}  // namespace ht
