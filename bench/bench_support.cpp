#include "bench_support.hpp"

#include <execinfo.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include "core/game_components.hpp"
#include "core/root_script.hpp"
#include "enemies/enemy_script.hpp"
#include "frontend/credits_script.hpp"
#include "platform/engine.hpp"
#include "platform/headless/input_script.hpp"
#include "platform/render.hpp"
#include "platform/scene_file.hpp"
#include "player/player_script.hpp"

// --- Allocations, counted at malloc ------------------------------------------------------------
// The executable's own malloc family comes first in symbol lookup, so every library's
// allocations go through it; glibc's implementation does the work. Each allocation of the
// counting thread is also put down to the graphics driver or to us: it is the driver's when,
// walking up the stack from malloc, the driver's code comes before the executable's (so
// SDL, SDL_ttf or the standard library called by our code count as ours).

namespace {
std::atomic<long long> gAllocations{0};
thread_local long long tThreadAllocations = 0;
thread_local long long tDriverAllocations = 0;
// With HT_BENCH_TRAP_ALLOCATIONS set, an allocation of ours that the benchmarking thread
// makes inside an allocation window calls htAllocationInWindow, which stops the program (or,
// with the value "break", only gives a debugger's breakpoint a place to stop), to show where
// it came from.
thread_local bool tTrapping = false;
thread_local bool tInWindow = false;    // ambiguous callers are looked up the stack only here
thread_local bool tClassifying = false;  // the stack walk's own allocations are not walked again
bool gTrapStops = true;

/// Address ranges of loaded code: the executable's and the graphics driver's.
struct CodeRange {
    std::uintptr_t begin, end;
};
constexpr int kMaxRanges = 64;
CodeRange gOwnCode[8];
int gOwnCount = 0;
CodeRange gDriverCode[kMaxRanges];
std::atomic<int> gDriverCount{0};

bool within(const CodeRange* ranges, int count, std::uintptr_t address) {
    for (int i = 0; i < count; ++i)
        if (address >= ranges[i].begin && address < ranges[i].end) return true;
    return false;
}

bool inDriver(std::uintptr_t a) { return within(gDriverCode, gDriverCount.load(std::memory_order_acquire), a); }
bool inOwnCode(std::uintptr_t a) { return within(gOwnCode, gOwnCount, a); }

/// Whether the allocation called from `caller` is the graphics driver's.
bool driversAllocation(void* caller) {
    auto address = reinterpret_cast<std::uintptr_t>(caller);
    if (gDriverCount.load(std::memory_order_relaxed) == 0 || inOwnCode(address)) return false;
    if (inDriver(address)) return true;
    // Called from a library in between (the C++ runtime, say): whoever called it decides.
    if (!tInWindow || tClassifying) return false;
    tClassifying = true;
    void* frames[64];
    int n = backtrace(frames, 64);
    tClassifying = false;
    int i = 0;
    while (i < n && frames[i] != caller) ++i;
    for (; i < n; ++i) {
        auto a = reinterpret_cast<std::uintptr_t>(frames[i]);
        if (inOwnCode(a)) return false;
        if (inDriver(a)) return true;
    }
    return false;
}
}  // namespace

extern "C" __attribute__((noinline)) void htAllocationInWindow() {
    if (gTrapStops) __builtin_trap();
    asm volatile("");
}

namespace {
inline void counted(void* caller) {
    if (tClassifying) return;  // the stack walk's own (its unwinder's tables), not the program's
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    ++tThreadAllocations;
    if (driversAllocation(caller)) ++tDriverAllocations;
    else if (tTrapping) htAllocationInWindow();
}

// backtrace loads its unwinder on first use: done before any window opens.
const bool gUnwinderLoaded = [] {
    void* frame[2];
    return backtrace(frame, 2) > 0;
}();
}  // namespace

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);

