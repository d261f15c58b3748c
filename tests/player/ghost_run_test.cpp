// The best run on the clock and its ghost: a finished run on the clock is kept as the level's
// best only when it is faster, the ghost replays the stored run frame for frame without
// touching the level and without allocating, and a damaged or oversized best-run file is set
// aside like any damaged save.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>

#include "frontend/saved_progress.hpp"
#include "hud/dnum_script.hpp"
#include "hud/split_time_script.hpp"
#include "hud/timer_script.hpp"
#include "platform/file_storage.hpp"
#include "platform/headless/input_script.hpp"
#include "platform/animation.hpp"
#include "platform/physics2d.hpp"
#include "platform/render.hpp"
#include "player/ghost_run_script.hpp"
#include "player/player_script.hpp"
#include "support/allocation_count.hpp"
#include "support/game_fixture.hpp"
#include "support/level_solutions.hpp"

namespace ht::testing {
namespace {

// Plays a recorded input script through a real engine several times over one temporary data
// folder, so the best-run file written by one playthrough is what the next one races.
// playOnTheClock rebuilds the engine through startOnTheClock, feeds the script frame by frame and
// copies what the hub's GhostRunScript reports into fixture fields, because the hub is out of
// reach once the level is left. Tests compare those copies with the stored file, or rewrite it
// with store() to set up a faster or slower best. Damaged files go to FileBestRuns directly,
// without a playthrough.
constexpr int kLevel = 2;  // a short level on foot with camera zones and a recorded solution

// A file that cannot be opened gives an empty string, not an error. Binary mode keeps the bytes as
// they are, so two results can be compared for an unchanged file.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives 0 for a folder that cannot be opened, the same as for no match. rfind with start position
// 0 can match only at the very beginning, which makes it a prefix test.
int filesStartingWith(const std::string& dir, const std::string& prefix) {
    int count = 0;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::string(e->d_name).rfind(prefix, 0) == 0) ++count;
        ::closedir(d);
    }
    return count;
}

