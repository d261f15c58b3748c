// The browser build in headless Chromium, driven through the DevTools protocol: the page
// loads, the world map comes up, a tap on Start opens the first level, a touch drag and
// release makes the hero jump. Touches go through Input.dispatchTouchEvent and the page is
// read through Runtime.evaluate, so nothing counts as a user gesture that a real finger
// would not make. Screenshots go to $HANGTIME_WEB_ARTIFACTS (default build-web/browser-test).
//   node web/test/browser_test.mjs [build-web]
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { execFileSync } from "node:child_process";
import { join, resolve } from "node:path";
import puppeteer from "puppeteer-core";
import { serve } from "../serve.mjs";

const root = resolve(process.argv[2] || "build-web");
const artifacts = resolve(process.env.HANGTIME_WEB_ARTIFACTS || join(root, "browser-test"));
mkdirSync(artifacts, { recursive: true });
const WIDTH = 960, HEIGHT = 540, DPR = Number(process.env.HANGTIME_WEB_DPR || 2);

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try { return execFileSync("sh", ["-c", `command -v ${name}`]).toString().trim(); } catch {}
  }
  throw new Error("no chromium on PATH (set CHROMIUM to its path)");
}

let passed = 0, failed = 0;
function check(ok, what, detail = "") {
  if (ok) passed++; else failed++;
  console.log(`${ok ? "ok  " : "FAIL"} ${what}${detail ? ` (${detail})` : ""}`);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** What the test does with a page: evaluate in it, read the game's report, wait, touch. */
async function toolsFor(page) {
  const cdp = await page.createCDPSession();
  const evaluate = async (expression) => {
    const r = await cdp.send("Runtime.evaluate", { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error(`${expression}: ${r.exceptionDetails.exception?.description}`);
    return r.result.value;
  };
  const report = async (watch = "") => {
    const text = await evaluate(`typeof Module !== "undefined" && Module.calledRun && Module._hangtime_report
      ? Module.ccall("hangtime_report", "string", ["string"], [${JSON.stringify(watch)}]) : ""`);
    return text ? JSON.parse(text) : null;
  };
  const waitFor = async (what, test, seconds) => {
    const end = Date.now() + seconds * 1000;
    let last = null;
    while (Date.now() < end) {
      last = await test();
      if (last) return last;
      await sleep(100);
    }
    check(false, what, "timed out");
    throw new Error(`gave up waiting: ${what}`);
  };
  // Touches in CSS pixels; (x, y) from the top-left.
  const touch = (type, points) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points });
  const tap = async (x, y) => {
    await touch("touchStart", [{ x, y, id: 1 }]);
    await sleep(80);
    await touch("touchEnd", []);
  };
  return { evaluate, report, waitFor, touch, tap };
}

const { server, url } = await serve(root);
const args = ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-first-run",
  "--disable-background-networking", "--disable-component-update", "--disable-sync", "--disable-quic",
  "--autoplay-policy=user-gesture-required", "--disable-dev-shm-usage"];
if (process.getuid?.() === 0) args.push("--no-sandbox"); // Chromium refuses to start as root otherwise
const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args,
  defaultViewport: { width: WIDTH, height: HEIGHT, deviceScaleFactor: DPR, isMobile: true, hasTouch: true } });
