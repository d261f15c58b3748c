// Recorded input: what a file plays, and how a bad line is refused with its place.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/headless/input_script.hpp"

namespace ht {
namespace {

// A touch line holds frame, finger, phase, x and y, with the position as a fraction of the
// viewport: on 200 by 100 pixels, 0.25 0.5 becomes (50, 50).
TEST(InputScript, PlaysTouchesAtTheirFramesInPixels) {
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.parse("# a comment\n2 3 began 0.25 0.5\n4 3 ended -1.5 1000  # off the screen\n", "touches", error))
        << error;
    Input input;
    script.apply(1, 200, 100, input);
    EXPECT_EQ(input.touchCount(), 0);
    script.apply(2, 200, 100, input);
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).fingerId, 3);
    EXPECT_EQ(input.touch(0).position.x, 50);
    EXPECT_EQ(input.touch(0).position.y, 50);
    // Frame 3 has no line of its own. Finger 3 went down in frame 2 and has not ended, so it has
    // to be reported as resting.
    script.apply(3, 200, 100, input);
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Stationary);
    script.apply(4, 200, 100, input);
    ASSERT_EQ(input.touchCount(), 1);
    // Positions off the screen are scaled but not clamped: -1.5 * 200 = -300 and 1000 * 100 =
    // 100000.
    EXPECT_EQ(input.touch(0).position.x, -300);
    EXPECT_EQ(input.touch(0).position.y, 100000);
}

// A step holds from its own frame until the next step line. Frames before the first one get the
// fallback that the caller passes, here 0.5, which is why frame 4 still expects 0.5 and frame 5
// expects 0.02.
TEST(InputScript, StepLinesSetTheTimeOfTheirFrameAndTheLaterOnes) {
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.parse("5 step 0.02\n9 step 0.03125\n", "steps", error)) << error;
    EXPECT_TRUE(script.hasTimeSteps());
    const std::pair<long, float> cases[] = {{1, 0.5f}, {4, 0.5f}, {5, 0.02f}, {8, 0.02f}, {9, 0.03125f}, {1000, 0.03125f}};
    for (auto [frame, seconds] : cases) EXPECT_EQ(script.frameSeconds(frame, 0.5f), seconds) << "frame " << frame;
}

// The same Input is passed through frames 1 to 4. Frame 3 has no line, so the button must stay
// held from frame 2 until the "up" line of frame 4, which also moves the mouse from x = 0.25 * 200
// = 50 to 100.
TEST(InputScript, MouseLinesHoldTheButtonUntilTheNextOne) {
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.parse("2 mouse held 0.25 0.5\n4 mouse up 0.5 0.5\n", "mouse", error)) << error;
    Input input;
    script.apply(1, 200, 100, input);
    EXPECT_FALSE(input.mouseButtonHeld());
    script.apply(2, 200, 100, input);
    script.apply(3, 200, 100, input);
    EXPECT_TRUE(input.mouseButtonHeld());
    EXPECT_EQ(input.mousePosition().x, 50);
    script.apply(4, 200, 100, input);
    EXPECT_FALSE(input.mouseButtonHeld());
    EXPECT_EQ(input.mousePosition().x, 100);
    EXPECT_EQ(input.touchCount(), 0) << "the mouse is no touch";

    // Here the Input already carries a held button before apply() runs, and a script with touches
    // alone must not reset it.
    InputScript touchesOnly;
    ASSERT_TRUE(touchesOnly.parse("1 0 began 0.5 0.5\n", "touches", error));
    Input live;
    live.setMouse(true, {7, 7});
    touchesOnly.apply(1, 200, 100, live);
    EXPECT_TRUE(live.mouseButtonHeld()) << "a file without mouse lines leaves the live mouse alone";
}

// The finger id is the largest 32-bit int and the frame of the key line is the largest signed
// 64-bit number. The key line just has to parse; its frame is not played here.
TEST(InputScript, TheLargestValuesAreTakenAsWritten) {
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.parse("1 2147483647 began 0 0\n9223372036854775807 key back\n", "limits", error)) << error;
    Input input;
    script.apply(1, 100, 100, input);
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).fingerId, 2147483647);
}

