// The page's shell, given to emcc with --pre-js: it reads the page's query options, sizes the
// canvas (the whole viewport, or exactly size=WxH CSS pixels) and follows its size, shows each
// frame the module presents with full alpha, shows the module's messages as a line of text, and
// runs the module's main loop one pass per display refresh (requestAnimationFrame, which a
// hidden tab does not call), or with `unpaced` as many passes as fit in about 10 ms of each.
//
// The module supplies main() (its set-up), orbwick_pass() (one pass of the main loop: non-zero
// while the loop goes on) and, optionally, orbwick_resize(width, height); it calls the shell
// through shell_library.js.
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
  var shownWidth = 0, shownHeight = 0;  // the canvas's size as the module last heard it
  var presented = false;

  function canvas() {
    if (!page.canvas) {
      page.canvas = document.getElementById('orbwick');
      var o = page.options;
      if (o.width) {
        // One canvas pixel per CSS pixel, not scaled to the viewport. At a device pixel ratio
        // other than 1 the browser scales the W x H picture to the screen's pixels.
        page.canvas.className = 'sized';
        page.canvas.style.width = o.width + 'px';
        page.canvas.style.height = o.height + 'px';
      }
    }
    return page.canvas;
  }

  // The canvas's size in CSS pixels: the option's, or the element's as laid out.
  page.canvasSize = function () {
    var o = page.options, c = canvas();
    if (o.width) return [o.width, o.height];
    return [Math.max(1, Math.round(c.clientWidth)), Math.max(1, Math.round(c.clientHeight))];
  };

  // A picture of width x height RGBA pixels from byte `at` of `buffer` (the module's memory),
  // rows top first with no gaps.
  page.present = function (buffer, at, width, height) {
    var c = canvas();
    if (c.width !== width || c.height !== height) {
      c.width = width;
      c.height = height;
    }
    if (!context) context = c.getContext('2d', {alpha: false});
    context.putImageData(new ImageData(new Uint8ClampedArray(buffer, at, width * height * 4),
                                       width, height), 0, 0);
    presented = true;
  };

  // A message of the module: one line of text in place of the canvas.
  page.showMessage = function (text) {
    var line = document.createElement('p');
    line.textContent = text;
    var c = canvas();
    c.parentNode.insertBefore(line, c);
    c.style.display = 'none';
  };

  function tellSize() {
    var size = page.canvasSize();
    if (size[0] === shownWidth && size[1] === shownHeight) return;
    shownWidth = size[0];
    shownHeight = size[1];
    if (Module['_orbwick_resize']) Module['_orbwick_resize'](shownWidth, shownHeight);
  }

  function stop() {
    page.stopped = true;
  }

  // One display refresh: one pass, or unpaced as many as fit in the budget.
  function turn() {
    if (page.stopped) return;
    var end = performance.now() + kUnpacedBudgetMs;
    do {
      tellSize();
      presented = false;
      var before = performance.now();
      var goesOn = Module['_orbwick_pass']();
      page.passTimes.push(performance.now() - before);
      if (presented) page.frame += 1;
      if (!goesOn || (page.options.frames && page.frame >= page.options.frames)) return stop();
    } while (page.options.unpaced && performance.now() < end);
    requestAnimationFrame(turn);
  }

  page.start = function () {
    var size = page.canvasSize();
    shownWidth = size[0];
    shownHeight = size[1];
    requestAnimationFrame(turn);
  };

  return page;
})();

Module['arguments'] = OrbwickPage.options.seed === null ? [] : ['--seed', String(OrbwickPage.options.seed)];
Module['postRun'] = [function () {
  if (EXITSTATUS === 0 || EXITSTATUS === undefined) OrbwickPage.start();
}];
