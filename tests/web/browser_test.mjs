// The page in a real browser: headless Chromium loads it from a local server, and the test reads
// back what the page shows (the canvas's getImageData, never the module's memory). Its red,
// green and blue must equal native orbwick-render's frame, pixel for pixel, at a square and an
// odd size, and for another layout (seed=N) as native's --seed N; the canvas follows a viewport
// resize and then shows the frame at the new size; it is drawn opaque; paced, each display
// refresh runs one pass, unpaced several; Space pauses and resumes, F11 goes fullscreen and
// back; a hidden tab makes no frames; the error box is a line of text in the page; without
// WebAssembly the page is one line of text.
// Usage: node tests/web/browser_test.mjs PAGE_FOLDER NATIVE_FRAMES_FOLDER
//   NATIVE_FRAMES_FOLDER holds WxH-N.png (orbwick-render's frame N at WxH) and seedS-WxH-N.png
//   (the same with --seed S).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {launch, readPng, serve} from './chromium.mjs';

const [pageFolder, framesFolder] = process.argv.slice(2);
const kWait = 120;  // seconds a page may take for its frames on a loaded machine

let passed = 0, failed = 0;
function check(name, ok, detail = '') {
  if (ok) {
    ++passed;
    console.log(`ok - ${name}`);
  } else {
    ++failed;
    console.log(`FAIL - ${name}${detail ? ': ' + detail : ''}`);
  }
}

// The canvas's pixels against the native frame (of `layout`: '' for the first layout, or
// 'seedN-'): same size, every alpha 255, the same RGB.
function compareWithNative(name, shown, width, height, frame, layout = '') {
  const native = readPng(path.join(framesFolder, `${layout}${width}x${height}-${frame}.png`));
  check(`${name}: the canvas is ${width}x${height}`,
        shown.width === width && shown.height === height, `${shown.width}x${shown.height}`);
  if (shown.width !== native.width || shown.height !== native.height) return;
  let opaque = true, differing = 0, first = -1;
  for (let i = 0; i < width * height; ++i) {
    if (shown.rgba[4 * i + 3] !== 255) opaque = false;
    for (let k = 0; k < 3; ++k) {
      if (shown.rgba[4 * i + k] !== native.rgb[3 * i + k]) {
        if (first < 0) first = i;
        ++differing;
        break;
      }
    }
  }
  check(`${name}: every pixel is opaque`, opaque);
  const at = first >= 0 ? `${first % width},${Math.floor(first / width)}` : '';
  check(`${name}: the red, green and blue of frame ${frame} equal native orbwick-render's`,
        differing === 0, `${differing} pixels differ, the first at ${at}: page ` +
        `${[...shown.rgba.subarray(4 * first, 4 * first + 3)]}, native ` +
        `${[...native.rgb.subarray(3 * first, 3 * first + 3)]}`);
}

async function sizedFrames(browser, server, width, height, frames = 200, seed = null) {
  const name = `size=${width}x${height}&frames=${frames}${seed === null ? '' : '&seed=' + seed}`;
  const tab = await browser.page(900, 700);  // larger than the canvas: it must not be scaled
  await tab.open(`${server.url}?${name}`);
  check(`${name}: the title is "Orbwick"`, (await tab.evaluate('document.title')) === 'Orbwick');
  await tab.until('window.OrbwickPage && OrbwickPage.stopped', kWait);
  check(`${name}: the page stopped after frame ${frames}`,
        (await tab.evaluate('OrbwickPage.frame')) === frames);
  const box = await tab.evaluate(`(() => { const r = document.getElementById('orbwick')
      .getBoundingClientRect(); return [r.width, r.height]; })()`);
  check(`${name}: the canvas takes ${width}x${height} CSS pixels`,
        box[0] === width && box[1] === height, box.join('x'));
  compareWithNative(name, await tab.canvasPixels(), width, height, frames,
                    seed === null ? '' : `seed${seed}-`);
}

