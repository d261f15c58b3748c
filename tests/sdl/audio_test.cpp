// The OpenAL backend, rendered through a loopback device: what the samples show.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/scene_node.hpp"
#include "platform/sdl/openal_audio.hpp"

namespace ht {
namespace {

namespace fs = std::filesystem;

// Renders the OpenAL backend into memory and judges the samples by loudness, by sign changes and
// by playback offset. The fixture owns an engine and an audio backend; run() steps the engine,
// syncs the audio to its components and renders one step's worth of sound, in that order. Tests
// that measure exact offsets call sync and render themselves. The tests without the fixture cover
// a device that cannot be opened, the clips of a default engine, and the clip lookup alone.
constexpr int kRate = 44100;
// 44100 / 60 is exactly 735, so no time is lost to rounding: run(30) renders exactly half a
// second.
constexpr int kFramesPerStep = kRate / 60;
// The 2 s clip holds 1000 whole cycles at this pitch, so a looping source joins end to start
// without a jump.
constexpr float kSineHz = 500;

/// A 16-bit mono WAV of a sine at 22050 Hz.
void writeSine(const fs::path& path, float hz, float seconds, float amplitude) {
    // The sample count is cut to a whole number: 0.25 s gives 5512 samples, not 5512.5, which is
    // why lengths are compared with a small tolerance.
    const int rate = 22050, n = static_cast<int>(seconds * rate);
    // Writes the low byte first whatever the host's byte order: 22050 (0x5622) in four bytes
    // becomes 22 56 00 00.
    auto put = [](std::ofstream& f, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) f.put(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    fs::create_directories(path.parent_path());
    std::ofstream f(path, std::ios::binary);
    f.write("RIFF", 4);
    // This size counts what follows the field: 36 more header bytes plus two per sample, so 44100
    // samples give 88236.
    put(f, 36 + 2 * static_cast<std::uint32_t>(n), 4);
    f.write("WAVEfmt ", 8);
    put(f, 16, 4);
    put(f, 1, 2);
    put(f, 1, 2);
    put(f, rate, 4);
    put(f, rate * 2, 4);
    put(f, 2, 2);
    put(f, 16, 2);
    f.write("data", 4);
    put(f, 2 * static_cast<std::uint32_t>(n), 4);
    for (int i = 0; i < n; ++i) {
        double s = amplitude * std::sin(2 * 3.14159265358979 * hz * i / rate);
        // The signed step keeps negative samples as two's complement, so -1 is stored as ff ff.
        // The amplitude must not exceed 1, or the value leaves the 16-bit range.
        put(f, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(s * 32767))), 2);
    }
}

// Reads the left channel only, by stepping over every second float, and divides by the number of
// frames rather than of floats. Empty input gives 0 instead of a division by zero.
float rms(const std::vector<float>& stereo) {
    double sum = 0;
    for (size_t i = 0; i < stereo.size(); i += 2) sum += double(stereo[i]) * stereo[i];
    return stereo.empty() ? 0 : static_cast<float>(std::sqrt(sum / (stereo.size() / 2)));
}

// Counts sign changes between neighbouring left samples. A sine changes sign twice per cycle, so
// the count measures pitch; zero counts as positive, so silence gives 0.
int zeroCrossings(const std::vector<float>& stereo) {
    int n = 0;
    for (size_t i = 2; i < stereo.size(); i += 2) n += (stereo[i - 2] < 0) != (stereo[i] < 0);
    return n;
}

/// An engine on a scratch content folder holding the real mixer and a 2 s sine clip.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir = fs::temp_directory_path() / ("ht_audio_test_" + std::to_string(getpid()));
        // Neither the file stream nor copy_file creates folders, so this one must exist first;
        // writeSine makes its own.
        fs::create_directories(dir / "audio");
        std::ofstream(dir / "build.json") << R"({"format":1,"scenes":[]})";
        fs::copy_file(fs::path(HT_TEST_DIR) / "../content/audio/Master.mixer.json", dir / "audio/Master.mixer.json",
                      fs::copy_options::overwrite_existing);
        writeSine(dir / "audio/test/sine.wav", kSineHz, 2.0f, 0.5f);
        EngineConfig config;
        config.contentDir = dir.string();
        engine = std::make_unique<Engine>(config);
        ASSERT_TRUE(audio.openLoopback(kRate));
    }
    void TearDown() override {
        // The audio closes while the engine it was synced to still exists, and the folder goes
        // last.
        audio.close();
        engine.reset();
        fs::remove_all(dir);
    }

    // Makes a node of its own for each source, so a test ends one sound by destroying that node.
    // The caller still has to call play().
    AudioSource& source(const std::string& clip, bool music = false, float volume = 1, float pitch = 1) {
        auto& s = engine->createNode("Sound").addComponent<AudioSource>();
        s.clip = clip;
        s.music = music;
        s.volume = volume;
        s.pitch = pitch;
        // At pitch 2 the clip lasts just one second; looping keeps it from running out during a
        // measurement.
        s.loop = true;
        return s;
    }
    /// Frames of 1/60 s as the windowed loop runs them; the rendered samples are returned.
    std::vector<float> run(int frames) {
        std::vector<float> out(static_cast<size_t>(2 * kFramesPerStep * frames));
        for (int i = 0; i < frames; ++i) {
            engine->step(1.0f / 60);
            // Syncing between step and render lets each slice of sound reflect the step just made.
            audio.sync(*engine);
            audio.render(out.data() + 2 * kFramesPerStep * i, kFramesPerStep);
        }
        return out;
    }
    AudioMixer& mixer() { return engine->mixer("Master"); }

    fs::path dir;
    std::unique_ptr<Engine> engine;
    OpenAlAudio audio;
};

