// The video output: frames scaled where they are made, queued at the video's size, coded on the
// queue's thread.
#include "tools/render/video_output.h"

#include <new>
#include <system_error>

#include "draw/surface.h"

bool VideoOutput::OpenFile(const RenderOptions& o, std::string* error) {
  return file_.Open(o.videoPath, error);
}

bool VideoOutput::Start(const RenderOptions& o, std::string* error) {
  if (o.videoWidth != o.width || o.videoHeight != o.height) {
    scaler_ = std::make_unique<FrameScaler>();
    if (!scaler_->Open(o.width, o.height, o.videoWidth, o.videoHeight)) {
      *error = file_.Shown() + ": not enough memory to scale the frames";
      return false;
    }
  }
  VideoSettings s;
  s.format = o.videoFormat;
  s.width = o.videoWidth;
  s.height = o.videoHeight;
  s.fps = o.fps;
  s.streamed = !file_.Seekable();
  encoder_ = VideoEncoder::Open(s, file_.WritingName(), error);
  if (!encoder_) {
    *error = file_.Shown() + ": " + *error;
    return false;
  }
  VideoEncoder* encoder = encoder_.get();
  const size_t words = static_cast<size_t>(o.videoWidth) * static_cast<size_t>(o.videoHeight);
  try {
    queue_ = std::make_unique<FrameQueue>(
        words, kQueued,
        [encoder](const uint32_t* pixels, std::string* why) { return encoder->Add(pixels, why); });
  } catch (const std::bad_alloc&) {
    *error = file_.Shown() + ": not enough memory for the " + std::to_string(kQueued) +
             " frames that wait for the encoder (" +
             std::to_string((kQueued * words * 4) >> 20) + " MB)";
    return false;
  } catch (const std::system_error& e) {
    *error = file_.Shown() + ": cannot start the encoder's thread: " + e.code().message();
    return false;
  }
  return true;
}

bool VideoOutput::Add(const kxSurface& surface, std::string* error) {
  const bool pushed =
      scaler_ ? queue_->Push([&](uint32_t* frame) { scaler_->Scale(surface.Pixels(), frame); })
              : queue_->Push(surface.Pixels());
  return pushed || Failed(error);
}

bool VideoOutput::Finish(std::string* error) {
  std::string why;
  if (!queue_->Close(&why)) return Failed(why, error);
  if (encoder_->Frames() == 0) {
    file_.Abandon();
    return true;
  }
  if (!encoder_->Finish(&why)) return Failed(why, error);
  return file_.Commit(error);
}

bool VideoOutput::Failed(std::string* error) {
  std::string why;
  queue_->Close(&why);
  return Failed(why, error);
}

bool VideoOutput::Failed(const std::string& why, std::string* error) {
  *error = "writing " + file_.Shown() + " failed: " + why;
  return false;
}
