// The rig level as drawn: black while the level starts, then the fade; the slow-motion
// overlay; and the hangtime executable's windowed runs (screenshot, no display).
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/root_script.hpp"
#include "desktop_fixture.hpp"
#include "frontend/credits_script.hpp"
#include "platform/ui.hpp"
#include "support/game_fixture.hpp"

namespace ht::testing {
namespace {

// Opens the rig scene in a window, runs it in steps of 1/60 s and reads pixels of the drawn frame
// to judge the fade, the lighting and the overlay. Stepping and drawing are separate calls, so a
// test can run a second of game time and draw just its end. The tests of the executable work from
// outside: each builds a shell command, waits for it to finish and judges its exit status together
// with its error output or the picture it wrote.
class RigDraw : public DesktopTest {
protected:
    // False means there is no window: no scene is loaded then, and the caller skips its test with
    // openError as the reason. The engine is used only after open has succeeded.
    bool openRig(int w, int h) {
        registerGameOnce();
        // Static fields outlive a test, and the slow-motion test below sets one by hand, so the
        // reset comes before the new scene's scripts can read them.
        RootScript::ResetClassFields();
        CreditsScript::showCredits = false;
        if (!open(w, h)) return false;
        engine->loadSceneFileNow(rigPath());
        return true;
    }
    void step() { engine->step(1.0f / 60); }
    /// Mean brightness over a grid of points of the frame.
    int meanBrightness() const {
        // Samples the centres of 16 by 9 equal cells: at 320 x 180 the columns are 10, 30, up to
        // 310 and the rows 10, 30, up to 170. The mean of the 144 points is rounded down, so a few
        // faint points can still give 0.
        int sum = 0, count = 0;
        for (int gy = 0; gy < 9; ++gy)
            for (int gx = 0; gx < 16; ++gx, ++count)
                sum += at(static_cast<float>(desktop->width() * (gx * 2 + 1) / 32),
                          static_cast<float>(desktop->height() * (gy * 2 + 1) / 18))
                           .brightness();
        return sum / count;
    }
};

TEST_F(RigDraw, BlackWhileTheLevelStartsThenFadingIn) {
    if (!openRig(320, 180)) GTEST_SKIP() << "no OpenGL window: " << openError;
    std::vector<int> brightness{0};  // frames count from 1
    for (int frame = 1; frame <= 30; ++frame) {
        step();
        draw();
        brightness.push_back(meanBrightness());
        // The mean could hide a single lit spot between the grid points' many black ones, so the
        // middle pixel is checked by itself as well.
        if (frame <= 5) {
            EXPECT_LE(brightness.back(), 1) << "frame " << frame;
            EXPECT_TRUE(near(at(160, 90), {0, 0, 0}, 1)) << "frame " << frame;
        }
    }
    // Means are whole numbers, so the fade must have gained at least one full level between frames
    // 5 and 10.
    EXPECT_GT(brightness[10], brightness[5]);
    EXPECT_GT(brightness[30], brightness[10] + 20);
    EXPECT_GT(brightness[30], 60);
}

TEST_F(RigDraw, FloorWallsAndBodyShowOnceFadedIn) {
    if (!openRig(640, 360)) GTEST_SKIP() << "no OpenGL window: " << openError;
    // One second of game time without drawing; only the state at its end is needed.
    for (int frame = 0; frame < 60; ++frame) step();
    draw();
    Camera* camera = engine->find("Main Camera")->getComponent<Camera>();
    ASSERT_NE(camera, nullptr);
    Pixel sky = toPixel({0.62f, 0.7f, 0.8f, 1});
    EXPECT_TRUE(near(at(320, 300), sky, 3));  // the camera's background colour
    struct Thing {
        const char* path;
        Vec3 offset;
    };
    // Offsets are in the node's own space and transformPoint carries them into the world, so the
    // sample follows the node wherever the scene puts it. On a box one unit wide, 0.5 reaches from
    // the centre to a face.
    for (Thing t : {Thing{"Floor", {0, 0.5f, 0}}, Thing{"WallL", {0.5f, 0, 0}}, Thing{"WallR", {-0.5f, 0, 0}},
                    Thing{"Player/MainCharacter", {0, 0, 0}}}) {
        SceneNode* n = engine->find(t.path);
        ASSERT_NE(n, nullptr) << t.path;
        Vec3 surface = n->transformPoint(t.offset);
        Pixel p = at(camera->worldToScreenPoint(surface));
        // Two different failures: a thing that is not drawn leaves the sky's colour, while one
        // drawn without light differs from the sky but is nearly black.
        EXPECT_FALSE(near(p, sky, 12)) << t.path << " does not show";
        EXPECT_GT(p.brightness(), 30) << t.path << " is unlit";
    }
}

TEST_F(RigDraw, SlowMotionDarkensTheCorners) {
    if (!openRig(320, 180)) GTEST_SKIP() << "no OpenGL window: " << openError;
    for (int frame = 0; frame < 80; ++frame) step();
    draw();
    // Measured in the same run once the fade is over, so the later comparison sees only what slow
    // motion changes.
    int normalCorner = at(2, 177).brightness(), normalMiddle = at(160, 120).brightness();
    RootScript::doDragAimSlowMotion = true;
    for (int frame = 0; frame < 60; ++frame) step();
    draw();
    EXPECT_GT(engine->find("HUD/Canvas/SlowMotionScreenCorners")->getComponent<Image>()->color.a, 0.5f);
    // Brightness cannot go below 0, so this also needs a normal corner brighter than 60.
    EXPECT_LT(at(2, 177).brightness(), normalCorner - 60);
    EXPECT_NEAR(at(160, 120).brightness(), normalMiddle, 12);  // the middle stays clear
}

// --- The executable ----------------------------------------------------------------------------------------------

std::string readAll(const std::string& path) {
    // A file that cannot be opened gives an empty string, as nothing is streamed from it.
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(WindowedRun, SavesTheLastFrameAsPng) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time from writing each other's
    // files.
    fs::path png = fs::temp_directory_path() / ("ht_windowed_run_" + std::to_string(::getpid()) + ".png");
    fs::path err = fs::temp_directory_path() / ("ht_windowed_run_" + std::to_string(::getpid()) + ".err");
    // A picture left by an earlier run would otherwise pass for this one's.
    fs::remove(png);
    std::string command = std::string("SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null \"") + HT_HANGTIME_EXE +
                          "\" --scene " + rigPath() + " --frames 60 --size 320x180 --screenshot " + png.string() +
                          " --data-dir " + (fs::temp_directory_path() / ("ht_windowed_run_data_" + std::to_string(::getpid()))).string() +
                          " 2>" + err.string();
    int rc = std::system(command.c_str());
    // Read before the status is judged, because a machine without a display should skip the test,
    // not fail it.
    std::string errors = readAll(err.string());
    if (errors.find("no display available") != std::string::npos) GTEST_SKIP() << errors;
    ASSERT_EQ(rc, 0) << errors;
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels gives four bytes a pixel whatever the file holds, so 160 * 4 is the
    // red byte of column 160 in the first row.
    unsigned char* pixels = stbi_load(png.string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 180);
    // Faded in by frame 60: the top row shows the camera's background colour.
    EXPECT_TRUE(near({pixels[160 * 4], pixels[160 * 4 + 1], pixels[160 * 4 + 2]}, toPixel({0.62f, 0.7f, 0.8f, 1}), 3));
    stbi_image_free(pixels);
    fs::remove(png);
    fs::remove(err);
}

TEST(WindowedRun, WithoutADisplaySaysSoOnceAndEndsWithOne) {
    namespace fs = std::filesystem;
    fs::path err = fs::temp_directory_path() / ("ht_windowed_nodisplay_" + std::to_string(::getpid()) + ".err");
    fs::path data = fs::temp_directory_path() / ("ht_windowed_nodisplay_" + std::to_string(::getpid()));
    const char* environments[] = {
        "SDL_VIDEODRIVER=dummy",  // the dummy video driver has no OpenGL
        // No display to reach and no off-screen driver asked for: a window nobody sees is no game.
        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
    };
    for (const char* environment : environments) {
        // Either prefix works in front of the program: the first is a shell assignment, the second
        // a command that runs it. The redirection empties the error file each time, so the line
        // count below covers one run.
        std::string command = std::string(environment) + " \"" + HT_HANGTIME_EXE + "\" --frames 3 --data-dir " +
                              data.string() + " 2>" + err.string();
        int rc = std::system(command.c_str());
        // system returns a wait status, and WEXITSTATUS means something only after a normal exit.
        ASSERT_TRUE(WIFEXITED(rc)) << environment;
        EXPECT_EQ(WEXITSTATUS(rc), 1) << environment;
        std::string errors = readAll(err.string());
        // Searching backwards from position 0 can match only at the very start, so nothing may be
        // printed before this message.
        EXPECT_EQ(errors.rfind("hangtime: no display available (", 0), 0u) << environment << ": " << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << environment << ": " << errors;
    }
    fs::remove(err);
    fs::remove_all(data);
}

TEST(WindowedRun, APictureNeedsNoDisplay) {
    // --frames with --screenshot draws off screen by itself.
    namespace fs = std::filesystem;
    fs::path png = fs::temp_directory_path() / ("ht_windowed_picture_" + std::to_string(::getpid()) + ".png");
    fs::path data = fs::temp_directory_path() / ("ht_windowed_picture_" + std::to_string(::getpid()));
    // Removed first, so that the file's existence afterwards shows that this run wrote it.
    fs::remove(png);
    std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ALSOFT_DRIVERS=null \"") +
                          HT_HANGTIME_EXE + "\" --scene " + rigPath() + " --frames 2 --size 64x64 --data-dir " +
                          data.string() + " --screenshot " + png.string() + " 2>/dev/null";
    int rc = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 0);
    EXPECT_TRUE(fs::exists(png));
    fs::remove(png);
    fs::remove_all(data);
}

