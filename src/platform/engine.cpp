/*
 * Runs the game one frame at a time and owns what a frame touches: scenes, services, component
 * lists and objects waiting to be freed. A component registers into a pending list, is merged into
 * the sorted run lists at the start of the next step, and is then called through those lists until
 * it is retired. Removal only empties list slots, and destroyed objects move to the graveyard, so
 * loops and calls in progress keep valid indices and memory until the frame's end. Scene loads
 * requested during a frame are kept as an index or path and carried out after the deferred
 * destructions. Trees can also be built ahead of use, with room reserved in the lists for their
 * arrival.
 */
#include "platform/engine.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/audio.hpp"
#include "platform/content_location.hpp"
#include "platform/fields.hpp"
#include "platform/physics2d.hpp"
#include "platform/physics3d.hpp"
#include "platform/scene_file.hpp"
#include "platform/storage.hpp"

namespace ht {

namespace {
// Each constructor overwrites this; a destructor clears it only while it still points at that same
// engine, so the end of an older engine does not unset a newer one.
Engine* gCurrent = nullptr;
/// Mixed into the seed for the stream of looks, so it never repeats the level's own draws.
constexpr std::uint64_t kEffectsSeed = 0x9e3779b97f4a7c15ull;
}  // namespace

// Members are initialised in the order the class declares them, not the order written here.
// contentDir_ is declared first, which is what lets clips_ build its path from it; keep it ahead
// of clips_ in the class.
Engine::Engine(EngineConfig config)
    : contentDir_(config.contentDir.empty() ? defaultContentDir() : config.contentDir),
      random_(config.seed),
      effectsRandom_(config.seed ^ kEffectsSeed),
      seed_(config.seed),
      physics2d_(std::make_unique<Physics2D>()),
      physics3d_(std::make_unique<Physics3D>()),
      preferences_(std::make_unique<MemoryPreferences>()),
      cloudStore_(std::make_unique<MemoryCloudStore>()),
      achievements_(std::make_unique<MemoryAchievements>()),
      bestRuns_(std::make_unique<MemoryBestRuns>()),
      sceneFiles_(std::make_unique<SceneFiles>(*this)),
      clips_(std::make_unique<AudioClips>(contentDir_ + "/audio")) {
    // Set only in the body, so the constructors of the services above ran before current() could
    // return this engine.
    gCurrent = this;
    // Build index -1 marks a scene that is not in the build list, so reloadActiveScene does not
    // look for it there.
    activeScene_ = std::make_unique<Scene>(*this, "Empty", -1);
    activeScene_->setLive();
    persistentScene_ = std::make_unique<Scene>(*this, "KeptAcrossLoads", -1);
    persistentScene_->setLive();
    // The first 1024 entries of each list then join without allocating during a frame.
    for (ComponentList& list : lists_) {
        list.items.reserve(1024);
        list.mayRun.reserve(1024);
    }
    toDestroy_.reserve(64);
    readBuildList();
    localisation_.loadTables(contentDir_, log_);
    localisation_.attachPreferences(preferences_.get());
}

Engine::~Engine() {
    // Scenes go first, while the services their components may touch still exist.
    if (activeScene_)
        for (int i = activeScene_->rootCount() - 1; i >= 0; --i) retireTree(*activeScene_->root(i));
    if (persistentScene_)
        for (int i = persistentScene_->rootCount() - 1; i >= 0; --i) retireTree(*persistentScene_->root(i));
    // Both scenes have been retired by now, so every onDestroy ran while the nodes of both still
    // existed. The graveyard is emptied here as well, because the member services are destroyed
    // only after this body ends.
    activeScene_.reset();
    persistentScene_.reset();
    asyncScene_.reset();
    graveyard_.clear();
    if (gCurrent == this) gCurrent = nullptr;
}

// Dereferences without a check: the caller must know that an engine is alive, or ask exists()
// first.
Engine& Engine::current() { return *gCurrent; }
bool Engine::exists() { return gCurrent != nullptr; }

// A null argument keeps the service in place. Localisation is handed a raw pointer to the
// preferences, so it is attached again right after the old store may have been freed.
void Engine::setStorage(std::unique_ptr<Preferences> prefs, std::unique_ptr<CloudStore> cloud,
                        std::unique_ptr<Achievements> achievements) {
    if (prefs) preferences_ = std::move(prefs);
    localisation_.attachPreferences(preferences_.get());
    if (cloud) cloudStore_ = std::move(cloud);
    if (achievements) achievements_ = std::move(achievements);
}

void Engine::setBestRuns(std::unique_ptr<BestRuns> runs) {
    if (runs) bestRuns_ = std::move(runs);
}

// Project settings are applied first, so if they throw the build list is not read and stays empty.
// sceneCountInBuild() is then 0 and every load by index is refused.
void Engine::readBuildList() {
    try {
        sceneFiles_->applyProjectSettings(contentDir_ + "/project.json", *physics2d_);
        buildList_ = sceneFiles_->readBuildList(contentDir_ + "/build.json");
    } catch (const ContentError& e) {
        // The executable reports it before running anything; tests may not need a build.
        pendingContentError_ = e.what();
    }
}

// --- Frame loop ------------------------------------------------------------------------------

void Engine::notifyFocus(bool focused) {
    // Only the latest value is kept: losing and regaining focus between two frames delivers a
    // single call, with true.
    hasFocusEvent_ = true;
    focusEvent_ = focused;
}

void Engine::notifySuspend(bool suspended) {
    hasSuspendEvent_ = true;
    suspendEvent_ = suspended;
}

void Engine::step(float unscaledSeconds) {
    inFrame_ = true;
    time_.beginFrame(unscaledSeconds);
    // Done before anything runs, so components registered during the last frame, or between
    // frames, take part in the whole of this one.
    mergePendingComponents();

    if (hasFocusEvent_ || hasSuspendEvent_) {
        // The flags are taken and cleared before the callbacks, so a notification raised from
        // inside one stays set for the next frame instead of being wiped.
        bool focus = hasFocusEvent_, suspend = hasSuspendEvent_;
        hasFocusEvent_ = hasSuspendEvent_ = false;
        if (focus) application_.focused_ = focusEvent_;
        if (suspend) application_.suspended_ = suspendEvent_;
        std::vector<Component*>& all = lists_[kAll].items;
        for (size_t i = 0; i < all.size(); ++i) {
            Component* c = all[i];
            if (!c || !c->isActiveAndEnabled()) continue;  // rare: no need to pass over quickly
            // The focus call may destroy the component, which empties its slot. The slot is
            // therefore compared again before the suspend call.
            if (focus) c->onApplicationFocus(focusEvent_);
            if (suspend && all[i] == c) c->onApplicationSuspend(suspendEvent_);
        }
    }

    // Runs before the first-frame calls, so trigger notifications come ahead of the onStart of
    // components that joined this frame.
    physics2d_->step(time_.deltaTime());

    // Index loops throughout: a step may register components (they join next frame) or
    // remove them (their slots empty at once).
    forEachActive(kUnstarted, [this](Component& c, size_t) {
        // Taken off the list and marked before the call, so onStart runs once even if it destroys
        // the component or switches it off and on. Inactive components stay on the list and start
        // in the frame that first finds them active.
        removeFromList(kUnstarted, c);
        c.started_ = true;
        c.onStart();
    });
    // The store's load result, on the main thread, once the scene's first-frame calls are done.
    cloudStore_->deliverQueuedLoadNotification();
    // A component whose step is the empty default leaves that step's list after running it once.
    auto runStep = [this](List list, Component::Steps step, void (Component::*call)()) {
        forEachActive(list, [&](Component& c, size_t slot) {
            // True for a component activated after the start pass had gone by its slot, for
            // example by another component's update. It waits for onStart in the next frame, so no
            // step ever runs before it.
            if (!c.started_) return;
            (c.*call)();
            // The step bit is read after the call, since it is the call that can clear it. The
            // slot is compared because the call may also have removed the component.
            if (!(c.steps_ & step) && lists_[list].items[slot] == &c) removeFromList(list, c);
        });
    };
    runStep(kUpdating, Component::kUpdates, &Component::update);
    runStep(kAnimating, Component::kAnimates, &Component::animationStep);
    // Uses unscaled time, so mixer transitions take the same real time however the game's clock is
    // scaled.
    for (auto& m : mixers_) m->advance(time_.unscaledDeltaTime());
    runStep(kLateUpdating, Component::kLateUpdates, &Component::lateUpdate);
    // The order matters from here on. Destructions finish before a scene can be replaced, lists
    // close up once no loop is walking them, and the graveyard is freed last, when no component
    // call of this frame is still running.
    runDestructions();
    advanceAsyncLoad();
    finishSceneChanges();
    // Stops short of kPending, which is closed up by the next merge.
    for (int list = kAll; list < kPending; ++list) closeUp(static_cast<List>(list));
    graveyard_.clear();
    inFrame_ = false;
}

// --- Component lists ------------------------------------------------------------------------

void Engine::addToList(List list, Component& c) {
    // The component remembers its index in each list, so removal needs no search. The mayRun byte
    // starts at 1 even for an inactive component; the first pass over it sets it to 0.
    ComponentList& l = lists_[list];
    c.slots_[list] = static_cast<std::uint32_t>(l.items.size());
    l.items.push_back(&c);
    l.mayRun.push_back(1);
}

template <class Fn>
void Engine::forEachActive(List list, Fn fn) {
    // The size is read again on each turn and slots are never shifted during the loop, so fn may
    // remove this component or others. A removed item keeps its mayRun byte, hence the null check.
    ComponentList& l = lists_[list];
    for (size_t i = nextMayRun(l, 0); i < l.items.size(); i = nextMayRun(l, i + 1)) {
        Component* c = l.items[i];
        if (!c) continue;
        if (!c->isActiveAndEnabled()) {
            l.mayRun[i] = 0;  // until it becomes active again
            continue;
        }
        fn(*c, i);
    }
}

// Searches for a byte equal to 1, so mayRun may hold no other value for an entry that can run.
// With bytes 0, 0, 1 a search from 0 gives 2, and a search from 3 gives 3, the size, which ends
// the loop.
size_t Engine::nextMayRun(const ComponentList& l, size_t from) {
    const size_t n = l.items.size();
    if (from >= n) return n;
    // Most of a level's components wait inactive: their bytes are passed over many at a time.
    const void* next = std::memchr(l.mayRun.data() + from, 1, n - from);
    return next ? static_cast<size_t>(static_cast<const std::uint8_t*>(next) - l.mayRun.data()) : n;
}

// Covers the pending list too. Without this a component once found inactive would be passed over
// for good, even after its node was switched on.
void Engine::markMayRun(Component& c) {
    for (int list = kAll; list < kListCount; ++list)
        if (c.slots_[list] != Component::kNoSlot) lists_[list].mayRun[c.slots_[list]] = 1;
}

// Leaves a hole rather than erasing, so the slots stored in the other components and the index of
// a running loop stay right. Removing a component that is not on the list does nothing.
void Engine::removeFromList(List list, Component& c) {
    std::uint32_t slot = c.slots_[list];
    if (slot == Component::kNoSlot) return;
    lists_[list].items[slot] = nullptr;
    lists_[list].holes = true;
    c.slots_[list] = Component::kNoSlot;
}

// Moves the survivors down in order and rewrites their stored slots: A, hole, B becomes A at 0 and
// B at 1. Each mayRun byte moves with its item, so inactive components stay skipped. It must not
// run while a loop is walking the same list.
void Engine::closeUp(List list) {
    ComponentList& l = lists_[list];
    if (!l.holes) return;
    size_t kept = 0;
    for (size_t i = 0; i < l.items.size(); ++i)
        if (Component* c = l.items[i]) {
            c->slots_[list] = static_cast<std::uint32_t>(kept);
            l.mayRun[kept] = l.mayRun[i];
            l.items[kept++] = c;
        }
    l.items.resize(kept);
    l.mayRun.resize(kept);
    l.holes = false;
}

// A lower execution order runs first, and the serial decides ties. Order -5 with serial 9 runs
// before order 0 with serial 7. Serials are unique, so std::sort gives one fixed result although
// it is not stable.
bool Engine::runsBefore(const Component* a, const Component* b) {
    int oa = a->executionOrder(), ob = b->executionOrder();
    return oa != ob ? oa < ob : a->serial_ < b->serial_;
}

void Engine::mergePendingComponents() {
    // Components may have been unregistered before ever joining. Their empty slots must go first,
    // since the sort dereferences each entry.
    closeUp(kPending);
    std::vector<Component*>& pending = lists_[kPending].items;
    if (pending.empty()) return;
    std::sort(pending.begin(), pending.end(), runsBefore);  // no two compare equal
    // The pending slots are dropped before the list is cleared. A stale one would make a later
    // removal empty the slot of another component.
    for (Component* c : pending) c->slots_[kPending] = Component::kNoSlot;
    for (List list : {kAll, kUnstarted, kUpdating, kAnimating, kLateUpdating}) mergeInto(list, pending);
    pending.clear();
    lists_[kPending].mayRun.clear();
    // What joined may have used room kept for copies still to come: it is made again now, in a
    // frame where something new arrived anyway, not in the frame a copy arrives.
    keepRoomAhead();
}

void Engine::mergeInto(List list, const std::vector<Component*>& sortedPending) {
    auto wanted = [list](const Component* c) {
        switch (list) {
        case kUnstarted: return !c->started_;
        case kUpdating: return (c->steps_ & Component::kUpdates) != 0;
        case kAnimating: return (c->steps_ & Component::kAnimates) != 0;
        case kLateUpdating: return (c->steps_ & Component::kLateUpdates) != 0;
        default: return true;
        }
    };
    // The comparisons below dereference the items, so holes have to be gone first.
    closeUp(list);
    std::vector<Component*>& items = lists_[list].items;
    // Both sequences are sorted, so comparing the last item with the first arrival settles it for
    // all of them, even when this list does not want that first arrival.
    if (items.empty() || runsBefore(items.back(), sortedPending.front())) {
        for (Component* c : sortedPending)  // the usual case: all of them run after the rest
            if (wanted(c)) addToList(list, *c);
        return;
    }
    // Merged in place from the back, in the room the list has (no scratch list to outgrow).
    size_t arriving = 0;
    for (const Component* c : sortedPending)
        if (wanted(c)) ++arriving;
    // Three cursors run backwards: i over the old items, j over the arrivals, out over the free
    // end. With orders 0 and 5 in the list and 2 arriving, out starts at 3: the 5 moves to slot 2,
    // the 2 goes into slot 1, and the 0 stays put. Once j reaches 0 the remaining items are
    // already in place.
    size_t i = items.size(), j = sortedPending.size(), out = items.size() + arriving;
    items.resize(out);
    while (j > 0) {
        Component* c = sortedPending[j - 1];
        if (!wanted(c)) {
            --j;
        } else if (i > 0 && runsBefore(c, items[i - 1])) {
            items[--out] = items[--i];
        } else {
            items[--out] = c;
            --j;
        }
    }
    // Any item may have shifted, so each stored slot is rewritten. The mayRun bytes were not moved
    // along with the items, so they are all set back to 1.
    for (size_t k = 0; k < items.size(); ++k) items[k]->slots_[list] = static_cast<std::uint32_t>(k);
    lists_[list].mayRun.assign(items.size(), 1);  // looked at again once, as they come
}

// --- Component lifecycle ----------------------------------------------------------------------

void Engine::registerComponent(Component& c) {
    // Registering twice is harmless to the order: the second call keeps the first serial. A
    // component registered again after being unregistered gets a new serial and runs after its
    // equals.
    if (c.registered_) return;
    c.registered_ = true;
    c.serial_ = nextSerial_++;
    addToList(kPending, c);
}

// Goes through the pending list as well, so a component can leave before its first frame.
void Engine::unregisterComponent(Component& c) {
    if (!c.registered_) return;
    c.registered_ = false;
    for (int list = kAll; list < kListCount; ++list) removeFromList(static_cast<List>(list), c);
}

// created_ and live_ are set before the calls they stand for, so activation that re-enters from
// inside onCreate or onEnable does not repeat them. onCreate runs once in a component's life;
// onEnable and onDisable alternate, with live_ keeping them paired.
void Engine::componentBecameActive(Component& c) {
    if (c.destroyRequested()) return;
    markMayRun(c);
    if (!c.created_) {
        c.created_ = true;
        c.onCreate();
        // onCreate may have destroyed the component or switched its node off; it must not be
        // enabled then.
        if (c.destroyRequested() || !c.node_->activeInHierarchy()) return;
    }
    if (c.enabled_ && !c.live_) {
        c.live_ = true;
        c.onEnable();
    }
}

void Engine::componentBecameInactive(Component& c) {
    if (!c.live_) return;
    c.live_ = false;
    c.onDisable();
}

// A node's own components come before its children's, so a parent is created first. Inactive
// branches are left alone, their onCreate waiting until they are activated.
void Engine::awaken(SceneNode& node) {
    if (node.destroyRequested() || !node.activeInHierarchy()) return;
    // Index loops: a component's onCreate may add components to its own node, or children.
    for (size_t i = 0; i < node.components_.size(); ++i) componentBecameActive(*node.components_[i]);
    for (size_t i = 0; i < node.children_.size(); ++i) awaken(*node.children_[i]);
}

// --- Destruction ---------------------------------------------------------------------------------

void Engine::destroy(Object& object) {
    if (object.destroyRequested()) return;
    object.markDestroyRequested();
    toDestroy_.push_back(&object);
}

void Engine::destroyImmediate(Object& object) {
    // Taken out of the queue so that no pointer is left there to an object whose memory may be
    // freed before the queue is next run.
    auto it = std::find(toDestroy_.begin(), toDestroy_.end(), &object);
    if (it != toDestroy_.end()) toDestroy_.erase(it);
    if (!object.lifeToken()) return;  // already gone
    destroyNow(object);
}

void Engine::runDestructions() {
    while (!toDestroy_.empty()) {
        // Callbacks may call destroy and so append to toDestroy_. Swapping it out keeps this
        // loop's batch fixed, and the outer loop goes on until nothing new was asked for. A batch
        // may name both a node and its child: the child dies with the node and is skipped by its
        // life token.
        std::vector<Object*> batch;
        batch.swap(toDestroy_);
        for (Object* o : batch)
            if (o->lifeToken()) destroyNow(*o);
    }
}

// The component is still registered and its life token still valid while its callbacks run.
// onDestroy is called only if onCreate was, so one that never became active ends silently.
void Engine::retireComponent(Component& c) {
    c.markDestroyRequested();
    if (c.live_) {
        c.live_ = false;
        c.onDisable();
    }
    if (c.created_) c.onDestroy();
    unregisterComponent(c);
    c.endLife();
}

// Ends the lives but frees nothing and detaches nothing: ownership stays with the parent or scene
// until the caller moves it.
void Engine::retireTree(SceneNode& node) {
    // Depth first: children's components go before their parents'.
    for (auto& child : node.children_) retireTree(*child);
    for (auto& c : node.components_)
        if (c->lifeToken()) retireComponent(*c);
    node.markDestroyRequested();
    node.endLife();
}

void Engine::destroyNow(Object& object) {
    object.markDestroyRequested();
    if (auto* c = dynamic_cast<Component*>(&object)) {
        retireComponent(*c);
        SceneNode* node = c->node_;
        auto& list = node->components_;
        auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == c; });
        if (it != list.end()) {
            // The node counts the listeners among its components, so the count goes down as this
            // one leaves.
            if (c->listensToTransform()) node->addTransformListeners(-1);
            // Ownership moves before the erase. The component may be the very one whose method is
            // running, so it must outlive this call.
            graveyard_.push_back(std::move(*it));
            list.erase(it);
        }
        return;
    }
    auto* node = dynamic_cast<SceneNode*>(&object);
    if (!node) return;
    retireTree(*node);
    // The physics worlds drop the retired colliders while their memory still exists.
    physics2d_->forgetDestroyed();
    physics3d_->forgetDestroyed();
    std::unique_ptr<SceneNode> owned;
    // A tree that is in no scene and has no parent is retired here but remains with whoever owns
    // it.
    if (node->parent_) owned = node->parent_->releaseChild(node);
    else if (node->scene_) owned = node->scene_->releaseRoot(node);
    if (owned) graveyard_.push_back(std::move(owned));
}