void* malloc(std::size_t size) {
    counted(__builtin_return_address(0));
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    counted(__builtin_return_address(0));
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
    counted(__builtin_return_address(0));
    return __libc_realloc(p, size);
}
void free(void* p) { __libc_free(p); }
void* memalign(std::size_t alignment, std::size_t size) {
    counted(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    counted(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    counted(__builtin_return_address(0));
    void* p = __libc_memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void* valloc(std::size_t size) {
    counted(__builtin_return_address(0));
    return __libc_memalign(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), size);
}
void* pvalloc(std::size_t size) {
    counted(__builtin_return_address(0));
    std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return __libc_memalign(page, (size + page - 1) / page * page);
}
}

extern char** environ;

namespace ht::bench {

long long allocationCount() { return gAllocations.load(std::memory_order_relaxed); }
long long threadAllocationCount() { return tThreadAllocations; }
long long threadDriverAllocationCount() { return tDriverAllocations; }

namespace {
bool isDriverLibrary(std::string_view path) {
    // Mesa and what it loads to run shaders: the GL dispatch, the DRI driver, LLVM.
    for (std::string_view part : {"/dri/", "libgallium", "libLLVM", "libglapi", "libGLX", "libEGL", "libGL.so", "libGLdispatch",
                                  "libOpenGL", "libGLESv2", "libgbm", "libdrm"})
        if (path.find(part) != std::string_view::npos) return true;
    return false;
}

int noteCode(dl_phdr_info* info, size_t, void*) {
    std::string_view name = info->dlpi_name ? info->dlpi_name : "";
    bool own = name.empty() && gOwnCount == 0;  // the executable comes first, without a name
    bool driver = !own && isDriverLibrary(name);
    if (!own && !driver) return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_X)) continue;
        CodeRange range{info->dlpi_addr + segment.p_vaddr, info->dlpi_addr + segment.p_vaddr + segment.p_memsz};
        if (own && gOwnCount < 8) gOwnCode[gOwnCount++] = range;
        int count = gDriverCount.load(std::memory_order_relaxed);
        if (driver && count < kMaxRanges) {
            gDriverCode[count] = range;
            gDriverCount.store(count + 1, std::memory_order_release);
        }
    }
    return 0;
}
}  // namespace

void noteGraphicsDriver() {
    gOwnCount = 0;
    gDriverCount.store(0, std::memory_order_release);
    dl_iterate_phdr(noteCode, nullptr);
}

bool graphicsDriverNoted() { return gDriverCount.load(std::memory_order_relaxed) > 0; }

void registerGameOnce() {
    static bool done = false;
    if (!done) {
        registerGameComponents(ComponentRegistry::global());
        done = true;
    }
}

void resetGameState() {
    registerGameOnce();
    RootScript::ResetClassFields();
    CreditsScript::showCredits = false;
}

// --- Frame times -----------------------------------------------------------------------------

double FrameSamples::percentile(double p) const {
    if (micros_.empty()) return 0;
    std::vector<double> sorted = micros_;
    std::sort(sorted.begin(), sorted.end());
    auto rank = static_cast<std::size_t>(p / 100.0 * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(rank, sorted.size() - 1)];
}

void FrameSamples::report(benchmark::State& state, bool milliseconds) const {
    double scale = milliseconds ? 0.001 : 1.0;
    state.counters[milliseconds ? "p50_ms" : "p50_us"] = percentile(50) * scale;
    state.counters[milliseconds ? "p99_ms" : "p99_us"] = percentile(99) * scale;
}

AllocationWindow::AllocationWindow()
    : all_(allocationCount()), thread_(threadAllocationCount()), driver_(threadDriverAllocationCount()) {
    tInWindow = true;
    const char* trap = std::getenv("HT_BENCH_TRAP_ALLOCATIONS");
    tTrapping = trap != nullptr;
    gTrapStops = trap == nullptr || std::string_view(trap) != "break";
}

void AllocationWindow::stopTrapping() const { tTrapping = false; }

void AllocationWindow::report(benchmark::State& state, const char* name, long long units) const {
    // Counted before the counters are set: setting them allocates.
    double thread = static_cast<double>(threadAllocationCount() - thread_);
    double all = static_cast<double>(allocationCount() - all_);
    double driver = static_cast<double>(threadDriverAllocationCount() - driver_);
    tTrapping = false;
    tInWindow = false;
    double n = units > 0 ? static_cast<double>(units) : 1.0;
    state.counters[name] = thread / n;
    if (graphicsDriverNoted()) {
        state.counters[std::string(name) + "_ours"] = (thread - driver) / n;
        state.counters[std::string(name) + "_driver"] = driver / n;
    }
    state.counters[std::string(name) + "_all"] = all / n;
}

