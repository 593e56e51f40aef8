// The picture outputs of an orbwick-render built without libpng and FFmpeg (the WebAssembly
// build): --png and --video are refused with a reason, while hashes, states and measures work
// as in every build.
#include <string>

#include "tools/render/frame_scaler.h"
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

// Nothing is ever scaled: the video's encoder refuses before a frame is made.
FrameScaler::~FrameScaler() = default;
bool FrameScaler::Open(int32_t sourceWidth, int32_t sourceHeight, int32_t width, int32_t) {
  sourceWidth_ = sourceWidth;
  sourceHeight_ = sourceHeight;
  width_ = width;
  return context_ == nullptr;  // this build has no scaling context to make
}
void FrameScaler::Scale(const uint32_t*, uint32_t*) const {}
