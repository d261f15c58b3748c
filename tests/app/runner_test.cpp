// The hangtime executable in headless runs: options, reports, determinism, refusals.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace {

// Each test starts the built game as a child process through a shell and judges it from outside:
// by its exit code, its printed text, or the files it leaves, mostly JSON reports read back with
// readFile. Nothing is linked in from the game, so a changed message, report key or exit code
// shows up here as a failed test.
struct Result {
    // The code of a normal exit, or -1 when the shell did not exit normally. A game killed by a
    // signal gives either -1 or 128 plus the signal number, depending on the shell, so it cannot
    // pass for the 0, 1 or 2 the tests expect.
    int exitCode;
    std::string output;  // stdout and stderr
};

// The name is appended directly, which relies on TempDir() ending in a separator. Names without a
// process id are the same in every test process, so they must be unique to one test.
std::string tempPath(const std::string& name) { return ::testing::TempDir() + name; }

/// Runs hangtime with args; environment goes before it on the command line ("env -u X ").
Result runHangtime(const std::string& args, const std::string& environment = "") {
    // ctest runs tests in parallel processes: every call gets its own output file.
    static int calls = 0;
    // The process id separates parallel test processes and the counter separates calls within one,
    // as in hangtime_output_4711_0.txt and then hangtime_output_4711_1.txt.
    std::string out = tempPath("hangtime_output_" + std::to_string(getpid()) + "_" + std::to_string(calls++) + ".txt");
    // The shell splits this line, so args may hold several options, and '' in it becomes an empty
    // argument. Stdout is redirected first and stderr then joined to it; in the other order stderr
    // would miss the file.
    std::string command = environment + std::string(HT_HANGTIME_EXE) + " " + args + " >" + out + " 2>&1";
    // Blocks until the command has ended, so the output file is complete when it is read below.
    int status = std::system(command.c_str());
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

// Binary mode keeps the bytes exact for comparisons. A missing or empty file gives an empty
// string, which json::parse rejects with an exception, so a report that was not written fails its
// test.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The process id goes in front, so the path still ends in the given name and a test can look for
// "bad_input.txt:1" in an error message.
std::string writeFile(const std::string& name, const std::string& text) {
    std::string path = tempPath(std::to_string(getpid()) + "_" + name);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the game can be started on it.
    std::ofstream(path) << text;
    return path;
}

// Goes unquoted into shell commands, so the test directory's path must hold no spaces or shell
// characters.
const std::string kRig = std::string(HT_TEST_DIR) + "/scenes/rig.json";

TEST(Runner, HelpListsEveryOption) {
    Result r = runHangtime("--help");
    EXPECT_EQ(r.exitCode, 0);
    // The list is written by hand: a new option is checked only once it is added here.
    for (const char* option : {"--headless", "--scene", "--frames", "--input", "--report", "--watch", "--seed",
                               "--mode", "--screenshot", "--data-dir", "--safe-area", "--render-scale", "--frame-times",
                               "--help"})
        EXPECT_NE(r.output.find(option), std::string::npos) << option;
}

TEST(Runner, ReportHoldsTheStateAfterTheLastFrame) {
    std::string report = tempPath("report.json");
    // --watch may be repeated, and a path that matches no node does not fail the run; it is
    // reported with found set to false.
    Result r = runHangtime("--headless --scene " + kRig + " --frames 30 --report " + report +
                           " --watch HUD/Canvas/BlackFade --watch Root --watch NoSuchNode");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    nlohmann::json j = nlohmann::json::parse(readFile(report));
    // Checks presence alone, so a key that is dropped or renamed is caught whatever its value.
    for (const char* key : {"scene", "language", "frames", "framesRendered", "timescale", "timescaleUnscaled", "referenceTimescale",
                            "blackFade", "timer", "health", "dead", "paused", "levelCompleted", "rating", "topScore",
                            "cameraZone", "useHealthPoints", "log", "root", "watch"})
        EXPECT_TRUE(j.contains(key)) << key;
    EXPECT_EQ(j["frames"], 30);
    EXPECT_EQ(j["framesRendered"], 30);
    // Five of the 30 frames pass before the fade starts, leaving 25 steps of 0.025: 1 - 0.625 =
    // 0.375.
    EXPECT_NEAR(j["blackFade"].get<double>(), 1 - 25 * 0.025, 1e-4) << "fading since the sixth frame";
    EXPECT_EQ(j["root"]["framesRendered"], 30);
    EXPECT_NEAR(j["root"]["maxDrag"].get<double>(), 0.2, 1e-6);
    EXPECT_TRUE(j["root"].contains("gameplayDrag"));
    EXPECT_EQ(j["watch"]["NoSuchNode"]["found"], false);
    auto& fade = j["watch"]["HUD/Canvas/BlackFade"];
    EXPECT_EQ(fade["active"], true);
    // Indexing a non-const json object with a missing key adds a null, and a loop over null runs
    // zero times. Without this flag the test would pass when no Image is listed at all.
    bool sawImage = false;
    for (auto& c : fade["components"])
        if (c["type"] == "Image") {
            sawImage = true;
            // The fourth colour component is the alpha, so the image on screen must be exactly as
            // opaque as the fade value the report gives, 0.375 here.
            EXPECT_NEAR(c["color"][3].get<double>(), j["blackFade"].get<double>(), 1e-6);
        }
    EXPECT_TRUE(sawImage);
}

TEST(Runner, TheSameRunGivesTheSameBytes) {
    // A touch line holds the frame, the finger id, the phase and the position in viewport units; a
    // key line holds the frame and the key. Text after # is a comment.
    std::string input = writeFile("touches.txt",
                                  "# a drag, a tap and a pause\n"
                                  "50 0 began 0.5 0.5\n"
                                  "55 0 moved 0.6 0.55\n"
                                  "70 0 ended 0.6 0.55\n"
                                  "80 1 began 0.3 0.3\n"
                                  "83 1 ended 0.3 0.3   # tap\n"
                                  "120 key back\n");
    std::string a = tempPath("a.json"), b = tempPath("b.json");
    // Ends with the option name so that each run can append its own path. The two command lines
    // differ in nothing else, so the report must not contain its own file name, a time or anything
    // else that varies between runs.
    std::string args = " --headless --scene " + kRig + " --frames 150 --seed 9 --input " + input +
                       " --watch Root --watch HUD/Canvas/VirtualJoystick --report ";
    ASSERT_EQ(runHangtime(args + a).exitCode, 0);
    ASSERT_EQ(runHangtime(args + b).exitCode, 0);
    // Two missing reports would also compare equal, as empty strings; the parse below fails the
    // test in that case.
    EXPECT_EQ(readFile(a), readFile(b));
    nlohmann::json j = nlohmann::json::parse(readFile(a));
    EXPECT_EQ(j["paused"], true) << "the back key paused the level";
}

TEST(Runner, RecordedTouchesDriveTheHubsInput) {
    // No ended line follows, so at frame 40, ten frames after the last move, the finger must still
    // count as touching.
    std::string input = writeFile("drag.txt", "20 0 began 0.5 0.5\n30 0 moved 0.8 0.5\n");
    // A finger 0.3 to the right of the drag's start: the aim vector is (0.23625, 0).
    std::string report = tempPath("drag.json");
    ASSERT_EQ(runHangtime("--headless --scene " + kRig + " --frames 40 --input " + input + " --report " + report).exitCode, 0);
    nlohmann::json root = nlohmann::json::parse(readFile(report))["root"];
    EXPECT_EQ(root["mainTouchActive"], true) << "the finger is still down, stationary";
    EXPECT_EQ(root["isDraging"], true);
    EXPECT_NEAR(root["touchViewportPos"][0].get<double>(), 0.8, 1e-5);
    EXPECT_NEAR(root["gameplayDrag"][0].get<double>(), 0.23625, 1e-4);
    EXPECT_NEAR(root["gameplayDrag"][1].get<double>(), 0, 1e-6);
}

TEST(Runner, WholeNumbersUpToTheirLimitsAreTaken) {
    std::string report = tempPath("limits.json");
    // The seed is 2^64 - 1, the largest 64-bit unsigned value; one more is refused in
    // OptionsBeyondTheirRangeAreRefusedNotClamped. The width 16 is the smallest that the size
    // check accepts.
    Result r = runHangtime("--headless --scene " + kRig + " --frames 2 --seed 18446744073709551615 --size 16x2048 --report " + report);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(nlohmann::json::parse(readFile(report))["frames"], 2);
}

TEST(Runner, ModeSelectsTheClockMode) {
    std::string report = tempPath("mode.json");
    ASSERT_EQ(runHangtime("--headless --scene " + kRig + " --frames 2 --mode videvodiv --report " + report).exitCode, 0);
    nlohmann::json j = nlohmann::json::parse(readFile(report));
    EXPECT_EQ(j["useHealthPoints"], false);
    // An exact comparison: after two frames the timer must still stand at 15.
    EXPECT_EQ(j["timer"], 15);
}

// One command line that must be turned down, and a piece of the message that proves it was turned
// down for the intended reason and not for another.
struct Refusal {
    std::string args;
    const char* mustMention;
};

TEST(Runner, BadInputIsRefusedWithExitCodeTwo) {
    // Valid JSON with a value of the wrong type: a boolean for the light's intensity. The message
    // has to name both the component and the field.
    std::string badScene = writeFile("bad_scene.json", R"({"format": 1, "nodes": [{"name": "Lamp", "components": [{"type": "Light", "intensity": true}]}]})");
    // The y coordinate is missing, and the message must give the file and the line, counted from
    // 1.
    std::string badInput = writeFile("bad_input.txt", "10 0 began 0.5\n");
    // A number after --scene is taken as a build index, anything else here as a path. A headless
    // run without --frames is refused as well. Exit code 2 stands for refused input, while a
    // report that cannot be written gives 1.
    const Refusal cases[] = {
        {"--headless --scene /nonexistent/scene.json --frames 5", "/nonexistent/scene.json"},
        {"--headless --frames 5 --scene " + badScene, "field \"Light.intensity\""},
        {"--headless --frames 5 --scene " + kRig + " --input " + badInput, "bad_input.txt:1"},
        {"--headless --frames 5 --scene 99", "build index 99"},
        {"--headless --scene 1", "--frames"},
        {"--headless --frames 5 --mode hard", "--mode"},
        {"--frobnicate", "unknown option"},
    };
    for (const Refusal& c : cases) {
        Result r = runHangtime(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.mustMention), std::string::npos) << c.args << "\n" << r.output;
    }
}

