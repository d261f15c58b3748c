// Breakables, hazards and ricochet surfaces in the level furniture's scene.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "enemies/enemy_script.hpp"
#include "level/barbed_wire_script.hpp"
#include "level/breakable_wall_script.hpp"
#include "level/breakable_window_script.hpp"
#include "level/bullet_bounce_sign_script.hpp"
#include "level/crate_script.hpp"
#include "level/fryingpan_script.hpp"
#include "level/objects_fixture.hpp"
#include "level/ricochet.hpp"
#include "platform/audio.hpp"
#include "platform/particles.hpp"
#include "platform/physics2d.hpp"

namespace ht {
namespace {

using testing::ObjectsTest;

// --- Breakable wall --------------------------------------------------------------------------------

TEST_F(ObjectsTest, BulletsLeaveTheBreakableWallStandingAndABlastBreaksIt) {
    BreakableWallScript& wall = get<BreakableWallScript>("BreakableWall");
    const Vec3 centre = at("BreakableWall").position();
    for (int i = 0; i < 3; ++i) {
        shoot("BreakableWall", centre + Vec3(4, 0, 0));
        // A frame after each shot lets the wall deal with that hit before the next one arrives.
        run(1);
    }
    EXPECT_FALSE(wall.exploded);
    EXPECT_TRUE(get<BoxCollider2D>("BreakableWall").enabled());
    EXPECT_FALSE(get<TapScript>("BreakableWall").bulletHit) << "a plain bullet is used up";

    // Read before the blast, because the piece has already moved by the time it is compared.
    const Vec3 top = at("BreakableWall/Piece16").position();
    root().Explode(centre + Vec3(0, 2.5f, 0));
    run(1);
    EXPECT_TRUE(wall.exploded);
    EXPECT_FALSE(get<BoxCollider2D>("BreakableWall").enabled()) << "the way is open";
    EXPECT_FALSE(get<TapScript>("BreakableWall").enabled());
    run(10);
    EXPECT_GT(at("BreakableWall/Piece16").position().y, top.y) << "the pieces burst up and out";
    EXPECT_LT(at("BreakableWall/Piece16").position().z, top.z) << "and towards the viewer";
    // This checks 241 frames after the blast and the next step 391; the end depends on a piece's
    // falling speed, so the test only brackets it.
    run(230);
    EXPECT_TRUE(at("BreakableWall").activeSelf()) << "still falling";
    run(150);
    EXPECT_FALSE(at("BreakableWall").activeSelf()) << "gone once a piece falls fast enough";
}

// --- Window ------------------------------------------------------------------------------------------

TEST_F(ObjectsTest, TheWindowAlwaysBreaksAwayFromTheHero) {
    struct Case {
        const char* what;
        float heroX;
        float shotFromX;  // 0: no shot
        int breakDir;
    };
    // The last two cases set the shot against the hero's side, to show that his side decides. With
    // the hero at 1 and the shot from 8 the bullet flies left, yet breakDir is 1 and the shards go
    // right, away from him.
    const Case cases[] = {
        {"hero just left of the pane", 3.4f, 0, 1},
        {"hero just right of the pane", 4.6f, 0, -1},
        {"shot from the right, hero on the left", 1, 8, 1},
        {"shot from the left, hero on the right", 6, 0.5f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A broken pane stays broken, so each case gets a fresh scene. The first pair also
        // discards the scene the fixture had already set up, and the last scene is left for the
        // fixture's own TearDown.
        TearDown();
        SetUp();
        placeHero(c.heroX);
        // Without a shot nothing more runs before the checks, so placing the hero near the pane
        // must break it by itself.
        if (c.shotFromX != 0) {
            EXPECT_EQ(get<BreakableWindowScript>("Window").breakDir, 0) << "whole until shot";
            shoot("Window", {c.shotFromX, 1.7f, 0});
            run(1);
        }
        BreakableWindowScript& window = get<BreakableWindowScript>("Window");
        EXPECT_EQ(window.breakDir, c.breakDir);
        EXPECT_FALSE(at("Window/Visual").activeSelf());
        EXPECT_FALSE(get<BoxCollider2D>("Window").enabled());
        EXPECT_FALSE(get<TapScript>("Window").enabled());
        EXPECT_GT(get<ParticleSystem>("Window/Particle System").particleCount(), 0);
        // The product is positive only when both signs agree: a forward x of -0.95 with breakDir
        // -1 gives 0.95 and passes, while 0.95 with -1 fails.
        EXPECT_GT(at("Window/Particle System").forward().x * static_cast<float>(c.breakDir), 0.9f) << "shards fly that way";
        EXPECT_GT(at("Window/Particle System 2").forward().x * static_cast<float>(c.breakDir), 0.5f);
    }
}

TEST_F(ObjectsTest, AHeroAboveThePaneLeavesItWhole) {
    // This x lies between 3.4 and 4.6, which both break the pane in the test above, so it is the
    // height that keeps it whole.
    placeHero(3.6f, 3.2f);
    EXPECT_EQ(get<BreakableWindowScript>("Window").breakDir, 0);
    EXPECT_TRUE(at("Window/Visual").activeSelf());
}

// --- Barbed wire -----------------------------------------------------------------------------------

TEST_F(ObjectsTest, ThirtyOneFramesInTheWireHurtTwiceAndTearingFreeSoundsOnce) {
    BarbedWireScript& wire = get<BarbedWireScript>("BarbedWire");
    AudioSource& tangle = get<AudioSource>("BarbedWire/TangleAudio");
    const float health = RootScript::health;
    hero().node().setPosition({9, 0.76f, 0});
    run(1);
    EXPECT_TRUE(wire.playerTouchingDoOnce);
    EXPECT_FLOAT_EQ(RootScript::health, health - 0.5f) << "caught: half a point";
    EXPECT_EQ(tangle.playCount(), 1u);
    // The frame of the catch and these 28 make 29, one short of the next hurt; three more make 32
    // and pass it. Game frames are counted because a frozen clock would make plain frames fall
    // short.
    runGameFrames(28);
    EXPECT_FLOAT_EQ(RootScript::health, health - 0.5f) << "not yet 30 frames";
    runGameFrames(3);
    EXPECT_FLOAT_EQ(RootScript::health, health - 0.6f) << "and a tenth after 30 frames";
    EXPECT_EQ(tangle.playCount(), 2u);

    hero().node().setPosition({5.5f, 0.76f, 0});
    run(2);
    EXPECT_FALSE(wire.playerTouchingDoOnce);
    EXPECT_EQ(tangle.playCount(), 3u) << "the release, once";
    EXPECT_GE(tangle.pitch, 1.8f);
    // Staying clear for twenty more frames shows that the release sound belongs to the moment of
    // leaving and does not repeat while he is out.
    run(20);
    EXPECT_EQ(tangle.playCount(), 3u);
}

TEST_F(ObjectsTest, TheWireSagsUnderTheHeroButItsFirstSegmentNeverMoves) {
    BarbedWireScript& wire = get<BarbedWireScript>("BarbedWire");
    hero().node().setPosition({9.2f, 0.9f, 0});
    runGameFrames(8);
    // Fatal, because the lines below index segments up to 3 and would read past the end of a
    // shorter list.
    ASSERT_EQ(wire.w.size(), 4u);
    // Compared exactly, without a tolerance: the first segment anchors the strand and must not
    // drift at all.
    EXPECT_EQ(wire.w[0]->position(), wire.wStartPos[0]);
    EXPECT_GT(Vec3::distance(wire.w[2]->position(), wire.wStartPos[2]), 0.05f) << "pulled towards the hero";
    EXPECT_GT(wire.w[2]->position().y, wire.wStartPos[2].y) << "the hero is above the strand";
    // The strand stays joined: each segment reaches the next.
    for (int i = 0; i < 3; ++i) {
        // A segment runs one unit along its own x axis, so its local point (1, 0, 0) is its far
        // end in the world. Four segments have three joints, hence the loop to 3.
        Vec3 end = wire.w[static_cast<size_t>(i)]->transformPoint({1, 0, 0});
        EXPECT_LT(Vec3::distance(end, wire.w[static_cast<size_t>(i + 1)]->position()), 1e-3f) << i;
    }
}

// --- Ricochets ------------------------------------------------------------------------------------------

class RicochetTest : public ObjectsTest {
protected:
    /// Leaves only these targets (and the ricochet surfaces) shootable.
    void onlyTargets(const std::set<std::string>& keep) {
        // Targets are switched off and stay in the list, so the loop never changes what it walks
        // over. An entry may outlive its script, in which case get() gives null and it is skipped.
        for (const Handle<TapScript>& entry : root().allTapScripts) {
            TapScript* t = entry.get();
            if (!t) continue;
            const std::string& name = t->node().name();
            if (!keep.count(name) && name != "RicochetSign" && name != "FryingPan") t->setEnabled(false);
        }
    }
    SceneNode& gunmanAt(Vec3 pos) {
        SceneNode& gunman = engine->instantiate("Gunman", pos, Quat());
        // onlyTargets keeps targets by node name, so the instance needs this exact name to remain
        // shootable.
        gunman.setName("Gunman");
        return gunman;
    }
    /// The target was struck by a ricochet (the flag stays after its owner has used the hit).
    static bool tookRicochet(SceneNode& n) { return n.getComponent<TapScript>()->isBouncedBullet; }
    static Vec3 aimOf(SceneNode& n) {
        TapScript* t = n.getComponent<TapScript>();
        return n.position() + Vec3(t->posOffset.x, t->posOffset.y, 0);
    }
    /// A shot at the sign's plate from dx units beside it.
    void shootSign(float dx, bool bounced = false) {
        shoot("RicochetSign", at("RicochetSign").position() + Vec3(dx, -1, 0), bounced);
    }
};

TEST_F(RicochetTest, TheSignPrefersAnEnemyInReachOverANearerProp) {
    struct Case {
        const char* what;
        float enemyDx, crateDx;
        bool enemyChosen;
    };
    // Negative offsets put both targets left of the sign, the side the shot comes from. Together
    // the cases place the limit of an enemy's reach between 15 and 25 units: at 25 the nearer
    // crate wins, at 15 the enemy wins although the crate is three times closer.
    const Case cases[] = {
        {"enemy out of reach at 25, crate at 10", -25, -10, false},
        {"enemy at 15, crate at 5", -15, -5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const Vec3 sign = at("RicochetSign").position();
        SceneNode& gunman = gunmanAt({sign.x + c.enemyDx, 0.75f, 0});
        SceneNode& crate = at("ShelfCrate");
        crate.setPosition({sign.x + c.crateDx, 4, 0});
        onlyTargets({"Gunman", "ShelfCrate"});
        run(1);
        shootSign(-2);
        run(1);
        EXPECT_EQ(tookRicochet(gunman), c.enemyChosen);
        EXPECT_EQ(tookRicochet(crate), !c.enemyChosen);
        // The flag shows on the struck target after one frame; the crate is given a second one
        // before its hit count is read.
        run(1);
        if (!c.enemyChosen) {
            EXPECT_EQ(get<CrateScript>("ShelfCrate").nrOfHits, 1) << "the crate took the hit";
        }
        EXPECT_GT(root().freezeFrameTimer, 0) << "a ricochet freezes the frame";
    }
}

TEST_F(RicochetTest, ABouncedShotIsNeverSentOnToAnotherRicochetSurface) {
    // From the right, the pan is the nearest target on that side; the crate on the shelf is next.
    struct Case {
        bool bounced;
        const char* chosen;
    };
    for (const Case c : {Case{false, "FryingPan"}, Case{true, "PanCrate"}}) {
        SCOPED_TRACE(c.chosen);
        TearDown();
        SetUp();
        // The pan and the sign stay shootable without being listed, so the pan competes with the
        // crate. A plain shot takes the nearer pan; a bounced one must pass over it and strike the
        // crate.
        onlyTargets({"PanCrate"});
        shootSign(2, c.bounced);
        run(1);
        EXPECT_TRUE(tookRicochet(at(c.chosen)));
        EXPECT_EQ(tookRicochet(at("FryingPan")), !c.bounced);
    }
}

TEST_F(RicochetTest, TheHeroIsNeverTheTargetOfHisOwnRicochet) {
    EXPECT_FALSE(ricochet::IsCandidate(*hero().tapScript.get(), at("RicochetSign"), false));
    // The counter-check: the crate is accepted with the same sign and flag, so the refusal of the
    // hero is not a refusal of everything.
    EXPECT_TRUE(ricochet::IsCandidate(get<TapScript>("ShelfCrate"), at("RicochetSign"), false));
    onlyTargets({});
    placeHero(12);
    const Vec3 heroAim = aimOf(hero().node());
    // Several shots, since a single one could miss the hero by chance.
    for (int i = 0; i < 5; ++i) {
        shootSign(-2);
        run(1);
        EXPECT_GT(Vec3::distance(RootScript::bulletHitPos, heroAim), 1e-3f) << i;
        run(15);
    }
}

TEST_F(RicochetTest, ARicochetThatMeetsNothingEndsTwentyUnitsOnWithAPlainImpact) {
    AudioSource& impact = *root().bulletImpactAudio.get();
    const unsigned before = impact.playCount();
    // The direction has length 2, yet the shot ends at 6 + 20 = 26 and not at 46, so only its
    // heading counts and not its length.
    ricochet::FireRandom({30, 6, 0}, {0, 2});
    EXPECT_LT(Vec3::distance(RootScript::bulletHitPos, {30, 26, 0}), 1e-4f);
    EXPECT_EQ(impact.playCount(), before + 1);
    // Either clip may be picked, so the test accepts both.
    EXPECT_TRUE(impact.clip == "sfx/impact0" || impact.clip == "sfx/impact1") << impact.clip;
    EXPECT_NEAR(impact.node().position().y, 26, 1e-4f);
}

TEST_F(RicochetTest, AShotPanRisesTowardsItsHeightAndSendsAShotFromTheAirToTheNearestTarget) {
    FryingpanScript& pan = get<FryingpanScript>("FryingPan");
    onlyTargets({"PanCrate", "PushObject"});
    const float floor = pan.startPos.y;
    shoot("FryingPan", at("FryingPan").position() + Vec3(-3, 0, 0));
    // The shot is resolved inside the call, so its end can be read before a frame has run. A
    // ricochet from the pan would overwrite this shared position, and finding it unchanged a frame
    // later shows that none was fired.
    const Vec3 firstShotEnd = RootScript::bulletHitPos;
    run(1);
    EXPECT_EQ(RootScript::bulletHitPos, firstShotEnd) << "on the floor the pan only flips up";
    float peak = floor;
    bool secondShot = false;
    for (int i = 0; i < 60; ++i) {
        run(1);
        float y = at("FryingPan").position().y;
        peak = std::max(peak, y);
        // The second shot has to meet the pan in the air, since on the floor it sends nothing on.
        // The flag keeps it to one shot, although the pan stays above this height for many frames.
        if (!secondShot && y > floor + 4) {
            secondShot = true;
            shoot("FryingPan", at("FryingPan").position() + Vec3(-3, 0, 0));
            run(1);
            EXPECT_TRUE(tookRicochet(at("PanCrate"))) << "the nearer of the two";
            EXPECT_FALSE(tookRicochet(at("PushObject")));
        }
    }
    EXPECT_TRUE(secondShot);
    EXPECT_GT(peak, floor + 0.8f * pan.targetHeight);
    EXPECT_LT(peak, floor + pan.targetHeight + 0.3f);
    run(300);
    EXPECT_NEAR(at("FryingPan").position().y, floor, 1e-4f) << "back on its floor line";
    // Euler angles may read 110 or, for -110, 250; both are 70 away from 180, so one check covers
    // a pan lying on either side.
    EXPECT_NEAR(std::fabs(at("FryingPan").eulerAngles().z - 180) , 70, 0.5f) << "lying flat at ±110°";
}

}  // namespace
}  // namespace ht
