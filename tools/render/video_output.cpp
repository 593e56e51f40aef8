// The video output: frames scaled where they are made, queued at the video's size, coded on the
// queue's thread, both through the video module's table.
#include "tools/render/video_output.h"

#include <new>
#include <system_error>

#include "draw/surface.h"
#include "tools/render/video_loader.h"

namespace {

// Room for a reason the module gives: one line, cut to fit.
constexpr size_t kReasonRoom = 512;

}  // namespace

// The queue goes first because its thread calls addFrame through a raw encoder pointer, which
// closeEncoder would leave dangling. The null checks cover a Start that stopped halfway, for
// example with a scaler made but no encoder.
VideoOutput::~VideoOutput() {
  queue_.reset();
  if (encoder_) module_->closeEncoder(encoder_);
  if (scaler_) module_->closeScaler(scaler_);
}

bool VideoOutput::Load(std::string* error) {
  module_ = loadVideoModule(error);
  return module_ != nullptr;
}

bool VideoOutput::OpenFile(const RenderOptions& o, std::string* error) {
  return file_.Open(o.videoPath, error);
}

bool VideoOutput::Start(const RenderOptions& o, std::string* error) {
  if (o.videoWidth != o.width || o.videoHeight != o.height) {
    // Made only when the sizes differ; otherwise scaler_ stays null and Add queues the surface's
    // pixels as they are.
    scaler_ = module_->openScaler(o.width, o.height, o.videoWidth, o.videoHeight);
    if (!scaler_) {
      *error = file_.Shown() + ": not enough memory to scale the frames";
      return false;
    }
  }
  OrbVideoSettings s;
  s.format = static_cast<int32_t>(o.videoFormat);
  s.width = o.videoWidth;
  s.height = o.videoHeight;
  s.fps = o.fps;
  s.streamed = file_.Seekable() ? 0 : 1;
  char why[kReasonRoom] = {};
  encoder_ = module_->openEncoder(&s, file_.WritingName().c_str(), why, sizeof why);
  if (!encoder_) {
    *error = file_.Shown() + ": " + why;
    return false;
  }
  // Copied into locals so that the queue's thread works from these two pointers and never reads
  // this object's members.
  OrbVideoEncoder* encoder = encoder_;
  const OrbVideoModule* module = module_;
  // Widened before multiplying, so the product is not formed in 32 bits. For 1920 x 1080 this is
  // 2073600 words, and the four queued frames take 33177600 bytes, shown as 31 MB in the message
  // below.
  const size_t words = static_cast<size_t>(o.videoWidth) * static_cast<size_t>(o.videoHeight);
  try {
    queue_ = std::make_unique<FrameQueue>(
        words, kQueued,
        [module, encoder](const uint32_t* pixels, std::string* reason) {
          char said[kReasonRoom] = {};
          if (module->addFrame(encoder, pixels, said, sizeof said)) return true;
          *reason = said;
          return false;
        });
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
  // The scaler writes straight into the queue's own frame, so no scaled copy is held in between.
  const bool pushed =
      scaler_ ? queue_->Push([&](uint32_t* frame) { module_->scale(scaler_, surface.Pixels(), frame); })
              : queue_->Push(surface.Pixels());
  return pushed || Failed(error);
}

bool VideoOutput::Finish(std::string* error) {
  std::string why;
  // Closing comes before any use of the encoder here: the queued frames must be coded, and their
  // thread done with the encoder, before finish flushes it.
  if (!queue_->Close(&why)) return Failed(why, error);
  if (module_->frames(encoder_) == 0) {
    file_.Abandon();
    return true;
  }
  char said[kReasonRoom] = {};
  if (!module_->finish(encoder_, said, sizeof said)) return Failed(said, error);
  // Reached only with a finished container, so a failed finish never commits the file.
  return file_.Commit(error);
}

// Closing the queue is what yields the reason, since a refused Push tells only that coding
// stopped.
bool VideoOutput::Failed(std::string* error) {
  std::string why;
  queue_->Close(&why);
  return Failed(why, error);
}

bool VideoOutput::Failed(const std::string& why, std::string* error) {
  *error = "writing " + file_.Shown() + " failed: " + why;
  return false;
}
