#include "platform/sdl/browser.hpp"

#include <SDL.h>

#include <cstring>
#include <utility>

#include "platform/engine.hpp"
#include "platform/file_storage.hpp"
#include "platform/localisation.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// Copies the data folder (a memory file system at run time) to IndexedDB. A save while a
// copy is running is copied once that one ends, so the last save always reaches the disk.
EM_JS(void, ht_persist_data_folder, (), {
    if (Module.hangtimeWriter === false) return;  // another tab keeps the folder
    var s = Module.hangtimeSync || (Module.hangtimeSync = {running: false, again: false});
    if (s.running) { s.again = true; return; }
    s.running = true;
    (function copy() {
        FS.syncfs(false, function(error) {
            if (error) console.info("Storage: could not copy the data folder to IndexedDB: " + error);
            if (s.again) { s.again = false; copy(); } else { s.running = false; }
        });
    })();
});

// This tab may write the data folder (no other tab of the game holds it).
EM_JS(int, ht_holds_data_folder, (), { return Module.hangtimeWriter === false ? 0 : 1; });

// Browsers start sound muted until a gesture; a touchstart does not count as one, so the
// sound is resumed on the gestures that do.
EM_JS(void, ht_resume_sound_on_gestures, (), {
    function resume() {
        if (typeof AL === "undefined" || !AL.contexts) return;
        for (var id in AL.contexts) {
            var c = AL.contexts[id];
            if (c && c.audioCtx && c.audioCtx.state !== "running") c.audioCtx.resume();
        }
    }
    ["touchend", "pointerup", "click", "keydown"].forEach(function(name) {
        document.addEventListener(name, resume, true);
    });
});

// The page's languages, most wanted first ("de-AT:de:en"), into out; the length they need.
EM_JS(int, ht_browser_languages, (char* out, int room), {
    var list = (navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || ""]).join(":");
    stringToUTF8(list, out, room);
    return lengthBytesUTF8(list);
});
#endif

namespace ht::gl {

namespace {

std::function<std::string(const std::vector<std::string>&)> reportSource;
std::string reportText;  // kept alive for the page between calls
bool filesArrived = false;

#ifdef __EMSCRIPTEN__
struct FrameLoop {
    std::function<bool()> frame;
    std::function<void()> finished;
};

void browserFrame(void* arg) {
    auto* loop = static_cast<FrameLoop*>(arg);
    if (loop->frame()) return;
    emscripten_cancel_main_loop();
    if (loop->finished) loop->finished();
    delete loop;
}
#endif

}  // namespace

bool inBrowser() {
#ifdef __EMSCRIPTEN__
    return true;
#else
    return false;
#endif
}

void preparePage() {
#ifdef __EMSCRIPTEN__
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    setStorageWrittenHook(ht_persist_data_folder);
    setStorageWriterCheck([] { return ht_holds_data_folder() != 0; });
    ht_resume_sound_on_gestures();
#endif
}

std::vector<std::string> systemLanguages() {
#ifdef __EMSCRIPTEN__
    char list[512] = {};
    if (ht_browser_languages(list, sizeof list) >= static_cast<int>(sizeof list)) return {};
    std::vector<std::string> out;
    std::string part;
    for (const char* c = list;; ++c) {
        if (*c == ':' || *c == 0) {
            if (!part.empty()) out.push_back(part);
            part.clear();
            if (*c == 0) break;
        } else {
            part += *c;
        }
    }
    return out;
#else
    return Localisation::environmentLanguages();
#endif
}

void runFrameLoop(std::function<bool()> frame, std::function<void()> finished) {
#ifdef __EMSCRIPTEN__
    auto* loop = new FrameLoop{std::move(frame), std::move(finished)};
    emscripten_set_main_loop_arg(browserFrame, loop, 0, 1);  // 0: the page's animation frames
#else
    while (frame()) {
    }
    if (finished) finished();
#endif
}

bool takeArrivedFiles() {
    bool arrived = filesArrived;
    filesArrived = false;
    return arrived;
}

void setReportSource(std::function<std::string(const std::vector<std::string>&)> report) {
    reportSource = std::move(report);
}

}  // namespace ht::gl

extern "C" {
/// The state report as JSON for scripts on the page (the browser test reads it).
#ifdef __EMSCRIPTEN__
EMSCRIPTEN_KEEPALIVE
#endif
const char* hangtime_report(const char* watch) {
    using namespace ht::gl;
    std::vector<std::string> paths;
    for (const char* line = watch ? watch : ""; *line;) {
        const char* end = std::strchr(line, '\n');
        if (!end) end = line + std::strlen(line);
        if (end > line) paths.emplace_back(line, end);
        line = *end ? end + 1 : end;
    }
    reportText = reportSource ? reportSource(paths) : std::string("{}");
    return reportText.c_str();
}

/// The page calls this when this tab has taken the data folder over from another that closed
/// (the folder is read back from IndexedDB): a save merges this tab's progress into it.
#ifdef __EMSCRIPTEN__
EMSCRIPTEN_KEEPALIVE
#endif
void hangtime_data_folder_taken_over() {
    if (!ht::Engine::exists()) return;
    ht::Engine& engine = ht::Engine::current();
    engine.preferences().save();
    engine.cloudStore().save();
}

/// The page calls this when a package of files has arrived (the music).
#ifdef __EMSCRIPTEN__
EMSCRIPTEN_KEEPALIVE
#endif
void hangtime_files_arrived() { ht::gl::filesArrived = true; }
}
