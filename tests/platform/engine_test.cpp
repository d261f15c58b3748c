// The engine's lifecycle, frame order, destruction, handles and scene loading.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/root_script.hpp"
#include "platform/engine.hpp"
#include "platform/physics2d.hpp"
#include "platform/render.hpp"
#include "platform/scene_file.hpp"
#include "support/allocation_count.hpp"
#include "support/game_fixture.hpp"

namespace ht {
namespace {

// Steps an engine frame by frame and checks what each change did: lifecycle calls, world poses,
// handles, copies, scene loads, random numbers and noise. Recorder components append their calls
// to this one shared list, which tests compare with an exact expected sequence, so it has to be
// cleared before the part under test. Nodes are switched, moved or destroyed between steps, and
// the next step shows what the frame makes of it. Tests that need the game's own scenes or
// templates register its component types first. Some tests build a separate engine beside the
// fixture's when they need another configuration.
std::vector<std::string> gCalls;

/// Records every lifecycle call as "name:call".
class Recorder : public Component {
public:
    HT_COMPONENT(Recorder)
    Recorder() = default;
    // The order is fixed before the component joins its node, because the engine may ask for it as
    // soon as the component is added.
    Recorder(std::string l, int o) : label(std::move(l)), order(o) {}
    std::string label = "r";
    int order = 0;
    // Lower values run earlier in a frame: a component at -1000 starts and updates before one at
    // 0, even if it was added later.
    int executionOrder() const override { return order; }
    void onCreate() override { gCalls.push_back(label + ":create"); }
    void onEnable() override { gCalls.push_back(label + ":enable"); }
    void onStart() override { gCalls.push_back(label + ":start"); }
    void update() override { gCalls.push_back(label + ":update"); }
    void lateUpdate() override { gCalls.push_back(label + ":late"); }
    void onDisable() override { gCalls.push_back(label + ":disable"); }
    void onDestroy() override { gCalls.push_back(label + ":destroy"); }
};
const FieldTable& Recorder::fields() {
    static const FieldTable table = {HT_FIELD(Recorder, label)};
    return table;
}

/// Destroys its own node at once when created, as a duplicate singleton does.
class SelfDestroyer : public Component {
public:
    // The destruction happens inside addComponent, so by the time that call returns both the
    // component and its node are gone, and the caller must not use the returned reference.
    HT_COMPONENT(SelfDestroyer)
    void onCreate() override { Engine::current().destroyImmediate(node()); }
    void update() override { ADD_FAILURE() << "a destroyed component ran"; }
};
const FieldTable& SelfDestroyer::fields() {
    static const FieldTable table;
    return table;
}

/// Holds a field of every plain kind, so a copy can be checked kind by kind.
class EveryKind : public Component {
public:
    HT_COMPONENT(EveryKind)
    bool flag = false;
    int count = 0;
    float amount = 0;
    std::string text;
    Vec2 flat;
    Vec3 point;
    Quat turn;
    Rgba tint;
    std::vector<std::string> words;
    std::vector<float> numbers;
    std::vector<Rgba> tints;
};
// A new kind of field needs a member, an entry here, and a value and an expectation in
// CopiesKeepEveryKindOfField; without the last two a copy that loses it would go unnoticed.
const FieldTable& EveryKind::fields() {
    static const FieldTable table = {HT_FIELD(EveryKind, flag),   HT_FIELD(EveryKind, count),
                                     HT_FIELD(EveryKind, amount), HT_FIELD(EveryKind, text),
                                     HT_FIELD(EveryKind, flat),   HT_FIELD(EveryKind, point),
                                     HT_FIELD(EveryKind, turn),   HT_FIELD(EveryKind, tint),
                                     HT_FIELD(EveryKind, words),  HT_FIELD(EveryKind, numbers),
                                     HT_FIELD(EveryKind, tints)};
    return table;
}

// GoogleTest builds a new fixture object for each test, so each starts with a fresh engine. The
// call list is global and outlives the fixture, which is why SetUp has to empty it.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { gCalls.clear(); }
    // Creation and enabling are recorded during this call if the node is active; start waits for
    // the next step.
    Recorder& add(SceneNode& node, const std::string& label, int order = 0) {
        return node.addComponent<Recorder>(label, order);
    }
    Engine engine;
};

// Create and enable run as each component is added, so "late-made" comes first there. Start,
// update and late update run inside the step, sorted by order, so "hub" at -1000 leads in each of
// those phases. A phase finishes for both components before the next one begins.
TEST_F(EngineTest, LifecycleRunsInFrameOrderWithExplicitOrderFirst) {
    SceneNode& a = engine.createNode("A");
    SceneNode& b = engine.createNode("B");
    gCalls.clear();
    add(a, "late-made", 0);
    add(b, "hub", -1000);
    engine.step(1.0f / 60);
    std::vector<std::string> expected = {"late-made:create", "late-made:enable", "hub:create", "hub:enable",
                                         "hub:start",        "late-made:start",  "hub:update", "late-made:update",
                                         "hub:late",         "late-made:late"};
    EXPECT_EQ(gCalls, expected);
}

// The step taken while the parent is off adds nothing to the list. After reactivation there is an
// enable but neither a second create nor a second start, so one-time set-up belongs in those two
// calls and repeated set-up in onEnable.
TEST_F(EngineTest, DeactivationDisablesAndReactivationEnablesWithoutNewCreate) {
    SceneNode& parent = engine.createNode("P");
    SceneNode& child = parent.addChild("C");
    add(child, "c");
    engine.step(1.0f / 60);
    gCalls.clear();
    parent.setActive(false);
    EXPECT_FALSE(child.activeInHierarchy());
    engine.step(1.0f / 60);
    parent.setActive(true);
    engine.step(1.0f / 60);
    std::vector<std::string> expected = {"c:disable", "c:enable", "c:update", "c:late"};
    EXPECT_EQ(gCalls, expected);
}

/// Counts its late steps only: it has no update of its own.
class LateCounter : public Component {
public:
    HT_COMPONENT(LateCounter)
    int lateSteps = 0;
    void lateUpdate() override { ++lateSteps; }
};
const FieldTable& LateCounter::fields() {
    static const FieldTable table;
    return table;
}

/// The labels of the update calls of one frame, in order.
std::vector<std::string> updatesOf(Engine& engine) {
    // Drops whatever was recorded before, including the create and enable calls of components just
    // added, so the result covers this one frame only.
    gCalls.clear();
    engine.step(1.0f / 60);
    std::vector<std::string> updates;
    // The suffix ":update" has 7 characters, so "hub:update" (10) is compared from position 3 and
    // yields "hub". The size check comes first because a shorter call such as "c:late" would make
    // the unsigned subtraction wrap around.
    for (const std::string& call : gCalls)
        if (call.size() > 7 && call.compare(call.size() - 7, 7, ":update") == 0) updates.push_back(call.substr(0, call.size() - 7));
    return updates;
}

// Components sort by order and, where orders are equal, by when they were added. With a=0, b=10,
// c=5, d=-5, e=10 and f=0 the frame runs d, a, f, c, b, e: f follows a and e follows b as the
// later of each pair.
TEST_F(EngineTest, ComponentsMadeLaterJoinInRunOrderAndRemovalKeepsTheRest) {
    SceneNode& n = engine.createNode("N");
    add(n, "a", 0);
    add(n, "b", 10);
    EXPECT_EQ(updatesOf(engine), (std::vector<std::string>{"a", "b"}));
    add(n, "c", 5);
    add(n, "d", -5);
    add(n, "e", 10);
    add(n, "f", 0);
    EXPECT_EQ(updatesOf(engine), (std::vector<std::string>{"d", "a", "f", "c", "b", "e"}));
    // Both pointers are fetched before anything is removed, while index 0 is still a and index 2
    // still c.
    Component* a = n.component(0);
    Component* c = n.component(2);
    engine.destroyImmediate(*a);
    engine.destroy(*c);  // runs no more, goes after this frame
    EXPECT_EQ(updatesOf(engine), (std::vector<std::string>{"d", "f", "b", "e"}));
    // The second frame runs after c has really left the list, which must not disturb the order of
    // those that remain.
    EXPECT_EQ(updatesOf(engine), (std::vector<std::string>{"d", "f", "b", "e"}));
    // Ties with d at -5 and was added later, so it belongs right after d, ahead of f at 0.
    add(n, "g", -5);
    EXPECT_EQ(updatesOf(engine), (std::vector<std::string>{"d", "g", "f", "b", "e"}));
}

// Three steps count, the one while disabled does not, and two more after enabling bring the total
// to 5. The late list must therefore work without relying on the component having an update.
TEST_F(EngineTest, AComponentWithoutAnUpdateStillGetsItsLateStepsWhileEnabled) {
    LateCounter& counter = engine.createNode("N").addComponent<LateCounter>();
    for (int i = 0; i < 3; ++i) engine.step(1.0f / 60);
    EXPECT_EQ(counter.lateSteps, 3);
    counter.setEnabled(false);
    engine.step(1.0f / 60);
    counter.setEnabled(true);
    for (int i = 0; i < 2; ++i) engine.step(1.0f / 60);
    EXPECT_EQ(counter.lateSteps, 5);
}

// Inactive components are passed over quickly in the frame's lists; whatever way one becomes
// active again (its node, an ancestor, a move under another parent, its own switch), it runs
// again that frame in its old place among the others.
TEST_F(EngineTest, AComponentSwitchedOffAndOnAgainRunsAgainInItsPlace) {
    // This node is made first but its component is added last, which shows that the place in the
    // frame comes from when components are added and not from the order of the nodes.
    SceneNode& off = engine.createNode("Off");
    off.setActive(false);
    add(engine.createNode("First"), "first", 0);
    SceneNode& top = engine.createNode("Top");
    SceneNode& middle = top.addChild("Middle");
    Recorder& leaf = add(middle.addChild("Leaf"), "leaf", 0);
    add(engine.createNode("Last"), "last", 0);
    SceneNode& late = off.addChild("Late");
    add(late, "late", 0);  // never started while its parent is off
    const std::vector<std::string> all = {"first", "leaf", "last"}, without = {"first", "last"};
    struct Step {
        const char* what;
        std::function<void()> apply;
        std::vector<std::string> updates;
    };
    // The steps build on each other: each starts from the state the one before it left, so they
    // cannot be reordered or run alone. In the last one the leaf keeps its place before "last"
    // although it now sits under another root, and "late" comes at the end because it was added
    // last.
    const Step steps[] = {
        {"all running", [] {}, all},
        {"top switched off", [&] { top.setActive(false); }, without},
        {"a frame later, still off", [] {}, without},
        {"top back on", [&] { top.setActive(true); }, all},
        {"the leaf's own switch off", [&] { leaf.setEnabled(false); }, without},
        {"and on", [&] { leaf.setEnabled(true); }, all},
        {"middle moved under the inactive node", [&] { middle.setParent(&off); }, without},
        {"that node switched on: its own child starts too", [&] { off.setActive(true); },
         {"first", "leaf", "last", "late"}},
    };
    for (const Step& step : steps) {
        step.apply();
        EXPECT_EQ(updatesOf(engine), step.updates) << step.what;
    }
}

// A node is active only while it and each of its ancestors are switched on. Switching the top back
// on does not help the leaf while the middle is off, and a former parent no longer has a say once
// the middle has moved away.
TEST_F(EngineTest, ActivityFollowsEveryAncestorAsNodesAreSwitchedAndMoved) {
    SceneNode& off = engine.createNode("Off");
    off.setActive(false);
    SceneNode& top = engine.createNode("Top");
    SceneNode& middle = top.addChild("Middle");
    SceneNode& leaf = middle.addChild("Leaf");
    add(leaf, "leaf");
    engine.step(1.0f / 60);
    struct Step {
        const char* what;
        std::function<void()> apply;
        bool leafActive;
    };
    const Step steps[] = {
        {"top switched off", [&] { top.setActive(false); }, false},
        {"middle switched off too", [&] { middle.setActive(false); }, false},
        {"top back on, middle still off", [&] { top.setActive(true); }, false},
        {"middle back on", [&] { middle.setActive(true); }, true},
        {"middle moved under an inactive node", [&] { middle.setParent(&off); }, false},
        {"that node switched on", [&] { off.setActive(true); }, true},
        {"middle moved to the roots", [&] { middle.setParent(nullptr); }, true},
        {"the old parent off again", [&] { off.setActive(false); }, true},
    };
    // No frame is stepped between the change and the checks, so activity has to be right as soon
    // as the call returns.
    for (const Step& step : steps) {
        step.apply();
        EXPECT_EQ(leaf.activeInHierarchy(), step.leafActive) << step.what;
        EXPECT_EQ(leaf.getComponent<Recorder>()->isActiveAndEnabled(), step.leafActive) << step.what;
    }
}

// The collider sits two levels below the node that moves, with a node between them that has no
// component of its own. Overlap queries follow the move without a step in between.
TEST_F(EngineTest, MovingANodeMovesCollidersBelowPlainNodes) {
    SceneNode& top = engine.createNode("Top");
    SceneNode& plain = top.addChild("Plain");
    SceneNode& body = plain.addChild("Body");
    auto& box = body.addComponent<BoxCollider2D>();
    engine.step(1.0f / 60);
    EXPECT_TRUE(box.overlapPoint({0, 0}));
    top.setPosition({5, 0, 0});
    EXPECT_FALSE(box.overlapPoint({0, 0}));
    EXPECT_TRUE(box.overlapPoint({5, 0}));
    body.setParent(&top);  // a listener leaves the plain node, which then moves alone
    // The body no longer hangs below this node, so the box stays at x = 5 while the plain node
    // goes to -5.
    plain.setPosition({-5, 0, 0});
    EXPECT_TRUE(box.overlapPoint({5, 0}));
    // The body has no offset from the top, so the box lands exactly at (0, 3). This shows that the
    // top still notifies it after the change of parent.
    top.setPosition({0, 3, 0});
    EXPECT_TRUE(box.overlapPoint({0, 3}));
}

TEST_F(EngineTest, WorldPosesAlongLongChainsMatchParentByParent) {
    // Chains shorter and longer than the loop's array: the world pose is the parents' applied
    // one at a time from the root, to the last bit, and inverting it gets the point back.
    for (int length : {1, 5, 40}) {
        SceneNode* node = &engine.createNode("Chain");
        Quat rotation = Quat::identity();
        Vec3 point{0.3f, -0.2f, 0.1f};
        std::vector<SceneNode*> chain;
        for (int i = 0; i < length; ++i) {
            if (i > 0) node = &node->addChild("Link");
            node->setLocalPosition({0.5f, 0.1f * static_cast<float>(i % 3), 0});
            // The angles differ from link to link, so that a wrong order of multiplication shows
            // up. Link 3, for example, turns 9 degrees about x and 10 about z.
            node->setLocalRotation(Quat::euler({3.0f * static_cast<float>(i % 4), 0, 7.0f + static_cast<float>(i)}));
            node->setLocalScale({1.0f + 0.01f * static_cast<float>(i % 2), 1, 1});
            // The parent's rotation stands on the left. Exact comparison below works only if the
            // engine multiplies in this same order, since floating-point products change their
            // last bits when regrouped.
            rotation = rotation * node->localRotation();
            chain.push_back(node);
        }
        // Goes from the leaf up to the root, and at each node applies scale, then rotation, then
        // position. Another order within a node would give a different point.
        Vec3 world = point;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            world = (*it)->localPosition() + (*it)->localRotation() * Vec3::scale((*it)->localScale(), world);
        const Quat got = node->rotation();
        EXPECT_EQ(got.x, rotation.x) << length;
        EXPECT_EQ(got.w, rotation.w) << length;
        EXPECT_EQ(node->transformPoint(point).x, world.x) << length;
        // The way back is compared with a tolerance, because rounding adds up over as many as 40
        // links; only the forward direction is held to the last bit.
        const Vec3 back = node->inverseTransformPoint(world);
        EXPECT_NEAR(back.x, point.x, 1e-3f) << length;
        EXPECT_NEAR(back.y, point.y, 1e-3f) << length;
    }
}

TEST_F(EngineTest, AWorldRotationAskedForOnceFollowsEveryLaterChangeAbove) {
    // A node's world rotation is kept once worked out: every change above it must be seen.
    SceneNode& top = engine.createNode("Top");
    SceneNode& middle = top.addChild("Middle");
    SceneNode& leaf = middle.addChild("Leaf");
    SceneNode& other = engine.createNode("Other");
    other.setLocalRotation(Quat::euler({0, 0, 30}));
    leaf.setLocalRotation(Quat::euler({0, 0, 5}));
    // Works the rotation out from the local rotations alone, so a stale kept value in the node
    // cannot hide in the expected result too.
    auto worldOf = [](const SceneNode& n) {
        Quat q = n.localRotation();
        for (const SceneNode* p = n.parent(); p; p = p->parent()) q = p->localRotation() * q;
        return q;
    };
    // The cases are cumulative. The leaf starts at 5 degrees; with the top at 40 it reads 45, and
    // with the middle set to -10 in the world it reads -5. That leaves the middle at -50 locally,
    // so under the other node at 30 it stands at -20 and the leaf at -15. The flag of setParent
    // says whether the world pose is kept (true) or the local one (false).
    struct Case {
        const char* change;
        std::function<void()> apply;
    } cases[] = {
        {"the top turned", [&] { top.setLocalRotation(Quat::euler({0, 0, 40})); }},
        {"the middle turned in the world", [&] { middle.setRotation(Quat::euler({0, 0, -10})); }},
        {"the middle moved under another node", [&] { middle.setParent(&other, false); }},
        {"the middle moved keeping its pose", [&] { middle.setParent(&top, true); }},
        {"the leaf moved to the roots", [&] { leaf.setParent(nullptr, false); }},
        {"the leaf put back under the middle", [&] { leaf.setParent(&middle, false); }},
    };
    for (const Case& c : cases) {
        (void)leaf.rotation();  // worked out and kept before the change
        // The rotation was read just before this, so a change that fails to discard the kept value
        // leaves the old angle in place and the check below catches it.
        c.apply();
        const Quat want = worldOf(leaf), got = leaf.rotation();
        EXPECT_NEAR(Quat::angle(got, want), 0, 1e-3f) << c.change;
        EXPECT_NEAR(leaf.up().x, (want * Vec3::up()).x, 1e-5f) << c.change;
    }
}

// Adding to an inactive node records nothing, not even a create. Both calls then come from within
// setActive, before any further step, so code that switches a node on can count on its components
// being created when the call returns.
TEST_F(EngineTest, ComponentsOfAnInactiveNodeAreCreatedOnFirstActivation) {
    SceneNode& n = engine.createNode("N");
    n.setActive(false);
    add(n, "n");
    engine.step(1.0f / 60);
    EXPECT_TRUE(gCalls.empty());
    n.setActive(true);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"n:create", "n:enable"}));
}

