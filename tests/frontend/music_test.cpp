// The music: the playlist and its loop detection, the special pieces, one handler for the whole
// run, and the synthesised pieces themselves (a minute or more, looping without a click).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

#include "frontend/music_handler_script.hpp"
#include "platform/audio.hpp"
#include "support/game_fixture.hpp"

namespace ht {
namespace {

class MusicTest : public testing::GameTest {
protected:
    MusicHandlerScript& music() { return *MusicHandlerScript::instance.get(); }
    AudioSource& source() { return *music().theAudioSource.get(); }
};

TEST_F(MusicTest, TheMapStartsTheMusicAndItPlaysOnThroughLevels) {
    engine->loadSceneNow(0);
    run(1);
    ASSERT_TRUE(MusicHandlerScript::instance);
    MusicHandlerScript* first = &music();
    EXPECT_TRUE(source().isPlaying());
    EXPECT_EQ(source().clip, music().musicTracks[static_cast<size_t>(music().curTrack)]);
    run(200);
    EXPECT_NEAR(music().newSongFadeUp, 1, 1e-6) << "faded in over about 200 frames";
    unsigned plays = source().playCount();
    engine->loadSceneNow(3);
    run(2);
    engine->loadSceneNow(0);
    run(2);
    EXPECT_EQ(&music(), first) << "one handler for the whole run";
    EXPECT_EQ(source().playCount(), plays) << "the map's return does not restart the music";
}

TEST_F(MusicTest, NextSongWaitsForALoopAndPlaySongDoesNotRestartTheTrackPlaying) {
    engine->loadSceneNow(0);
    run(1);
    music().PlaySong(0);
    unsigned plays = source().playCount();
    music().PlaySong(0);
    EXPECT_EQ(source().playCount(), plays) << "already playing";
    const float length = source().clipLength();
    ASSERT_GE(length, 60);
    source().setTime(length * 0.3f);
    run(1);
    music().NextSong(false);
    EXPECT_EQ(music().curTrack, 0) << "not looped yet";
    source().setTime(length * 0.7f);
    run(1);
    EXPECT_TRUE(music().playedHalfClip);
    EXPECT_FALSE(music().loopedAtleastOnce);
    source().setTime(0.5f);  // wrapped around
    run(1);
    EXPECT_TRUE(music().loopedAtleastOnce);
    music().NextSong(false);
    EXPECT_EQ(music().curTrack, 1);
    EXPECT_FLOAT_EQ(music().newSongFadeUp, 0.005f * 0) << "the new track fades in from silence";
    music().PlayStoryMusic();
    EXPECT_EQ(source().clip, music().storyMusic);
    EXPECT_TRUE(music().loopedAtleastOnce) << "a special piece gives way at the next level";
    music().NextSong(false);
    EXPECT_EQ(music().curTrack, 2);
}

/// 16-bit mono samples of a WAV file written by the synthesiser (the data chunk after 44 bytes).
std::vector<std::int16_t> readSamples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples;
    for (size_t i = 44; i + 1 < bytes.size(); i += 2)
        samples.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return samples;
}

TEST_F(MusicTest, EveryPieceLastsAMinuteAndLoopsWithoutAClick) {
    for (const char* clip : {"music/track0", "music/track1", "music/track2", "music/motorcycle", "music/story"}) {
        EXPECT_GE(engine->clips().length(clip), 60) << clip;
        std::vector<std::int16_t> s = readSamples(engine->clips().pathOf(clip));
        ASSERT_GT(s.size(), 1000u) << clip;
        // The step from the last sample back to the first is no larger than the music's own steps.
        int largest = 0;
        for (size_t i = 1; i < s.size(); ++i) largest = std::max(largest, std::abs(s[i] - s[i - 1]));
        EXPECT_LE(std::abs(s.front() - s.back()), largest / 2) << clip;
    }
}

}  // namespace
}  // namespace ht
