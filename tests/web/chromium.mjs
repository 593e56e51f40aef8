// What the browser tests and the page's benchmark share: a static file server on the loopback
// address, and headless Chromium driven through the DevTools protocol over a pipe
// (--remote-debugging-pipe: JSON messages ending in a NUL byte on file descriptors 3 and 4), so
// that nothing beyond node and Debian's chromium is needed. Both are started by the test and
// stopped by it.
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
};

// Serves the files of `folder` on 127.0.0.1 at a free port; resolves to {url, close}.
export function serve(folder) {
  const root = path.resolve(folder);
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(root, name === '/' ? 'index.html' : name);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, {'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
                             'Cache-Control': 'no-store'});
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => resolve({
      url: `http://127.0.0.1:${server.address().port}/`,
      close: () => new Promise((done) => server.close(done)),
    }));
  });
}

// The chromium on PATH, or $CHROMIUM.
function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error('no chromium on PATH (scripts/setup-deps.sh test installs it)');
}

// Starts headless Chromium with a fresh profile; `extraFlags` are added to its command line.
// Resolves to a browser whose `page(width, height)` opens a tab with that viewport.
export async function launch(extraFlags = []) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'orbwick-chromium-'));
  const flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                 '--disable-background-networking', '--disable-component-update', '--disable-sync',
                 '--disable-extensions', '--mute-audio', `--user-data-dir=${profile}`,
                 '--remote-debugging-pipe', ...extraFlags, 'about:blank'];
  // Chromium refuses to start as root inside its sandbox; a user keeps the sandbox.
  if (process.getuid && process.getuid() === 0) flags.unshift('--no-sandbox');
  const child = spawn(chromiumPath(), flags, {stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe']});
  let stderr = '';
  child.stderr.on('data', (d) => { stderr = (stderr + d).slice(-4000); });
  const toBrowser = child.stdio[3], fromBrowser = child.stdio[4];
  let nextId = 1, buffer = '';
  const waiting = new Map(), listeners = [];
  const exited = new Promise((resolve) => child.on('exit', resolve));
  fromBrowser.on('data', (chunk) => {
    buffer += chunk.toString('utf8');
    let end;
    while ((end = buffer.indexOf('\0')) >= 0) {
      const message = JSON.parse(buffer.slice(0, end));
      buffer = buffer.slice(end + 1);
      if (message.id && waiting.has(message.id)) {
        const {resolve, reject} = waiting.get(message.id);
        waiting.delete(message.id);
        if (message.error) reject(new Error(JSON.stringify(message.error)));
        else resolve(message.result);
      } else if (message.method) {
        for (const listener of listeners) listener(message);
      }
    }
  });
  exited.then((code) => {
    for (const {reject} of waiting.values())
      reject(new Error(`chromium ended (${code}): ${stderr}`));
    waiting.clear();
  });
  const send = (method, params = {}, sessionId) => new Promise((resolve, reject) => {
    const id = nextId++;
    waiting.set(id, {resolve, reject});
    toBrowser.write(JSON.stringify({id, method, params, ...(sessionId ? {sessionId} : {})}) + '\0');
  });

  return {
    async page(width, height) {
      const {targetId} = await send('Target.createTarget', {url: 'about:blank'});
      const {sessionId} = await send('Target.attachToTarget', {targetId, flatten: true});
      const call = (method, params) => send(method, params, sessionId);
      await call('Page.enable');
      await call('Runtime.enable');
      const tab = {
        call,
        // Brings the tab to the front; a tab opened after it hides it.
        async show() {
          await send('Target.activateTarget', {targetId});
        },
        async resize(w, h) {
          await call('Emulation.setDeviceMetricsOverride',
                     {width: w, height: h, deviceScaleFactor: 1, mobile: false});
        },
        // Presses and releases a key: its code (KeyboardEvent.code) and Windows key code.
        async press(code, keyCode) {
          for (const type of ['keyDown', 'keyUp'])
            await call('Input.dispatchKeyEvent', {type, code, windowsVirtualKeyCode: keyCode});
        },
        // Loads the page and waits for its load event.
        async open(url) {
          const loaded = new Promise((resolve) => {
            const listener = (m) => {
              if (m.sessionId === sessionId && m.method === 'Page.loadEventFired') {
                listeners.splice(listeners.indexOf(listener), 1);
                resolve();
              }
            };
            listeners.push(listener);
          });
          await call('Page.navigate', {url});
          await loaded;
        },
        // The value of a JavaScript expression in the page (awaited when it is a promise).
        async evaluate(expression) {
          const r = await call('Runtime.evaluate',
                               {expression, awaitPromise: true, returnByValue: true});
          if (r.exceptionDetails)
            throw new Error(`in the page: ${r.exceptionDetails.exception?.description ||
                                            r.exceptionDetails.text}`);
          return r.result.value;
        },
        // Waits until the expression is true in the page, at most `seconds`.
        async until(expression, seconds) {
          const deadline = Date.now() + seconds * 1000;
          for (;;) {
            if (await tab.evaluate(`Boolean(${expression})`)) return;
            if (Date.now() > deadline) throw new Error(`waited ${seconds} s for ${expression}`);
            await new Promise((r) => setTimeout(r, 50));
          }
        },
        // The canvas's pixels as the page shows them: {width, height, rgba (Buffer)}.
        async canvasPixels() {
          const got = await tab.evaluate(`(() => {
            const c = document.getElementById('orbwick');
            const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            let text = '';
            for (let i = 0; i < data.length; i += 0x8000)
              text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
            return {width: c.width, height: c.height, base64: btoa(text)};
          })()`);
          return {width: got.width, height: got.height, rgba: Buffer.from(got.base64, 'base64')};
        },
      };
      await tab.resize(width, height);
      return tab;
    },
    async close() {
      try {
        await Promise.race([send('Browser.close'), exited]);
      } catch (e) {
        // it may end before it answers
      }
      const killer = setTimeout(() => child.kill('SIGKILL'), 5000);
      await exited;
      clearTimeout(killer);
      fs.rmSync(profile, {recursive: true, force: true});
    },
  };
}

// An 8-bit RGB or RGBA PNG without interlacing, as orbwick-render writes them: {width, height,
// rgb (Buffer)}.
export function readPng(file) {
  const bytes = fs.readFileSync(file);
  let at = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at), type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || (body[9] !== 2 && body[9] !== 6) || body[12] !== 0)
        throw new Error(`${file}: not an 8-bit RGB PNG without interlacing`);
      channels = body[9] === 2 ? 3 : 4;
    } else if (type === 'IDAT') {
      idat.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels, rgb = Buffer.alloc(width * height * 3);
  let previous = Buffer.alloc(stride), row = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? row[i - channels] : 0, b = previous[i];
      const c = i >= channels ? previous[i - channels] : 0;
      let p = line[i];
      if (filter === 1) p += a;
      else if (filter === 2) p += b;
      else if (filter === 3) p += (a + b) >> 1;
      else if (filter === 4) {
        const e = a + b - c, pa = Math.abs(e - a), pb = Math.abs(e - b), pc = Math.abs(e - c);
        p += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      row[i] = p & 0xFF;
    }
    for (let x = 0; x < width; ++x) row.copy(rgb, (y * width + x) * 3, x * channels, x * channels + 3);
    [previous, row] = [row, previous];
  }
  return {width, height, rgb};
}
