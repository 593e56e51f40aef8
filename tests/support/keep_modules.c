/* Preloaded in the sanitizer run only: shared libraries stay loaded until the process ends, so
   the state that a library (Mesa's drivers, loaded and unloaded by SDL) keeps for the whole
   process stays reachable from its globals, and LeakSanitizer, which checks at exit, does not
   take it for leaked memory of libraries that are gone. */
int dlclose(void* handle) {
  (void)handle;
  return 0;
}