async function followsTheViewport(browser, server) {
  const name = 'frames=120, the viewport resized';
  const tab = await browser.page(640, 480);
  await tab.open(`${server.url}?frames=120`);
  await tab.until('window.OrbwickPage && OrbwickPage.frame >= 20', kWait);
  const before = await tab.evaluate(
      '[document.getElementById("orbwick").width, document.getElementById("orbwick").height]');
  check(`${name}: the canvas fills the 640x480 viewport`, before[0] === 640 && before[1] === 480,
        before.join('x'));
  await tab.resize(800, 600);
  await tab.until('OrbwickPage.stopped', kWait);
  // The discs move the same whatever the size: frame 120 at the new size is native's.
  compareWithNative(name, await tab.canvasPixels(), 800, 600, 120);
}

// Each display refresh runs one pass, or with `unpaced` passes for about 10 ms: counted by the
// requestAnimationFrame callbacks the page has made.
async function pacing(browser, server) {
  for (const unpaced of [false, true]) {
    const query = `size=64x64&frames=300${unpaced ? '&unpaced' : ''}`;
    const tab = await browser.page(200, 200);
    await tab.call('Page.addScriptToEvaluateOnNewDocument', {source: `
      window.refreshes = 0;
      const ask = window.requestAnimationFrame.bind(window);
      window.requestAnimationFrame = (f) => ask((t) => { ++window.refreshes; f(t); });`});
    await tab.open(`${server.url}?${query}`);
    await tab.until('window.OrbwickPage && OrbwickPage.stopped', kWait);
    const [frames, refreshes] = await tab.evaluate('[OrbwickPage.frame, window.refreshes]');
    if (unpaced) {
      check(`${query}: refreshes run several passes`, frames === 300 && refreshes < frames / 2,
            `${frames} frames in ${refreshes} refreshes`);
    } else {
      check(`${query}: one pass per refresh`, frames === 300 && refreshes === frames,
            `${frames} frames in ${refreshes} refreshes`);
    }
  }
}

// The window's keys in the page: Space pauses (no frame comes) and resumes; F11 puts the canvas
// on the whole screen (in headless Chromium, the viewport), where the picture takes its size,
// and F11 again brings it back at the size asked for.
async function keys(browser, server) {
  const name = 'size=128x96, keys';
  const tab = await browser.page(400, 300);
  await tab.open(`${server.url}?size=128x96`);
  await tab.until('window.OrbwickPage && OrbwickPage.frame >= 10', kWait);
  await tab.press('Space', 0x20);
  await new Promise((r) => setTimeout(r, 300));
  const paused = await tab.evaluate('OrbwickPage.frame');
  await new Promise((r) => setTimeout(r, 700));
  const still = await tab.evaluate('OrbwickPage.frame');
  check(`${name}: Space pauses`, still === paused, `frame ${paused}, then ${still}`);
  await tab.press('Space', 0x20);
  try {
    await tab.until(`OrbwickPage.frame >= ${still + 10}`, 30);
    check(`${name}: Space again resumes`, true);
  } catch (e) {
    check(`${name}: Space again resumes`, false, e.message);
  }
  const canvasSize = '[document.getElementById("orbwick").width, ' +
                     'document.getElementById("orbwick").height]';
  await tab.press('F11', 0x7A);
  try {
    await tab.until(`document.fullscreenElement && ${canvasSize}.join("x") === "400x300"`, 30);
    check(`${name}: F11 shows the picture on the whole screen`, true);
  } catch (e) {
    check(`${name}: F11 shows the picture on the whole screen`, false,
          `${(await tab.evaluate(canvasSize)).join('x')}: ${e.message}`);
  }
  await tab.press('F11', 0x7A);
  try {
    await tab.until(`!document.fullscreenElement && ${canvasSize}.join("x") === "128x96"`, 30);
    check(`${name}: F11 again brings it back at 128x96`, true);
  } catch (e) {
    check(`${name}: F11 again brings it back at 128x96`, false,
          `${(await tab.evaluate(canvasSize)).join('x')}: ${e.message}`);
  }
}