// --- The scripted player ----------------------------------------------------------------------

ScriptedPlayer::ScriptedPlayer(Engine& engine) : engine_(engine) {
    // Practice targets of the level, in the order they stand; scenes without them get drags only.
    for (const char* name : {"TargetNear", "TargetBig", "TargetSensor", "TargetBehindPillar", "TargetLeft", "TargetRight"})
        if (SceneNode* n = engine.find(name)) targets_.push_back(n);
}

void ScriptedPlayer::touch(int phase, float x, float y) {
    lastX_ = x, lastY_ = y;
    engine_.input().addTouch({0, static_cast<TouchPhase>(phase), {x, y}});
}

void ScriptedPlayer::tapAt(const SceneNode* target, int phase) {
    const SceneNode* cameraNode = engine_.find("Main Camera");
    const Camera* camera = cameraNode ? cameraNode->getComponent<Camera>() : Camera::main();
    if (!target || !camera) return;
    Vec3 p = camera->worldToScreenPoint(target->position());
    touch(phase, p.x, p.y);
}

void ScriptedPlayer::frame(long frameIndex) {
    engine_.input().clearFrame();
    long round = frameIndex / kRoundFrames;
    int f = static_cast<int>(frameIndex % kRoundFrames);
    float w = static_cast<float>(engine_.screen().width()), h = static_cast<float>(engine_.screen().height());
    // The drag pulls away from the jump: down and left to jump up and to the right.
    float side = round % 2 == 0 ? -1.0f : 1.0f;
    if (f == 10) {
        touch(static_cast<int>(TouchPhase::Began), 0.5f * w, 0.5f * h);
    } else if (f > 10 && f < 60) {
        // The pull swings between a short hop and a long jump, so the arc's dots come and go.
        float t = static_cast<float>(f - 10) / 50.0f;
        float reach = 0.06f + 0.14f * (0.5f - 0.5f * std::cos(t * 12.566f));
        touch(static_cast<int>(TouchPhase::Moved), (0.5f + side * reach) * w, (0.5f - reach * 1.2f) * h);
    } else if (f == 60) {
        touch(static_cast<int>(TouchPhase::Ended), lastX_, lastY_);
    } else if (f >= 150 && f < 150 + 20 * static_cast<int>(targets_.size()) && !targets_.empty()) {
        // A quick tap on each target in turn: the hero shoots it.
        int k = (f - 150) / 20, g = (f - 150) % 20;
        if (g == 0) tapAt(targets_[static_cast<size_t>(k)], static_cast<int>(TouchPhase::Began));
        else if (g == 2) tapAt(targets_[static_cast<size_t>(k)], static_cast<int>(TouchPhase::Ended));
    }
}

void ScriptedPlayer::play() {
    frame(next_++);
    engine_.step(1.0f / 60);
}

void ScriptedPlayer::warmUp() {
    while (next_ < 60 + kRoundFrames) play();
}

// --- The arena fight ------------------------------------------------------------------------------

ArenaFight::ArenaFight(Engine& engine) : engine_(engine) {
    engine.loadSceneFileNow(testScene("arena.json"));
    for (int i = 0; i < 10; ++i) {
        float x = (i % 2 ? 1.0f : -1.0f) * (3.0f + static_cast<float>(i / 2) * 0.8f);
        SceneNode& g = engine.instantiate("Gunman", Vec3(x, 0.75f, 0), Quat::identity());
        g.setName("FightGunman" + std::to_string(i));
        gunmen_.push_back(g.getComponent<EnemyScript>());
    }
    for (const char* name : {"GunmanNear", "GunmanLedge", "GunmanBehindCover"})
        if (SceneNode* n = engine.find(name)) engine.destroyImmediate(*n);
}

void ArenaFight::play() {
    RootScript& root = *RootScript::rootInstance.get();
    PlayerScript& hero = *PlayerScript::playerScriptInstance.get();
    RootScript::health = 3;
    for (EnemyScript* g : gunmen_) g->health = 3;
    if (frame_ % 30 == 0) root.engagedEnemyLeft = root.engagedEnemyRight = nullptr;
    if (frame_ % 20 == 0) {
        const EnemyScript* target = gunmen_[static_cast<size_t>((frame_ / 20) % 10)];
        hero.fireToPos = target->node().position();
        hero.doFire = true;
    }
    engine_.step(1.0f / 60);
    ++frame_;
}

