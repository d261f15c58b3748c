// The companion: its figure in the level (shown by a speech, gone after its delay), the
// reaction face on the HUD (stunts, fights, the cool-down and the sinking bar) and the
// introduction skipped after a death.
#include <gtest/gtest.h>

#include "enemies/enemy_script.hpp"
#include "hud/level_complete_script.hpp"
#include "hud/reaction_zumbo_script.hpp"
#include "hud/speechbubble.hpp"
#include "hud/zumbo_script.hpp"
#include "player/player_script.hpp"
#include "support/game_fixture.hpp"

namespace ht {
namespace {

using testing::GameTest;

// Scenes are advanced frame by frame while the tests move the hero, tap through speech, end fights
// or feed in stunt scores. For the face, a score above wowFactorLimit raises that limit and leads
// to a show after a delay; showTimer is then above zero, and showCoolDownTimer holds back later
// stunts. These values are static and outlive a scene, so SetUp resets them before loading one.
class CompanionTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        ReactionZumboScript::ResetClassFields();
        engine->loadSceneFileNow(testing::fixturePath("speech.json"));
        run(10);
    }
    ZumboScript& figure() { return *engine->find("Zumbo")->getComponent<ZumboScript>(); }
    ReactionZumboScript& face() { return *ReactionZumboScript::instance.get(); }
    PlayerScript& hero() { return *PlayerScript::playerScriptInstance.get(); }
    EnemyScript& gunman() { return *engine->find("Gunman")->getComponent<EnemyScript>(); }
    void placeHero(float x) {
        hero().node().setPosition({x, 0.76f, 0});
        run(3);
    }
    // Began and Ended each get their own frame, with the earlier touch cleared first, so the game
    // sees a press and then a release. The last clear keeps the release out of the next frame.
    void tap() {
        for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Ended}) {
            engine->input().clearFrame();
            engine->input().addTouch({0, phase, {400, 430}});
            run(1);
        }
        engine->input().clearFrame();
    }
    /// A stretch in the air has just ended with this stunt score; the next frame is calm.
    void stunt(float wow) {
        ReactionZumboScript::wowFactor = wow;
        // Clearing the flag re-arms the check, so the frame run here can judge the new score.
        face().checkWowFactorDoOnce = false;
        run(1);
    }
    // This is the logical state only. The swing of rotValue follows over later frames, so tests
    // that look at the angle run more frames first.
    bool faceShown() const { return ReactionZumboScript::showTimer > 0; }
};

TEST_F(CompanionTest, TheFigureAppearsWithItsSpeechAndShrinksAwayTwoSecondsAfterIt) {
    SceneNode& node = figure().node();
    EXPECT_FALSE(node.activeSelf()) << "waiting for a speech";
    placeHero(-4);
    EXPECT_TRUE(node.activeSelf());
    run(40);
    EXPECT_NEAR(node.localScale().x, 1, 0.01f) << "grown to its size";
    EXPECT_NEAR(hero().targetFaceDir, 0, 1e-5f) << "the hero turns to it (it floats right above him)";
    EXPECT_EQ(hero().aimPosR, node.position()) << "and points at it";
    // The speech has three pages and each tap moves one on, so the third closes it and the
    // figure's delay can begin.
    for (int page = 0; page < 3; ++page) tap();
    ASSERT_FALSE(Speechbubble::instance->active);
    run(110);
    EXPECT_TRUE(node.activeSelf());
    EXPECT_GT(node.localScale().x, 0.9f) << "still there within its 120 frames";
    // This brings the total to about 150 frames after the speech, which leaves some 30 beyond the
    // delay for the shrinking.
    run(40);
    EXPECT_FALSE(node.activeSelf()) << "shrunk away and off";
}

TEST_F(CompanionTest, TheFaceWaitsThirtyFramesAfterTheLastEngagedFrame) {
    engine->find("Screen")->setActive(false);
    // The frame limit makes a gunman who never engages fail at the assertion below instead of
    // looping forever.
    for (int i = 0; i < 120 && !gunman().engagedWithPlayer; ++i) run(1);
    ASSERT_TRUE(gunman().engagedWithPlayer);
    // The request is made during the fight and is held, not dropped: the face appears later
    // without a second call.
    ReactionZumboScript::showZumbo(0, false);
    for (int i = 0; i < 60; ++i) {
        run(1);
        EXPECT_FALSE(faceShown()) << "never in a fight, frame " << i;
    }
    gunman().dead = true;  // the fight ends with him
    // The kill freezes the world for a moment and slow motion fades out: the wait is in the
    // world's (scaled) frames.
    float waited = 0;
    while (!faceShown() && waited < 100) {
        run(1);
        // Counting starts once nobody is engaged, and each frame adds its timescale, so two frames
        // at half speed count as one.
        if (RootScript::engagedEnemies == 0) waited += RootScript::timescale;
    }
    EXPECT_NEAR(waited, 30, 1.5f) << "30 frames after the last engaged one";
    run(60);
    EXPECT_GT(face().rotValue, 25) << "swung in";
}