TEST(Runner, OptionsBeyondTheirRangeAreRefusedNotClamped) {
    std::string folder = tempPath("folder_" + std::to_string(getpid()));
    std::string mkdir = "mkdir -p " + folder;
    ASSERT_EQ(std::system(mkdir.c_str()), 0);
    std::string farTouch = writeFile("far_touch.txt", "10 0 began 0.5 0.5\n11 0 moved 1e39 0.5\n");
    // 4294967296 is 2^32, which would wrap to finger 0 if it were cut to 32 bits.
    std::string wrappedFinger = writeFile("wrapped_finger.txt", "10 4294967296 began 0.5 0.5\n");
    const std::string rig = " --scene " + kRig;
    // Several numbers would look valid after wrapping: 4294968576 is 2^32 + 1280, a width of 1280
    // in 32 bits, 2147483648 is one past the largest int, and 18446744073709551616 is 2^64, which
    // would become seed 0. The safe-area values -0 and 1e-1 lie within 0 to 0.45, so it is their
    // spelling that is refused. The cases about other options carry a valid scene, so the option
    // under test is the sole reason to refuse.
    const Refusal cases[] = {
        {"--headless --frames 5 --scene 99999999999", "no scene with build index 99999999999"},
        {"--headless --frames 5 --scene 2147483648", "no scene with build index 2147483648"},
        {"--headless --frames 99999999999999999999" + rig, "--frames expects a whole number from 0 to"},
        {"--headless --frames -5" + rig, "--frames expects a whole number"},
        {"--headless --frames 5x" + rig, "--frames expects a whole number"},
        {"--headless --frames 5 --seed 18446744073709551616" + rig, "--seed expects a whole number from 0 to 18446744073709551615"},
        {"--headless --frames 5 --seed -1" + rig, "--seed"},
        {"--headless --frames 5 --size 1280x720junk" + rig, "--size expects WxH"},
        {"--headless --frames 5 --size 99999999999x720" + rig, "--size expects WxH"},
        {"--headless --frames 5 --size 4294968576x720" + rig, "--size expects WxH"},
        {"--headless --frames 5 --size 1280x" + rig, "--size expects WxH"},
        {"--headless --frames 5 --size 8x8" + rig, "16 to 16384"},
        {"--headless --frames 5 --safe-area 0.05,0,0" + rig, "--safe-area expects L,B,R,T"},
        {"--headless --frames 5 --safe-area 0.05,0,0,0.5" + rig, "each 0 to 0.45"},
        {"--headless --frames 5 --safe-area 0.05,-0,0,0" + rig, "--safe-area expects"},
        {"--headless --frames 5 --safe-area 0.05,0,0,0,0" + rig, "--safe-area expects"},
        {"--headless --frames 5 --safe-area 1e-1,0,0,0" + rig, "--safe-area expects"},
        {"--headless --frames 5 --render-scale 0.2" + rig, "--render-scale expects a number from 0.25 to 1"},
        {"--headless --frames 5 --render-scale 1.5" + rig, "--render-scale expects"},
        {"--headless --frames 5 --render-scale half" + rig, "--render-scale expects"},
        {"--headless --frames 5 --frame-times " + folder + rig, "is a folder"},
        {"--headless --frames 5 --frame-times times.txt" + rig, "a headless run draws none"},
        {"--headless --frames 5 --input " + folder + rig, "is a folder, not an input file"},
        {"--headless --frames 5 --report " + folder + rig, "is a folder"},
        {"--headless --frames 5 --scene " + folder, "is a folder, not a file"},
        {"--headless --frames 20 --input " + farTouch + rig, "far_touch.txt:2: expected a number in viewport units"},
        {"--headless --frames 20 --input " + wrappedFinger + rig, "wrapped_finger.txt:1: expected a finger id"},
    };
    for (const Refusal& c : cases) {
        Result r = runHangtime(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.mustMention), std::string::npos) << c.args << "\n" << r.output;
    }
}

}  // namespace

