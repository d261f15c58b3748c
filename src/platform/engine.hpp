#pragma once
// The engine: owns the scenes, the services and the frame loop.
//
// Frame order: time -> input (filled by the backend before step) -> trigger notifications
// -> first-frame calls -> the synchronised store's load notification -> per-frame steps (by execution order, then creation order)
// -> animation -> late steps -> deferred destruction -> scene changes. Drawing follows,
// done by the backend.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/localisation.hpp"
#include "platform/math.hpp"
#include "platform/scene.hpp"
#include "platform/scene_node.hpp"
#include "platform/services.hpp"

namespace ht {

class Physics2D;
class Physics3D;
class AudioMixer;
class AudioClips;
class SceneFiles;
class Preferences;
class CloudStore;
class Achievements;
class BestRuns;
class Collider2D;
class Collider3D;

enum class LoadPriority { Low, BelowNormal, Normal, High };

/// A background load of a scene: progress rises to 0.9 and holds there until activation
/// is allowed; the scene then replaces the current one at the end of that frame.
class AsyncLoad {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowSceneActivation = true;
    int buildIndex() const { return buildIndex_; }
    /// Set when the scene could not be built; the load then never progresses.
    bool failed() const { return failed_; }

private:
    friend class Engine;
    int buildIndex_ = -1;
    bool failed_ = false;
    float progress_ = 0;
    bool done_ = false;
};

/// Raised for content that cannot be used: names the file, node path, field and expectation.
class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct EngineConfig {
    std::string contentDir;  // empty: the installed game's content folder, else the source tree's
    std::uint64_t seed = 1;
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The engine the game runs in (the most recently constructed live one).
    static Engine& current();
    static bool exists();

    // --- Services --------------------------------------------------------------------
    Time& time() { return time_; }
    Input& input() { return input_; }
    Log& log() { return log_; }
    Random& random() { return random_; }
    /// Random numbers for looks a setting can switch off (blood): drawn apart from random(), so
    /// whether they show never changes how a level plays.
    Random& effectsRandom() { return effectsRandom_; }
    Screen& screen() { return screen_; }
    Application& application() { return application_; }
    RenderSettings& renderSettings() { return renderSettings_; }
    Localisation& localisation() { return localisation_; }
    Physics2D& physics2d() { return *physics2d_; }
    Physics3D& physics3d() { return *physics3d_; }
    Preferences& preferences() { return *preferences_; }
    CloudStore& cloudStore() { return *cloudStore_; }
    Achievements& achievements() { return *achievements_; }
    BestRuns& bestRuns() { return *bestRuns_; }
    /// Replaces the store of best runs (the default one lives in memory).
    void setBestRuns(std::unique_ptr<BestRuns> runs);
    /// Replaces the storage services (the default ones live in memory).
    void setStorage(std::unique_ptr<Preferences> prefs, std::unique_ptr<CloudStore> cloud,
                    std::unique_ptr<Achievements> achievements);
    AudioClips& clips() { return *clips_; }
    const std::string& contentDir() const { return contentDir_; }
    SceneFiles& sceneFiles() { return *sceneFiles_; }

    // --- Frame loop ------------------------------------------------------------------------
    /// Runs one frame of unscaledSeconds. The backend fills input() before.
    void step(float unscaledSeconds);
    /// Focus and suspension notifications, delivered to components at the next frame start.
    void notifyFocus(bool focused);
    void notifySuspend(bool suspended);

    // --- Scenes ------------------------------------------------------------------------------
    /// Build list read from content/build.json.
    int sceneCountInBuild() const { return static_cast<int>(buildList_.size()); }
    const std::string& buildScenePath(int index) const { return buildList_.at(static_cast<size_t>(index)); }
    /// The running scene (an empty one before the first load).
    Scene& activeScene() { return *activeScene_; }
    /// Holds the nodes kept across scene loads.
    Scene& persistentScene() { return *persistentScene_; }
    /// Loads a scene now, replacing the active one. Throws ContentError and keeps the
    /// old scene when the file is bad. Used at start-up and by tests.
    void loadSceneNow(int buildIndex);
    void loadSceneFileNow(const std::string& path);
    /// Requests a load by build index; it happens at the end of the current frame.
    void loadScene(int buildIndex);
    /// Requests the active scene to be loaded again from its file, at the end of the frame.
    void reloadActiveScene();
    /// Starts a background load; the handle lives until the load completes or another starts.
    std::shared_ptr<AsyncLoad> loadSceneAsync(int buildIndex);
    AsyncLoad* currentAsyncLoad() { return asyncLoad_.get(); }
    void setBackgroundLoadingPriority(LoadPriority p) { loadPriority_ = p; }
    LoadPriority backgroundLoadingPriority() const { return loadPriority_; }
    /// A content error met while the game ran (a bad scene met by a load requested during
    /// a frame); the executable reports it and ends.
    const std::string& pendingContentError() const { return pendingContentError_; }