const problems = [];
try {
  const page = await browser.newPage();
  // The held-back downloads below are the network's; the offline part further down has the
  // service worker to itself.
  await page.setBypassServiceWorker(true);
  page.on("console", (m) => {
    if (m.type() === "error" || m.type() === "warn" || m.type() === "warning") problems.push(`${m.type()}: ${m.text()}`);
  });
  page.on("pageerror", (e) => problems.push(`page error: ${e.message}`));
  page.on("requestfailed", (r) => problems.push(`request failed: ${r.url()}`));
  // The music is held back until the level runs, as on a slow network.
  // The content package is held back until the loading bar has been seen.
  let releaseMusic, releaseContent;
  const musicHeld = new Promise((r) => { releaseMusic = r; });
  const contentHeld = new Promise((r) => { releaseContent = r; });
  let intercepting = true;
  await page.setRequestInterception(true);
  page.on("request", async (request) => {
    if (!intercepting) return;
    if (request.url().endsWith("/hangtime-music.data")) await musicHeld;
    if (request.url().endsWith("/hangtime.data")) await contentHeld;
    request.continue();
  });
  const { evaluate, report, waitFor, touch, tap } = await toolsFor(page);
  // The browser asks for a language the game lacks, then German: a first visit speaks German.
  await page.evaluateOnNewDocument(() => {
    Object.defineProperty(navigator, "languages", { get: () => ["ja-JP", "de-AT", "en"] });
  });

  // 1. The page loads and the world map comes up.
  const started = Date.now();
  await page.goto(url, { waitUntil: "domcontentloaded" });
  const loading = await waitFor("the loading bar shows while the content downloads", () =>
    evaluate(`(() => { const l = document.getElementById("loading"), b = document.getElementById("bar");
      return getComputedStyle(l).display !== "none" && b.getBoundingClientRect().width > 0; })()`), 30);
  check(loading, "the loading bar shows while the content downloads");
  await page.screenshot({ path: join(artifacts, "0-loading.png") });
  releaseContent();
  const map = await waitFor("the world map comes up", async () => {
    const r = await report();
    return r && r.buildIndex === 0 && r.frames > 5 ? r : null;
  }, 60);
  check(true, "the world map comes up", `${((Date.now() - started) / 1000).toFixed(1)} s, scene ${map.scene}`);
  check(map.language === "de", "a first visit speaks the browser's first language the game has", map.language);
  const canvas = await evaluate(`(() => { const c = document.getElementById("canvas");
    return { w: c.width, h: c.height, cssW: c.clientWidth, cssH: c.clientHeight, dpr: devicePixelRatio }; })()`);
  check(canvas.w === canvas.cssW * canvas.dpr && canvas.h === canvas.cssH * canvas.dpr && canvas.cssW === WIDTH,
    "the canvas fills the window at the device's pixel ratio", JSON.stringify(canvas));
  check((await evaluate(`getComputedStyle(document.getElementById("canvas")).touchAction`)) === "none",
    "the canvas takes touches itself (touch-action: none)");
  check(await evaluate(`document.getElementById("loading").style.display === "none" &&
    document.getElementById("fill").style.width === "100%"`), "the loading bar filled up and is gone");
  // The fullscreen button keeps to the bottom right corner, clear of the game's interface.
  const button = await evaluate(`(() => { const r = document.getElementById("fullscreen").getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom }; })()`);
  check(button.right > button.left && button.left > WIDTH * 0.85 && button.top > HEIGHT * 0.8 &&
    button.right <= WIDTH && button.bottom <= HEIGHT, "the fullscreen button is shown at the bottom right",
    JSON.stringify(button));
  await page.screenshot({ path: join(artifacts, "1-world-map.png") });
  // A touch must reach the game as a touch only: no mouse events made up from it.
  await evaluate(`window.hangtimeMice = 0; ["mousedown", "mouseup"].forEach((n) =>
    document.getElementById("canvas").addEventListener(n, () => window.hangtimeMice++, true))`);

  // 2. A tap on Start (the first level's icon, snapped to the middle of the map's row).
  await tap(WIDTH * 0.5, HEIGHT * 0.5);
  const level = await waitFor("the tap on Start opens the first level", async () => {
    const r = await report("Player");
    return r && r.buildIndex === 1 && r.watch?.Player && r.blackFade < 0.05 ? r : null;
  }, 30);
  check(true, "the tap on Start opens the first level", level.scene);
  const audio = await evaluate(`typeof AL === "undefined" ? [] :
    Object.values(AL.contexts).filter(Boolean).map((c) => c.audioCtx.state)`);
  check(audio.length > 0 && audio.every((s) => s === "running"), "sound runs after the first tap", audio.join(","));
  await sleep(500);
  await page.screenshot({ path: join(artifacts, "2-level.png") });

  // 3. A touch drag and release: the hero jumps.
  const hero = (r) => (r.watch.Player.components || []).find((c) => c.type === "PlayerScript") || {};
  // The first level opens with the companion's introduction, which holds the hero: taps move
  // its pages on until he is free.
  await waitFor("the introduction lets the hero go", async () => {
    const r = await report("Player");
    if (hero(r).allowPlayerInput === true) return r;
    await tap(WIDTH * 0.5, HEIGHT * 0.3);
    await sleep(600);
    return null;
  }, 60);
  await sleep(700);  // past the cool-down after input returns
  const before = await report("Player");
  const from = [before.watch.Player.position[0], before.watch.Player.position[1]];
  const x0 = WIDTH * 0.5, y0 = HEIGHT * 0.5;
  await touch("touchStart", [{ x: x0, y: y0, id: 2 }]);
  for (let i = 1; i <= 8; i++) {
    await sleep(30);
    await touch("touchMove", [{ x: x0 - 8 * i, y: y0 + 10 * i, id: 2 }]);
  }
  // Time eases down while the finger aims.
  const aiming = await waitFor("time nearly stops while aiming", async () => {
    const r = await report("Player");
    return r.timescale < 0.5 ? r : null;
  }, 10);
  await page.screenshot({ path: join(artifacts, "3-aiming.png") });
  await touch("touchEnd", []);
  let sawJumping = false;
  const jumped = await waitFor("the hero jumps after the release", async () => {
    const r = await report("Player");
    const p = r.watch.Player.position;
    sawJumping ||= hero(r).jumping === true;
    return sawJumping && Math.hypot(p[0] - from[0], p[1] - from[1]) > 0.5 ? r : null;
  }, 10);
  const p = jumped.watch.Player.position;
  check(true, "the hero jumps after the release",
    `flying, from (${from.map((v) => v.toFixed(2))}) to (${p[0].toFixed(2)}, ${p[1].toFixed(2)})`);
  const mice = await evaluate("window.hangtimeMice");
  check(mice === 0, "touches make no mouse events", `${mice} mouse events`);
  check(aiming.timescale < 0.5, "time nearly stops while aiming", `timescale ${aiming.timescale}`);
  await sleep(400);
  await page.screenshot({ path: join(artifacts, "4-after-jump.png") });

  // The music is streamed: a playing source with several buffers queued (an effect has one).
  const musicPlaying = () => evaluate(`typeof AL === "undefined" || !AL.currentCtx ? false :
    Object.values(AL.currentCtx.sources).some((s) => s && s.state === 0x1012 &&
      s.bufQueue.filter((b) => b && b.audioBuf).length > 1)`);
  check(!(await musicPlaying()), "no music before it has arrived");
  releaseMusic();
  const music = await waitFor("the music arrives after the first screen", () =>
    evaluate(`FS.analyzePath("/generated/audio/music/track0.ogg").exists && Module.hangtimeMusicArrived === true`), 30);
  check(music, "the music arrives after the first screen");
  check(await waitFor("the level's music plays once it has arrived", musicPlaying, 10),
    "the level's music plays once it has arrived");

  // 4. Frame pacing: requestAnimationFrame intervals over two seconds in the level, at a
  // pixel ratio of 1 (a headless browser draws in software, slowly at 2) in a smaller
  // window; the canvas follows the window.
  await page.setViewport({ width: 800, height: 450, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
  const resized = await waitFor("the canvas follows the window's size", () =>
    evaluate(`(() => { const c = document.getElementById("canvas"); return c.width === 800 && c.height === 450; })()`), 10);
  check(resized, "the canvas follows the window's size");
  await sleep(300);
  const intervals = await evaluate(`new Promise((done) => {
    const times = [];
    window.hangtimeFrameCosts = [];
    let began = 0;
    Module.preMainLoop = () => { began = performance.now(); };
    Module.postMainLoop = () => { window.hangtimeFrameCosts.push(performance.now() - began); };
    const step = (t) => { times.push(t); if (times.length < 121) requestAnimationFrame(step);
      else done(times.slice(1).map((v, i) => v - times[i])); };
    requestAnimationFrame(step);
  })`);
  const quantiles = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    return (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  };
  const at = quantiles(intervals);
  const cost = quantiles(await evaluate("window.hangtimeFrameCosts"));
  console.log(`frame pacing: requestAnimationFrame intervals over ${intervals.length} frames: ` +
    `median ${at(0.5).toFixed(2)} ms, p95 ${at(0.95).toFixed(2)} ms (${(1000 / at(0.5)).toFixed(1)} fps); ` +
    `the game's own frame (step, sound, drawing calls): median ${cost(0.5).toFixed(2)} ms, p95 ${cost(0.95).toFixed(2)} ms`);

  // A tap on the fullscreen button makes the page fullscreen and hides the button.
  const corner = await evaluate(`(() => { const r = document.getElementById("fullscreen").getBoundingClientRect();
    return { x: (r.left + r.right) / 2, y: (r.top + r.bottom) / 2 }; })()`);
  await tap(corner.x, corner.y);
  const full = await waitFor("a tap on the button goes fullscreen", () => evaluate(`!!document.fullscreenElement &&
    getComputedStyle(document.getElementById("fullscreen")).display === "none"`), 10);
  check(full, "a tap on the button goes fullscreen and hides it");
  await evaluate("document.exitFullscreen().then(() => true)");

  // 5. Progress is kept in IndexedDB: after a reload the first level is remembered.
  intercepting = false;
  await page.setRequestInterception(false);
  await page.reload({ waitUntil: "load" });
  await waitFor("the page comes back after a reload", async () => {
    const r = await report();
    return r && r.frames > 1 ? r : null;
  }, 60);
  const saved = await evaluate(`(() => { try {
    return JSON.parse(FS.readFile("/persistent/hangtime/progress.json", { encoding: "utf8" })).values; }
    catch (e) { return null; } })()`);
  check(saved && saved.lastLvlPlayed === 1, "progress survives a reload (IndexedDB)", JSON.stringify(saved));

  // A damaged progress file in IndexedDB is kept aside and the game goes on, as on the desktop.
  await evaluate(`new Promise((done, fail) => {
    FS.writeFile("/persistent/hangtime/progress.json", '{"format": 1, "values": {"levelReached"');
    FS.syncfs(false, (e) => (e ? fail(e) : done(true)));
  })`);
  await page.reload({ waitUntil: "load" });
  const afresh = await waitFor("the page comes back with a damaged progress file", async () => {
    const r = await report();
    return r && r.frames > 1 ? r : null;
  }, 60);
  const files = await evaluate(`FS.readdir("/persistent/hangtime")`);
  check(files.some((f) => f.startsWith("progress.json.damaged-")) && afresh.log.some((l) => /damaged/.test(l)),
    "a damaged progress file is kept aside and the game starts afresh", files.join(" "));

  // The ghost of a best run kept in IndexedDB races along on the clock: with a best run of the
  // first level stored and the VidevOdiv mode chosen, the level opens with the hero's ghost.
  const frames = "A".repeat(120);  // ten frames of nine bytes
  await evaluate(`new Promise((done, fail) => {
    FS.writeFile("/persistent/hangtime/best_run_00.json",
      '{"format": 1, "seconds": 5, "bytesPerFrame": 9, "frames": "${frames}", "splits": []}');
    FS.writeFile("/persistent/hangtime/preferences.json", '{"format": 1, "values": {"gameMode": 1}}');
    FS.syncfs(false, (e) => (e ? fail(e) : done(true)));
  })`);
  await page.reload({ waitUntil: "load" });
  await waitFor("the page comes back in the VidevOdiv mode", async () => {
    const r = await report();
    return r && r.frames > 1 ? r : null;
  }, 60);
  await sleep(500);
  await tap(WIDTH * 0.5, HEIGHT * 0.5);
  const raced = await waitFor("the level opens with the best run's ghost", async () => {
    const r = await report("HeroGhost");
    return r && r.buildIndex === 1 && r.useHealthPoints === false && r.watch?.HeroGhost && r.blackFade < 0.05 ? r : null;
  }, 30);
  check(!!raced, "a best run kept in IndexedDB brings its ghost on the clock",
    raced ? raced.log.filter((l) => /Ghost/.test(l)).join(" | ") : "no ghost");
  await sleep(300);
  await page.screenshot({ path: join(artifacts, "5-ghost.png") });

  // A second tab of the game plays on but does not write the data folder while the first is
  // open (the two copies in memory would drop each other's saves); it takes over once the
  // first closes.
  const second = await browser.newPage();
  second.on("pageerror", (e) => problems.push(`second tab: page error: ${e.message}`));
  await second.goto(url, { waitUntil: "load" });
  const secondRuns = await waitFor("the second tab starts", () => second.evaluate(() =>
    typeof Module !== "undefined" && !!Module.calledRun && Module.hangtimeWriter === false), 60);
  check(secondRuns && (await evaluate("Module.hangtimeWriter")) === true,
    "the first tab keeps the data folder, the second plays without writing it");
  const told = await waitFor("the second tab tells the player", () => second.evaluate(() => {
    const r = JSON.parse(Module.ccall("hangtime_report", "string", ["string"], ["AchievementToast"]));
    const toast = r.watch && r.watch.AchievementToast;
    return toast && toast.found && toast.components.some((c) => c.saveNoticeGiven) ? true : null;
  }), 20);
  check(told, "the second tab shows that its progress cannot be saved");
  await second.screenshot({ path: join(artifacts, "6-second-tab.png") });
  await page.close();
  const tookOver = await waitFor("the second tab takes the folder over", () => second.evaluate(() =>
    Module.hangtimeWriter === true), 30);
  check(tookOver, "once the first tab closes, the second keeps the data folder");

  check(problems.length === 0, "no console errors or warnings", problems.join(" | "));
} catch (e) {
  check(false, "the browser test ran to its end", e.message);
  for (const p of problems) console.log(`  console: ${p}`);
} finally {
  await browser.close();
}

// 7. Installable and playable offline: a first visit leaves the game's files with its service
// worker; with the network gone (the browser offline and the server stopped) a reload still
// reaches the world map and a level; a new build's worker replaces the cache.
{
  const manifest = await (await fetch(url + "manifest.webmanifest")).json();
  check(manifest.display === "fullscreen" && manifest.orientation === "landscape" && manifest.name === "Hangtime" &&
    ["192x192", "512x512"].every((size) => manifest.icons.some((i) => i.sizes === size)),
    "the web app manifest names the game, its icons, landscape and full screen", JSON.stringify(manifest.icons.map((i) => i.sizes)));
  let site = await serve(root);  // a server of its own, to be stopped
  const port = new URL(site.url).port;
  const offlineBrowser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args,
    defaultViewport: { width: WIDTH, height: HEIGHT, deviceScaleFactor: 1, isMobile: true, hasTouch: true } });
  const workerFile = join(root, "service_worker.js");
  const workerText = readFileSync(workerFile, "utf8");
  try {
    const page = await offlineBrowser.newPage();
    const offlineProblems = [];
    page.on("pageerror", (e) => offlineProblems.push(`page error: ${e.message}`));
    const { evaluate, report, waitFor, tap } = await toolsFor(page);
    const version = /const VERSION = "([^"]+)"/.exec(workerText)[1];
    const cachesNow = () => evaluate("caches.keys()");
    await page.goto(site.url, { waitUntil: "load" });
    await waitFor("the world map comes up on the first visit", async () => {
      const r = await report();
      return r && r.buildIndex === 0 && r.frames > 5 ? r : null;
    }, 60);
    await waitFor("the service worker takes over the page", () =>
      evaluate("navigator.serviceWorker.ready.then((r) => !!r.active && !!navigator.serviceWorker.controller)"), 30);
    const kept = await waitFor("the game's files and its music are kept for play offline", () =>
      evaluate(`caches.open("hangtime-${version}").then(async (c) => {
        const names = (await c.keys()).map((r) => new URL(r.url).pathname.split("/").pop());
        return ["hangtime.wasm", "hangtime.data", "hangtime-music.data"].every((n) => names.includes(n)) ? names : null; })`), 60);
    check(true, "the game's files and its music are kept for play offline", `${kept.length} files`);
    check(JSON.stringify(await cachesNow()) === JSON.stringify([`hangtime-${version}`]),
      "the cache is named by the build's version", `hangtime-${version}`);

    await page.setOfflineMode(true);
    site.server.closeAllConnections();
    site.server.close();
    await page.reload({ waitUntil: "load" });
    const map = await waitFor("offline, a reload reaches the world map", async () => {
      const r = await report();
      return r && r.buildIndex === 0 && r.frames > 5 ? r : null;
    }, 60);
    check(true, "offline, a reload reaches the world map", map.scene);
    await tap(WIDTH * 0.5, HEIGHT * 0.5);
    const level = await waitFor("offline, a tap on Start opens the first level", async () => {
      const r = await report("Player");
      return r && r.buildIndex === 1 && r.watch?.Player && r.blackFade < 0.05 ? r : null;
    }, 30);
    check(true, "offline, a tap on Start opens the first level", level.scene);
    check(await waitFor("offline, the music arrives from the cache", () => evaluate("Module.hangtimeMusicArrived === true"), 30),
      "offline, the music arrives from the cache");
    await page.screenshot({ path: join(artifacts, "6-offline-level.png") });

    // A new build: its worker is another file, with another version.
    writeFileSync(workerFile, workerText.replace(`const VERSION = "${version}"`, 'const VERSION = "next-build"'));
    site = await serve(root, "127.0.0.1", Number(port));
    await page.setOfflineMode(false);
    await evaluate("navigator.serviceWorker.getRegistration().then((r) => r.update()).then(() => true)");
    const replaced = await waitFor("a new build's worker replaces the cache", async () => {
      const names = await cachesNow();
      return names.length === 1 && names[0] === "hangtime-next-build" ? names : null;
    }, 60);
    check(true, "a new build's worker replaces the cache", replaced.join(" "));
    check(offlineProblems.length === 0, "offline, no page errors", offlineProblems.join(" | "));
  } catch (e) {
    check(false, "the offline part of the browser test ran to its end", e.message);
  } finally {
    writeFileSync(workerFile, workerText);
    await offlineBrowser.close();
    site.server.closeAllConnections();
    site.server.close();
  }
}