// Does nothing for a node that has a parent or is already kept. A root changes owner from its
// scene to the persistent one, so replacing the active scene no longer retires it.
void Engine::keepAcrossLoads(SceneNode& node) {
    if (node.parent_ || node.scene_ == persistentScene_.get()) return;
    std::unique_ptr<SceneNode> owned = node.scene_ ? node.scene_->releaseRoot(&node) : nullptr;
    if (!owned) return;
    persistentScene_->roots_.push_back(std::move(owned));
    node.attachTo(persistentScene_.get());
}

// --- Objects --------------------------------------------------------------------------------------

SceneNode& Engine::createNode(std::string name) { return activeScene_->createRoot(std::move(name)); }

namespace {
size_t countNodes(const SceneNode& node) {
    size_t n = 1;
    for (int i = 0; i < node.childCount(); ++i) n += countNodes(*node.child(i));
    return n;
}
size_t countComponents(const SceneNode& node) {
    size_t n = static_cast<size_t>(node.componentCount());
    for (int i = 0; i < node.childCount(); ++i) n += countComponents(*node.child(i));
    return n;
}
}  // namespace

void Engine::prepareAhead(SceneNode& tree) {
    for (int i = 0; i < tree.componentCount(); ++i) tree.component(i)->prepareAhead();
    for (int i = 0; i < tree.childCount(); ++i) prepareAhead(*tree.child(i));
}

