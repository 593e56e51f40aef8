// The video module's one export: the table of tools/render/video_module.h over the encoder and
// the scaler of this folder. Out of memory in here comes back as a failure with its reason.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "tools/render/video/frame_scaler.h"
#include "tools/render/video/video.h"
#include "tools/render/video_module.h"

// Puts a C-style function table over the C++ encoder and scaler, so that a caller holds only
// opaque handles and plain buffers. Each handle comes from an open function, is passed to the
// working calls and ends in the matching close, which deletes it. Failures return null or 0, and
// the encoder's calls also copy the reason into the caller's buffer.
struct OrbVideoEncoder {
  std::unique_ptr<VideoEncoder> encoder;
};

struct OrbFrameScaler {
  FrameScaler scaler;
};

namespace {

void tell(const std::string& why, char* error, size_t errorSize) {
  if (!error || errorSize == 0) return;
  // One byte is kept for the terminator, so a long reason is cut: "out of memory" in a buffer of 5
  // becomes "out " and a zero.
  const size_t n = std::min(why.size(), errorSize - 1);
  std::memcpy(error, why.data(), n);
  error[n] = '\0';
}

OrbVideoEncoder* openEncoder(const OrbVideoSettings* settings, const char* writingName,
                             char* error, size_t errorSize) {
  try {
    VideoSettings s;
    s.format = static_cast<VideoFormat>(settings->format);
    s.width = settings->width;
    s.height = settings->height;
    s.fps = settings->fps;
    s.streamed = settings->streamed != 0;
    auto opened = std::make_unique<OrbVideoEncoder>();
    std::string why;
    // A null name becomes the empty one, which VideoEncoder::Open takes as standard output.
    opened->encoder = VideoEncoder::Open(s, writingName ? writingName : "", &why);
    if (!opened->encoder) {
      tell(why, error, errorSize);
      return nullptr;
    }
    // Ownership passes to the caller only here; on an earlier return or exception the unique_ptr
    // frees the handle.
    return opened.release();
  } catch (const std::bad_alloc&) {
    tell("out of memory", error, errorSize);
    return nullptr;
  }
}

int addFrame(OrbVideoEncoder* encoder, const uint32_t* pixels, char* error, size_t errorSize) {
  try {
    std::string why;
    if (encoder->encoder->Add(pixels, &why)) return 1;
    tell(why, error, errorSize);
  } catch (const std::bad_alloc&) {
    tell("out of memory", error, errorSize);
  }
  // Reached after a refused frame as well as after an exception, with the reason already told.
  return 0;
}

int finish(OrbVideoEncoder* encoder, char* error, size_t errorSize) {
  try {
    std::string why;
    if (encoder->encoder->Finish(&why)) return 1;
    tell(why, error, errorSize);
  } catch (const std::bad_alloc&) {
    tell("out of memory", error, errorSize);
  }
  return 0;
}

int64_t frames(const OrbVideoEncoder* encoder) { return encoder->encoder->Frames(); }

void closeEncoder(OrbVideoEncoder* encoder) { delete encoder; }

OrbFrameScaler* openScaler(int32_t sourceWidth, int32_t sourceHeight, int32_t width,
                           int32_t height) {
  // The non-throwing form gives null when memory runs out, which the return below passes on, as
  // this call has no error buffer.
  auto* scaler = new (std::nothrow) OrbFrameScaler;
  if (scaler && !scaler->scaler.Open(sourceWidth, sourceHeight, width, height)) {
    delete scaler;
    return nullptr;
  }
  return scaler;
}

void scale(const OrbFrameScaler* scaler, const uint32_t* source, uint32_t* target) {
  scaler->scaler.Scale(source, target);
}

void closeScaler(OrbFrameScaler* scaler) { delete scaler; }

// Filled by position, so the order must match the members of OrbVideoModule.
const OrbVideoModule kModule = {
    ORB_VIDEO_MODULE_VERSION, sizeof(OrbVideoModule), openEncoder, addFrame, finish, frames,
    closeEncoder, openScaler, scale, closeScaler,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const OrbVideoModule*
orbwick_render_video_module(void) {
  // The table is a static constant, so the caller must not free it.
  return &kModule;
}