class GhostRun : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folder.
        dir = ::testing::TempDir() + "ghosts_" + std::to_string(getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Emptied first, because a best run left behind under the same name would be raced and
        // could keep the first run from being stored.
        ASSERT_EQ(std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()), 0);
        folder = std::make_shared<StorageFolder>(dir, engine->log());
    }
    void TearDown() override {
        GameTest::TearDown();
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    std::string bestRunPath() const { return dir + "/" + FileBestRuns::fileName(kLevel); }
    // Looked up afresh on each call, since startOnTheClock replaces the whole engine and a kept
    // pointer would dangle. Null when there is no root or its node lacks the component.
    GhostRunScript* script() { return RootScript::rootInstance ? root().node().getComponent<GhostRunScript>() : nullptr; }

    /// Plays the solution on the clock from the level's start until the level is left; calls
    /// each(frame on the clock) after every frame the clock ran.
    template <class Each>
    void playOnTheClock(Each each) {
        startOnTheClock();
        // The level's scene has build index kLevel + 1, here 3. The 300 frames past the last
        // recorded input leave time to reach the exit, and they bound the loop if the run never
        // gets there.
        for (long frame = 1; frame <= solution.lastFrame() + 300 && engine->activeScene().buildIndex() == kLevel + 1;
             ++frame) {
            solution.apply(frame, engine->screen().width(), engine->screen().height(), engine->input());
            run(1);
            // The frame just run may have left the level. Stopping before script() is called keeps
            // the values copied in the last frame inside it.
            if (engine->activeScene().buildIndex() != kLevel + 1) break;
            GhostRunScript* ghost = script();
            // A failed ASSERT returns from this helper alone, so the calling test goes on and has
            // to check finishedRun or keptAsBest itself.
            ASSERT_NE(ghost, nullptr) << "the hub races the best run on the clock";
            // clockFrames already counts the frame that has just run, so one less gives an index
            // from zero: the first frame on the clock is 0.
            if (root().clockRanThisFrame) each(ghost->clockFrames - 1);
            finishedRun = ghost->finished;
            keptAsBest = ghost->keptAsBest;
            runSeconds = ghost->run.seconds;
            // splitsShown is a running count, so comparing it with the number collected takes each
            // split once, when it appears, and not again in every frame it stays on the display.
            if (ghost->splitsShown > static_cast<int>(splitsSeen.size())) {
                splitsSeen.push_back(ghost->lastSplit);
                SceneNode* node = TimerScript::TimerScriptInstance->node().find("Split");
                ASSERT_NE(node, nullptr) << "the clock has a split display";
                SplitTimeScript* display = node->getComponent<SplitTimeScript>();
                ASSERT_NE(display, nullptr);
                splitShown = display->node().activeInHierarchy();
                // Copied as plain values while the level's scene still exists; the display cannot
                // be asked after the run.
                splitDigits = {display->d1->nr, display->d2->nr, display->d3->nr, display->d4->nr};
                splitColor = display->d2->onColor;
            }
        }
    }
    void playOnTheClock() {
        playOnTheClock([](int) {});
    }
    /// A new try: a fresh game with the same data folder, the level started on the clock.
    void startOnTheClock(bool ghostsOn = true) {
        // Destroyed before the class fields are reset and the next engine is built. Assigning the
        // new engine straight away would construct it while the old one still existed.
        engine.reset();
        RootScript::ResetClassFields();
        engine = std::make_unique<Engine>();
        // Written before the level loads, so the setting is there from its first frame. With
        // ghosts on nothing is written, which tests the default too.
        if (!ghostsOn) engine->preferences().setInt(saved::kGhostsEnabled.key, 0);
        // Made anew because the previous folder object was given the log of the engine just
        // destroyed. The files on disk stay, and that is how one try races the last.
        folder = std::make_shared<StorageFolder>(dir, engine->log());
        engine->setBestRuns(std::make_unique<FileBestRuns>(folder));
        std::string error;
        ASSERT_TRUE(readSolution(kLevel, solution, error)) << error;
        RootScript::useHealthPoints = false;
        RootScript::haveVisitedWorldScene = true;
        engine->loadSceneNow(kLevel + 1);
        splitsSeen.clear();
    }
    // A file that does not parse marks the test as failed but does not stop it; the caller then
    // gets whatever the run holds.
    BestRun storedRun() {
        BestRun run;
        std::string problem;
        EXPECT_TRUE(parseBestRunText(readBytes(bestRunPath()), run, problem)) << problem;
        return run;
    }
    void store(BestRun run) {
        // The temporary stream closes at the end of the statement, so the whole text is on disk
        // before the next read or run.
        std::ofstream(bestRunPath(), std::ios::binary) << bestRunText(run);
    }

    std::string dir;
    std::shared_ptr<StorageFolder> folder;
    InputScript solution;
    bool finishedRun = false, keptAsBest = false;
    float runSeconds = 0;
    /// The split times the run showed, and the display as the last one showed.
    std::vector<float> splitsSeen;
    bool splitShown = false;
    std::vector<int> splitDigits;
    Rgba splitColor;
};

