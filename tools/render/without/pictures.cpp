// The picture outputs of an orbwick-render built without libpng and FFmpeg (the WebAssembly
// build): --png and --video are refused with a reason, while hashes, states and measures work
// as in every build.
#include <string>

#include "tools/render/outputs.h"
#include "tools/render/video.h"

bool writePng(const std::string&, const kxSurface&, std::string* error) {
  *error = "this build of orbwick-render writes no PNG files";
  return false;
}

struct VideoEncoder::Codec {};

std::unique_ptr<VideoEncoder> VideoEncoder::Open(const VideoSettings&, const std::string&,
                                                 std::string* error) {
  *error = "this build of orbwick-render writes no videos";
  return nullptr;
}

VideoEncoder::~VideoEncoder() = default;

bool VideoEncoder::Add(const uint32_t*, std::string* error) {
  *error = "this build of orbwick-render writes no videos";
  return false;
}

bool VideoEncoder::Finish(std::string* error) { return Add(nullptr, error); }