Engine::ReadyTree Engine::buildAhead(std::string_view resourceName, const std::function<void(SceneNode&)>& prepare) {
    return readyAhead(sceneFiles_->buildTemplate(std::string(resourceName)), prepare);
}

Engine::ReadyTree Engine::readyAhead(std::unique_ptr<SceneNode> tree, const std::function<void(SceneNode&)>& prepare) {
    // The collider pointers are gathered before prepare runs, so prepare must leave the tree's
    // colliders in place. They are sorted because the search follows the tree, which need not be
    // the order of construction that renumbering has to repeat.
    ReadyTree ready;
    ready.tree = std::move(tree);
    ready.tree->getComponentsInChildren<Collider2D>(ready.colliders2d);
    ready.tree->getComponentsInChildren<Collider3D>(ready.colliders3d);
    std::sort(ready.colliders2d.begin(), ready.colliders2d.end(),
              [](const Collider2D* a, const Collider2D* b) { return a->creationSerial() < b->creationSerial(); });
    std::sort(ready.colliders3d.begin(), ready.colliders3d.end(),
              [](const Collider3D* a, const Collider3D* b) { return a->creationSerial() < b->creationSerial(); });
    if (prepare) prepare(*ready.tree);
    prepareAhead(*ready.tree);
    // Room in the run lists for the copy's components and for what its start makes beside it
    // (markers, health dots, followers' targets), with some to spare. The room is kept until
    // the copy arrives, however many other components join the lists before it.
    const size_t components = countComponents(*ready.tree);
    constexpr size_t kMadeAtStart = 32;
    ready.engine_ = this;
    ready.room_ = components + kMadeAtStart;
    // The claims add up: two waiting copies of 10 components each hold 42 entries apiece, so every
    // list keeps 84 free.
    roomAhead_ += ready.room_;
    keepRoomAhead();
    // Room to retire as many objects in one frame as the copy holds (a start may drop parts).
    graveyard_.reserve(std::max(graveyard_.capacity(), graveyard_.size()) + components + countNodes(*ready.tree));
    return ready;
}