TEST_F(GhostRun, AFinishedRunIsKeptAndOnlyAFasterOneReplacesIt) {
    playOnTheClock();
    ASSERT_TRUE(finishedRun) << "the solution reaches the exit on the clock";
    EXPECT_TRUE(keptAsBest);
    const BestRun first = storedRun();
    EXPECT_GT(first.seconds, 1.0f);
    EXPECT_EQ(first.bytesPerFrame, HeroPose::kBytes);
    EXPECT_GT(first.frameCount(), 60);
    EXPECT_FALSE(first.splits.empty()) << "the camera zones the run reached";

    // A stored best a second faster than this run stays as it is.
    BestRun faster = first;
    // Only the total is lowered. The zone splits stay those of this run, so the second shows up at
    // the exit alone, as +1.0 in the last split.
    faster.seconds = first.seconds - 1;
    store(faster);
    const std::string fasterText = readBytes(bestRunPath());
    playOnTheClock();
    EXPECT_FALSE(keptAsBest);
    EXPECT_EQ(readBytes(bestRunPath()), fasterText) << "a slower run leaves the best run unchanged";

    EXPECT_EQ(splitsSeen.size(), first.splits.size() + 1) << "a split at every zone and at the exit";
    ASSERT_FALSE(splitsSeen.empty());
    EXPECT_NEAR(splitsSeen.back(), 1.0f, 1e-3f) << "a second behind at the exit";
    EXPECT_EQ(splitDigits, (std::vector<int>{0, 1, 0, 0})) << "\"+01.00\"";
    EXPECT_GT(splitColor.r, splitColor.g) << "behind the best run in red";

    // A stored best a second slower, half a second slower at each zone, is replaced by this run.
    BestRun slower = first;
    slower.seconds = first.seconds + 1;
    // The input repeats, so the run passes each zone at its old time, now half a second ahead of
    // the stored one: -0.5 at the zones and -1.0 at the exit, where the total was raised by 1.
    for (BestRunSplit& split : slower.splits) split.seconds += 0.5f;
    store(slower);
    playOnTheClock();
    EXPECT_TRUE(keptAsBest);
    EXPECT_FLOAT_EQ(storedRun().seconds, first.seconds) << "a faster run replaces it";
    ASSERT_EQ(splitsSeen.size(), first.splits.size() + 1);
    for (size_t i = 0; i + 1 < splitsSeen.size(); ++i) EXPECT_NEAR(splitsSeen[i], -0.5f, 1e-3f) << "zone " << i;
    EXPECT_NEAR(splitsSeen.back(), -1.0f, 1e-3f);
    EXPECT_TRUE(splitShown);
    // The digits carry no sign, so they are the same as for a second behind; the colour tells the
    // two apart.
    EXPECT_EQ(splitDigits, (std::vector<int>{0, 1, 0, 0})) << "\"-01.00\"";
    EXPECT_GT(splitColor.g, splitColor.r) << "ahead of the best run in green";
}

TEST_F(GhostRun, TheGhostTakesTheRecordedPoseOfEachFrameAndTouchesNothing) {
    std::vector<HeroPose> recorded;
    std::vector<Quat> figureTurns;  // the hero's figure as the world sees it
    playOnTheClock([&](int) {
        PlayerScript& hero = *PlayerScript::playerScriptInstance.get();
        // Packed like the stored frames, so the exact comparisons below do not trip over the
        // rounding that packing brings.
        recorded.push_back(HeroPose::Of(hero).packed());
        figureTurns.push_back(hero.theVisuals->rotation());
    });
    ASSERT_TRUE(keptAsBest);
    // Read before the second run, which offers its own result for the same file.
    const float seconds = storedRun().seconds;

    int compared = 0;
    playOnTheClock([&](int frame) {
        GhostRunScript* ghost = script();
        ASSERT_TRUE(ghost->ghost) << "a stored best run brings its ghost";
        // Guards the lookup in the next line: a second run with more frames on the clock than the
        // first would index past the end.
        ASSERT_LT(frame, static_cast<int>(recorded.size()));
        const HeroPose want = recorded[static_cast<size_t>(frame)], got = ghost->GhostPose(frame);
        ASSERT_EQ(got.position.x, want.position.x) << "frame " << frame;
        ASSERT_EQ(got.position.y, want.position.y) << "frame " << frame;
        ASSERT_EQ(got.angle, want.angle) << "frame " << frame;
        ASSERT_EQ(got.facing, want.facing) << "frame " << frame;
        ASSERT_EQ(got.flags, want.flags) << "frame " << frame;
        const Vec3 shown = ghost->ghost->position();
        ASSERT_NEAR(shown.x, want.position.x, 1e-4f) << "frame " << frame;
        ASSERT_NEAR(shown.y, want.position.y, 1e-4f) << "frame " << frame;
        // Turned as the hero's figure was, to the few degrees that packing keeps.
        const Quat turn = figureTurns[static_cast<size_t>(frame)], ghostTurn = ghost->ghost->rotation();
        // Compares where the two turns send each axis, because a quaternion and its negative are
        // the same turn. For unit vectors a gap of 0.05 is an angle of about 2.9 degrees.
        for (Vec3 axis : {Vec3::right(), Vec3::up(), Vec3::forward()})
            ASSERT_LT((turn * axis - ghostTurn * axis).length(), 0.05f) << "frame " << frame;
        ++compared;
    });
    // A failed ASSERT in the callback leaves it before the count goes up, so this catches skipped
    // frames as well as a run that was shorter.
    EXPECT_EQ(compared, static_cast<int>(recorded.size())) << "the same run takes the same frames on the clock";
    // The ghost changed nothing of the run: the same time to the exit, to the frame.
    EXPECT_TRUE(finishedRun);
    EXPECT_FLOAT_EQ(runSeconds, seconds);
}

