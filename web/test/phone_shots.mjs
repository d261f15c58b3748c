// Screenshots of the browser build on phone-sized screens (landscape and portrait), for a
// look by eye: the world map and the first level after a tap on Start.
//   node web/test/phone_shots.mjs [build-web] [out-folder]
import { mkdirSync } from "node:fs";
import { join, resolve } from "node:path";
import puppeteer from "puppeteer-core";
import { serve } from "../serve.mjs";

const root = resolve(process.argv[2] || "build-web");
const out = resolve(process.argv[3] || join(root, "phone-shots"));
mkdirSync(out, { recursive: true });
const SCREENS = [
  { name: "landscape", width: 844, height: 390, deviceScaleFactor: 3 },
  { name: "portrait", width: 390, height: 844, deviceScaleFactor: 3 },
];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const { server, url } = await serve(root);
const args = ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-first-run",
  "--disable-background-networking", "--disable-component-update", "--disable-dev-shm-usage"];
if (process.getuid?.() === 0) args.push("--no-sandbox");
const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true, args });
try {
  for (const screen of SCREENS) {
    const page = await browser.newPage();
    await page.setViewport({ ...screen, isMobile: true, hasTouch: true });
    const cdp = await page.createCDPSession();
    const started = () => cdp.send("Runtime.evaluate", { returnByValue: true,
      expression: `typeof Module !== "undefined" && !!Module.calledRun` }).then((r) => r.result.value);
    await page.goto(url, { waitUntil: "load" });
    for (let i = 0; i < 300 && !(await started()); i++) await sleep(100);
    await sleep(1000);
    await page.screenshot({ path: join(out, `${screen.name}-1-world-map.png`) });
    const start = { x: screen.width * 0.5, y: screen.height * 0.5 };  // the first level's icon
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ ...start, id: 1 }] });
    await sleep(80);
    await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    await sleep(3000);
    await page.screenshot({ path: join(out, `${screen.name}-2-level.png`) });
    await page.close();
  }
} finally {
  await browser.close();
  server.close();
}
console.log(`phone screenshots: ${out}`);