// The reference level is measured, not calculated, so whatever gain the mixer applies cancels out
// and the rows test ratios alone.
TEST_F(AudioTest, VolumeScalesLoudnessAndPitchScalesFrequency) {
    AudioSource& reference = source("test/sine");
    reference.play();
    run(3);  // gains ramp in over the first mix
    const std::vector<float> base = run(30);
    const float baseRms = rms(base);
    const int baseCrossings = zeroCrossings(base);
    ASSERT_GT(baseRms, 0.1f);
    EXPECT_NEAR(baseCrossings, 2 * kSineHz * 0.5f, 4);
    // Without this the reference would keep playing and be mixed into every row.
    engine->destroyImmediate(reference.node());

    struct Row { float volume, pitch; };
    for (Row row : {Row{0.5f, 1}, Row{0.25f, 1}, Row{1, 2}, Row{1, 0.5f}, Row{0.5f, 2}}) {
        SCOPED_TRACE(testing::Message() << "volume " << row.volume << " pitch " << row.pitch);
        AudioSource& s = source("test/sine", false, row.volume, row.pitch);
        s.play();
        run(3);
        const std::vector<float> out = run(30);
        EXPECT_NEAR(rms(out), baseRms * row.volume, baseRms * 0.03f);
        // Pitch 2 expects about 1000 crossings, give or take 22; pitch 0.5 expects about 250, give
        // or take 7.
        EXPECT_NEAR(zeroCrossings(out), baseCrossings * row.pitch, baseCrossings * row.pitch * 0.02f + 2);
        engine->destroyImmediate(s.node());
    }
}

TEST_F(AudioTest, PlaybackPositionAdvancesByPitchAndMusicIgnoresSfxPitch) {
    // The last field is the expected speed: pitch times SFXPitch for effects (2 × 0.5 = 1), pitch
    // alone for music (2 stays 2).
    struct Row { bool music; float pitch, sfxPitch, rate; };
    const Row rows[] = {{false, 2, 1, 2}, {false, 1, 0.5f, 0.5f}, {false, 2, 0.5f, 1}, {true, 1, 0.5f, 1}, {true, 2, 0.5f, 2}};
    std::vector<float> out(static_cast<size_t>(2 * kRate / 2));
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "music " << row.music << " pitch " << row.pitch << " SFXPitch " << row.sfxPitch);
        mixer().setFloat("SFXPitch", row.sfxPitch);
        AudioSource& s = source("test/sine", row.music, 1, row.pitch);
        s.play();
        // There is no engine step here, so the offset comes from the rendered half second alone.
        // The fastest row reaches 1.0 s, short of the clip's 2 s, so looping cannot blur the
        // result.
        audio.sync(*engine);
        EXPECT_EQ(audio.voiceCount(), 1);
        audio.render(out.data(), kRate / 2);
        EXPECT_NEAR(audio.playbackOffset(s), 0.5f * row.rate, 0.002f);
        engine->destroyImmediate(s.node());
        audio.sync(*engine);
        EXPECT_EQ(audio.voiceCount(), 0);  // the destroyed component's source is released
    }
}

