// Animation controllers and clip players.
#include <gtest/gtest.h>

#include <memory>

#include "platform/animation.hpp"
#include "platform/engine.hpp"
#include "platform/scene_file.hpp"

namespace ht {
namespace {

// Steps animators and clip players through an engine at a fixed 60 frames a second and checks the
// state and time they report. Because the step is fixed, frame counts stand for seconds: 30 frames
// are half a second. The animator tests share one setup of three states and cover parameters,
// layers and timing. The clip tests cover ending, looping and starting on creation, and the last
// test needs only a component registry.
constexpr float kFrame = 1.0f / 60;

void runFrames(Engine& engine, int frames) {
    for (int i = 0; i < frames; ++i) engine.step(kFrame);
}

// There are three states but only two lengths, so "Dead" has none and shows the default length.
// The animator belongs to a node of the given engine, so the reference must not be used after that
// engine is gone.
Animator& heroAnimator(Engine& engine) {
    Animator& animator = engine.createNode("MainCharacter").addComponent<Animator>();
    animator.states = {"Idle", "Motorcycle", "Dead"};
    animator.stateLengths = {2, 0.5f};
    return animator;
}

TEST(Animator, ParametersAreCreatedOnSetAndReadAsZeroWhenUnknown) {
    Engine engine;
    Animator& animator = heroAnimator(engine);
    EXPECT_EQ(animator.getFloat("JumpCharge"), 0);
    EXPECT_FALSE(animator.getBool("onGround"));
    animator.setFloat("JumpCharge", 0.75f);
    animator.setFloat("FaceDir", -1);
    animator.setBool("onGround", true);
    // A second set of the same name replaces the value, so 0.75 must be gone when it is read back.
    animator.setFloat("JumpCharge", 0.5f);
    EXPECT_EQ(animator.getFloat("JumpCharge"), 0.5f);
    EXPECT_EQ(animator.getFloat("FaceDir"), -1);
    EXPECT_TRUE(animator.getBool("onGround"));
    // Floats and bools are separate kinds of parameter.
    EXPECT_FALSE(animator.getBool("JumpCharge"));
    EXPECT_EQ(animator.getFloat("onGround"), 0);
}

TEST(Animator, PlaysKnownStatesOnLayersAndRefusesUnknownOnes) {
    Engine engine;
    Animator& animator = heroAnimator(engine);
    // Nothing has been played yet: the first state in the list is the current one.
    EXPECT_EQ(animator.currentState(), "Idle");
    EXPECT_TRUE(animator.play("Motorcycle"));
    EXPECT_TRUE(animator.isInState("Motorcycle"));
    // A refused play must leave the running state as it was, which the next line checks.
    EXPECT_FALSE(animator.play("Flying"));
    EXPECT_EQ(animator.currentState(), "Motorcycle");
    EXPECT_FALSE(animator.play("Dead", -1));
    // Playing on layer 2 makes layers 0 to 2 exist. Layer 1, skipped on the way, has no state and
    // reads as an empty name, just as layer 7, which does not exist, does.
    EXPECT_TRUE(animator.play("Dead", 2));
    EXPECT_EQ(animator.layerCount(), 3);
    EXPECT_EQ(animator.currentState(1), "");
    EXPECT_EQ(animator.currentState(2), "Dead");
    EXPECT_EQ(animator.currentState(0), "Motorcycle");
    EXPECT_EQ(animator.currentState(7), "");
}

TEST(Animator, NormalizedTimeCountsInTheStateLength) {
    Engine engine;
    Animator& animator = heroAnimator(engine);
    // The start offset is a fraction of the state's length: 0.25 of 2 s is 0.5 s. Thirty frames
    // add another 0.5 s, and 1 s of 2 s gives 0.5 again.
    ASSERT_TRUE(animator.play("Idle", 0, 0.25f));  // 2 s long
    EXPECT_NEAR(animator.stateTime(), 0.5f, 1e-6f);
    runFrames(engine, 30);
    EXPECT_NEAR(animator.normalizedTime(), 0.5f, 1e-4f);
    ASSERT_TRUE(animator.play("Dead"));  // no length given: 1 s
    // 90 frames are 1.5 s in a state of 1 s, so normalized time runs on past 1 and is neither
    // clamped nor wrapped.
    runFrames(engine, 90);
    EXPECT_NEAR(animator.normalizedTime(), 1.5f, 1e-4f);
}

TEST(Animator, AdvancesByTheTimeItsUpdateModeNamesTimesSpeed) {
    struct Case {
        int updateMode;
        float timeScale, speed, secondsAfterOneSecond;
    } cases[] = {
        {AnimationUpdate::ScaledTime, 1, 1, 1},
        {AnimationUpdate::ScaledTime, 0, 1, 0},
        {AnimationUpdate::ScaledTime, 0.2f, 1, 0.2f},
        {AnimationUpdate::UnscaledTime, 0, 1, 1},
        {AnimationUpdate::UnscaledTime, 0, 2, 2},
    };
    for (const Case& c : cases) {
        // A new engine for each case, so that state time starts from zero and no time scale
        // carries over. After 60 frames, scaled time at 0.2 gives 0.2 s, while unscaled time at
        // speed 2 gives 2 s even with the time scale at 0.
        Engine engine;
        Animator& animator = heroAnimator(engine);
        animator.updateMode = c.updateMode;
        animator.speed = c.speed;
        engine.time().setTimeScale(c.timeScale);
        runFrames(engine, 60);
        EXPECT_NEAR(animator.stateTime(), c.secondsAfterOneSecond, 1e-4f)
            << "mode " << c.updateMode << " time scale " << c.timeScale << " speed " << c.speed;
    }
}

TEST(Animation, PlaysToItsEndOrLoopsAndRestartsOnPlay) {
    Engine engine;
    Animation& flash = engine.createNode("MuzzleFlash").addComponent<Animation>();
    flash.length = 0.5f;
    EXPECT_FALSE(flash.isPlaying());
    flash.play();
    runFrames(engine, 15);
    EXPECT_TRUE(flash.isPlaying());
    EXPECT_NEAR(flash.normalizedTime(), 0.5f, 1e-4f);
    // Playing again halfway through starts the clip from zero and counts as a second play.
    flash.play();
    EXPECT_EQ(flash.time(), 0);
    EXPECT_EQ(flash.playCount(), 2u);
    // Thirty frames fill the 0.5 s clip; one more makes sure that rounding does not leave it just
    // short. A finished clip keeps its time at exactly its length.
    runFrames(engine, 31);
    EXPECT_FALSE(flash.isPlaying());
    EXPECT_EQ(flash.time(), 0.5f);

    flash.loop = true;
    flash.play();
    // 36 frames are 0.6 s, which wraps once around the 0.5 s clip to 0.1 s.
    runFrames(engine, 36);
    EXPECT_TRUE(flash.isPlaying());
    EXPECT_NEAR(flash.time(), 0.1f, 1e-4f);
}

TEST(Animation, CanStartOnCreation) {
    Engine engine;
    // The clip is built apart from its node because the flag has to be set before it is attached.
    // Attaching moves the pointer away, so the test goes on with the returned reference.
    auto clip = std::make_unique<Animation>();
    clip->playOnCreate = true;
    Component& attached = engine.createNode("Door").attach(std::move(clip));
    EXPECT_TRUE(static_cast<Animation&>(attached).isPlaying());
}

TEST(AnimationComponents, AreRegisteredWithTheirFields) {
    ComponentRegistry registry;
    registerAnimationComponents(registry);
    auto animator = registry.make("Animator");
    auto animation = registry.make("Animation");
    ASSERT_NE(animator, nullptr);
    ASSERT_NE(animation, nullptr);
    // These counts change whenever a field is added to or removed from either component's table.
    EXPECT_EQ(animator->fieldTable().size(), 5u);
    EXPECT_EQ(animation->fieldTable().size(), 5u);
}

}  // namespace
}  // namespace ht
