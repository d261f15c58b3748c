#pragma once
// Where the browser build differs from the desktop: the page drives the frames, the page's
// first gesture unlocks sound, the data folder lives on IndexedDB, and a page script can ask
// for the state report. On the desktop every call here is the plain desktop behaviour.

#include <functional>
#include <string>
#include <vector>

namespace ht::gl {

/// True in the browser (WebAssembly) build.
bool inBrowser();

/// Sets up the page before the window opens: touches without synthetic mouse events, the
/// keyboard read on the canvas, sound resumed on the first tap, click or key, and the data
/// folder copied to IndexedDB after each save.
void preparePage();

/// The languages the player's system (or browser) asks for, most wanted first: locale names
/// ("de_DE.UTF-8") on the desktop, language tags ("de-AT") in the browser.
std::vector<std::string> systemLanguages();

/// Calls frame() once per displayed frame until it returns false, then finished(). The
/// desktop loops here and returns afterwards; the browser returns at once and the page's
/// animation frames make the calls (main never continues past it).
void runFrameLoop(std::function<bool()> frame, std::function<void()> finished);

/// True once after files arrived in the page's file system while the game ran (the music,
/// fetched after the first screen); the caller looks again for clips it found missing.
bool takeArrivedFiles();

/// What the page's hangtime_report(watch) returns: the current state report as JSON, with
/// the nodes at the given scene paths added (watch: paths one per line, or empty).
void setReportSource(std::function<std::string(const std::vector<std::string>& watch)> report);

}  // namespace ht::gl