// A line to refuse and a part of the message it must give. The part may be a whole sentence or
// just a word or two, so some rows fix the wording and others the subject.
struct BadLine {
    const char* text;
    const char* mustMention;
};

// The rows sit on the edges of the number types. 4294967296 is 2^32 and would wrap to finger 0 in
// 32 bits, and 2147483648 is one past the largest int. 1e39 is too large for a float and 1e400 for
// a double, so both could turn into infinity, while 1e30 is a finite float that breaks the range
// of -1000 to 1000.
TEST(InputScript, BadLinesAreRefusedWithFileAndLine) {
    // Numbers that would wrap, clamp or turn into infinities are refused, never played.
    const BadLine cases[] = {
        {"10 0 began 0.5", "expected \"<frame> <finger> <phase> <x> <y>\""},
        {"10 step 0", "expected a time step in seconds above 0 and at most 1, got \"0\""},
        {"10 step -0.01", "time step"},
        {"10 step 2", "time step"},
        {"10 step nan", "time step"},
        {"10 step", "expected \"<frame> <finger>"},
        {"10 mouse down 0.5 0.5", "unknown mouse state \"down\" (held, up)"},
        {"10 mouse held 0.5 1e39", "viewport units"},
        {"0 0 began 0.5 0.5", "expected a frame number from 1"},
        {"-3 0 began 0.5 0.5", "expected a frame number from 1"},
        {"99999999999999999999 0 began 0.5 0.5", "expected a frame number from 1"},
        {"1e3 0 began 0.5 0.5", "expected a frame number from 1"},
        {"10 4294967296 began 0.5 0.5", "expected a finger id from 0 to 2147483647, got \"4294967296\""},
        {"10 2147483648 began 0.5 0.5", "finger id"},
        {"10 99999999999999999999 began 0.5 0.5", "finger id"},
        {"10 -1 began 0.5 0.5", "finger id"},
        {"10 +1 began 0.5 0.5", "finger id"},
        {"10 0 hovered 0.5 0.5", "unknown phase \"hovered\""},
        {"10 0 began 1e30 0.5", "expected a number in viewport units from -1000 to 1000, got \"1e30\""},
        {"10 0 began 0.5 1e39", "got \"1e39\""},
        {"10 0 began 0.5 -1e39", "got \"-1e39\""},
        {"10 0 began inf 0.5", "got \"inf\""},
        {"10 0 began 0.5 nan", "got \"nan\""},
        {"10 0 began 1e400 0.5", "got \"1e400\""},
        {"10 0 began 0.5x 0.5", "got \"0.5x\""},
        {"10 key front", "unknown key \"front\""},
    };
    for (const BadLine& c : cases) {
        InputScript script;
        std::string error;
        // The bad line comes third, after a comment and a good line, so the expected place
        // "touches.txt:3:" also shows that comment lines are counted.
        std::string text = "# recorded\n5 0 began 0.5 0.5\n" + std::string(c.text) + "\n";
        EXPECT_FALSE(script.parse(text, "touches.txt", error)) << c.text;
        // rfind with start position 0 can match at the very beginning alone, so this checks a
        // prefix.
        EXPECT_EQ(error.rfind("touches.txt:3: ", 0), 0u) << c.text << ": " << error;
        EXPECT_NE(error.find(c.mustMention), std::string::npos) << c.text << ": " << error;
    }
}

// The temporary folder exists but is no file, so it needs a message of its own, different from the
// one for a path that leads nowhere.
TEST(InputScript, AFolderOrAMissingFileIsNamed) {
    InputScript script;
    std::string error;
    EXPECT_FALSE(script.load(::testing::TempDir(), error));
    EXPECT_NE(error.find("is a folder"), std::string::npos) << error;
    EXPECT_FALSE(script.load(::testing::TempDir() + "no_such_input.txt", error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

}  // namespace
}  // namespace ht
