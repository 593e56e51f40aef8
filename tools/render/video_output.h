// The video output of orbwick-render: its file, the scaler that brings each frame to the video's
// size on the frame loop's side, the queue of frames of that size, and the encoder that codes
// them on the queue's thread; the scaler and the encoder are the video module's
// (tools/render/video_module.h), which Load opens.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tools/render/frame_queue.h"
#include "tools/render/options.h"
#include "tools/render/output_file.h"
#include "tools/render/video_module.h"

class kxSurface;

class VideoOutput {
 public:
  // How many frames wait for the encoder at most.
  static constexpr size_t kQueued = 4;

  VideoOutput() = default;
  VideoOutput(const VideoOutput&) = delete;
  VideoOutput& operator=(const VideoOutput&) = delete;
  ~VideoOutput();  // stops the queue's thread, then frees the encoder and the scaler

  // Opens the video module; false with a one-line reason naming its path.
  bool Load(std::string* error);
  // Makes the file; false when its name cannot be written.
  bool OpenFile(const RenderOptions& o, std::string* error);
  // Starts the scaler, the encoder and its thread; false with a one-line reason (out of memory,
  // or an encoder this FFmpeg lacks).
  bool Start(const RenderOptions& o, std::string* error);
  // Hands a frame of the surface's size to the encoder; false once the encoder failed.
  bool Add(const kxSurface& surface, std::string* error);
  // Codes the frames still queued and finishes the container under its name. A run stopped
  // before its first video frame leaves no file: no format holds an empty video players take.
  bool Finish(std::string* error);

  int64_t Frames() const { return encoder_ ? module_->frames(encoder_) : 0; }
  std::string Shown() const { return file_.Shown(); }

 private:
  bool Failed(std::string* error);  // the encoder's thread stopped on an error: its reason
  bool Failed(const std::string& why, std::string* error);

  const OrbVideoModule* module_ = nullptr;
  OutputFile file_;
  OrbFrameScaler* scaler_ = nullptr;  // null when the video has the surface's size
  OrbVideoEncoder* encoder_ = nullptr;
  std::unique_ptr<FrameQueue> queue_;  // stopped before the encoder goes
};
