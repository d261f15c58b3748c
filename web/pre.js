// Runs before the game starts in the page: the check for WebGL 2, the loading bar, and the
// data folder kept on IndexedDB.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  if (!Module.hangtimePage || !Module.hangtimePage.hasWebGL2()) {
    addRunDependency("webgl2"); // the game cannot draw: it never starts
    if (Module.hangtimePage) Module.hangtimePage.showMissingWebGL2();
    return;
  }
  // Settings and progress: $XDG_DATA_HOME/hangtime, kept in IndexedDB between visits. The
  // game starts once the stored files are back in the folder.
  ENV.XDG_DATA_HOME = "/persistent";
  FS.mkdir("/persistent");
  FS.mount(IDBFS, {}, "/persistent");
  addRunDependency("persistent");
  FS.syncfs(true, function (error) {
    if (error) console.info("Storage: IndexedDB could not be read (" + error + "); progress is not kept");
    removeRunDependency("persistent");
  });
  holdTheDataFolder();
});

// One tab at a time writes the data folder to IndexedDB: each tab has its own copy of the
// folder in memory, and the later of two copies written would drop what the other saved. The
// first tab holds a lock for as long as it is open; a later one plays on without keeping its
// progress (the game says so on screen) and takes over once the first closes: it reads the
// folder back from IndexedDB, and its next save merges what it has with what is there.
// Without Web Locks (an old browser) every tab writes, as before.
function holdTheDataFolder() {
  Module.hangtimeWriter = !(navigator.locks && navigator.locks.request);
  if (Module.hangtimeWriter) return;
  var forever = function () { return new Promise(function () {}); };
  var takeOver = function () {
    FS.syncfs(true, function (error) {
      if (error) console.info("Storage: IndexedDB could not be read (" + error + ")");
      Module.hangtimeWriter = true;
      if (Module.calledRun && Module._hangtime_data_folder_taken_over) Module._hangtime_data_folder_taken_over();
    });
    return forever();
  };
  navigator.locks.request("hangtime-data-folder", { ifAvailable: true }, function (lock) {
    if (lock) {
      Module.hangtimeWriter = true;
      return forever();
    }
    console.info("Storage: the game is open in another tab, which keeps the progress; this tab's is not kept");
    navigator.locks.request("hangtime-data-folder", takeOver);
    return null;
  });
}

// The music package, once the game runs (the first screen plays no music).
Module.postRun = Module.postRun || [];
Module.postRun.push(function () {
  // Its loader holds a run dependency while it unpacks: when none is left, the files are in
  // place and the game looks again for the clips it missed.
  Module.monitorRunDependencies = function (left) {
    if (left === 0 && !Module.hangtimeMusicArrived) {
      Module.hangtimeMusicArrived = true;
      Module._hangtime_files_arrived();
      // The service worker keeps the music for play without a network too.
      if (navigator.serviceWorker) navigator.serviceWorker.ready.then(function (registration) {
        if (registration.active) registration.active.postMessage("keep-later-files");
      });
    }
  };
  var script = document.createElement("script");
  script.src = "hangtime-music.js";
  document.body.appendChild(script);
});