// A deferred destroy has two stages: the node vanishes from name lookup at once, while handles
// keep resolving until the end of the next step. The component's handle empties together with its
// node's.
TEST_F(EngineTest, DeferredDestructionHappensAfterTheLateSteps) {
    SceneNode& n = engine.createNode("N");
    Handle<SceneNode> handle(&n);
    Recorder& r = add(n, "n");
    Handle<Recorder> componentHandle(&r);
    engine.step(1.0f / 60);
    engine.destroy(n);
    EXPECT_TRUE(handle) << "still there until the frame ends";
    EXPECT_EQ(engine.find("N"), nullptr) << "but no longer found";
    engine.step(1.0f / 60);
    EXPECT_FALSE(handle);
    EXPECT_FALSE(componentHandle);
    EXPECT_EQ(handle.get(), nullptr);
}

// Destroying a node takes its children along, and an enabled component is disabled before it is
// destroyed. All of this is finished when the call returns, unlike with the deferred destroy.
TEST_F(EngineTest, DestroyAtOnceEmptiesHandlesImmediately) {
    SceneNode& n = engine.createNode("N");
    SceneNode& child = n.addChild("Child");
    Recorder& r = add(child, "c");
    Handle<Recorder> h(&r);
    Handle<SceneNode> hc(&child);
    engine.step(1.0f / 60);
    gCalls.clear();
    engine.destroyImmediate(n);
    EXPECT_FALSE(h);
    EXPECT_FALSE(hc);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"c:disable", "c:destroy"}));
    engine.step(1.0f / 60);  // nothing of it runs any more
    // The count is still the same two calls, so the step neither ran the component nor destroyed
    // it a second time.
    EXPECT_EQ(gCalls.size(), 2u);
}

