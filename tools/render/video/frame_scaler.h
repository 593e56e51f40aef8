// Scales frames of 0xAARRGGBB words down to a video's size by area averaging, on the frame
// loop's side: the frames that wait for the encoder are then of the video's size, however large
// the surface they come from.
#pragma once

#include <cstdint>

struct SwsContext;

class FrameScaler {
 public:
  FrameScaler() = default;
  FrameScaler(const FrameScaler&) = delete;
  FrameScaler& operator=(const FrameScaler&) = delete;
  ~FrameScaler();

  // False when the scaler cannot be made (out of memory).
  bool Open(int32_t sourceWidth, int32_t sourceHeight, int32_t width, int32_t height);
  // One frame of sourceWidth x sourceHeight words into width x height words, rows without gaps.
  void Scale(const uint32_t* source, uint32_t* target) const;

 private:
  SwsContext* context_ = nullptr;
  int32_t sourceWidth_ = 0, sourceHeight_ = 0, width_ = 0;
};
