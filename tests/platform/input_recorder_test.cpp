// Recording the player's input: what a recording plays back is what the recorded game saw,
// to the bit, with each frame's time step.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/headless/input_recorder.hpp"
#include "platform/headless/input_script.hpp"

namespace ht {
namespace {

// One row of the recording test's table: what the game is given in one frame. inputOf turns the
// touches, the mouse and the back key into an Input; the time step is handed to the recorder
// separately, since inputOf puts no time into the Input.
struct Frame {
    float seconds;
    std::vector<TouchSample> touches;
    bool mouseHeld;
    Vec2 mouse;
    bool back;
};

// Starts from a new Input for each row, so nothing carries over from the row before. A finger that
// rests therefore has to be listed again as Stationary.
Input inputOf(const Frame& f) {
    Input input;
    for (const TouchSample& t : f.touches) input.addTouch(t);
    input.setMouse(f.mouseHeld, f.mouse);
    if (f.back) input.pressBackKey();
    return input;
}

// Compares floats with EXPECT_EQ and no tolerance, as playback has to match to the bit. The touch
// count is asserted first because the loop reads played.touch(i) up to the count in seen. A failed
// assertion leaves just this helper, so the caller goes on to the next frame.
void expectSame(const Input& played, const Input& seen, size_t frame) {
    ASSERT_EQ(played.touchCount(), seen.touchCount()) << "frame " << frame;
    for (int i = 0; i < seen.touchCount(); ++i) {
        EXPECT_EQ(played.touch(i).fingerId, seen.touch(i).fingerId) << "frame " << frame;
        EXPECT_EQ(played.touch(i).phase, seen.touch(i).phase) << "frame " << frame;
        EXPECT_EQ(played.touch(i).position.x, seen.touch(i).position.x) << "frame " << frame;
        EXPECT_EQ(played.touch(i).position.y, seen.touch(i).position.y) << "frame " << frame;
    }
    EXPECT_EQ(played.mouseButtonHeld(), seen.mouseButtonHeld()) << "frame " << frame;
    EXPECT_EQ(played.mousePosition().x, seen.mousePosition().x) << "frame " << frame;
    EXPECT_EQ(played.mousePosition().y, seen.mousePosition().y) << "frame " << frame;
    EXPECT_EQ(played.backKeyDown(), seen.backKeyDown()) << "frame " << frame;
}

TEST(InputRecorder, ARecordingPlaysBackWhatTheGameSawWithItsTimeSteps) {
    // Uneven frame times and positions that are no round fraction of the screen, two fingers
    // at once, one resting, the mouse dragged and the back key.
    const int width = 1366, height = 771;
    const std::vector<Frame> frames = {
        {0.016667f, {}, false, {10.3f, 700.1f}, false},
        {0.0171234f, {{0, TouchPhase::Began, {400.7f, 300.3f}}}, false, {10.3f, 700.1f}, false},
        {0.0171234f, {{0, TouchPhase::Moved, {390.1f, 333.9f}}, {1, TouchPhase::Began, {1000.2f, 20.05f}}}, false, {10.3f, 700.1f}, false},
        {0.0332f, {{0, TouchPhase::Stationary, {390.1f, 333.9f}}, {1, TouchPhase::Moved, {999.9f, 25.5f}}}, false, {10.3f, 700.1f}, false},
        {0.0152f, {{0, TouchPhase::Ended, {380.0f, 340.4f}}, {1, TouchPhase::Stationary, {999.9f, 25.5f}}}, true, {640.4f, 360.6f}, true},
        {0.0166f, {{1, TouchPhase::Cancelled, {999.9f, 25.5f}}}, true, {650.9f, 370.2f}, false},
        {0.0166f, {}, false, {650.9f, 370.2f}, false},
    };
    // The process id keeps test processes that run at the same time from writing to one file.
    std::string path = ::testing::TempDir() + "recording_" + std::to_string(getpid()) + ".txt";
    std::vector<Input> seen;
    {
        InputRecorder recorder;
        std::string error;
        ASSERT_TRUE(recorder.open(path, "a test", error)) << error;
        for (size_t i = 0; i < frames.size(); ++i) {
            Input input = inputOf(frames[i]);
            recorder.record(static_cast<long>(i + 1), frames[i].seconds, width, height, input);
            // Copied after record(), not before: the recorder may round positions to what the file
            // can hold, and it is this rounded input that playback must equal exactly.
            seen.push_back(input);
        }
        ASSERT_TRUE(recorder.close(error)) << error;
    }
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.load(path, error)) << error;
    EXPECT_TRUE(script.hasTimeSteps());
    // One Input serves the whole playback, so apply() also has to take back old state: the back
    // key of frame 5 must be up again in frame 6.
    Input played;
    for (size_t i = 0; i < frames.size(); ++i) {
        long frame = static_cast<long>(i + 1);
        script.apply(frame, width, height, played);
        expectSame(played, seen[i], i + 1);
        EXPECT_EQ(script.frameSeconds(frame, 1.0f / 60), frames[i].seconds) << "frame " << frame;
    }
    // The rounding to what a file holds moves a touch by far less than a pixel.
    EXPECT_NEAR(seen[1].touch(0).position.x, 400.7f, 1e-3f);
}

// The parent folder does not exist, so open() itself has to fail, before a frame is recorded.
TEST(InputRecorder, AFileThatCannotBeWrittenIsSaidAtOnce) {
    InputRecorder recorder;
    std::string error;
    EXPECT_FALSE(recorder.open(::testing::TempDir() + "no/such/folder/recording.txt", "x", error));
    EXPECT_NE(error.find("cannot write the recording"), std::string::npos) << error;
}

}  // namespace
}  // namespace ht
