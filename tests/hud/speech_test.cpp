// Speech bubbles, their babble voice, speech triggers and stoppers, in the speech scene: the
// hero between two triggers and a stopper on his left, a gunman behind a screen on his right.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "enemies/enemy_script.hpp"
#include "hud/speech_trigger_handler_script.hpp"
#include "hud/speech_trigger_script.hpp"
#include "hud/speechbubble.hpp"
#include "hud/voice_controller.hpp"
#include "level/io_script.hpp"
#include "platform/audio.hpp"
#include "platform/file_storage.hpp"
#include "player/player_script.hpp"
#include "support/allocation_count.hpp"
#include "support/game_fixture.hpp"

namespace ht {
namespace {

using testing::GameTest;

// Plays speeches in a scene where the hero's x position decides what happens: -4 and -7 stand in
// the two triggers, -10 at the stopper. Speeches start through a trigger or by calling Speak on
// the bubble, and end by time, by taps, by a gunman who sees the hero or by the stopper. The
// checks follow the shown page, whether the hero still has his input, and the voice's audio
// source. Frame counts matter throughout, since pages, delays and reading all advance by the
// frame.
class SpeechTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // A static that outlives the scene, so a value left by an earlier test would otherwise
        // reach this one.
        Speechbubble::dontAllowPlayerInputAfterSpeechBubbleFinsihed = false;
        engine->loadSceneFileNow(testing::fixturePath("speech.json"));
        run(10);
    }
    Speechbubble& bubble() { return *Speechbubble::instance.get(); }
    VoiceController& voice() { return *VoiceController::instance.get(); }
    PlayerScript& hero() { return *PlayerScript::playerScriptInstance.get(); }
    SpeechTriggerHandlerScript& trigger(const char* name) {
        return *engine->find(name)->getComponent<SpeechTriggerHandlerScript>();
    }
    AudioSource& zumboVoice() { return *engine->find("Zumbo/Voice")->getComponent<AudioSource>(); }
    /// A press and release at a viewport point, away from every target.
    void tap(Vec2 viewport = {0.3f, 0.6f}) {
        // Press and release take a frame each. The input is cleared before either and once more at
        // the end, so no later frame sees the release a second time.
        for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Ended}) {
            engine->input().clearFrame();
            // The viewport point is a fraction of a 1280 × 720 screen: the default {0.3, 0.6}
            // becomes (384, 432).
            engine->input().addTouch({0, phase, {viewport.x * 1280, viewport.y * 720}});
            run(1);
        }
        engine->input().clearFrame();
    }
    void placeHero(float x) {
        hero().node().setPosition({x, 0.76f, 0});
        // Moving the node does not start a speech by itself; the triggers need frames to notice
        // the hero.
        run(3);
    }
    /// The shown text on one line, as the terms hold it.
    std::string shownText() {
        // The bubble breaks its text into lines, while the terms have spaces there, so line breaks
        // are turned back before comparing.
        std::string text = bubble().speechText->text;
        for (char& c : text)
            if (c == '\n') c = ' ';
        return text;
    }
    // Either hand counts as fired if its shot is less than 80 ago on its own timer, so a fresh
    // shot is still seen a few frames later.
    bool heroHasFired() { return hero().timeSinceFireR < 80 || hero().timeSinceFireL < 80; }
    /// Lets the gunman see the hero: the screen between them goes.
    void removeScreen() { engine->find("Screen")->setActive(false); }
};

