// The video orbwick-render writes through FFmpeg's libraries: frames of 0xAARRGGBB words of the
// video's size (scaled already, see frame_scaler.h), coded as the format asks (H.264 in yuv420p
// in MP4, VP9 in WebM, FFV1 in RGB in Matroska, GIF with a median-cut palette of the first frame).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tools/render/options.h"

struct VideoSettings {
  VideoFormat format = VideoFormat::None;
  int32_t width = 0, height = 0;  // the video's, and that of the frames given to Add
  int32_t fps = 60;
  bool streamed = false;  // the output cannot seek (standard output): the container says so
};

class VideoEncoder {
 public:
  // Opens the encoder and the container and writes its header to writingName, a file or device
  // path, or standard output when empty; null with a one-line reason on failure.
  static std::unique_ptr<VideoEncoder> Open(const VideoSettings& settings,
                                            const std::string& writingName, std::string* error);
  ~VideoEncoder();  // frees everything; a container not finished is left unfinished

  // Codes one frame of width x height words, rows top first with no gaps.
  bool Add(const uint32_t* pixels, std::string* error);
  // Codes the frames the encoder still holds and finishes the container.
  bool Finish(std::string* error);
  int64_t Frames() const { return frames_; }

 private:
  struct Codec;
  explicit VideoEncoder(std::unique_ptr<Codec> codec);
  std::unique_ptr<Codec> codec_;
  int64_t frames_ = 0;
};
