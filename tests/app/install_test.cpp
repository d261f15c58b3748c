// The game installed as a desktop installs it (`cmake --install build --prefix DIR`): it runs
// from DIR with the content installed beside it, plays a level through from its recorded
// solution, and its menu entry, metadata and icons are where the desktop looks for them and
// pass the desktop's own validators.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

namespace fs = std::filesystem;
// The desktop entry, the metainfo file and every icon are looked up under this one base name, so a
// renamed install file fails the second test.
const std::string kAppId = "org.example.hangtime.Hangtime";

// Unpacks the wait status that std::system returns. A command ended by a signal gives -1, which
// can't pass for success; one the shell can't find gives 127.
int exitCodeOf(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The install runs once per suite and both tests look at the same tree, so a test must not remove
// or alter installed files.
class InstalledGame : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps test processes running at the same time out of each other's trees.
        prefix_ = new fs::path(fs::path(::testing::TempDir()) / ("hangtime_install_" + std::to_string(getpid())));
        // Files left from an earlier run would satisfy the checks even if the install no longer
        // wrote them.
        fs::remove_all(*prefix_);
        // The log lies beside the prefix, not in it: the shell opens it before cmake starts, when
        // the directory has just been removed.
        const std::string command = std::string(HT_CMAKE_EXE) + " --install " + HT_BUILD_DIR + " --prefix " +
                                    prefix_->string() + " >" + prefix_->string() + ".log 2>&1";
        installExit_ = exitCodeOf(command);
    }
    static void TearDownTestSuite() {
        fs::remove_all(*prefix_);
        fs::remove(prefix_->string() + ".log");
        delete prefix_;
    }
    void SetUp() override { ASSERT_EQ(installExit_, 0) << "cmake --install failed: see " << prefix_->string() << ".log"; }
    static fs::path prefix_dir() { return *prefix_; }

    static fs::path* prefix_;
    static int installExit_;
};
fs::path* InstalledGame::prefix_ = nullptr;
// Stays -1 until the install has run, so SetUp can't take a missing install for a good one.
int InstalledGame::installExit_ = -1;

TEST_F(InstalledGame, PlaysALevelFromItsSolutionWithTheContentInstalledBesideIt) {
    const fs::path share = prefix_dir() / "share" / "hangtime" / "content";
    ASSERT_TRUE(fs::is_regular_file(share / "build.json"));
    EXPECT_TRUE(fs::is_regular_file(share / "audio" / "sfx" / "jump0.wav")) << "the sounds made at build time";
    EXPECT_TRUE(fs::is_regular_file(share / "sprites" / "ui" / "circle.png")) << "the pictures made at build time";

    const std::string report = prefix_dir().string() + "/report.json";
    const std::string command = (prefix_dir() / "bin" / "hangtime").string() +
                                " --headless --scene 2 --frames 1500 --input " + share.string() +
                                "/solutions/level_01.txt --report " + report;
    // Must hold before the report is read, since parsing a missing or empty file throws.
    ASSERT_EQ(exitCodeOf(command), 0) << command;
    std::ifstream in(report);
    nlohmann::json state = nlohmann::json::parse(in);
    EXPECT_EQ(state["contentDir"].get<std::string>(), share.string()) << "the installed content, not the source tree's";
    const auto& log = state["log"];
    EXPECT_NE(std::find(log.begin(), log.end(), "Level complete"), log.end()) << "level 1 played to its end";
    // Build indices run one ahead of level numbers: scene 2 above is level 1, so level 2 is 3.
    EXPECT_EQ(state["buildIndex"].get<int>(), 3) << "and on into level 2";
}

TEST_F(InstalledGame, TheMenuEntryMetadataAndIconsAreWhereTheDesktopLooks) {
    const fs::path share = prefix_dir() / "share";
    const fs::path desktop = share / "applications" / (kAppId + ".desktop");
    const fs::path metainfo = share / "metainfo" / (kAppId + ".metainfo.xml");
    ASSERT_TRUE(fs::is_regular_file(desktop));
    ASSERT_TRUE(fs::is_regular_file(metainfo));
    EXPECT_EQ(exitCodeOf("desktop-file-validate " + desktop.string()), 0);
    // Without network access the result doesn't depend on whether linked pages can be reached.
    EXPECT_EQ(exitCodeOf("appstreamcli validate --no-net " + metainfo.string() + " >/dev/null"), 0);
    EXPECT_TRUE(fs::is_regular_file(share / "icons" / "hicolor" / "scalable" / "apps" / (kAppId + ".svg")));
    // Size 16, for example, is looked for in 16x16/apps; a missing size is reported by folder and
    // the rest are still checked.
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        EXPECT_TRUE(fs::is_regular_file(share / "icons" / "hicolor" / folder / "apps" / (kAppId + ".png"))) << folder;
    }
}

}  // namespace