    /// Node by path in the active scene, then among the kept nodes.
    SceneNode* find(std::string_view path) const;

    // --- Objects ---------------------------------------------------------------------------
    /// Copies the template named resourceName into the active scene, under parent or as a root.
    SceneNode& instantiate(std::string_view resourceName, SceneNode* parent = nullptr);
    SceneNode& instantiate(std::string_view resourceName, Vec3 position, Quat rotation,
                           SceneNode* parent = nullptr);
    /// Copies a live node and its subtree (transforms, layers, tags, components and their field
    /// values) under parent, or as a root of the original's scene. References are copied as
    /// they are, so a copy points at the same targets as the original.
    SceneNode& instantiate(const SceneNode& original, SceneNode* parent);
    /// A copy of a template built ahead of its use, not yet in any scene.
    struct ReadyTree {
        std::unique_ptr<SceneNode> tree;
        std::vector<Collider2D*> colliders2d;  // in order of construction
        std::vector<Collider3D*> colliders3d;
        explicit operator bool() const { return tree != nullptr; }

        ReadyTree() = default;
        ReadyTree(ReadyTree&& other) noexcept;
        ReadyTree& operator=(ReadyTree&& other) noexcept;
        /// A copy dropped unplaced gives back the room kept for it in the run lists.
        ~ReadyTree();

    private:
        friend class Engine;
        Engine* engine_ = nullptr;
        size_t room_ = 0;  // list entries kept for it: its components and what its start makes
    };
    /// Builds a copy of the template now (when a scene starts): prepare runs on it first
    /// (setting what its user will set), then every component's prepareAhead. Also makes room
    /// in the run lists for its components, so that its arrival allocates nothing.
    ReadyTree buildAhead(std::string_view resourceName, const std::function<void(SceneNode&)>& prepare = {});
    /// A copy of a live node and its subtree made ahead, as instantiate(original, parent) would
    /// make it now; prepareAhead runs on it.
    ReadyTree copyAhead(const SceneNode& original);
    /// Places a copy built ahead under parent, or as a root of the active scene, exactly as a
    /// fresh copy would enter (its colliders numbered as if built now).
    SceneNode& instantiate(ReadyTree ready, SceneNode* parent = nullptr);
    SceneNode& instantiate(ReadyTree ready, Vec3 position, Quat rotation, SceneNode* parent = nullptr);
    /// The fewest entries any run list can take before it must grow (allocate).
    size_t runListRoom() const;
    /// Runs prepareAhead of every component of a tree: one built ahead, or one waiting inactive
    /// in the scene for its start.
    void prepareAhead(SceneNode& tree);
    /// A new empty root node in the active scene.
    SceneNode& createNode(std::string name);
    /// Destroys at the end of the frame (after the late steps).
    void destroy(Object& object);
    /// Destroys now; handles test empty at once.
    void destroyImmediate(Object& object);
    /// The node (a root) survives scene loads.
    void keepAcrossLoads(SceneNode& node);

    /// The named audio mixer resource (loaded from content/audio/<name>.mixer.json once).
    AudioMixer& mixer(const std::string& name);
    bool hasMixer(const std::string& name);
    /// Moves the snapshot's mixer to it over seconds (unscaled); an empty reference does nothing.
    void transitionTo(const ResourceRef& snapshot, float seconds);

    /// Runs fn when the active scene is unloaded (class-wide fields of game classes).
    void onSceneUnloaded(std::function<void()> fn) { unloadHooks_.push_back(std::move(fn)); }