TEST_F(EngineTest, AComponentMayDestroyItsNodeWhileBeingCreated) {
    ComponentRegistry::global().add<SelfDestroyer>();
    SceneNode& n = engine.createNode("Dup");
    Handle<SceneNode> h(&n);
    n.addComponent<SelfDestroyer>();
    EXPECT_FALSE(h);
    // A step after the destruction gives a leftover entry in the run lists the chance to call
    // update, which would fail the test.
    engine.step(1.0f / 60);
}

// Both nodes are plain roots made in the same scene and differ only in the keepAcrossLoads call.
// The kept one is found again at the same address, so it is carried over and not rebuilt.
TEST_F(EngineTest, KeptNodesSurviveSceneLoadsAndOthersGo) {
    testing::registerGameOnce();
    engine.loadSceneFileNow(testing::rigPath());
    SceneNode& kept = engine.createNode("Kept");
    SceneNode& gone = engine.createNode("Gone");
    Handle<SceneNode> hk(&kept), hg(&gone);
    engine.keepAcrossLoads(kept);
    engine.loadSceneNow(2);
    EXPECT_TRUE(hk);
    EXPECT_FALSE(hg);
    EXPECT_EQ(engine.find("Kept"), &kept);
}

TEST_F(EngineTest, EverySceneStartsItsRandomNumbersAndLevelTimeAfresh) {
    testing::registerGameOnce();
    Engine seeded(EngineConfig{"", 7});
    // Each call uses up four numbers, so the sequences can only match if the load itself restarts
    // the generator.
    auto firstDraws = [&] {
        std::vector<float> draws;
        for (int i = 0; i < 4; ++i) draws.push_back(seeded.random().value());
        return draws;
    };
    seeded.loadSceneFileNow(testing::rigPath());
    const std::vector<float> fresh = firstDraws();
    for (int i = 0; i < 30; ++i) {
        seeded.step(1.0f / 60);
        seeded.random().value();  // the level's own draws
    }
    seeded.loadSceneFileNow(testing::rigPath());
    EXPECT_EQ(firstDraws(), fresh) << "a level reached after another plays the same as one loaded first";
    EXPECT_EQ(seeded.time().timeSinceLevelLoad(), 0.0);
    // Thirty steps of 1/60 make about 0.5 seconds. The total time runs on across the load, while
    // the time since level load went back to zero.
    EXPECT_GT(seeded.time().time(), 0.4);
}

