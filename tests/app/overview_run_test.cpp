// Overview pictures of whole levels, and of riding stages wave by wave.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

int run(const std::string& args) {
    int status = std::system((std::string(HT_HANGTIME_EXE) + " " + args + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// Width and height from a PNG's header; zeros when the file is no PNG.
std::pair<unsigned, unsigned> pngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    if (!in || header[1] != 'P' || header[2] != 'N' || header[3] != 'G') return {0, 0};
    auto word = [&](int at) {
        return (unsigned(header[at]) << 24) | (unsigned(header[at + 1]) << 16) | (unsigned(header[at + 2]) << 8) | header[at + 3];
    };
    return {word(16), word(20)};
}

TEST(OverviewRun, DrawsTheWholeLevelIntoAPictureShapedLikeIt) {
    std::string picture = ::testing::TempDir() + "overview_" + std::to_string(getpid()) + ".png";
    ASSERT_EQ(run("--scene " + std::string(HT_TEST_DIR) + "/scenes/arena.json --overview " + picture), 0);
    auto [width, height] = pngSize(picture);
    EXPECT_EQ(width, 2400u);
    EXPECT_GT(height, 400u);
    EXPECT_LT(height, width / 2) << "the arena is wider than high";
    ASSERT_EQ(run("--scene 1 --size 640x360 --overview " + picture), 0);
    EXPECT_EQ(pngSize(picture), std::make_pair(640u, 360u));
}

// A riding stage's waves come one after another down the same road: the picture lays them out
// as strips of road, one under another, each far longer than the road is wide.
TEST(OverviewRun, LaysARidingStagesWavesOutAsStripsOfRoad) {
    std::string picture = ::testing::TempDir() + "overview_ride_" + std::to_string(getpid()) + ".png";
    ASSERT_EQ(run("--scene 14 --overview " + picture), 0);  // level 13, the ride to the truck
    auto [width, height] = pngSize(picture);
    EXPECT_EQ(width, 2400u);
    EXPECT_LT(height, width / 2) << "four waves and the truck's strip, each long and narrow";
    ASSERT_EQ(run("--scene " + std::string(HT_TEST_DIR) + "/scenes/ride.json --size 640x360 --overview " + picture), 0);
    EXPECT_EQ(pngSize(picture), std::make_pair(640u, 360u));
}

TEST(OverviewRun, IsRefusedHeadless) {
    EXPECT_EQ(run("--headless --frames 1 --overview /dev/null"), 2);
}

}  // namespace
