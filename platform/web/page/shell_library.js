// The page's shell as the module sees it, given to emcc with --js-library: the functions of
// platform/web/shell.h, each handed to OrbwickPage (shell.js).
mergeInto(LibraryManager.library, {
  shellHasCanvas: function () {
    return OrbwickPage.hasCanvas() ? 1 : 0;
  },
  shellCanvasSize: function (width, height) {
    var size = OrbwickPage.canvasSize();
    HEAP32[width >> 2] = size[0];
    HEAP32[height >> 2] = size[1];
  },
  shellPresent: function (rgba, width, height, x, y, canvasWidth, canvasHeight) {
    OrbwickPage.present(HEAPU8.buffer, rgba, width, height, x, y, canvasWidth, canvasHeight);
  },
  shellMessage: function (text) {
    OrbwickPage.showMessage(UTF8ToString(text));
  },
  shellNow: function () {
    return performance.now();
  },
  shellHidden: function () {
    return OrbwickPage.hidden() ? 1 : 0;
  },
  shellFullscreen: function (on) {
    OrbwickPage.fullscreen(on !== 0);
  },
  shellNextKey: function (key, flags) {
    var k = OrbwickPage.nextKey();
    if (!k) return 0;
    HEAP32[key >> 2] = k.key;
    HEAP32[flags >> 2] = (k.down ? 1 : 0) | (k.repeat ? 2 : 0) | (k.alt ? 4 : 0) |
                         (k.control ? 8 : 0) | (k.shift ? 16 : 0);
    return 1;
  },
  shellStart: function () {
    OrbwickPage.start();
  },
});