Engine::ReadyTree::ReadyTree(ReadyTree&& other) noexcept
    : tree(std::move(other.tree)),
      colliders2d(std::move(other.colliders2d)),
      colliders3d(std::move(other.colliders3d)),
      engine_(other.engine_),
      room_(other.room_) {
    // The claim on the room moves with the tree. Clearing it here stops the emptied object from
    // giving the same room back a second time.
    other.engine_ = nullptr;
    other.room_ = 0;
}

Engine::ReadyTree& Engine::ReadyTree::operator=(ReadyTree&& other) noexcept {
    if (this == &other) return *this;
    // The copy being overwritten gives up its own claim first. The minimum keeps the unsigned
    // total from wrapping below zero.
    if (engine_) engine_->roomAhead_ -= std::min(engine_->roomAhead_, room_);
    tree = std::move(other.tree);
    colliders2d = std::move(other.colliders2d);
    colliders3d = std::move(other.colliders3d);
    engine_ = other.engine_;
    room_ = other.room_;
    other.engine_ = nullptr;
    other.room_ = 0;
    return *this;
}

Engine::ReadyTree::~ReadyTree() {
    // Also runs when a copy is placed, since instantiate consumes it by value. The claim ends but
    // the lists keep their capacity, which the arriving components then use. The engine must
    // outlive its ready copies, as this writes through engine_.
    if (engine_) engine_->roomAhead_ -= std::min(engine_->roomAhead_, room_);
}

