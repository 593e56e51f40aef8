// The page's shell, given to emcc with --pre-js: it reads the page's query options and hands
// them to the program as its command line, sizes the canvas (the whole viewport, or exactly
// size=WxH CSS pixels), puts the blocks the program presents on it with full alpha, shows the
// program's messages as a line of text, and, once the program has started its main loop, runs
// the loop's passes one per display refresh (requestAnimationFrame, which a hidden tab does not
// call), or with `unpaced` as many as fit in about 10 ms of each.
//
// The module supplies main() (the program's entry, which asks for the loop through
// shellStart) and orbwick_pass() (one pass of the main loop: non-zero while the loop goes on);
// it calls the shell through shell_library.js.
var OrbwickPage = (function () {
  'use strict';
  var kLargestSide = 32768;
  var kUnpacedBudgetMs = 10;

  // A whole number of at most ten digits within [low, high], or null.
  function count(text, low, high) {
    if (text === null || !/^[0-9]{1,10}$/.test(text)) return null;
    var n = Number(text);
    return n >= low && n <= high ? n : null;
  }

  function readOptions(search) {
    var query = new URLSearchParams(search);
    var o = {width: 0, height: 0, frames: 0, unpaced: query.has('unpaced'), seed: null};
    var size = query.get('size');
    if (size !== null) {
      var parts = /^([0-9]+)x([0-9]+)$/.exec(size);
      var w = parts && count(parts[1], 1, kLargestSide), h = parts && count(parts[2], 1, kLargestSide);
      if (w && h) {
        o.width = w;
        o.height = h;
      } else {
        console.warn('Orbwick: size=' + size + ' is not WxH with sides 1 to ' + kLargestSide);
      }
    }
    if (query.has('frames')) {
      o.frames = count(query.get('frames'), 1, 1000000000) || 0;
      if (!o.frames) console.warn('Orbwick: frames=' + query.get('frames') + ' is not a count');
    }
    if (query.has('seed')) {
      o.seed = count(query.get('seed'), 0, 4294967295);
      if (o.seed === null) console.warn('Orbwick: seed=' + query.get('seed') + ' is not a seed');
    }
    return o;
  }

  var page = {
    options: readOptions(location.search),
    frame: 0,           // frames presented so far
    stopped: false,     // the loop has ended: the picture stays
    passTimes: [],      // milliseconds of each pass, for measurements
    canvas: null,
  };
  var context = null;
  var presented = false;

  function canvas() {
    if (!page.canvas) {
      page.canvas = document.getElementById('orbwick');
      var o = page.options;
      if (page.canvas && o.width) {
        // One canvas pixel per CSS pixel, not scaled to the viewport. At a device pixel ratio
        // other than 1 the browser scales the W x H picture to the screen's pixels.
        page.canvas.className = 'sized';
        page.canvas.style.width = o.width + 'px';
        page.canvas.style.height = o.height + 'px';
      }
    }
    return page.canvas;
  }

  // The canvas's size in CSS pixels: the option's, or the element's as laid out (in
  // fullscreen, the screen's).
  page.canvasSize = function () {
    var o = page.options, c = canvas();
    if (o.width && document.fullscreenElement !== c) return [o.width, o.height];
    return [Math.max(1, Math.round(c.clientWidth)), Math.max(1, Math.round(c.clientHeight))];
  };

  // The canvas covers the screen, or comes back into the page.
  page.fullscreen = function (on) {
    var c = canvas();
    if (on && document.fullscreenElement !== c && c.requestFullscreen) {
      c.requestFullscreen().catch(function (e) {
        console.warn('Orbwick: no fullscreen: ' + e.message);
      });
    } else if (!on && document.fullscreenElement === c) {
      document.exitFullscreen();
    }
  };

  // The keys pressed and released on the page, as the desktop's virtual-key codes, until the
  // module takes them: Space, Enter, Escape, Tab, Backspace, the arrows, F1 to F12, A to Z
  // and 0 to 9. The page does not act on Space (scrolling) or F11 (the browser's own
  // fullscreen) itself.
  var keys = [];
  var kNamedKeys = {Space: 0x20, Enter: 0x0D, Escape: 0x1B, Tab: 0x09, Backspace: 0x08,
                    ArrowLeft: 0x25, ArrowUp: 0x26, ArrowRight: 0x27, ArrowDown: 0x28};
  function virtualKey(code) {
    if (kNamedKeys.hasOwnProperty(code)) return kNamedKeys[code];
    var m = /^(?:Key([A-Z])|Digit([0-9])|F([0-9]{1,2}))$/.exec(code);
    if (!m) return 0;
    if (m[1]) return m[1].charCodeAt(0);
    if (m[2]) return m[2].charCodeAt(0);
    var f = Number(m[3]);
    return f >= 1 && f <= 12 ? 0x6F + f : 0;
  }
  function onKey(event) {
    var key = virtualKey(event.code);
    if (!key) return;
    if (key === 0x20 || key === 0x7A) event.preventDefault();
    keys.push({key: key, down: event.type === 'keydown', repeat: event.repeat, alt: event.altKey,
               control: event.ctrlKey, shift: event.shiftKey});
  }
  window.addEventListener('keydown', onKey);
  window.addEventListener('keyup', onKey);
  // The next key, or null.
  page.nextKey = function () {
    return keys.length ? keys.shift() : null;
  };

  // A block of width x height RGBA pixels from byte `at` of `buffer` (the module's memory),
  // rows top first with no gaps, put at (x, y) of a canvas of canvasWidth x canvasHeight pixels.
  page.present = function (buffer, at, width, height, x, y, canvasWidth, canvasHeight) {
    var c = canvas();
    if (c.width !== canvasWidth || c.height !== canvasHeight) {
      c.width = canvasWidth;
      c.height = canvasHeight;
    }
    if (!context) context = c.getContext('2d', {alpha: false});
    context.putImageData(new ImageData(new Uint8ClampedArray(buffer, at, width * height * 4),
                                       width, height), x, y);
    presented = true;
  };

  // Whether nothing of the page can be seen.
  page.hidden = function () {
    return document.hidden;
  };

  // A message of the module: one line of text in place of the canvas.
  page.showMessage = function (text) {
    var line = document.createElement('p');
    line.textContent = text;
    var c = canvas();
    if (c) {
      c.parentNode.insertBefore(line, c);
      c.style.display = 'none';
    } else {
      document.body.appendChild(line);
    }
  };

  // Whether the page has the canvas to draw on.
  page.hasCanvas = function () {
    return Boolean(canvas());
  };

  function stop() {
    page.stopped = true;
  }

  // One display refresh: one pass, or unpaced as many as fit in the budget.
  function turn() {
    if (page.stopped) return;
    var end = performance.now() + kUnpacedBudgetMs;
    do {
      presented = false;
      var before = performance.now();
      var goesOn = Module['_orbwick_pass']();
      page.passTimes.push(performance.now() - before);
      if (presented) page.frame += 1;
      if (!goesOn || (page.options.frames && page.frame >= page.options.frames)) return stop();
    } while (page.options.unpaced && performance.now() < end);
    requestAnimationFrame(turn);
  }

  // The program has started its main loop: its passes run from the next refresh on.
  page.start = function () {
    requestAnimationFrame(turn);
  };

  return page;
})();

// The query options the program takes on its command line.
Module['arguments'] = (OrbwickPage.options.seed === null ? []
                       : ['--seed', String(OrbwickPage.options.seed)])
    .concat(OrbwickPage.options.unpaced ? ['--unpaced'] : []);