    // --- Internal, for nodes and the scene loader ---------------------------------------------
    void registerComponent(Component& c);
    void unregisterComponent(Component& c);
    /// Calls onCreate/onEnable for the components of a tree that became live and active.
    void awaken(SceneNode& root);
    void componentBecameActive(Component& c);
    void componentBecameInactive(Component& c);

private:
    /// The engine's lists of components, each in run order (execution order, then creation):
    /// every component (focus and suspend), those not yet started, those with an update, an
    /// animation step or a late update, and those registered since the last frame began.
    /// Removal empties a component's slots at once; the lists close up after the frame.
    enum List : int { kAll, kUnstarted, kUpdating, kAnimating, kLateUpdating, kPending, kListCount };
    struct ComponentList {
        std::vector<Component*> items;
        /// Beside each item: 0 once it was found inactive, until it becomes active again. The
        /// frame's loops skip those without reaching into the component, so the many inactive
        /// ones a level keeps (pools, copies built ahead) cost a byte each to pass over.
        std::vector<std::uint8_t> mayRun;
        bool holes = false;
    };
    /// The component has just become active: the frame's lists reach it again.
    void markMayRun(Component& c);
    /// fn(component, slot) for each active component of the list, in its order (an index
    /// loop: fn may add components, which join next frame, or remove them).
    template <class Fn>
    void forEachActive(List list, Fn fn);
    /// The first item at or after from that may run (the list's size when none).
    static size_t nextMayRun(const ComponentList& l, size_t from);
    void addToList(List list, Component& c);
    void removeFromList(List list, Component& c);
    void closeUp(List list);
    /// Merges the pending components into the run lists in one pass each.
    void mergePendingComponents();
    void mergeInto(List list, const std::vector<Component*>& sortedPending);
    static bool runsBefore(const Component* a, const Component* b);
    void runDestructions();
    void destroyNow(Object& object);
    void retireTree(SceneNode& node);
    /// Ends a component's life: disable, destroy, unregister; its memory goes after the frame.
    void retireComponent(Component& c);
    void finishSceneChanges();
    void advanceAsyncLoad();
    void replaceActiveScene(std::unique_ptr<Scene> scene);
    void readBuildList();
    /// The tree of a copy built ahead, its colliders numbered as if built now.
    static std::unique_ptr<SceneNode> renumbered(ReadyTree ready);
    ReadyTree readyAhead(std::unique_ptr<SceneNode> tree, const std::function<void(SceneNode&)>& prepare);
    /// A built tree entering the active scene (or parent's) at a world pose, or as it is.
    SceneNode& placeTree(std::unique_ptr<SceneNode> tree, Vec3 position, Quat rotation, SceneNode* parent);
    SceneNode& adoptTree(std::unique_ptr<SceneNode> tree, SceneNode* parent);

    std::string contentDir_;
    Time time_;
    Input input_;
    Log log_;
    Random random_;
    Random effectsRandom_;
    std::uint64_t seed_;  // every scene starts its random numbers from here
    Screen screen_;
    Application application_;
    RenderSettings renderSettings_;
    Localisation localisation_;
    std::unique_ptr<Physics2D> physics2d_;
    std::unique_ptr<Physics3D> physics3d_;
    std::unique_ptr<Preferences> preferences_;
    std::unique_ptr<CloudStore> cloudStore_;
    std::unique_ptr<Achievements> achievements_;
    std::unique_ptr<BestRuns> bestRuns_;
    std::unique_ptr<SceneFiles> sceneFiles_;
    std::unique_ptr<AudioClips> clips_;
    std::vector<std::unique_ptr<AudioMixer>> mixers_;

    std::vector<std::string> buildList_;
    std::unique_ptr<Scene> activeScene_;
    std::unique_ptr<Scene> persistentScene_;
    std::shared_ptr<AsyncLoad> asyncLoad_;
    std::unique_ptr<Scene> asyncScene_;  // built in the background, not yet live
    LoadPriority loadPriority_ = LoadPriority::Normal;
    int pendingLoadIndex_ = -1;
    std::string pendingLoadPath_;  // a scene file to load (a reload of a scene outside the build)
    std::string pendingContentError_;
    std::vector<std::function<void()>> unloadHooks_;

    ComponentList lists_[kListCount];
    std::vector<Object*> toDestroy_;
    // Destroyed objects, freed at the end of the next frame (or with the engine), never while
    // one of them may still be running: a component may destroy itself at once.
    std::vector<std::unique_ptr<Object>> graveyard_;
    /// List entries the copies built ahead and not yet placed will take when they arrive: every
    /// run list keeps at least this much room beyond its size, whatever joins it meanwhile.
    size_t roomAhead_ = 0;
    void keepRoomAhead();
    std::uint64_t nextSerial_ = 1;
    bool hasFocusEvent_ = false, focusEvent_ = true;
    bool hasSuspendEvent_ = false, suspendEvent_ = false;
    bool inFrame_ = false;
};

}  // namespace ht