size_t Engine::runListRoom() const {
    size_t room = SIZE_MAX;
    for (const ComponentList& list : lists_) {
        room = std::min(room, list.items.capacity() - list.items.size());
        room = std::min(room, list.mayRun.capacity() - list.mayRun.size());
    }
    return room;
}

// With 1000 items and 42 entries claimed, a capacity of 1024 falls short of 1042 and is raised.
// mayRun follows the capacity of items, so neither vector allocates before the other.
void Engine::keepRoomAhead() {
    for (ComponentList& list : lists_) {
        const size_t wanted = list.items.size() + roomAhead_;
        if (list.items.capacity() < wanted) list.items.reserve(wanted);
        if (list.mayRun.capacity() < list.items.capacity()) list.mayRun.reserve(list.items.capacity());
    }
}

std::unique_ptr<SceneNode> Engine::renumbered(ReadyTree ready) {
    // Ties between colliders break by construction: numbered as if built now.
    for (Collider2D* c : ready.colliders2d) c->renumber();
    for (Collider3D* c : ready.colliders3d) c->renumber();
    return std::move(ready.tree);
}

SceneNode& Engine::instantiate(ReadyTree ready, SceneNode* parent) { return adoptTree(renumbered(std::move(ready)), parent); }

SceneNode& Engine::instantiate(ReadyTree ready, Vec3 position, Quat rotation, SceneNode* parent) {
    return placeTree(renumbered(std::move(ready)), position, rotation, parent);
}