TEST_F(EngineTest, ClassWideInstanceFieldsEmptyWhenTheirSceneGoes) {
    testing::registerGameOnce();
    // These fields belong to the class and not to an engine, so values left by an earlier test
    // would still be there.
    RootScript::ResetClassFields();
    engine.loadSceneFileNow(testing::rigPath());
    engine.step(1.0f / 60);
    ASSERT_TRUE(RootScript::rootInstance);
    RootScript* first = RootScript::rootInstance.get();
    engine.loadSceneNow(0);  // the world map has no hub
    EXPECT_FALSE(RootScript::rootInstance);
    EXPECT_FALSE(RootScript::thePlayer);
    engine.loadSceneNow(3);
    EXPECT_TRUE(RootScript::rootInstance);
    EXPECT_NE(RootScript::rootInstance.get(), nullptr);
    (void)first;
}

// The pose is given in world space even with a parent: x = 12 under a parent at 10 becomes a local
// 2. A turn of 90 degrees about z points the node's right along world up, hence a y of 1.
TEST_F(EngineTest, TemplatesInstantiateUnderAParentAtAPose) {
    testing::registerGameOnce();
    SceneNode& parent = engine.createNode("Parent");
    parent.setPosition({10, 0, 0});
    SceneNode& copy = engine.instantiate("Bullet", {12, 3, 0}, Quat::euler(0, 0, 90), &parent);
    EXPECT_EQ(copy.parent(), &parent);
    EXPECT_NEAR(copy.position().x, 12, 1e-5f);
    EXPECT_NEAR(copy.localPosition().x, 2, 1e-5f);
    EXPECT_NEAR(copy.right().y, 1, 1e-5f);
    EXPECT_THROW(engine.instantiate("NoSuchTemplate"), ContentError);
}