namespace {

TEST(Runner, PipesDevicesAndHugeFilesAreRefusedNotReadForever) {
    std::string fifo = tempPath("fifo_" + std::to_string(getpid()));
    ::unlink(fifo.c_str());
    // mkfifo fails if the path exists, hence the unlink before it, which clears a pipe left by an
    // earlier process with the same id.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string huge = tempPath("huge_" + std::to_string(getpid()) + ".json");
    { std::ofstream(huge, std::ios::binary) << "{"; }
    // 65 << 20 is 68157440 bytes, one MiB above the 64 MiB limit for input files, so the same file
    // also exceeds the 16 MiB limit for scenes. The added length reads as zeros.
    ASSERT_EQ(::truncate(huge.c_str(), 65 << 20), 0);  // sparse: no disk spent on it
    const std::string rig = " --scene " + kRig;
    // Opening a pipe for reading normally waits for a writer, and the devices never reach an end,
    // so the kind of file has to be checked before any reading starts.
    const Refusal cases[] = {
        {"--headless --frames 5 --scene " + fifo, "not a regular file"},
        {"--headless --frames 5 --input " + fifo + rig, "not a regular file"},
        {"--headless --frames 5 --scene /dev/zero", "not a regular file"},
        {"--headless --frames 5 --input /dev/zero" + rig, "not a regular file"},
        {"--headless --frames 5 --input /dev/urandom" + rig, "not a regular file"},
        {"--headless --frames 5 --scene " + huge, "larger than 16 MiB"},
        {"--headless --frames 5 --input " + huge + rig, "larger than 64 MiB"},
    };
    for (const Refusal& c : cases) {
        // timeout ends a stuck game after 30 seconds and exits with 124, which fails the check for
        // 2.
        Result r = runHangtime(c.args, "timeout 30 ");  // a hang fails the case instead of the run
        EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.mustMention), std::string::npos) << c.args << "\n" << r.output;
    }
    // A report to a pipe no one reads fails at once instead of waiting for a reader.
    Result r = runHangtime("--headless --frames 5 --report " + fifo + rig, "timeout 30 ");
    // The options themselves are acceptable and the write is what fails, so the code is 1 and not
    // the 2 of a refusal.
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("cannot write the report"), std::string::npos) << r.output;
    std::string help = runHangtime("--help").output;
    EXPECT_NE(help.find("16 MiB"), std::string::npos);
    EXPECT_NE(help.find("64 MiB"), std::string::npos);
    ::unlink(fifo.c_str());
    ::unlink(huge.c_str());
}

