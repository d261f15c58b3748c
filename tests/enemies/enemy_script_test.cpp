// The enemy brain in the arena: noticing the hero, engaging one enemy per side, the countdown
// and its shot, hits and their score, death, and the marker.
#include <gtest/gtest.h>

#include <cmath>

#include "enemies/arena_fixture.hpp"
#include "hud/speechbubble.hpp"
#include "platform/ui.hpp"

namespace ht {
namespace {

using testing::ArenaTest;

TEST_F(ArenaTest, AnEngagedEnemySlowsTimeTowardsAFifth) {
    EnemyScript& e = enemy("GunmanNear");
    while (!e.engagedWithPlayer) run(1);
    // The 60 frames give the time scale room to come down. The two assertions below guard the
    // premise: a lost engagement or a running freeze frame would make the time scale mean
    // something else.
    run(60);
    ASSERT_TRUE(e.engagedWithPlayer);
    ASSERT_LE(root().freezeFrameTimer, 0) << "no freeze frame in the way";
    EXPECT_NEAR(RootScript::referenceTimescale, 0.2f, 0.01f);
    EXPECT_NEAR(RootScript::timescale, 0.2f, 0.01f);
    // Once he is dead and nobody else fights, time runs at full speed again.
    engine->destroyImmediate(*engine->find("GunmanLedge"));
    // One bullet is then enough. The ledge gunman is removed first because he could engage once
    // this one is dead, which would keep time slow.
    e.health = 1;
    shoot(e);
    run(200);
    EXPECT_NEAR(RootScript::referenceTimescale, 1, 0.01f);
}

TEST_F(ArenaTest, AnEnemyBehindCoverDoesNotNoticeTheHero) {
    run(600);
    EXPECT_FALSE(enemy("GunmanBehindCover").playerSpotted);
    EXPECT_FALSE(enemy("GunmanBehindCover").engagedWithPlayer);
    // This is the control: in the same 600 frames the near gunman does notice the hero, so the
    // enemy behind cover stays unaware because of where he stands.
    EXPECT_TRUE(enemy("GunmanNear").playerSpotted);
}

TEST_F(ArenaTest, OnlyOneEnemyPerSideEngagesTheHero) {
    // The ledge gunman stands on the same side as the near one.
    for (int i = 0; i < 900; ++i) {
        run(1);
        // Checked after every frame, since a check at the end would miss two enemies engaged
        // together for a short while.
        bool both = enemy("GunmanNear").engagedWithPlayer && enemy("GunmanLedge").engagedWithPlayer;
        ASSERT_FALSE(both) << "two engaged on the right at frame " << i;
    }
    // The root script keeps one slot per side. The near gunman holds the right one, and the left
    // stays empty because the enemy on that side is behind cover.
    EXPECT_EQ(root().engagedEnemyRight.get(), &enemy("GunmanNear"));
    EXPECT_FALSE(root().engagedEnemyLeft);
    EXPECT_FALSE(engine->find("GunmanLedge")->getComponent<EnemyScript>()->uiHighlighterObj->activeSelf())
        << "the waiting enemy shows no marker";
}

TEST_F(ArenaTest, EnemyBulletsCostAHealthPointOrFiveSeconds) {
    for (bool regular : {true, false}) {
        SCOPED_TRACE(regular ? "regular mode" : "VidevOdiv mode");
        // Reloads the arena for each mode, so the second pass does not inherit health, clock or
        // engagements from the first fight. The mode is set after it and before the first frame.
        SetUp();
        RootScript::useHealthPoints = regular;
        run(2);
        root().timerActivated = !regular;  // the clock runs once the hero has jumped
        const float healthBefore = RootScript::health, timerBefore = RootScript::timer;
        bool shot = false;
        for (int i = 0; i < 1500 && !shot; ++i) {
            run(1);
            // In the clock mode the timer also runs down by itself, so only a drop of more than
            // one second counts as a hit.
            shot = RootScript::health < healthBefore || RootScript::timer < timerBefore - 1;
        }
        ASSERT_TRUE(shot) << "the gunman never hit the hero";
        if (regular) {
            EXPECT_FLOAT_EQ(RootScript::health, healthBefore - 1);
        } else {
            EXPECT_FLOAT_EQ(RootScript::health, healthBefore);
            EXPECT_NEAR(timerBefore - RootScript::timer, 5, 0.2f) << "five seconds, less what the clock ran";
        }
    }
}

TEST_F(ArenaTest, AnEnemyKilledWhileCountingDownNeverFires) {
    engine->destroyImmediate(*engine->find("GunmanLedge"));  // nobody else may shoot
    EnemyScript& e = enemy("GunmanNear");
    e.health = 1;
    while (!(e.engagedWithPlayer && e.shootTimer < 0.6f)) run(1);
    // Makes sure the shot lands in the middle of the countdown, with less than 0.6 left but not
    // yet at zero; otherwise the test would not cover a cancelled shot.
    ASSERT_GT(e.shootTimer, 0);
    shoot(e);
    run(1);
    ASSERT_TRUE(e.dead);
    float health = RootScript::health;
    for (int i = 0; i < 600; ++i) {
        run(1);
        // Looked at in every frame, because a request to shoot that is raised and used up again
        // would not show at the end. The unchanged health below confirms that no bullet arrived
        // either.
        ASSERT_FALSE(e.doShoot) << "frame " << i;
    }
    EXPECT_FLOAT_EQ(RootScript::health, health);
    EXPECT_FALSE(e.node().activeSelf()) << "the body left the screen and was put away";
}

TEST_F(ArenaTest, HitsScoreByTheCountdownAndOnlyTheKillRaisesTheMultiplier) {
    // Unnoticed, the gunman behind cover has a full timer: every bullet is worth 100.
    EnemyScript& e = enemy("GunmanBehindCover");
    e.health = 3;
    run(40);
    shoot(e);
    run(1);
    EXPECT_EQ(e.health, 2);
    EXPECT_FLOAT_EQ(root().tempScore, 100);
    EXPECT_FLOAT_EQ(root().multiplier, 0);
    EXPECT_TRUE(e.playerSpotted) << "a hit alerts him";
    // Two bullets strike in the same frame and take the last two of his three hit points. Each
    // scores 100 on top of the first hit's 100, giving 300, while the multiplier rises only once,
    // for the death.
    shoot(e);
    shoot(e);
    run(1);
    EXPECT_TRUE(e.dead);
    EXPECT_FLOAT_EQ(root().tempScore, 300) << "a hit of more bullets than he has left still scores each";
    EXPECT_FLOAT_EQ(root().multiplier, 1);
}

TEST_F(ArenaTest, AnExplosionKillsAndScoresAHundredPerHitPoint) {
    EnemyScript& e = enemy("GunmanLedge");
    run(40);
    // The blast is set off at his own position, and one frame is enough for it to kill and score.
    // The 300 in the pot is three hit points at a hundred each.
    root().Explode(e.node().position());
    run(1);
    EXPECT_TRUE(e.dead);
    EXPECT_FLOAT_EQ(root().tempScore, 300);
}

TEST_F(ArenaTest, TappingAGunmanUntilHeDiesBanksHisHitsAndKillOnceTheChainEnds) {
    // Alone with him, so that nobody else slows the chain's timer or hurts the hero.
    engine->destroyImmediate(*engine->find("GunmanLedge"));
    engine->destroyImmediate(*engine->find("GunmanBehindCover"));
    EnemyScript& e = enemy("GunmanNear");
    run(60);
    float pot = 0;
    int taps = 0;
    // The limit of 20 taps ends the loop if he cannot be killed, and the assertion after it then
    // reports the failure.
    while (!e.dead && taps < 20) {
        tapWorld(e.node().position());
        run(8);
        ++taps;
        // The pot is compared with its value after the previous tap, so this bounds what a single
        // tap can add. The small allowance is for float rounding.
        ASSERT_LE(root().tempScore - pot, 100.0f + 1e-3f) << "a bullet is worth at most 100";
        pot = root().tempScore;
    }
    ASSERT_TRUE(e.dead) << "still alive after " << taps << " taps";
    EXPECT_GE(taps, 2) << "he takes two hits";
    EXPECT_GT(pot, 0);
    EXPECT_FLOAT_EQ(root().multiplier, 1);
    EXPECT_FLOAT_EQ(root().score, 0) << "banked only when the chain ends";
    // Nobody else fights now; the chain's timer runs out within six seconds of game time.
    run(1200);
    // The 1200 frames are far more than the 360 of a full timer at normal speed, which leaves room
    // for time that is still slow. With one kill the bank receives the pot times 1.
    EXPECT_FLOAT_EQ(root().multiplier, 0);
    EXPECT_FLOAT_EQ(root().score, pot) << "one kill banks its points times one";
}

TEST_F(ArenaTest, ATapOnAnEngagedEnemyAimsTheHerosShotAtIt) {
    EnemyScript& e = enemy("GunmanNear");
    run(40);  // past the taps' cool-down at the start
    ASSERT_TRUE(e.engagedWithPlayer);
    Vec3 at = e.node().position();
    // Projects his position through the main camera, so the touch lands on him wherever the view
    // stands.
    Vec3 screen = root().mainCamera->worldToScreenPoint(at);
    engine->input().clearFrame();
    engine->input().addTouch({0, TouchPhase::Began, {screen.x, screen.y}});
    run(1);
    // The touch that began is removed before the one that ended is added, so each frame sees a
    // single phase of the same finger. The two phases need separate frames to make up a tap.
    engine->input().clearFrame();
    engine->input().addTouch({0, TouchPhase::Ended, {screen.x, screen.y}});
    run(1);
    EXPECT_LT(Vec3::distance(hero().fireToPos, e.node().position()), 0.1f) << "the enemy asked for the shot at itself";
    // The request is already used up when the frame is over, so the test reads the target and the
    // raised arm as evidence of the shot.
    EXPECT_FALSE(hero().doFire) << "fired in the late step";
    EXPECT_GT(hero().armLAimAmount, 0.9f) << "his left hand serves the right of the screen";
}

TEST_F(ArenaTest, WithTheBazookaEveryEngagementIsEasyAndSlow) {
    // The ledge gunman notices the hero only once the near one is gone.
    engine->destroyImmediate(*engine->find("GunmanNear"));
    run(2);
    // The weapon must be changed before the engagement, because that is when the difficulty and
    // the length of the countdown are chosen.
    hero().ChangeWeapon(5);
    EnemyScript& e = enemy("GunmanLedge");
    while (!e.engagedWithPlayer) run(1);
    EXPECT_EQ(e.difficultyLevel, 1);
    EXPECT_FLOAT_EQ(e.shootTimerMax, 40);
}

TEST_F(ArenaTest, InTheTutorialEveryEnemyIsEasyAndTheCountersStay) {
    run(1);
    root().isTutorial = true;
    // Both counters are noted before the engagement, so the comparison below shows that a tutorial
    // fight leaves them alone.
    int m = root().enemyEngagementsSinceMediumDifficultyType, h = root().enemyEngagementsSinceHardDifficultyType;
    EnemyScript& e = enemy("GunmanNear");
    while (!e.engagedWithPlayer) run(1);
    EXPECT_EQ(e.difficultyLevel, 1);
    EXPECT_EQ(root().enemyEngagementsSinceMediumDifficultyType, m);
    EXPECT_EQ(root().enemyEngagementsSinceHardDifficultyType, h);
}

TEST_F(ArenaTest, AnEnemyNoticingTheHeroClosesTheSpeechBubble) {
    SceneNode& bubbleNode = engine->createNode("Bubble");
    Speechbubble& bubble = bubbleNode.addComponent<Speechbubble>();
    run(1);
    bubble.active = true;
    // With the near gunman gone, the one on the ledge is free to take the right side and engage.
    engine->destroyImmediate(*engine->find("GunmanNear"));
    EnemyScript& e = enemy("GunmanLedge");
    while (!e.engagedWithPlayer) run(1);
    EXPECT_FALSE(bubble.active);
}

TEST_F(ArenaTest, TheHealthDotsFanOutCentredOnTheTop) {
    struct Case {
        int health;
    };
    for (Case c : {Case{1}, Case{2}, Case{3}, Case{4}}) {
        SCOPED_TRACE("health " + std::to_string(c.health));
        // Each case needs a freshly loaded arena, because the dots are built from the health he
        // has at the first frame. That is also why the health is set before run(1).
        SetUp();
        enemy("GunmanNear").health = c.health;
        run(1);
        EnemyScript& e = enemy("GunmanNear");
        // Must hold before going on: the code below divides by the count and reads the first dot.
        ASSERT_EQ(static_cast<int>(e.healthPoints.size()), c.health);
        float sum = 0;
        for (const auto& holder : e.healthPoints) {
            float angle = holder->node().localRotation().eulerAngles().z;
            // Moves negative angles into 0..360 so that the average makes sense around 180. Two
            // holders at 170 and -170 become 170 and 190 and average 180; without this step they
            // would average 0.
            if (angle < 0) angle += 360;
            sum += angle;
        }
        EXPECT_NEAR(sum / static_cast<float>(c.health), 180, 1e-3f) << "the fan's middle is straight up";
        // The holders are turned to form the fan, so each dot has to be turned back for its
        // rotation in the world to be zero.
        EXPECT_NEAR(e.healthPointsDotHolderRect[0]->node().rotation().eulerAngles().z, 0, 1e-3f) << "dots upright";
    }
}

TEST_F(ArenaTest, TheMarkerFollowsTheEnemyAndItsCountdownDrains) {
    EnemyScript& e = enemy("GunmanNear");
    while (!e.engagedWithPlayer) run(1);
    run(3);
    ASSERT_TRUE(e.uiHighlighterObj->activeSelf());
    EXPECT_EQ(e.uiHighlighter->anchoredPosition, e.enemyScreenPos);
    float fillBefore = e.uiCountdown->fillAmount;
    while (e.shootTimer > 1) run(1);
    run(30);
    EXPECT_LT(e.uiCountdown->fillAmount, fillBefore);
    // The circle shows the timer cut to 0..1: at 1.7 it is still full, at 0.4 it shows 0.4. That
    // is why the loop above first waits for the timer to drop to 1.
    EXPECT_NEAR(e.uiCountdown->fillAmount, std::fmax(0.0f, std::fmin(1.0f, e.shootTimer)), 1e-5f);
}

// The score display dims for an engaged enemy whose marker it covers, wherever the display
// sits, and never for one it leaves in sight.
TEST_F(ArenaTest, AnEngagedEnemyDimsTheScoreDisplayOnlyWhileTheDisplayCoversItsMarker) {
    EnemyScript& e = enemy("GunmanNear");
    while (!e.engagedWithPlayer) run(1);
    run(3);
    RectTransform& display = *root().scoreHud->getComponent<RectTransform>();
    const Vec2 restingPlace = display.anchoredPosition;
    bool dimmedInPlace = false;
    for (int i = 0; i < 30; ++i) {
        run(1);
        // Collects a dimming in any of the 30 frames. The flag can be read after the frame because
        // an enemy raises it after the display step has cleared it, so it is still waiting for the
        // next step.
        dimmedInPlace = dimmedInPlace || root().dimScoreHud;
    }
    Vec2 corners[4];
    display.screenCorners(corners);
    // The display sits at the top right, so comparing with its lower left corner is enough to tell
    // that the enemy is clear of it.
    ASSERT_FALSE(e.enemyScreenPos.x > corners[0].x && e.enemyScreenPos.y > corners[0].y) << "the enemy starts clear of it";
    EXPECT_FALSE(dimmedInPlace) << "nothing near the display";

    // The display moved over the enemy, its pivot (top right) just beyond his marker.
    display.setScreenPosition(e.enemyScreenPos + Vec2(40, 40));
    bool dimmedOver = true;
    for (int i = 0; i < 30; ++i) {
        // Placed again before every frame, because the enemy's position on the screen can move.
        // With the pivot 40 to the right of and above the marker, the marker lies inside the
        // display's upper right part.
        display.setScreenPosition(e.enemyScreenPos + Vec2(40, 40));
        run(1);
        // Here a single frame without dimming fails the test, the reverse of the first loop.
        dimmedOver = dimmedOver && root().dimScoreHud;
    }
    EXPECT_TRUE(dimmedOver) << "the display would hide him";
    EXPECT_LT(root().scoreHudCanvasGroup->alpha, 0.5f);
    display.anchoredPosition = restingPlace;
}

}  // namespace
}  // namespace ht