/// Counts the calls of its step for copies made ahead.
class AheadCounter : public Component {
public:
    HT_COMPONENT(AheadCounter)
    int prepared = 0;
    void prepareAhead() override { ++prepared; }
    void onCreate() override { gCalls.push_back("ahead:create"); }
};
const FieldTable& AheadCounter::fields() {
    // The counter is left out of the table, so a count of 1 on a copy means that the copy itself
    // was prepared, not that a value came over from the original.
    static const FieldTable table = {};
    return table;
}

TEST_F(EngineTest, ACopyBuiltAheadEntersAsOneBuiltNowWould) {
    testing::registerGameOnce();
    // The callback edits the tree while it is still outside any scene, and the change must survive
    // until placement.
    Engine::ReadyTree ahead = engine.buildAhead("Block", [](SceneNode& block) { block.setName("Ahead"); });
    ASSERT_TRUE(ahead);
    EXPECT_EQ(ahead.tree->scene(), nullptr) << "not in the scene until placed";
    EXPECT_EQ(engine.activeScene().find("Ahead"), nullptr);
    // Made after the copy was built but before it is placed. If the serial were given at building
    // time, the copy would have the lower number and the comparison below would fail.
    SceneNode& builtBetween = engine.instantiate("Block");
    SceneNode& parent = engine.createNode("Parent");
    parent.setPosition({10, 0, 0});
    // Ownership of the tree passes to the engine here; the pose and parent are given only now and
    // follow the same rules as for a template instantiated directly.
    SceneNode& placed = engine.instantiate(std::move(ahead), {12, 3, 0}, Quat::euler(0, 0, 90), &parent);
    EXPECT_EQ(placed.name(), "Ahead");
    EXPECT_EQ(placed.parent(), &parent);
    EXPECT_NEAR(placed.localPosition().x, 2, 1e-5f);
    EXPECT_NEAR(placed.right().y, 1, 1e-5f);
    // Ties between colliders break by construction: the copy counts as built when placed.
    EXPECT_GT(placed.getComponent<BoxCollider2D>()->creationSerial(), builtBetween.getComponent<BoxCollider2D>()->creationSerial());
    EXPECT_TRUE(placed.getComponent<BoxCollider2D>()->isActiveAndEnabled());
}