TEST(Runner, TheReportCountsTheFramesThatRanBeforeAQuit) {
    // The back key on the bare map quits the game at frame 10.
    std::string input = writeFile("back_on_map.txt", "10 key back\n");
    std::string report = tempPath("quit_" + std::to_string(getpid()) + ".json");
    // The frame count is only an upper bound here. The quit must end the run early with exit code
    // 0 and still write the report, with 10 frames in it and not 1000000.
    ASSERT_EQ(runHangtime("--headless --scene 0 --frames 1000000 --input " + input + " --report " + report).exitCode, 0);
    nlohmann::json j = nlohmann::json::parse(readFile(report));
    EXPECT_EQ(j["frames"], 10);
}

TEST(Runner, EmptyFileNamesAreRefused) {
    // --sync-dir does not belong in this list: an empty name is meaningful there and makes the
    // game forget its sync folder, as the sync run test checks.
    for (const char* option : {"--scene", "--input", "--report", "--screenshot", "--record", "--overview", "--data-dir"}) {
        // The quotes make the shell pass an empty argument; without them the option would have no
        // value at all. For --scene the empty name follows a valid one and must still be refused.
        Result r = runHangtime("--headless --frames 5 --scene " + kRig + " " + option + " ''");
        EXPECT_EQ(r.exitCode, 2) << option << "\n" << r.output;
        EXPECT_NE(r.output.find(std::string(option) + " needs a file name, not an empty one"), std::string::npos)
            << option << "\n" << r.output;
    }
}