TEST_F(SpeechTest, ATwoPageTextShowsEachPageForSixtyFramesAndFivePerCharacter) {
    // Pages are timed in scaled frames; at a scale of 1 each run frame counts as one, which the
    // exact numbers below rely on.
    ASSERT_FLOAT_EQ(RootScript::timescale, 1);
    bubble().Speak("abc|defgh", "", nullptr, false, 0, false, nullptr);
    EXPECT_TRUE(hero().allowPlayerInput) << "a speech that goes on by itself leaves the hero free";
    run(1);
    EXPECT_TRUE(bubble().speechBubble->node().activeSelf());
    EXPECT_FLOAT_EQ(bubble().speechBubble->size().y, 140) << "one line: the least height, 100 + 40";
    EXPECT_FALSE(bubble().nameBubble->node().activeSelf()) << "no name, no name tag";
    EXPECT_FALSE(bubble().tail->node().activeSelf()) << "no speaker, no tail";
    // With the frame run above this makes 75, the last frame of the first page; the next one turns
    // it.
    run(74);  // 60 + 3 × 5 = 75 scaled frames on the first page
    EXPECT_EQ(bubble().curText, 0);
    run(1);
    EXPECT_EQ(bubble().curText, 1);
    EXPECT_EQ(shownText(), "defgh");
    // The second page has five letters, so it stays 60 + 25 = 85 frames, and the 86th closes the
    // bubble.
    run(85);  // 60 + 5 × 5
    EXPECT_TRUE(bubble().active);
    run(1);
    EXPECT_FALSE(bubble().active);
    run(1);
    EXPECT_FALSE(bubble().speechBubble->node().activeSelf()) << "hidden the frame after";
}

TEST_F(SpeechTest, ATapDuringTheDelayIsIgnoredAndTheTapClosingTheLastPageFiresNoShot) {
    bubble().Speak("one|two", "", nullptr, true, 30, false, nullptr);
    run(1);
    EXPECT_FALSE(hero().allowPlayerInput) << "a speech waiting for taps holds the hero";
    tap();
    EXPECT_EQ(bubble().curText, 0) << "within the 30 frames' delay";
    // Together with the three frames already run this passes the 30 of the delay, so the next tap
    // counts.
    run(30);
    tap();
    EXPECT_EQ(bubble().curText, 1);
    tap();
    EXPECT_FALSE(bubble().active);
    // Checked right after the release, when the bubble is already closed: the tap that closed it
    // must not reach the hero as well.
    EXPECT_FALSE(heroHasFired()) << "the closing tap does not shoot";
    run(1);
    EXPECT_TRUE(hero().allowPlayerInput) << "given back when the bubble closes";
    run(40);  // the hero ignores taps for a moment after his input comes back
    tap();
    EXPECT_TRUE(heroHasFired()) << "the same tap without a bubble shoots";
}

TEST_F(SpeechTest, APressOnThePauseButtonDoesNotTurnThePage) {
    bubble().Speak("one|two", "", nullptr, true, 0, false, nullptr);
    run(2);
    Rect button = engine->find("HUD/Canvas/SafeArea/PauseButton")->getComponent<RectTransform>()->screenRect();
    tap({(button.x + 0.75f * button.width) / 1280, (button.y + 0.25f * button.height) / 720});  // inside the touch area
    // Shows that the tap really hit the button; a miss would not have proved that the button keeps
    // the press from the page.
    EXPECT_TRUE(root().paused) << "the button did its work";
    EXPECT_EQ(bubble().curText, 0);
}

// The release on the menu's Resume is the button's: the page waiting for a tap stays, by finger
// or by mouse, and the next tap in the level turns it.
TEST_F(SpeechTest, ResumingFromThePauseMenuDoesNotTurnThePage) {
    for (bool mouse : {false, true}) {
        SCOPED_TRACE(mouse ? "mouse" : "finger");
        // Loads the scene again for the second round, so the mouse case starts unpaused and on the
        // first page.
        SetUp();
        bubble().Speak("one|two", "", nullptr, true, 0, false, nullptr);
        run(2);
        auto press = [&](const char* path) {
            Rect r = engine->find(path)->getComponent<RectTransform>()->screenRect();
            Vec2 at{(r.x + 0.75f * r.width) / 1280, (r.y + 0.25f * r.height) / 720};
            if (!mouse) return tap(at);
            // The mouse goes the same way as the finger in tap(): one frame held, one released,
            // with the input cleared around both.
            for (bool held : {true, false}) {
                engine->input().clearFrame();
                engine->input().setMouse(held, {at.x * 1280, at.y * 720});
                run(1);
            }
            engine->input().clearFrame();
        };
        press("HUD/Canvas/SafeArea/PauseButton");
        ASSERT_TRUE(root().paused);
        run(40);  // the menu opens
        press("HUD/Canvas/PauseMenuRoot/PauseMenu/Play");
        EXPECT_FALSE(root().paused) << "resumed";
        // Leaves the release two more frames to reach the bubble, so a page turned late would show
        // as well.
        run(2);
        EXPECT_EQ(bubble().curText, 0);
        tap();
        EXPECT_EQ(bubble().curText, 1) << "a tap in the level turns it";
    }
}