// Room for copies built ahead is kept until they arrive: however much joins the run lists
// after they were built (the rest of a level's start), placing them allocates nothing.
TEST_F(EngineTest, CopiesBuiltAheadArriveWithoutAllocatingWhateverJoinedSinceTheyWereBuilt) {
    testing::registerGameOnce();
    std::vector<Engine::ReadyTree> ahead;
    for (int i = 0; i < 3; ++i) ahead.push_back(engine.buildAhead("Block"));
    engine.step(1.0f / 60);
    // Components join one a frame until the lists could no longer take a copy without
    // growing, or for long enough to show that they always keep that room.
    for (int i = 0; i < 3000 && engine.runListRoom() > 1; ++i) {
        engine.createNode("Joined").addComponent<LateCounter>();
        engine.step(1.0f / 60);
    }
    for (Engine::ReadyTree& copy : ahead) {
        // Counting covers the placing and the first step after it, as the component may enter
        // lists in either. It has to stop before the expectations, whose own allocations would
        // otherwise be counted.
        testing::startCountingAllocations();
        SceneNode& placed = engine.instantiate(std::move(copy), {0, 0, 0}, Quat::identity());
        engine.step(1.0f / 60);
        const long allocations = testing::stopCountingAllocations();
        EXPECT_EQ(allocations, 0);
        EXPECT_TRUE(placed.getComponent<BoxCollider2D>()->isActiveAndEnabled());
    }
    ahead.clear();
    engine.buildAhead("Block");  // dropped unplaced: its room is given back, nothing is left owed
}

