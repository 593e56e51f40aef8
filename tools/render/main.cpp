// orbwick-render: the animation's frames without a screen. It starts up as the program does and
// runs the program's own scene on the headless driver, its window's client area set to the
// frame size, writing hashes, state lines, PNG frames, packing measures and a video as asked.
#include <signal.h>
#include <unistd.h>

#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include "app/scene.h"
#include "draw/surface.h"
#include "platform/windows.h"
#include "tools/render/frame_queue.h"
#include "tools/render/options.h"
#include "tools/render/output_file.h"
#include "tools/render/outputs.h"
#include "tools/render/video.h"
#include "window/drawable.h"
#include "window/startup.h"
#include "window/window.h"

namespace {

volatile sig_atomic_t gStopSignal = 0;

void onStopSignal(int signal) { gStopSignal = signal; }

// SIGINT and SIGTERM end the run after the frame being made, with every output finished; a
// second one ends the tool at once. A file over the size limit reports an error, as a full disk.
void catchStopSignals() {
  struct sigaction action = {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  std::signal(SIGXFSZ, SIG_IGN);
}

bool gProgressOpen = false;  // the progress line on the terminal awaits its end

bool fail(const std::string& message) {
  std::fprintf(stderr, "%sorbwick-render: %s\n", gProgressOpen ? "\n" : "", message.c_str());
  gProgressOpen = false;
  return false;
}

// The video: its file, its encoder, and the queue that feeds the encoder's thread.
class VideoOutput {
 public:
  bool Open(const RenderOptions& o, std::string* error) {
    if (!file_.Open(o.videoPath, error)) return false;
    VideoSettings s;
    s.format = o.videoFormat;
    s.sourceWidth = o.width;
    s.sourceHeight = o.height;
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
    queue_ = std::make_unique<FrameQueue>(
        static_cast<size_t>(o.width) * static_cast<size_t>(o.height), 4,
        [encoder](const uint32_t* pixels, std::string* why) { return encoder->Add(pixels, why); });
    return true;
  }
  bool Add(const kxSurface& surface, std::string* error) {
    return queue_->Push(surface.Pixels()) || Failed(error);
  }
  // Codes the frames still queued and finishes the container under its name.
  bool Finish(std::string* error) {
    std::string why;
    if (!queue_->Close(&why) || !encoder_->Finish(&why)) return Failed(why, error);
    return file_.Commit(error);
  }
  int64_t Frames() const { return encoder_ ? encoder_->Frames() : 0; }
  std::string Shown() const { return file_.Shown(); }

 private:
  // The encoder's thread stopped on an error: its reason.
  bool Failed(std::string* error) {
    std::string why;
    queue_->Close(&why);
    return Failed(why, error);
  }
  bool Failed(const std::string& why, std::string* error) {
    *error = "writing " + file_.Shown() + " failed: " + why;
    return false;
  }

  OutputFile file_;
  std::unique_ptr<VideoEncoder> encoder_;
  std::unique_ptr<FrameQueue> queue_;  // stopped before the encoder goes
};

struct Outputs {
  OutputFile state, metrics;
  std::unique_ptr<VideoOutput> video;

  bool Open(const RenderOptions& o, std::string* error) {
    if (!o.statePath.empty() && !state.Open(o.statePath, error)) return false;
    if (!o.metricsPath.empty() && !metrics.Open(o.metricsPath, error)) return false;
    if (o.videoPath.empty()) return true;
    video = std::make_unique<VideoOutput>();
    return video->Open(o, error);
  }
  // Everything written under its name; on a failure nothing more is.
  bool Finish(std::string* error) {
    return (!video || video->Finish(error)) && (!state.Stream() || state.Commit(error)) &&
           (!metrics.Stream() || metrics.Commit(error));
  }
};

const char* signalName(int signal) { return signal == SIGINT ? "SIGINT" : "SIGTERM"; }

bool run(const RenderOptions& o) {
  Outputs outputs;
  std::string error;
  bool ok = outputs.Open(o, &error) || fail(error);

  // The scene seeds its discs from rand() after the process-wide generator took its 750 values.
  DiscScene scene;
  const PlWindow window = scene.window ? scene.window->SystemWindow() : nullptr;
  // The bitmap follows the window's client area, so the frame size is given to the client.
  if (window) kxSizeClient(*scene.window, o.width, o.height);
  kxSurface* surface = scene.bitmap && window ? scene.bitmap->GetSurface() : nullptr;
  if (ok &&
      (!surface || !surface->Ok() || surface->Width() != o.width || surface->Height() != o.height))
    ok = fail("cannot make a " + std::to_string(o.width) + "x" + std::to_string(o.height) +
              " surface");
  const DiscSet& discs = scene;
  OutputFile* state = outputs.state.Stream() ? &outputs.state : nullptr;
  OutputFile* metrics = outputs.metrics.Stream() ? &outputs.metrics : nullptr;
  // The set-up's line names the seed of a layout asked for, so the run can be made again.
  if (ok && state) {
    std::string first = stateLine(discs, 0, true);
    if (o.seed.given)
      first.insert(first.find(',') + 1, "\"seed\":" + std::to_string(o.seed.value) + ",");
    ok = state->WriteLine(first, &error) || fail(error);
  }
  if (ok && metrics)
    ok = metrics->WriteLine(
             "frame,coverage,overlapping_pairs,largest_relative_overlap,mean_radius", &error) ||
         fail(error);

  const bool progress = isatty(STDERR_FILENO) && !o.quiet && o.frames >= 100;
  int64_t done = 0;
  for (int64_t k = 1; ok && k <= o.frames && !gStopSignal; ++k) {
    const int32_t result = scene.tick(0.0f);
    if (result != 0) {
      ok = fail("frame " + std::to_string(k) + ": the relaxation failed with code " +
                std::to_string(result));
      break;
    }
    if (o.hash) std::printf("frame %" PRId64 " fnv1a64 %016" PRIx64 "\n", k, pixelHash(*surface));
    if (state && (k % o.stateEvery == 0 || k == o.frames))
      ok = state->WriteLine(stateLine(discs, k, false), &error) || fail(error);
    if (ok && o.png && k % o.pngEvery == 0)
      ok = writePng(o.pngPattern.Name(k), *surface, &error) || fail(error);
    if (ok && metrics) {
      const PackingMeasures m = measurePacking(discs, o.width, o.height);
      char row[160];
      std::snprintf(row, sizeof row, "%" PRId64 ",%.9g,%" PRId64 ",%.9g,%.9g", k, m.coverage,
                    m.overlaps, m.largestOverlap, m.meanRadius);
      ok = metrics->WriteLine(row, &error) || fail(error);
    }
    if (ok && outputs.video && k % o.videoEvery == 0)
      ok = outputs.video->Add(*surface, &error) || fail(error);
    if (ok) done = k;
    if (progress && (k % 10 == 0 || k == o.frames)) {
      std::fprintf(stderr, "\rframe %" PRId64 " of %" PRId64 "%s", k, o.frames,
                   k == o.frames ? "\n" : "");
      gProgressOpen = k < o.frames;
    }
  }
  if (gProgressOpen) std::fputc('\n', stderr);
  gProgressOpen = false;
  // A run stopped early still ends its state with the last frame made.
  if (ok && state && done < o.frames && done % o.stateEvery != 0)
    ok = state->WriteLine(stateLine(discs, done, false), &error) || fail(error);
  // Destroying the window takes the bitmap with it, as when the user closes the program's window.
  if (window) plDestroyWindow(window);
  if (ok) ok = outputs.Finish(&error) || fail(error);
  if (std::fflush(stdout) != 0) ok = ok && fail("writing the hashes failed");
  if (ok && gStopSignal) {
    std::string told = "stopped by " + std::string(signalName(gStopSignal)) + " after frame " +
                       std::to_string(done) + " of " + std::to_string(o.frames);
    if (outputs.video)
      told += "; " + outputs.video->Shown() + " holds " + std::to_string(outputs.video->Frames()) +
              " frames";
    fail(told);
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  RenderOptions options;
  std::string error;
  if (!parseOptions(argc, argv, &options, &error)) {
    std::fprintf(stderr, "orbwick-render: %s\n", error.c_str());
    return 2;
  }
  if (options.help || options.version) {
    std::fputs(options.help ? kRenderUsage : "orbwick-render " ORB_VERSION "\n", stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  catchStopSignals();
  if (options.seed.given) {
    options.seed.value = resolveSeed(options.seed);
    if (options.seed.random) std::fprintf(stderr, "orbwick-render: seed %u\n", options.seed.value);
    seedLayout(options.seed.value);
  }
  kxStartup(nullptr);
  const bool ok = run(options);
  kxShutdown();
  if (!ok) return 1;
  return gStopSignal ? 128 + gStopSignal : 0;
}