SceneNode& Engine::instantiate(std::string_view resourceName, SceneNode* parent) {
    return adoptTree(sceneFiles_->buildTemplate(std::string(resourceName)), parent);
}

SceneNode& Engine::instantiate(std::string_view resourceName, Vec3 position, Quat rotation, SceneNode* parent) {
    return placeTree(sceneFiles_->buildTemplate(std::string(resourceName)), position, rotation, parent);
}

SceneNode& Engine::placeTree(std::unique_ptr<SceneNode> tree, Vec3 position, Quat rotation, SceneNode* parent) {
    // Place before adopting, so onCreate sees the final pose.
    tree->localPosition_ = parent ? parent->inverseTransformPoint(position) : position;
    // Chosen so that the parent's rotation times the local one gives the rotation asked for. The
    // fields are written directly, so the cached world rotation has to be dropped by hand.
    tree->localRotation_ = parent ? parent->rotation().inverse() * rotation : rotation;
    tree->forgetWorldRotation();
    return adoptTree(std::move(tree), parent);
}

SceneNode& Engine::adoptTree(std::unique_ptr<SceneNode> tree, SceneNode* parent) {
    // Under a kept parent the tree joins the persistent scene and survives loads with it; without
    // a parent it becomes a root of the active scene.
    Scene& scene = parent && parent->scene() ? *parent->scene() : *activeScene_;
    return scene.adopt(std::move(tree), parent);
}

