// The synchronised store's policies, its load notification, achievements, preferences, and
// the audio mixer's snapshots on unscaled time.
#include <gtest/gtest.h>

#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/storage.hpp"

namespace ht {
namespace {

// Checks synced values, preferences, achievements and mixer snapshots through the services of one
// engine. The fixture builds a new engine for each test, so no test sees what another stored.
// Synced handles are made from a key and a policy alone, with the fixture's engine already alive
// when they are. Snapshot changes are driven by stepping the engine at 60 frames a second, so a
// count of frames is a length of time.
class StorageTest : public ::testing::Test {
protected:
    Engine engine;
};

struct WriteCase {
    const char* name;
    SyncPolicy policy;
    int first, second, expected;
};

TEST_F(StorageTest, PoliciesDecideWhichWritesAreAccepted) {
    const WriteCase cases[] = {
        {"highest keeps the greater", SyncPolicy::Highest, 9, 7, 9},
        {"highest takes a greater", SyncPolicy::Highest, 7, 9, 9},
        {"latest takes any", SyncPolicy::Latest, 9, 7, 7},
    };
    int n = 0;
    for (const WriteCase& c : cases) {
        // Each case gets its own key (value0, value1, value2); on a shared key, Highest would
        // compare with what an earlier case left.
        std::string key = "value" + std::to_string(n++);
        SyncedInt a(key, c.policy), b(key, c.policy);  // two handles share one value
        a.setValue(c.first);
        b.setValue(c.second);
        EXPECT_EQ(a.value(), c.expected) << c.name;
        EXPECT_EQ(b.value(), c.expected) << c.name;
    }
    SyncedBool finished("finishedGame", SyncPolicy::Highest);
    EXPECT_FALSE(finished.value());
    finished.setValue(true);
    finished.setValue(false);
    EXPECT_TRUE(finished.value()) << "true over false";
    SyncedInt fresh("neverWritten", SyncPolicy::Highest, 0);
    fresh.setValue(0);
    EXPECT_FALSE(engine.cloudStore().has("neverWritten")) << "0 is not above the default";
}

TEST_F(StorageTest, LoadNotificationReachesListenersUntilRemoved) {
    CloudStore& store = engine.cloudStore();
    std::vector<bool> heard;
    // The listener holds heard by reference, so heard must live as long as the listener can be
    // called.
    int id = store.addLoadListener([&](bool ok) { heard.push_back(ok); });
    store.notifyLoadComplete(true);
    store.notifyLoadComplete(false);
    store.removeLoadListener(id);
    store.notifyLoadComplete(true);
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

TEST_F(StorageTest, PreferencesAndAchievements) {
    Preferences& prefs = engine.preferences();
    EXPECT_FALSE(prefs.hasKey("sfxVol"));
    EXPECT_EQ(prefs.getInt("sfxVol", 3), 3);
    prefs.setInt("sfxVol", 1);
    EXPECT_TRUE(prefs.hasKey("sfxVol"));
    EXPECT_EQ(prefs.getInt("sfxVol", 3), 1);
    engine.achievements().unlock("x15");
    // Unlocking a second time must be harmless.
    engine.achievements().unlock("x15");
    EXPECT_TRUE(engine.achievements().isUnlocked("x15"));
    EXPECT_FALSE(engine.achievements().isUnlocked("x25"));
}

TEST_F(StorageTest, MixerSnapshotsMoveInTheirTimeEvenWhileTimeIsStopped) {
    AudioMixer& master = engine.mixer("Master");
    EXPECT_TRUE(master.hasParameter("SFXPitch"));
    EXPECT_TRUE(master.hasSnapshot("Paused"));
    // With the time scale at 0 the steps below must still move the mixer, as a pause menu needs.
    engine.time().setTimeScale(0);
    master.transitionTo("Paused", 0.25f);
    float start = master.getFloat("SFXLevel");
    float target = -12;
    // Six frames are 0.1 s of the 0.25 s, so the level must lie strictly between both ends.
    for (int i = 0; i < 6; ++i) engine.step(1.0f / 60);
    float halfway = master.getFloat("SFXLevel");
    EXPECT_GT(halfway, target);
    EXPECT_LT(halfway, start);
    for (int i = 0; i < 9; ++i) engine.step(1.0f / 60);  // 15 frames = 0.25 s
    EXPECT_NEAR(master.getFloat("SFXLevel"), target, 1e-4f);
    // A parameter set directly stays where it was set, the others follow the next snapshot.
    master.setFloat("SFXLowpass", 500);
    // A duration of 0 must have arrived after a single step, and exactly.
    master.transitionTo("Normal", 0);
    engine.step(1.0f / 60);
    EXPECT_EQ(master.getFloat("SFXLevel"), 0);
    EXPECT_FALSE(master.setFloat("NoSuchParameter", 1));
}

TEST_F(StorageTest, DecibelsBecomeGains) {
    // The usual formula, 10^(dB / 20), would give 0.0001 here; the exact 0 shows that -80 dB
    // counts as silence.
    EXPECT_EQ(decibelsToGain(-80), 0);
    EXPECT_FLOAT_EQ(decibelsToGain(0), 1);
    // 10^(-6.0206 / 20) is one half.
    EXPECT_NEAR(decibelsToGain(-6.0206f), 0.5f, 1e-4f);
}

}  // namespace
}  // namespace ht