TEST_F(GhostRun, TheGhostHasNoCollidersAndItsFramesAllocateNothing) {
    playOnTheClock();
    ASSERT_TRUE(keptAsBest);

    // Stepped by hand and not with playOnTheClock, which would go on until the level is left; the
    // ghost has to be looked at while it still races.
    startOnTheClock();
    long frame = 1;
    for (; frame <= 400; ++frame) {
        solution.apply(frame, engine->screen().width(), engine->screen().height(), engine->input());
        run(1);
    }
    GhostRunScript* ghost = script();
    ASSERT_TRUE(ghost && ghost->ghost);
    ASSERT_GT(ghost->clockFrames, 0) << "the clock runs by now";
    std::vector<Collider2D*> colliders;
    ghost->ghost->getComponentsInChildren(colliders);
    EXPECT_TRUE(colliders.empty()) << "the ghost has no collider or trigger";
    // Nothing but its look: meshes and the animator.
    std::vector<const SceneNode*> nodes{ghost->ghost.get()};
    int others = 0, meshes = 0;
    // The list grows while it is walked, which visits the whole tree under the ghost. Indexes stay
    // good when push_back moves the storage, where iterators would not.
    for (size_t n = 0; n < nodes.size(); ++n) {
        for (int i = 0; i < nodes[n]->childCount(); ++i) nodes.push_back(nodes[n]->child(i));
        for (int i = 0; i < nodes[n]->componentCount(); ++i) {
            Component* c = nodes[n]->component(i);
            // A component already marked for destruction can still be listed on its node, and it
            // must not count as something the ghost carries.
            if (c->destroyRequested()) continue;
            if (dynamic_cast<MeshRenderer*>(c)) ++meshes;
            else if (!dynamic_cast<Animator*>(c)) ++others;
        }
    }
    EXPECT_EQ(others, 0) << "the ghost carries no script of the hero's";
    EXPECT_GT(meshes, 10);
    // Frames with no new input: the hero stands while the clock and the ghost run on.
    const int before = ghost->clockFrames;
    engine->input().clearFrame();
    // Counting starts after 400 frames of play, so allocations made while loading and on first use
    // are left out.
    startCountingAllocations();
    run(30);
    EXPECT_EQ(stopCountingAllocations(), 0) << "allocations in 30 frames with the ghost racing";
    // Shows that the clock really advanced in each of the 30 frames; with a stopped clock, zero
    // allocations would prove nothing.
    EXPECT_EQ(ghost->clockFrames, before + 30);
}