TEST(WindowedRun, APictureThatCannotBeWrittenSaysSoAndEndsWithOne) {
    // /dev/full takes the file's opening and refuses every byte, as a full disk does.
    namespace fs = std::filesystem;
    fs::path err = fs::temp_directory_path() / ("ht_windowed_full_" + std::to_string(::getpid()) + ".err");
    fs::path data = fs::temp_directory_path() / ("ht_windowed_full_" + std::to_string(::getpid()));
    // The two ways to ask for a picture, after some frames and as an overview, must both report
    // the failed write.
    for (const char* picture : {" --frames 2 --screenshot /dev/full", " --overview /dev/full"}) {
        std::string command = std::string("SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null \"") + HT_HANGTIME_EXE + "\" --scene " +
                              rigPath() + " --size 64x64 --data-dir " + data.string() + picture + " 2>" + err.string();
        int rc = std::system(command.c_str());
        std::string errors = readAll(err.string());
        if (errors.find("no display available") != std::string::npos) GTEST_SKIP() << errors;
        ASSERT_TRUE(WIFEXITED(rc)) << picture;
        EXPECT_EQ(WEXITSTATUS(rc), 1) << picture << ": " << errors;
        EXPECT_NE(errors.find("/dev/full"), std::string::npos) << picture << ": " << errors;
        // The system's own text for a full disk is looked up, not spelled out, so the check
        // follows the platform's wording.
        EXPECT_NE(errors.find(std::strerror(ENOSPC)), std::string::npos) << picture << ": " << errors;
    }
    fs::remove(err);
    fs::remove_all(data);
}

}  // namespace
}  // namespace ht::testing