TEST_F(SpeechTest, AGunmanNoticingTheHeroClosesTheBubbleAndGivesInputBackUnlessTheTriggerHoldsIt) {
    for (bool alwaysDisable : {false, true}) {
        SCOPED_TRACE(alwaysDisable);
        SetUp();
        // Set before the hero walks in, so the trigger already has it when its speech starts and
        // when the bubble closes.
        trigger("TriggerA").alwaysDisablePlayerInput = alwaysDisable;
        placeHero(-4);
        ASSERT_TRUE(bubble().active);
        EXPECT_FALSE(hero().allowPlayerInput);
        removeScreen();
        // The gunman needs a while to notice the hero, so the loop waits up to 120 frames and
        // stops as soon as the bubble closes.
        for (int i = 0; i < 120 && bubble().active; ++i) run(1);
        EXPECT_FALSE(bubble().active) << "cut short";
        EXPECT_TRUE(engine->find("Gunman")->getComponent<EnemyScript>()->canSeePlayer);
        run(2);
        // Without the flag the hero gets his input back although the speech was cut short; with it
        // he stays held even though the bubble is gone.
        EXPECT_EQ(hero().allowPlayerInput, !alwaysDisable);
    }
}

TEST_F(SpeechTest, ATriggerEnteredByAGunmanDoesNothing) {
    SceneNode& gunman = *engine->find("Gunman");
    gunman.getComponent<EnemyScript>()->setEnabled(false);  // his body only
    // Puts the gunman where TriggerB stands, while the hero is still away from it.
    gunman.setPosition({-7, 0.75f, 0});
    run(10);
    EXPECT_FALSE(trigger("TriggerB").activated);
    EXPECT_FALSE(bubble().active);
    // The same place with the hero in it starts the speech, so the silence before was due to who
    // entered and not to a trigger that does not work.
    placeHero(-7);
    EXPECT_TRUE(trigger("TriggerB").activated);
    EXPECT_TRUE(bubble().active);
    EXPECT_EQ(shownText(), engine->localisation().term("lvl0Gunman_0"));
}

TEST_F(SpeechTest, ASpeechWithoutTextIsSkippedWithALogLine) {
    // Changed after the scene has loaded, so the trigger has to look its text up again and finds
    // none under this name.
    engine->find("TriggerB")->getComponent<SpeechTriggerScript>()->locStringID = "noSuchSpeech";
    placeHero(-7);
    run(2);
    EXPECT_FALSE(bubble().active) << "no empty bubble holding the hero";
    EXPECT_TRUE(hero().allowPlayerInput);
    EXPECT_TRUE(engine->find("TriggerB")->getComponent<IOScript>()->activated) << "the trigger still ends";
    const auto& log = engine->log().lines();
    EXPECT_NE(std::find(log.begin(), log.end(), "Speech trigger TriggerB has no text for \"noSuchSpeech\""), log.end());
}

TEST_F(SpeechTest, ASpeechLaidOutAsTheLevelStartsShowsAndTurnsItsPagesWithoutAllocating) {
    run(5);  // the hero and the bubble settle
    // Counting begins before the hero moves, so it covers entering the trigger as well as showing
    // the page. It ends before the checks, whose own allocations would otherwise be counted.
    testing::startCountingAllocations();
    placeHero(-4);
    const long showing = testing::stopCountingAllocations();
    ASSERT_TRUE(bubble().active);
    EXPECT_EQ(showing, 0) << "entering the trigger, the name tag and the first page";
    run(30);
    // Copying the text may allocate, so it is done while nothing is being counted.
    const std::string firstPage = shownText();
    testing::startCountingAllocations();
    tap();
    const long turning = testing::stopCountingAllocations();
    EXPECT_NE(shownText(), firstPage);
    EXPECT_EQ(turning, 0) << "the next page";
}

