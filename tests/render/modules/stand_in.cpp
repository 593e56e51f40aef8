// Shared objects that stand where orbwick-render looks for its video module, for the tests of
// how the tool opens it: one that gives a table of another version (ORB_STAND_IN_VERSION), and
// one that lacks the module's entry (the entry under another name).
#include "tools/render/video_module.h"

#ifdef ORB_STAND_IN_VERSION
namespace {
const OrbVideoModule kOther = {ORB_STAND_IN_VERSION, sizeof(OrbVideoModule), nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
}  // namespace

extern "C" __attribute__((visibility("default"))) const OrbVideoModule*
orbwick_render_video_module(void) {
  return &kOther;
}
#else
extern "C" __attribute__((visibility("default"))) const OrbVideoModule* some_other_entry(void) {
  return nullptr;
}
#endif