TEST_F(AudioTest, SetTimeMovesThePlaybackPosition) {
    AudioSource& s = source("test/sine");
    s.play();
    // Gets the voice playing first, so that setTime has to move a running voice and not just
    // choose where a new one starts.
    run(6);
    s.setTime(1.5f);
    run(1);
    std::vector<float> out(static_cast<size_t>(2 * kRate / 10));
    audio.render(out.data(), kRate / 10);
    // The 2/60 covers the step before the sync and the render after it; with the last 0.1 s the
    // voice should stand at about 1.633 s.
    EXPECT_NEAR(audio.playbackOffset(s), 1.5f + 2.0f / 60 + 0.1f, 0.005f);
}

TEST_F(AudioTest, VolumeParametersSilenceOnlyTheirGroup) {
    struct Row { bool music; float sfxVolume, musicVolume; bool audible; };
    const Row rows[] = {{false, -80, 0, false}, {true, -80, 0, true}, {true, 0, -80, false}, {false, 0, -80, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "music " << row.music << " SFXVolume " << row.sfxVolume
                                        << " MusicVolume " << row.musicVolume);
        // Both parameters are set for each row because the mixer keeps the values of the row
        // before.
        mixer().setFloat("SFXVolume", row.sfxVolume);
        mixer().setFloat("MusicVolume", row.musicVolume);
        AudioSource& s = source("test/sine", row.music);
        s.play();
        run(2);
        const float level = rms(run(10));
        // A muted group must give exactly zero, although -80 dB taken literally is a gain of
        // 0.0001.
        if (row.audible) EXPECT_GT(level, 0.1f);
        else EXPECT_EQ(level, 0.0f);
        engine->destroyImmediate(s.node());
    }
}

TEST_F(AudioTest, SnapshotTransitionRunsWhileTheGameIsPaused) {
    AudioSource& music = source("test/sine", true);
    music.play();
    run(3);
    const float reference = rms(run(10));
    // Scaled time now stands still, so the transition can only advance by the unscaled step.
    engine->time().setTimeScale(0);
    mixer().transitionTo("Paused", 0.5f);
    run(14);
    // Halfway: each frame moves the level by 0.2 dB.
    EXPECT_NEAR(mixer().getFloat("MusicLevel"), -2.8f, 0.01f);
    // This is the 15th of 30 frames, so the level is -3 dB, a gain of about 0.71. One frame's 0.2
    // dB is about 2.3 %, so a tolerance of 1.5 % tells neighbouring frames apart.
    EXPECT_NEAR(rms(run(1)), reference * decibelsToGain(-3), reference * 0.015f);
    // 14 + 1 + 15 frames complete the half second, leaving the music at -6 dB, about half the
    // reference.
    run(15);
    EXPECT_NEAR(mixer().getFloat("MusicLevel"), -6, 0.01f);
    EXPECT_NEAR(mixer().getFloat("SFXLevel"), -12, 0.01f);
    EXPECT_NEAR(rms(run(10)), reference * decibelsToGain(-6), reference * 0.02f);
}

TEST_F(AudioTest, MissingClipPlaysNothing) {
    AudioSource& s = source("test/not_there");
    s.play();
    // Counted after play(), so the one extra line must come from the ten frames that follow.
    const size_t linesBefore = engine->log().lines().size();
    const std::vector<float> out = run(10);
    EXPECT_EQ(rms(out), 0.0f);
    EXPECT_EQ(audio.voiceCount(), 0);
    // A source without a voice reports -1, which cannot be mistaken for an offset at the start of
    // a clip.
    EXPECT_EQ(audio.playbackOffset(s), -1);
    EXPECT_EQ(engine->log().lines().size(), linesBefore + 1);  // said once, not every frame
}

TEST_F(AudioTest, MusicThatArrivesWhilePlayingStartsWhereTheGameIs) {
    AudioSource& s = source("test/late", true);
    s.play();
    EXPECT_EQ(rms(run(30)), 0.0f) << "not there yet: silent";
    writeSine(dir / "audio/test/late.wav", kSineHz, 2.0f, 0.5f);
    EXPECT_EQ(rms(run(5)), 0.0f) << "a missing clip is not looked for every frame";
    // The engine's clips and the audio backend are both told to forget before the file is expected
    // to sound.
    engine->clips().forgetMissing();
    audio.forgetMissing();
    EXPECT_GT(rms(run(10)), 0.1f);
    // 35 silent frames are 0.58 s and ten more follow; a voice started from the beginning would
    // stand at only about 0.17 s.
    EXPECT_GT(audio.playbackOffset(s), 0.5f) << "from the position the game has reached (35 frames in)";
}