TEST(Runner, ATapOnTheWorldMapsFirstIconStartsTheFirstLevel) {
    std::string input = writeFile("start.txt", "10 0 began 0.5 0.5\n12 0 ended 0.5 0.5\n");
    std::string report = tempPath("start.json");
    // No scene is named, so the run opens on the world map, build index 0. The tap ends at frame
    // 12, and the remaining frames leave time for level 1 to load.
    ASSERT_EQ(runHangtime("--headless --frames 120 --input " + input + " --report " + report).exitCode, 0);
    nlohmann::json j = nlohmann::json::parse(readFile(report));
    EXPECT_EQ(j["buildIndex"], 1);
    EXPECT_EQ(j["root"]["haveVisitedWorldScene"], true);
    EXPECT_EQ(j["root"]["invertDrag"], true) << "the map's defaults for a first run";
    EXPECT_EQ(j["root"]["sfxVol"], 3);
}

}  // namespace

namespace {

TEST(Runner, SettingsAndTheLanguageChosenOnTheMapAreKeptForTheNextRun) {
    std::string dir = tempPath("settings_" + std::to_string(getpid()));
    std::string input = std::string(HT_TEST_DIR) + "/inputs/map_settings.txt";
    std::string report = tempPath("settings.json");
    ASSERT_EQ(runHangtime("--headless --frames 100 --input " + input + " --data-dir " + dir + " --report " + report).exitCode, 0);
    nlohmann::json j = nlohmann::json::parse(readFile(report));
    // These are assertions because the second run proves nothing unless the first one really
    // changed the settings. A first run has a sound volume of 3, so a 0 read back later must come
    // from the data folder.
    ASSERT_EQ(j["language"], "de") << "the language row was pressed";
    ASSERT_EQ(j["root"]["sfxVol"], 0) << "the sound row was pressed";
    // No input this time: the values in this report can come only from what the first run saved.
    ASSERT_EQ(runHangtime("--headless --frames 2 --data-dir " + dir + " --report " + report).exitCode, 0);
    j = nlohmann::json::parse(readFile(report));
    EXPECT_EQ(j["language"], "de");
    EXPECT_EQ(j["root"]["sfxVol"], 0);
    EXPECT_EQ(j["root"]["musicVol"], 3);
    EXPECT_EQ(j["buildIndex"], 0);
}

TEST(Runner, AWindowedRunTimesEachFrameAndDrawsTheWorldAtTheAskedScale) {
    const std::string times = tempPath("frame_times_" + std::to_string(getpid()) + ".txt");
    const std::string picture = tempPath("frame_times_" + std::to_string(getpid()) + ".png");
    // Removes a file left by an earlier process with the same id, so the lines counted below
    // belong to this run.
    std::remove(times.c_str());
    Result r = runHangtime("--scene " + kRig + " --frames 12 --size 640x360 --render-scale 0.5 --frame-times " + times +
                               " --screenshot " + picture,
                           "env SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ");
    // Must come before the exit code is checked, or a machine that cannot open a window would fail
    // the test instead of skipping it.
    if (r.output.find("no display") != std::string::npos) GTEST_SKIP() << "no OpenGL here";
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::istringstream lines(readFile(times));
    long frame = 0, expected = 1;
    double ms = 0, stepMs = 0;
    // Each line holds the frame number, the whole frame's milliseconds and the step's share of
    // them. Reading stops at the end or at the first text that does not fit, and expected then
    // shows how far it got.
    while (lines >> frame >> ms >> stepMs) {
        EXPECT_EQ(frame, expected++);
        EXPECT_GT(ms, 0);
        EXPECT_LE(stepMs, ms) << "the step is part of the frame";
    }
    // expected starts at 1 and grows by one per line, so 12 lines leave it at 13; a missing or an
    // extra line changes that.
    EXPECT_EQ(expected, 13) << "a line for each of the 12 frames";
}

TEST(Runner, AFirstRunInAWindowSpeaksTheSystemsLanguageAndAChosenOneStands) {
    std::string dir = tempPath("window_syslang_" + std::to_string(getpid()));
    std::string report = tempPath("window_syslang_" + std::to_string(getpid()) + ".json");
    std::string picture = tempPath("window_syslang_" + std::to_string(getpid()) + ".png");
    // A first run: no folder left by an earlier process of the same number (or its choice).
    ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
    // Every call shares one data folder, so the order matters: the Hebrew result after the Russian
    // one shows that a language taken from the system is not stored as the player's choice.
    auto language = [&](const std::string& environment, const std::string& args) {
        // LANGUAGE, LC_ALL and LC_MESSAGES take precedence over LANG, so they are emptied to let
        // LANG alone decide, whatever the machine running the tests has set.
        Result r = runHangtime(args + " --data-dir " + dir + " --report " + report, "env SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null LANGUAGE= LC_ALL= LC_MESSAGES= " + environment + " ");
        // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda returns a
        // string.
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return nlohmann::json::parse(readFile(report))["language"].get<std::string>();
    };
    const std::string window = "--frames 2 --screenshot " + picture;
    EXPECT_EQ(language("LANG=ru_RU.UTF-8", window), "ru");
    EXPECT_EQ(language("LANG=he_IL.UTF-8", window), "he");
    EXPECT_EQ(language("LANG=ja_JP.UTF-8", window), "en") << "a language the game does not speak";
    EXPECT_EQ(language("LANG=de_DE.UTF-8", "--headless --frames 2"), "en") << "headless runs stay as they are";
    // The player's choice (the settings' language row, pressed on the map) outlives the system's.
    std::string input = std::string(HT_TEST_DIR) + "/inputs/map_settings.txt";
    // The recorded presses store German in the folder. The windowed run below depends on it, so a
    // failure here stops the test.
    ASSERT_EQ(language("LANG=ru_RU.UTF-8", "--headless --frames 100 --input " + input), "de");
    EXPECT_EQ(language("LANG=ru_RU.UTF-8", window), "de");
}

TEST(Runner, ADataFolderKeepsProgressBetweenRuns) {
    std::string dir = tempPath("data_" + std::to_string(getpid()));
    ASSERT_EQ(runHangtime("--headless --frames 3 --scene 6 --data-dir " + dir).exitCode, 0);
    std::string progress = readFile(dir + "/progress.json");
    nlohmann::json j = nlohmann::json::parse(progress);
    EXPECT_EQ(j["values"]["levelReached"], 6);
    EXPECT_EQ(j["values"]["lastLvlPlayed"], 6);
    // Same folder, lower level: the highest level reached stays at 6, the larger of 6 and 2, while
    // the last level played follows the run and becomes 2.
    ASSERT_EQ(runHangtime("--headless --frames 3 --scene 2 --data-dir " + dir).exitCode, 0);
    j = nlohmann::json::parse(readFile(dir + "/progress.json"));
    EXPECT_EQ(j["values"]["levelReached"], 6) << "an earlier level does not lower it";
    EXPECT_EQ(j["values"]["lastLvlPlayed"], 2);
}

}  // namespace