TEST_F(EngineTest, ACopyOfALiveNodeMadeAheadIsPreparedAndCreatedOnlyWhenPlaced) {
    ComponentRegistry::global().add<AheadCounter>();
    SceneNode& original = engine.createNode("Original");
    original.addComponent<AheadCounter>();
    // Drops the original's create call, so that the list shows only what the copy does.
    gCalls.clear();
    Engine::ReadyTree ahead = engine.copyAhead(original);
    AheadCounter* copied = ahead.tree->getComponent<AheadCounter>();
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->prepared, 1);
    EXPECT_TRUE(gCalls.empty()) << "nothing of the copy runs before it is placed";
    SceneNode& placed = engine.instantiate(std::move(ahead));
    // The same object goes into the scene that was built ahead; placing does not make another
    // copy, so pointers into the tree taken earlier stay good.
    EXPECT_EQ(placed.getComponent<AheadCounter>(), copied);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"ahead:create"}));
}

TEST_F(EngineTest, CopiesKeepEveryValueExactly) {
    // A value no file may hold, such as a NaN a component computed, is copied as it stands.
    SceneNode& original = engine.createNode("Lamp");
    Light& light = original.addComponent<Light>();
    light.intensity = std::nanf("");
    light.range = std::numeric_limits<float>::infinity();
    light.color = {0.1f, 0.2f, 0.3f, 0.4f};
    SceneNode& copy = engine.instantiate(original, nullptr);
    Light* copied = copy.getComponent<Light>();
    ASSERT_TRUE(copied);
    // A NaN is unequal even to itself, so it needs isnan, while infinity compares equal and can be
    // checked directly.
    EXPECT_TRUE(std::isnan(copied->intensity));
    EXPECT_EQ(copied->range, light.range);
    EXPECT_EQ(copied->color.b, 0.3f);
    EXPECT_THROW(engine.instantiate("../scenes/world_map"), ContentError) << "template names stay in their folder";
}

TEST_F(EngineTest, CopiesKeepEveryKindOfField) {
    ComponentRegistry::global().add<EveryKind>();
    SceneNode& original = engine.createNode("Box");
    EveryKind& values = original.addComponent<EveryKind>();
    // Each value differs from the member's default, so a field that is skipped in copying cannot
    // pass by chance. The comparisons are exact, as a copy involves no rounding.
    values.flag = true;
    values.count = 7;
    values.amount = 2.5f;
    values.text = "crate";
    values.flat = {1, 2};
    values.point = {3, 4, 5};
    values.turn = Quat::euler(0, 90, 0);
    values.tint = {0.5f, 0.25f, 0.125f, 1};
    values.words = {"a", "b"};
    values.numbers = {1.5f, 2.5f};
    values.tints = {{1, 0, 0, 1}, {0, 1, 0, 0.5f}};
    EveryKind* copied = engine.instantiate(original, nullptr).getComponent<EveryKind>();
    ASSERT_TRUE(copied);
    EXPECT_TRUE(copied->flag);
    EXPECT_EQ(copied->count, 7);
    EXPECT_EQ(copied->amount, 2.5f);
    EXPECT_EQ(copied->text, "crate");
    EXPECT_EQ(copied->flat.y, 2);
    EXPECT_EQ(copied->point.z, 5);
    EXPECT_EQ(copied->turn.y, values.turn.y);
    EXPECT_EQ(copied->tint.b, 0.125f);
    EXPECT_EQ(copied->words, values.words);
    EXPECT_EQ(copied->numbers, values.numbers);
    ASSERT_EQ(copied->tints.size(), 2u);
    EXPECT_EQ(copied->tints[1].a, 0.5f);
}

TEST_F(EngineTest, BackgroundLoadHoldsAtNineTenthsUntilActivationIsAllowed) {
    testing::registerGameOnce();
    engine.loadSceneFileNow(testing::rigPath());
    std::shared_ptr<AsyncLoad> load = engine.loadSceneAsync(5);
    // Set before the first step; otherwise the load could activate the new scene as soon as it was
    // ready.
    load->allowSceneActivation = false;
    float last = 0;
    for (int i = 0; i < 30; ++i) {
        engine.step(1.0f / 60);
        EXPECT_GE(load->progress(), last);
        last = load->progress();
    }
    EXPECT_FLOAT_EQ(load->progress(), 0.9f);
    EXPECT_FALSE(load->isDone());
    // The old scene stays active for as long as the load is held, however many frames pass.
    EXPECT_EQ(engine.activeScene().buildIndex(), 1);
    load->allowSceneActivation = true;
    // A single step after permission is enough to swap the scene, and only then does progress go
    // from 0.9 to 1.
    engine.step(1.0f / 60);
    EXPECT_TRUE(load->isDone());
    EXPECT_EQ(load->progress(), 1);
    EXPECT_EQ(engine.activeScene().buildIndex(), 5);
}