namespace {

template <class T>
void copyValue(const FieldInfo& f, void* src, void* dst) {
    *static_cast<T*>(f.address(dst)) = *static_cast<const T*>(f.address(src));
}

// Both components must be of the same type, since one field table gives the addresses in each. The
// const_cast serves only because address() takes a plain pointer; the source is just read.
void copyFields(const Component& from, Component& to) {
    void* src = const_cast<Component*>(&from);
    for (const FieldInfo& f : from.fieldTable()) {
        void* dst = &to;
        switch (f.kind) {
            case FieldKind::NodeRef:
                *static_cast<Handle<SceneNode>*>(f.address(dst)) = *static_cast<Handle<SceneNode>*>(f.address(src));
                break;
            case FieldKind::ComponentRef:
                // The type a component reference points to is known only to its field entry, so
                // the copy goes through the entry's own read and assign functions.
                f.assignRef(f.address(dst), f.readRef(f.address(src)));
                break;
            case FieldKind::SnapshotRef:
                *static_cast<ResourceRef*>(f.address(dst)) = *static_cast<ResourceRef*>(f.address(src));
                break;
            // Plain values are copied as they are: a round trip through their text would
            // lose what a file may not hold (a NaN a component computed, an exact rotation).
            case FieldKind::Bool: copyValue<bool>(f, src, dst); break;
            case FieldKind::Int: copyValue<int>(f, src, dst); break;
            case FieldKind::Float: copyValue<float>(f, src, dst); break;
            case FieldKind::String: copyValue<std::string>(f, src, dst); break;
            case FieldKind::Vec2: copyValue<Vec2>(f, src, dst); break;
            case FieldKind::Vec3: copyValue<Vec3>(f, src, dst); break;
            case FieldKind::Quat: copyValue<Quat>(f, src, dst); break;
            case FieldKind::Rgba: copyValue<Rgba>(f, src, dst); break;
            case FieldKind::StringList: copyValue<std::vector<std::string>>(f, src, dst); break;
            case FieldKind::FloatList: copyValue<std::vector<float>>(f, src, dst); break;
            case FieldKind::RgbaList: copyValue<std::vector<Rgba>>(f, src, dst); break;
            case FieldKind::Vec2List: copyValue<std::vector<Vec2>>(f, src, dst); break;
            case FieldKind::Vec3List: copyValue<std::vector<Vec3>>(f, src, dst); break;
        }
    }
}

// Builds a detached tree, leaving out components and children already marked for destruction. Only
// fields listed in the field table are carried over; other state starts as the registry makes it.
std::unique_ptr<SceneNode> copyTree(const SceneNode& original) {
    auto copy = std::make_unique<SceneNode>(original.name());
    copy->setLocalPosition(original.localPosition());
    copy->setLocalRotation(original.localRotation());
    copy->setLocalScale(original.localScale());
    copy->setLayer(original.layer());
    copy->setTag(original.tag());
    copy->setActive(original.activeSelf());
    for (int i = 0; i < original.componentCount(); ++i) {
        const Component* c = original.component(i);
        if (c->destroyRequested()) continue;
        std::unique_ptr<Component> made = ComponentRegistry::global().make(c->typeName());
        // Copying fails as a whole rather than dropping a component; the part built so far is
        // freed as the exception leaves.
        if (!made) throw ContentError(original.path() + ": component " + c->typeName() + " cannot be copied");
        Component& attached = copy->attach(std::move(made));
        copyFields(*c, attached);
        attached.setEnabled(c->enabled());
    }
    for (int i = 0; i < original.childCount(); ++i)
        if (!original.child(i)->destroyRequested()) copy->addChild(copyTree(*original.child(i)));
    return copy;
}

}  // namespace

SceneNode& Engine::instantiate(const SceneNode& original, SceneNode* parent) {
    // The copy is complete before it is attached, so a node can be copied under itself without the
    // copy being copied again.
    std::unique_ptr<SceneNode> tree = copyTree(original);
    // Parent's scene first, then the original's, then the active one: a parentless copy of a kept
    // node is itself kept.
    Scene* scene = parent && parent->scene() ? parent->scene() : original.scene();
    return (scene ? *scene : *activeScene_).adopt(std::move(tree), parent);
}

// Placed later without a parent, this copy enters the active scene, even if the original lives
// among the kept nodes.
Engine::ReadyTree Engine::copyAhead(const SceneNode& original) { return readyAhead(copyTree(original), {}); }

void Engine::transitionTo(const ResourceRef& snapshot, float seconds) {
    if (snapshot.empty() || !hasMixer(snapshot.owner)) return;
    mixer(snapshot.owner).transitionTo(snapshot.name, seconds);
}

SceneNode* Engine::find(std::string_view path) const {
    // When both scenes have a node at the path, the active scene's one wins.
    if (SceneNode* n = activeScene_->find(path)) return n;
    return persistentScene_->find(path);
}

AudioMixer& Engine::mixer(const std::string& name) {
    for (auto& m : mixers_)
        if (m->name() == name) return *m;
    // Held by pointer, so references handed out earlier stay valid when the vector grows.
    mixers_.push_back(sceneFiles_->loadMixer(name));
    return *mixers_.back();
}

bool Engine::hasMixer(const std::string& name) {
    for (auto& m : mixers_)
        if (m->name() == name) return true;
    return sceneFiles_->mixerExists(name);
}

// --- Scenes ------------------------------------------------------------------------------------------

void Engine::replaceActiveScene(std::unique_ptr<Scene> scene) {
    for (int i = activeScene_->rootCount() - 1; i >= 0; --i) retireTree(*activeScene_->root(i));
    physics2d_->forgetDestroyed();
    physics3d_->forgetDestroyed();
    // Runs after the old components' onDestroy and before any new onCreate, so class-wide fields
    // can be reset between the two. Hooks are never removed and run at every replacement,
    // including that of the initial empty scene.
    for (auto& hook : unloadHooks_) hook();
    // The old nodes are freed after the frame (or with the engine), never here: a component
    // of the old scene may be on the call stack.
    auto old = std::move(activeScene_);
    while (old->rootCount() > 0) graveyard_.push_back(old->releaseRoot(old->root(old->rootCount() - 1)));
    // The new scene is made active before its components are awakened, so find and createNode
    // called from onCreate already work on it.
    activeScene_ = std::move(scene);
    // Each scene starts from the run's seed, so a level plays the same from a recorded input
    // however it was reached (from the map, after other levels, or after a restart).
    random_.setSeed(seed_);
    effectsRandom_.setSeed(seed_ ^ kEffectsSeed);
    time_.levelLoaded();
    sceneFiles_->applySceneSettings(*activeScene_);
    activeScene_->setLive();
    // The roots as loaded: a component's onCreate may move its root to the kept nodes (the
    // music), which must not make the root after it miss its creation.
    std::vector<SceneNode*> roots;
    roots.reserve(static_cast<size_t>(activeScene_->rootCount()));
    for (int i = 0; i < activeScene_->rootCount(); ++i) roots.push_back(activeScene_->root(i));
    for (SceneNode* root : roots)
        if (root->activeInHierarchy()) awaken(*root);
}

