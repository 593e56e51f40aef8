// Given to emcc with --pre-js for the programs of the WebAssembly build that run under node
// (orbwick-render, the unit tests): they see the process's environment variables, as the
// native programs do (emscripten's C library starts with a fixed environment of its own).
Module['preRun'] = (Module['preRun'] || []).concat([function () {
  Object.assign(ENV, process.env);
}]);