TEST_F(EngineTest, ALowerPriorityLoadTakesLonger) {
    testing::registerGameOnce();
    // Activation is held back so that measuring one load does not swap the scene under the next.
    // The limit of 100 frames ends the loop if a load never gets to nine tenths.
    auto framesToNineTenths = [&](LoadPriority p) {
        engine.setBackgroundLoadingPriority(p);
        auto load = engine.loadSceneAsync(3);
        load->allowSceneActivation = false;
        int frames = 0;
        while (load->progress() < 0.9f && frames < 100) {
            engine.step(1.0f / 60);
            ++frames;
        }
        return frames;
    };
    // The compiler may evaluate the two calls in either order, which does no harm because each
    // sets its own priority before it loads.
    EXPECT_GT(framesToNineTenths(LoadPriority::Low), framesToNineTenths(LoadPriority::High));
}

// The failure is known as soon as the load is requested, without a step, and the pending error
// names the offending file.
TEST_F(EngineTest, ABadSceneInTheBackgroundIsReportedAndNeverActivates) {
    EngineConfig config;
    config.contentDir = std::string(HT_TEST_DIR) + "/content_bad";
    Engine bad(config);
    auto load = bad.loadSceneAsync(1);
    EXPECT_TRUE(load->failed());
    EXPECT_NE(bad.pendingContentError().find("broken.json"), std::string::npos) << bad.pendingContentError();
}

// The pair 9 and 13 is asked both ways round because the answer must not depend on the order of
// the layers; 8 and 9 shows that layer 9 is not simply cut off from everything.
TEST_F(EngineTest, ProjectSettingsSayWhichLayerPairsNotifyTriggers) {
    EXPECT_FALSE(engine.physics2d().layersCollide(13, 9));
    EXPECT_FALSE(engine.physics2d().layersCollide(9, 13));
    EXPECT_TRUE(engine.physics2d().layersCollide(8, 9));
}

TEST(RandomTest, RangesIncludeBothEndsAndRepeatForASeed) {
    // The two generators must draw in lockstep: a draw from one without the same draw from the
    // other would shift the sequences and break each later comparison.
    Random a(7), b(7);
    bool sawMin = false, sawMax = false;
    for (int i = 0; i < 2000; ++i) {
        // The upper bound is included for whole numbers too, so this gives 0, 1, 2 or 3. Code
        // picking an index from a list of n has to pass n - 1.
        int v = a.range(0, 3);
        EXPECT_EQ(v, b.range(0, 3));
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 3);
        sawMin = sawMin || v == 0;
        sawMax = sawMax || v == 3;
        float f = a.range(-1.0f, 1.0f);
        EXPECT_EQ(f, b.range(-1.0f, 1.0f));
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_TRUE(sawMin && sawMax);
}

// Walks x from 0.3 to 2.29 in steps of 0.01, crossing the whole numbers 1 and 2 where neighbouring
// cells of the noise meet and a seam would show as a jump.
TEST(NoiseTest, IsSmoothAndInRange) {
    float prev = perlinNoise(0.3f, 1.7f);
    for (int i = 1; i < 200; ++i) {
        float v = perlinNoise(0.3f + i * 0.01f, 1.7f);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 1);
        EXPECT_LT(std::fabs(v - prev), 0.05f);
        prev = v;
    }
    // Rules out a constant function, which would pass the range and smoothness checks.
    EXPECT_NE(perlinNoise(0.5f, 0.5f), perlinNoise(3.5f, 7.5f));
}

}  // namespace
}  // namespace ht

namespace ht {
namespace {

// The first root moves itself to the kept nodes while the scene's roots are being woken, so the
// camera slides from index 1 to index 0. A loop that simply went on to index 1 would pass it over
// and leave the scene without a main camera.
TEST(EngineLoad, ARootKeptAcrossLoadsWhileItsSceneLoadsLetsTheNextRootWakeUp) {
    testing::registerGameOnce();
    RootScript::ResetClassFields();
    std::string path = ::testing::TempDir() + "kept_first.json";
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the engine reads it.
    std::ofstream(path) << R"({"format": 1, "nodes": [{"template": "MusicHandler"},
        {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]}]})";
    Engine engine;
    engine.loadSceneFileNow(path);
    ASSERT_EQ(engine.persistentScene().rootCount(), 1) << "the music moved to the kept nodes";
    // Has to be an assertion that stops the test, because the next line dereferences the main
    // camera.
    ASSERT_NE(Camera::main(), nullptr) << "the camera after it was still enabled";
    EXPECT_EQ(&Camera::main()->node(), engine.find("Main Camera"));
}

}  // namespace
}  // namespace ht