TEST_F(SpeechTest, ASpeechAfterAChangeOfLanguageIsInTheNewLanguage) {
    // The scene is already loaded, so pages gathered at its start are in the earlier language and
    // may not be used.
    ASSERT_TRUE(engine->localisation().setCurrentLanguage("German"));
    placeHero(-4);
    ASSERT_TRUE(bubble().active);
    EXPECT_EQ(shownText(), engine->localisation().term("lvl0Intro_0"));
    // rfind with position 0 looks at the very start of the text and nowhere else, so 0 means that
    // the text begins with these words.
    EXPECT_EQ(shownText().rfind("Psst! Hier", 0), 0u) << "not the speech gathered in English at the start";
}

TEST_F(SpeechTest, ASecondTriggerWaitsUntilTheBubbleIsFree) {
    placeHero(-4);
    ASSERT_TRUE(bubble().active);
    EXPECT_EQ(shownText(), engine->localisation().term("lvl0Intro_0"));
    EXPECT_EQ(bubble().nameText->text, "Zumbo");
    placeHero(-7);
    // The trigger takes note of the hero at once although the bubble is busy; its speech is held
    // back, not lost.
    EXPECT_TRUE(trigger("TriggerB").activated);
    EXPECT_EQ(shownText(), engine->localisation().term("lvl0Intro_0")) << "the first speech goes on";
    // Lets any delay at the start of the speech pass, so that all three taps count.
    run(30);
    for (int page = 0; page < 3; ++page) tap();
    run(1);
    EXPECT_TRUE(bubble().active);
    EXPECT_EQ(shownText(), engine->localisation().term("lvl0Gunman_0")) << "then the second";
    EXPECT_FALSE(engine->find("TriggerA")->activeSelf()) << "the first trigger is spent";
    EXPECT_TRUE(engine->find("TriggerA")->getComponent<IOScript>()->activated);
}

TEST_F(SpeechTest, TheTailPointsAtTheSpeaker) {
    placeHero(-4);
    run(5);
    ASSERT_TRUE(bubble().tail->node().activeInHierarchy());
    Vec3 speaker = root().mainCamera->worldToScreenPoint(engine->find("Zumbo")->position());
    // The direction from the speaker to the tail on the screen, brought to length 1 so that the
    // product below is the cosine of an angle.
    Vec2 fromSpeaker = (bubble().tail->screenPosition() - Vec2{speaker.x, speaker.y}).normalized();
    Vec3 up = bubble().tail->node().up();
    // A cosine above 0.99 allows the tail to be off by about 8 degrees.
    EXPECT_GT(fromSpeaker.x * up.x + fromSpeaker.y * up.y, 0.99f) << "its up axis runs from the speaker to its base";
}

TEST_F(SpeechTest, AStopperClosesTheBubbleAndSilencesTheVoice) {
    // These 23 characters would stay up for 60 + 23 × 5 = 175 frames, so a bubble gone after about
    // eight was closed by the stopper and not by time.
    bubble().Speak("a long page to read out", "nameZumbo", nullptr, false, 0, true, &zumboVoice());
    run(5);
    ASSERT_TRUE(zumboVoice().isPlaying());
    placeHero(-10);
    EXPECT_FALSE(bubble().active);
    EXPECT_FALSE(zumboVoice().isPlaying());
}

