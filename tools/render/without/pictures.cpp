// The picture outputs of an orbwick-render built without libpng and the video module (the
// WebAssembly build): --png and --video are refused with a reason, while hashes, states and
// measures work as in every build.
#include <string>

#include "tools/render/outputs.h"
#include "tools/render/video_loader.h"

bool writePng(const std::string&, const kxSurface&, std::string* error) {
  *error = "this build of orbwick-render writes no PNG files";
  return false;
}

std::string videoModulePath(const std::string&) { return std::string(); }

const OrbVideoModule* loadVideoModule(std::string* error) {
  *error = "this build of orbwick-render writes no videos";
  return nullptr;
}