// 8. A level played by its recorded solution at a phone's size (844x390), as the headless runs
// play it (1/60 s a frame): the intervals between animation frames and the game's own time per
// frame over the whole run.
{
  const level = 10;
  const solution = readFileSync(join(root, "..", "content", "solutions", `level_${level}.txt`), "utf8");
  const lastFrame = Math.max(...solution.split("\n").map((l) => parseInt(l, 10)).filter((n) => Number.isFinite(n)));
  const frames = lastFrame + 60;
  const phone = await puppeteer.launch({ executablePath: findChromium(), headless: true, args,
    defaultViewport: { width: 844, height: 390, deviceScaleFactor: 1, isMobile: true, hasTouch: true } });
  try {
    const page = await phone.newPage();
    const phoneProblems = [];
    page.on("pageerror", (e) => phoneProblems.push(`page error: ${e.message}`));
    const { evaluate, report, waitFor } = await toolsFor(page);
    await page.goto(`${url}?solution=${level}&frames=${frames}`, { waitUntil: "load" });
    await waitFor("the level starts from the address", async () => {
      const r = await report();
      return r && r.buildIndex === level + 1 ? r : null;
    }, 60);
    await evaluate(`(() => {
      window.hangtimeIntervals = []; window.hangtimeCosts = [];
      let began = 0, last = 0;
      Module.preMainLoop = () => { began = performance.now(); if (last) window.hangtimeIntervals.push(began - last); last = began; };
      Module.postMainLoop = () => { window.hangtimeCosts.push(performance.now() - began); };
      return true; })()`);
    // The run ends with its last frame, and its report with it: the last one seen is kept.
    let last = null;
    await waitFor("the solution plays to its end", async () => {
      const r = await report();
      if (r && r.buildIndex !== undefined) last = r;
      return last && (!r || r.buildIndex === undefined || r.frames >= frames - 2) ? true : null;  // polled every 0.1 s
    }, 240);
    // Solutions are recorded on a 16:9 screen: on a phone's wider one their taps land elsewhere,
    // so the run is timed here, not judged by its end.
    check(last && last.frames >= frames - 12, `level ${level}'s solution plays all its ${frames} frames in the browser`,
      last ? `frame ${last.frames}, build index ${last.buildIndex}, health ${last.health}` : "no report");
    const at = (values) => { const v = [...values].sort((a, b) => a - b); return (q) => v[Math.min(v.length - 1, Math.floor(q * v.length))] || 0; };
    const intervals = at(await evaluate("window.hangtimeIntervals"));
    const costs = at(await evaluate("window.hangtimeCosts"));
    console.log(`level ${level} by its solution at 844x390: animation frames every ${intervals(0.5).toFixed(2)} ms ` +
      `(p99 ${intervals(0.99).toFixed(2)} ms); the game's own frame ${costs(0.5).toFixed(2)} ms (p99 ${costs(0.99).toFixed(2)} ms)`);
    check(phoneProblems.length === 0, "the solution's run has no page errors", phoneProblems.join(" | "));
  } catch (e) {
    check(false, "the solution part of the browser test ran to its end", e.message);
  } finally {
    await phone.close();
  }
}