TEST_F(CompanionTest, AStuntMustBeatTheBestSoFarAndWaitsOutTheCoolDown) {
    stunt(0.9f);
    run(40);
    EXPECT_FALSE(faceShown()) << "below the bar of 1";
    EXPECT_FLOAT_EQ(ReactionZumboScript::wowFactor, 0) << "each calm frame starts a new stretch";
    stunt(1.5f);
    // With the frame inside stunt() this makes 32 frames, just past the 30-frame wait.
    run(31);
    EXPECT_TRUE(faceShown());
    EXPECT_FLOAT_EQ(ReactionZumboScript::wowFactorLimit, 1.5f);
    run(400);
    // A score of 5 beats the limit of 1.5, so only the cool-down can refuse it. The refused score
    // must not raise the limit either, which the check after the cool-down confirms.
    stunt(5);
    run(40);
    EXPECT_FALSE(faceShown()) << "within 900 frames of the last show";
    while (ReactionZumboScript::showCoolDownTimer > 0) run(1);
    EXPECT_NEAR(ReactionZumboScript::wowFactorLimit, 1.5f, 0.0015f) << "the bar stays up through the cool-down";
    // 100 frames at 0.001 take off 0.1, so 1.5 becomes 1.4.
    run(100);
    EXPECT_NEAR(ReactionZumboScript::wowFactorLimit, 1.4f, 0.002f) << "then sinks by 0.001 a frame";
    // The limit is about 1.399 when this score is judged, so 1.39 just misses. It sinks below 1.39
    // during the next 40 frames, yet the face stays away because a stunt is judged once.
    stunt(1.39f);
    run(40);
    EXPECT_FALSE(faceShown());
    stunt(1.6f);
    run(40);
    EXPECT_TRUE(faceShown());
    // One full step of 0.001 would give 0.9995, so the limit has to stop at 1. Both timers are
    // zeroed so that nothing delays the sinking.
    ReactionZumboScript::wowFactorLimit = 1.0005f;
    ReactionZumboScript::showCoolDownTimer = 0;
    ReactionZumboScript::delayTimer = 0;
    run(10);
    EXPECT_FLOAT_EQ(ReactionZumboScript::wowFactorLimit, 1) << "never below 1";
}

TEST_F(CompanionTest, KillsAndHitsMoveTheWowFactor) {
    engine->find("Screen")->setActive(false);
    ReactionZumboScript::wowFactor = 0.3f;
    hero().HurtPlayer(5, 0, 0, {0, 0, 0});
    EXPECT_FLOAT_EQ(ReactionZumboScript::wowFactor, 0) << "a hit spoils the stunt";
    gunman().dead = true;
    // The score is read after a single step because later calm frames would set it back to zero.
    engine->step(1.0f / 60);
    EXPECT_FLOAT_EQ(ReactionZumboScript::wowFactor, 0.2f) << "a kill from the ground";
}

TEST_F(CompanionTest, TheLevelCompleteScreenHidesTheFaceAtOnceAndShowsItAtTheReveal) {
    stunt(2);
    run(40);
    ASSERT_TRUE(faceShown());
    RootScript::completeLevel();
    // No frame runs between completing the level and these checks, so the face must be hidden
    // within the call itself, without swinging out.
    EXPECT_FALSE(faceShown());
    EXPECT_FLOAT_EQ(face().rotValue, ReactionZumboScript::kHiddenAngle) << "at once";
    run(290);
    EXPECT_FALSE(faceShown());
    run(20);  // the reveal, 300 unscaled frames in, while the world stands still
    EXPECT_TRUE(faceShown());
    run(30);
    EXPECT_GT(face().rotValue, 20) << "it swings in on unscaled time";
}

TEST_F(CompanionTest, RestartingAfterADeathSkipsTheIntroductionButAPauseMenuRestartDoesNot) {
    for (bool whenDead : {false, true}) {
        SCOPED_TRACE(whenDead);
        RootScript::restartedLevel = true;
        // restartedLevel is true in both passes, so this flag alone decides whether the
        // introduction plays. It is set before the load because the level's start-up reads and
        // clears it.
        RootScript::restartedLevelWhenDead = whenDead;
        engine->loadSceneNow(1);
        run(5);
        EXPECT_EQ(engine->find("Intro")->activeSelf(), !whenDead);
        EXPECT_FALSE(RootScript::restartedLevelWhenDead) << "the level's start-up clears it";
        run(30);
        EXPECT_EQ(engine->find("TutorialCanvas")->activeSelf(), whenDead)
            << "the tutorial's tips come after the introduction, or at once without it";
    }
}

}  // namespace
}  // namespace ht