TEST(AudioDeviceTest, WithoutADeviceEverythingIsSilentAndHarmless) {
    EngineConfig config;
    Engine engine(config);
    engine.createNode("Sound").addComponent<AudioSource>().clip = "sfx/menu";
    Log log;
    OpenAlAudio audio;
    EXPECT_FALSE(audio.open(log, "Hangtime: no such device"));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_FALSE(audio.isOpen());
    engine.step(1.0f / 60);
    audio.sync(engine);
    // Filled with ones so that the zero level below proves render() wrote silence and did not just
    // leave the buffer alone.
    std::vector<float> out(64, 1.0f);
    audio.render(out.data(), 32);
    EXPECT_EQ(rms(out), 0.0f);
    EXPECT_EQ(audio.voiceCount(), 0);
    audio.close();
    // Still the one line from the failed open: sync, render and close add nothing to this log.
    EXPECT_EQ(log.lines().size(), 1u);
}

/// Every clip the content names is synthesised at build time and found by name.
TEST(AudioClipsTest, EveryClipTheContentNamesPlays) {
    Engine engine;
    OpenAlAudio audio;
    ASSERT_TRUE(audio.openLoopback(kRate));
    const char* names[] = {"sfx/impact0",        "sfx/impact1",     "sfx/woosh",        "sfx/explosion",
                           "sfx/multiplier_get", "sfx/multiplier_tick", "sfx/menu",     "sfx/missile_loop",
                           "music/track0",       "music/track1",    "music/track2",     "music/motorcycle",
                           "music/story",
                           "sfx/jump0",          "sfx/jump1",       "sfx/land_generic0", "sfx/land_generic1",
                           "sfx/land_wood0",     "sfx/land_wood1",  "sfx/land_fence0",  "sfx/land_fence1",
                           "sfx/shot_pistol",    "sfx/shot_uzi",    "sfx/shot_shotgun", "sfx/shot_rifle",
                           "sfx/shot_bazooka",   "sfx/heartbeat",
                           "voice/zumbo",        "voice/hero",      "voice/gunman"};
    std::vector<float> out(static_cast<size_t>(2 * kRate / 20));
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_GT(engine.clips().length(name), 0.0f);
        AudioSource& s = engine.createNode("Sound").addComponent<AudioSource>();
        s.clip = name;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        s.music = std::string(name).rfind("music/", 0) == 0;
        s.play();
        audio.sync(engine);
        audio.render(out.data(), kRate / 20);
        EXPECT_GT(rms(out), 0.001f);
        // Destroying the node and syncing again stops this clip, so the next name is measured
        // alone.
        engine.destroyImmediate(s.node());
        audio.sync(engine);
    }
    for (const std::string& line : engine.log().lines()) EXPECT_EQ(line.find("missing"), std::string::npos) << line;
}

TEST(AudioClipsTest, AClipThatArrivesLaterIsFoundOnceMissingOnesAreForgotten) {
    fs::path dir = fs::path(::testing::TempDir()) / ("late_clips_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    AudioClips clips(dir.string());
    // This first failed lookup is what makes the name remembered as missing.
    EXPECT_EQ(clips.length("music/late"), 0) << "not there yet";
    writeSine(dir / "music/late.wav", 440, 0.5f, 0.5f);
    writeSine(dir / "music/early.wav", 440, 0.25f, 0.5f);
    EXPECT_EQ(clips.length("music/late"), 0) << "a missing clip is not looked for every frame";
    // Misses are remembered per name: this one was not asked for before its file existed, so it is
    // found at once.
    EXPECT_NEAR(clips.length("music/early"), 0.25f, 1e-3f);
    clips.forgetMissing();
    EXPECT_NEAR(clips.length("music/late"), 0.5f, 1e-3f);
    // With the file gone, a correct length afterwards can only come from what the lookup kept.
    fs::remove(dir / "music/early.wav");
    clips.forgetMissing();
    EXPECT_NEAR(clips.length("music/early"), 0.25f, 1e-3f) << "clips that were found stay known";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ht