TEST_F(SpeechTest, AQuestionKeepsItsHighPitchToTheEndAndAStatementFalls) {
    struct Case {
        const char* text;
        float lowest, highest;  // the pitch near the end of the text
    } cases[] = {{"aaaaaaaaaaaaaaaaaaaaaaaa?", 1.85f, 2.1f}, {"aaaaaaaaaaaaaaaaaaaaaaaa.", 1.1f, 1.4f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        voice().voicePitchWobbleMultiplier = 0;  // no vibrato: the intonation alone
        voice().Speak(c.text, &zumboVoice());
        // Index 24 is the mark that ends both texts, so the first is expected to be a question and
        // the second is not.
        EXPECT_TRUE(voice().isQuestion == (c.text[24] == '?'));
        EXPECT_FLOAT_EQ(zumboVoice().volume, 0) << "it starts silent";
        float pitch = 0;
        for (int i = 0; i < 200 && voice().doSpeak; ++i) {
            // Keeps the last pitch heard before the final 3 of the reading, so the value belongs
            // to the end of the sentence but not to its very last moments.
            if (voice().voiceTimer < voice().voiceLength - 3) pitch = zumboVoice().pitch;
            run(1);
        }
        EXPECT_FALSE(zumboVoice().isPlaying()) << "stopped at the end of the text";
        EXPECT_GT(pitch, c.lowest);
        EXPECT_LT(pitch, c.highest);
    }
}

TEST_F(SpeechTest, ReadingPausesAtSpacesAndLongerAtSentenceEnds) {
    // 0.3 characters a frame; on a space 0.05 and on a full stop 0.2 of them are taken back.
    struct Case {
        const char* text;
        int frames;
    } cases[] = {{"abcdefghijk", 34}, {"a b c d e f", 37}, {"a.b.c.d.e.f", 61}};
    // Reading ends once it passes index 10, the last of 11 characters: 34 × 0.3 = 10.2. A space
    // moves on by 0.25 and takes about 4 frames instead of 3.3, so five spaces make 37. A full
    // stop moves on by 0.1: a letter and its stop take 4 + 8 = 12 frames, five pairs 60, and one
    // more ends it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        voice().Speak(c.text, &zumboVoice());
        int frames = 0;
        while (voice().doSpeak && frames < 500) {
            run(1);
            ++frames;
        }
        EXPECT_NEAR(frames, c.frames, 1);
    }
    voice().Speak("", &zumboVoice());
    EXPECT_FALSE(voice().doSpeak) << "an empty page has nothing to read";
    // One frame with an empty text, to show that the update copes with having no character to
    // read.
    run(1);
}

TEST(SpeechPages, TheSeriesOfPagesEndsAtTheFirstMissingNumber) {
    // This test has no fixture, so it registers the game itself before it builds an engine.
    testing::registerGameOnce();
    std::string dir = ::testing::TempDir() + "speechlang_" + std::to_string(getpid());
    ASSERT_TRUE(ensureDirectory(dir) && ensureDirectory(dir + "/lang"));
    std::ofstream(dir + "/lang/languages.json") << R"({"format": 1, "languages": ["en", "he"]})";
    // The numbers of t jump from 1 to 3, so D must never appear, and u has no _0, so its one term
    // is never reached.
    std::ofstream(dir + "/lang/en.json")
        << R"({"format": 1, "name": "English", "terms": {"t_0": "A", "t_1": "B", "t_3": "D", "u_1": "late"}})";
    std::ofstream(dir + "/lang/he.json")
        << R"({"format": 1, "name": "Hebrew", "rightToLeft": true, "terms": {"t_0": "שלום עולם", "t_1": "B"}})";
    // Built after the files are written, so the engine finds the languages in the folder it is
    // given.
    Engine engine(EngineConfig{dir, 1});
    EXPECT_EQ(SpeechTriggerHandlerScript::GatherPages("t"), "A|B");
    EXPECT_EQ(SpeechTriggerHandlerScript::GatherPages("u"), "") << "no _0: no pages";
    ASSERT_TRUE(engine.localisation().setCurrentLanguage("Hebrew"));
    // The letters of the Hebrew page come out in reverse order because its language is marked
    // right to left. The pages keep their own order, with the first still before the bar.
    EXPECT_EQ(SpeechTriggerHandlerScript::GatherPages("t"), "םלוע םולש|B") << "prepared for display";
}

}  // namespace
}  // namespace ht