// 6. Without WebGL 2 the page says so plainly, and the game does not start.
const noGl = await puppeteer.launch({ executablePath: findChromium(), headless: true,
  args: [...args, "--disable-3d-apis"], defaultViewport: { width: WIDTH, height: HEIGHT } });
try {
  const page = await noGl.newPage();
  const noGlProblems = [];
  page.on("console", (m) => { if (m.type() === "error" || m.type() === "warn") noGlProblems.push(m.text()); });
  page.on("pageerror", (e) => noGlProblems.push(e.message));
  await page.goto(url, { waitUntil: "load" });
  await sleep(1500);
  const message = await page.evaluate(() => document.getElementById("message").textContent);
  const ran = await page.evaluate(() => typeof Module !== "undefined" && !!Module.calledRun);
  check(/needs WebGL 2/.test(message) && !ran, "without WebGL 2 the page says so and the game waits", message);
  check(noGlProblems.length === 0, "without WebGL 2 no console errors either", noGlProblems.join(" | "));
  await page.screenshot({ path: join(artifacts, "5-no-webgl2.png") });
} catch (e) {
  check(false, "the browser test ran to its end", e.message);
  for (const p of problems) console.log(`  console: ${p}`);
} finally {
  await noGl.close();
  server.close();
}
console.log(`screenshots: ${artifacts}`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