void Engine::loadSceneNow(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= sceneCountInBuild())
        throw ContentError("content/build.json: no scene with build index " + std::to_string(buildIndex) +
                           " (the build has " + std::to_string(sceneCountInBuild()) + ")");
    // The scene is built in full before the old one is touched, so a ContentError from a bad file
    // leaves the running scene as it was.
    replaceActiveScene(sceneFiles_->buildScene(contentDir_ + "/" + buildScenePath(buildIndex), buildIndex));
}

void Engine::loadSceneFileNow(const std::string& path) { replaceActiveScene(sceneFiles_->buildScene(path, -1)); }

void Engine::loadScene(int buildIndex) {
    // The last request in a frame wins: this one also cancels a pending reload by path.
    pendingLoadIndex_ = buildIndex;
    pendingLoadPath_.clear();
}

void Engine::reloadActiveScene() {
    int index = activeScene_->buildIndex();
    // The index alone is not enough, because a scene loaded from a file by path can carry one. The
    // source path must also match the build list's entry.
    bool inBuild = index >= 0 && index < sceneCountInBuild() &&
                   activeScene_->sourcePath == contentDir_ + "/" + buildScenePath(index);
    if (inBuild) {
        loadScene(index);
    } else {
        pendingLoadIndex_ = -1;
        pendingLoadPath_ = activeScene_->sourcePath;
    }
}

std::shared_ptr<AsyncLoad> Engine::loadSceneAsync(int buildIndex) {
    // The new handle replaces any earlier one, which then stops progressing. The scene is built
    // here and now, within this call; only the reported progress is spread over frames.
    asyncLoad_ = std::make_shared<AsyncLoad>();
    asyncLoad_->buildIndex_ = buildIndex;
    asyncScene_.reset();
    try {
        if (buildIndex < 0 || buildIndex >= sceneCountInBuild())
            throw ContentError("content/build.json: no scene with build index " + std::to_string(buildIndex));
        asyncScene_ = sceneFiles_->buildScene(contentDir_ + "/" + buildScenePath(buildIndex), buildIndex);
    } catch (const ContentError& e) {
        asyncLoad_->failed_ = true;
        pendingContentError_ = e.what();
    }
    return asyncLoad_;
}

void Engine::advanceAsyncLoad() {
    if (!asyncLoad_ || asyncLoad_->done_ || asyncLoad_->failed_) return;
    // Deterministic stand-in for streaming: a few frames, fewer at a higher priority.
    static const float kProgressPerFrame[] = {0.1f, 0.15f, 0.3f, 0.45f};
    // One table entry per LoadPriority, in its order. At Normal the progress reaches 0.9 in three
    // frames, at High in two. The cap at 0.9 leaves the last step to finishSceneChanges.
    float step = kProgressPerFrame[static_cast<int>(loadPriority_)];
    asyncLoad_->progress_ = std::min(0.9f, asyncLoad_->progress_ + step);
}

void Engine::finishSceneChanges() {
    // A load requested directly goes first; the background scene then waits for a later frame.
    if (asyncLoad_ && !asyncLoad_->done_ && asyncScene_ && asyncLoad_->allowSceneActivation &&
        asyncLoad_->progress_ >= 0.9f && pendingLoadIndex_ < 0 && pendingLoadPath_.empty()) {
        // Marked done before the switch, so components awakened in the new scene already see the
        // load as complete.
        asyncLoad_->progress_ = 1;
        asyncLoad_->done_ = true;
        replaceActiveScene(std::move(asyncScene_));
        return;
    }
    if (pendingLoadIndex_ >= 0 || !pendingLoadPath_.empty()) {
        // Taken and cleared before loading, because an onCreate in the new scene may request
        // another load. Cleared afterwards, that request would be lost; this way it is met at the
        // end of the next frame.
        int index = pendingLoadIndex_;
        std::string path = std::move(pendingLoadPath_);
        pendingLoadIndex_ = -1;
        pendingLoadPath_.clear();
        try {
            if (index >= 0) loadSceneNow(index);
            else replaceActiveScene(sceneFiles_->buildScene(path, activeScene_->buildIndex()));
        } catch (const ContentError& e) {
            pendingContentError_ = e.what();
        }
    }
}

}  // namespace ht