// A hidden tab makes no frames: a tab opened after the page's hides it, and the page draws
// again once it is in front.
async function hiddenTab(browser, server) {
  const name = 'size=64x64, a hidden tab';
  const tab = await browser.page(200, 200);
  await tab.open(`${server.url}?size=64x64`);
  await tab.until('window.OrbwickPage && OrbwickPage.frame >= 10', kWait);
  const other = await browser.page(200, 200);
  await tab.until('document.hidden', 30);
  const hidden = await tab.evaluate('OrbwickPage.frame');
  await new Promise((r) => setTimeout(r, 700));
  const still = await tab.evaluate('OrbwickPage.frame');
  check(`${name}: no frame while it is hidden`, still === hidden, `frame ${hidden}, then ${still}`);
  await tab.show();
  try {
    await tab.until(`!document.hidden && OrbwickPage.frame >= ${still + 10}`, 30);
    check(`${name}: frames again once it is shown`, true);
  } catch (e) {
    check(`${name}: frames again once it is shown`, false, e.message);
  }
  await other.call('Page.close');
}

// The program's message box is a line of text in the page: a page without the canvas (an
// embedding that left it out) gets the "Error" line that says so.
async function withoutTheCanvas(browser, pageFolder) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'orbwick-page-'));
  try {
    for (const file of ['orbwick.js', 'orbwick.wasm']) fs.copyFileSync(path.join(pageFolder, file),
                                                                        path.join(folder, file));
    const html = fs.readFileSync(path.join(pageFolder, 'index.html'), 'utf8');
    const without = html.replace(/<canvas id="orbwick"><\/canvas>/, '');
    check('the page without its canvas: made from index.html', without !== html);
    fs.writeFileSync(path.join(folder, 'index.html'), without);
    const server = await serve(folder);
    try {
      const tab = await browser.page(640, 480);
      await tab.open(server.url);
      await tab.until('document.body.innerText.trim() !== ""', kWait);
      const text = await tab.evaluate('document.body.innerText.trim()');
      check('the page without its canvas: one line of text, the error box\'s',
            /^Error: [^\n]*no canvas of id "orbwick"/.test(text), JSON.stringify(text));
    } finally {
      await server.close();
    }
  } finally {
    fs.rmSync(folder, {recursive: true, force: true});
  }
}

// V8 without its compilers (--jitless, as locked-down browsers run it) has no WebAssembly.
async function withoutWebAssembly(server) {
  const browser = await launch(['--js-flags=--jitless']);
  try {
    const tab = await browser.page(640, 480);
    await tab.open(server.url);
    const [text, canvases] = await tab.evaluate(
        '[document.body.innerText.trim(), document.getElementsByTagName("canvas").length]');
    check('without WebAssembly: one line of text instead of the canvas',
          text === 'Orbwick needs a browser with WebAssembly.' && canvases === 0,
          `${JSON.stringify(text)}, ${canvases} canvases`);
  } finally {
    await browser.close();
  }
}

const server = await serve(pageFolder);
const browser = await launch();
try {
  await sizedFrames(browser, server, 512, 512);
  await sizedFrames(browser, server, 510, 487);
  await sizedFrames(browser, server, 256, 256, 60, 7);
  await followsTheViewport(browser, server);
  await pacing(browser, server);
  await keys(browser, server);
  await hiddenTab(browser, server);
  await withoutTheCanvas(browser, pageFolder);
} catch (e) {
  check('the browser tests ran to their end', false, e.message);
} finally {
  await browser.close();
}
try {
  await withoutWebAssembly(server);
} catch (e) {
  check('the page without WebAssembly loaded', false, e.message);
}
await server.close();
console.log(`browser: ${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
