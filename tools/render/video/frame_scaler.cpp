// Area-averaged scaling of whole frames with libswscale.
#include "tools/render/video/frame_scaler.h"

extern "C" {
#include <libswscale/swscale.h>
}

// Wraps one libswscale context: Open makes it and records the sizes, Scale uses it for each frame,
// and the destructor frees it. Scale needs an Open that succeeded.
FrameScaler::~FrameScaler() { sws_freeContext(context_); }

bool FrameScaler::Open(int32_t sourceWidth, int32_t sourceHeight, int32_t width, int32_t height) {
  sourceWidth_ = sourceWidth;
  sourceHeight_ = sourceHeight;
  width_ = width;
  // Area averaging when scaling down, with accurate rounding.
  context_ = sws_getContext(sourceWidth, sourceHeight, AV_PIX_FMT_BGR0, width, height,
                            AV_PIX_FMT_BGR0, SWS_AREA | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP,
                            nullptr, nullptr, nullptr);
  return context_ != nullptr;
}

// Only the first plane is used, since the pixels are packed. Strides are in bytes, 4 per word, so
// a width of 640 gives 2560; the target height is known to the context alone.
void FrameScaler::Scale(const uint32_t* source, uint32_t* target) const {
  const uint8_t* const from[4] = {reinterpret_cast<const uint8_t*>(source), nullptr, nullptr,
                                  nullptr};
  const int fromStride[4] = {4 * sourceWidth_, 0, 0, 0};
  uint8_t* const to[4] = {reinterpret_cast<uint8_t*>(target), nullptr, nullptr, nullptr};
  const int toStride[4] = {4 * width_, 0, 0, 0};
  sws_scale(context_, from, fromStride, 0, sourceHeight_, to, toStride);
}