void ArenaFight::warmUp() {
    for (int i = 0; i < 600; ++i) play();
}

int ArenaFight::engaged() const {
    int count = 0;
    for (const EnemyScript* g : gunmen_) count += g->engagedWithPlayer ? 1 : 0;
    return count;
}

// --- A level's recorded solution -------------------------------------------------------------------

SolutionPlayer::SolutionPlayer(Engine& engine, int level) : engine_(engine), level_(level), input_(std::make_unique<InputScript>()) {
    std::string error;
    if (!input_->load(solutionPath(level), error)) std::fprintf(stderr, "%s\n", error.c_str());
    RootScript::ResetClassFields();
    RootScript::useHealthPoints = true;
    engine.random().setSeed(1);  // the seed of a fresh engine, which the recording was made with
    engine.loadSceneNow(level + 1);
}

SolutionPlayer::~SolutionPlayer() = default;

void SolutionPlayer::play() {
    input_->apply(next_++, engine_.screen().width(), engine_.screen().height(), engine_.input());
    engine_.step(1.0f / 60);
    if (RootScript* hub = RootScript::rootInstance.get()) completed_ = completed_ || hub->levelCompleted;
}

bool SolutionPlayer::finished() const {
    return engine_.activeScene().buildIndex() != level_ + 1 || next_ > input_->lastFrame();
}

// --- The game's executable -------------------------------------------------------------------------

bool runHangtime(std::vector<std::string> arguments, long* maxResidentKb) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    arguments.insert(arguments.begin(), {HT_HANGTIME_EXE, "--data-dir", "/tmp/hangtime-bench-data"});
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int status = 0;
    bool ran = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&quiet);
    // The peak is read from the running process: the one that wait4 reports also counts the
    // memory of this process, whose pages the child shared until it started the game.
    long peakKb = 0;
    std::string statusPath = "/proc/" + std::to_string(pid) + "/status";
    while (ran) {
        pid_t done = waitpid(pid, &status, maxResidentKb ? WNOHANG : 0);
        if (done == pid) break;
        if (done < 0) ran = false;
        std::ifstream proc(statusPath);
        for (std::string line; std::getline(proc, line);)
            if (line.rfind("VmHWM:", 0) == 0) peakKb = std::max(peakKb, std::atol(line.c_str() + 6));
        usleep(5000);
    }
    ran = ran && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (maxResidentKb) *maxResidentKb = peakKb;
    return ran;
}

// --- Content -------------------------------------------------------------------------------------

std::string testScene(const char* name) { return std::string(HT_TEST_DIR) + "/scenes/" + name; }

namespace {
void countTree(const SceneNode& n, long& count) {
    count += 1 + n.componentCount();
    for (int i = 0; i < n.childCount(); ++i) countTree(*n.child(i), count);
}
}  // namespace

long sceneWeight(Engine& engine) {
    long count = 0;
    for (int r = 0; r < engine.activeScene().rootCount(); ++r) countTree(*engine.activeScene().root(r), count);
    return count;
}

std::string solutionPath(int level) {
    char name[64];
    std::snprintf(name, sizeof name, "/../content/solutions/level_%02d.txt", level);
    return std::string(HT_TEST_DIR) + name;
}

int heaviestSolvedLevel(Engine& engine) {
    int heaviest = 0;
    long most = -1;
    for (int level = 1; level + 1 < engine.sceneCountInBuild(); ++level) {
        if (!std::ifstream(solutionPath(level))) continue;
        engine.loadSceneNow(level + 1);
        long count = sceneWeight(engine);
        if (count > most) most = count, heaviest = level;
    }
    return heaviest;
}

int heaviestLevel(Engine& engine) {
    int heaviest = 1;
    long most = -1;
    std::vector<std::string> seen;
    for (int i = 1; i < engine.sceneCountInBuild(); ++i) {
        const std::string& path = engine.buildScenePath(i);
        if (std::find(seen.begin(), seen.end(), path) != seen.end()) continue;
        seen.push_back(path);
        engine.loadSceneNow(i);
        long count = sceneWeight(engine);
        if (count > most) most = count, heaviest = i;
    }
    return heaviest;
}

}  // namespace ht::bench

BENCHMARK_MAIN();