TEST_F(GhostRun, TheSettingTurnsTheGhostOff) {
    playOnTheClock();
    ASSERT_TRUE(keptAsBest);
    // Both rounds race the same stored file, so a ghost missing from the first and present in the
    // second can only come from the setting.
    for (bool on : {false, true}) {
        startOnTheClock(on);
        run(30);
        GhostRunScript* ghost = script();
        ASSERT_NE(ghost, nullptr);
        EXPECT_EQ(static_cast<bool>(ghost->ghost), on) << (on ? "ghosts on" : "ghosts off");
        // Searches the scene as well, so a ghost node that was built but not handed to the script
        // would be noticed.
        EXPECT_EQ(engine->find("HeroGhost") != nullptr, on);
    }
}

struct DamagedCase {
    const char* what;
    std::string text;
};

TEST_F(GhostRun, ADamagedOrOversizedBestRunIsSetAsideAndANewRunKept) {
    BestRun good;
    good.seconds = 20;
    good.bytesPerFrame = HeroPose::kBytes;
    good.frames.assign(HeroPose::kBytes * 10, '\x01');
    std::string wellFormed = bestRunText(good);
    std::string wrongLength = wellFormed;
    // The 90 bytes of frames do not divide by 7 (12 frames, 6 bytes over). The text replaced is
    // exactly 18 characters; if bestRunText spaced it differently, find would return npos and
    // replace would throw.
    wrongLength.replace(wrongLength.find("\"bytesPerFrame\": 9"), 18, "\"bytesPerFrame\": 7");
    // Where a row's frames are the 12 base64 characters, they make 9 bytes, one whole frame. So a
    // time of -3 is the only thing wrong in its row, and a split at frame 50 lies far past the
    // end.
    const std::vector<DamagedCase> cases = {
        {"not JSON", "{\"format\": 1, \"seconds\": "},
        {"larger than the game ever writes", "{\"format\": 1, \"frames\": \"" + std::string(1100000, 'A') + "\"}"},
        {"no whole frames", wrongLength},
        {"a time below zero", "{\"format\": 1, \"seconds\": -3, \"bytesPerFrame\": 9, \"frames\": \"AQEBAQEBAQEB\"}"},
        {"not base64", "{\"format\": 1, \"seconds\": 3, \"bytesPerFrame\": 9, \"frames\": \"AQ!BAQEBAQEB\"}"},
        {"a split past the run", "{\"format\": 1, \"seconds\": 3, \"bytesPerFrame\": 9, \"frames\": \"AQEBAQEBAQEB\", "
                                 "\"splits\": [{\"zone\": \"A\", \"frame\": 50, \"seconds\": 1}]}"},
    };
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The pattern stands outside the quotes so that the shell expands it. It also clears the
        // file set aside in the round before, or the count of 1 below would not hold.
        ASSERT_EQ(std::system(("rm -f '" + dir + "'/best_run_*").c_str()), 0);
        std::ofstream(bestRunPath(), std::ios::binary) << c.text;
        // A new object for each round, so nothing remembered from the last file can answer for
        // this one.
        FileBestRuns runs(folder);
        BestRun found;
        EXPECT_FALSE(runs.find(kLevel, found));
        EXPECT_EQ(filesStartingWith(dir, FileBestRuns::fileName(kLevel) + ".damaged-"), 1) << "set aside";
        EXPECT_TRUE(runs.offer(kLevel, good)) << "a new run is kept in its place";
        EXPECT_EQ(readBytes(bestRunPath()), wellFormed);
    }
    // The well-formed file itself reads back whole.
    FileBestRuns runs(folder);
    BestRun found;
    // Asked of a new FileBestRuns, so the run has to come from the file and not from memory left
    // by offer().
    ASSERT_TRUE(runs.find(kLevel, found));
    EXPECT_EQ(found.frames, good.frames);
    EXPECT_FLOAT_EQ(found.seconds, 20);
}

}  // namespace
}  // namespace ht::testing
