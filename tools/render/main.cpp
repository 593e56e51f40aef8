// orbwick-render: the animation's frames without a screen. It starts up as the program does and
// runs the program's own scene on the headless driver, its window's client area set to the
// frame size, writing hashes, state lines, PNG frames, packing measures and a video as asked.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>

#include "app/scene.h"
#include "draw/surface.h"
#include "platform/windows.h"
#include "tools/render/options.h"
#include "tools/render/output_file.h"
#include "tools/render/outputs.h"
#include "tools/render/signals.h"
#include "tools/render/temporaries.h"
#include "tools/render/video_output.h"
#include "window/drawable.h"
#include "window/startup.h"
#include "window/window.h"

namespace {

bool gProgressOpen = false;  // the progress line on the terminal awaits its end

// One line on standard error, after the progress line if it is open; false, for a failure.
bool fail(const std::string& message) {
  std::fprintf(stderr, "%sorbwick-render: %s\n", gProgressOpen ? "\n" : "", message.c_str());
  gProgressOpen = false;
  return false;
}

std::string stdoutFailed() {
  return std::string("writing to standard output failed: ") + std::strerror(errno);
}

// An exception no one catches (out of memory on the encoder's thread) still leaves no temporary
// and says so in one line.
[[noreturn]] void onTerminate() {
  removeTemporaries();
  try {
    if (const std::exception_ptr thrown = std::current_exception()) std::rethrow_exception(thrown);
  } catch (const std::bad_alloc&) {
    std::fputs("orbwick-render: out of memory\n", stderr);
    std::_Exit(1);
  } catch (...) {
  }
  std::fputs("orbwick-render: stopped by an internal error\n", stderr);
  std::abort();
}

// Descriptors 0 to 2 that are closed get /dev/null, so that no file the tool opens takes one of
// their numbers (its error lines or its hashes would go into that file); whether standard output
// was open.
bool openStandardDescriptors() {
  bool stdoutOpen = true;
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    stdoutOpen = stdoutOpen && fd != 1;
    const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);  // takes the lowest, fd
    if (null > fd) {
      dup2(null, fd);
      close(null);
    }
  }
  return stdoutOpen;
}

struct Outputs {
  OutputFile state, metrics;
  std::unique_ptr<VideoOutput> video;

  // Makes every file before the first frame: 2 when a name cannot be written (as a bad path
  // found while parsing) or the video module cannot be loaded (before any file is made), 1 when
  // the video cannot start, 0 when all is ready.
  int Open(const RenderOptions& o, std::string* error) {
    if (!o.videoPath.empty()) {
      video = std::make_unique<VideoOutput>();
      if (!video->Load(error)) return 2;
    }
    if (!o.statePath.empty() && !state.Open(o.statePath, error)) return 2;
    if (!o.metricsPath.empty() && !metrics.Open(o.metricsPath, error)) return 2;
    if (!video) return 0;
    if (!video->OpenFile(o, error)) return 2;
    return video->Start(o, error) ? 0 : 1;
  }
  // Everything written under its name; on a failure nothing more is.
  bool Finish(std::string* error) {
    return (!video || video->Finish(error)) && (!state.Stream() || state.Commit(error)) &&
           (!metrics.Stream() || metrics.Commit(error));
  }
};

// The run's exit code.
int run(const RenderOptions& o) {
  Outputs outputs;
  std::string error;
  if (const int code = outputs.Open(o, &error)) {
    fail(error);
    return code;
  }
  bool ok = true;

  // The scene seeds its discs from rand() after the process-wide generator took its 750 values.
  DiscScene scene;
  const PlWindow window = scene.window ? scene.window->SystemWindow() : nullptr;
  // The bitmap follows the window's client area, so the frame size is given to the client.
  if (window) kxSizeClient(*scene.window, o.width, o.height);
  kxSurface* surface = scene.bitmap && window ? scene.bitmap->GetSurface() : nullptr;
  if (ok &&
      (!surface || !surface->Ok() || surface->Width() != o.width || surface->Height() != o.height))
    ok = fail("not enough memory for a " + std::to_string(o.width) + "x" +
              std::to_string(o.height) + " surface (" +
              std::to_string((static_cast<int64_t>(o.width) * o.height * 4) >> 20) + " MB)");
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
  const bool toStdout = writesStandardOutput(o);
  int64_t done = 0;
  for (int64_t k = 1; ok && k <= o.frames && !stopSignal(); ++k) {
    const int32_t result = scene.tick(0.0f);
    if (result != 0) {
      // Code 4: the mesh or the neighbour lists could not be had.
      ok = fail("frame " + std::to_string(k) + ": the relaxation failed with code " +
                std::to_string(result) + (result == 4 ? " (out of memory)" : ""));
      break;
    }
    if (o.hash && std::printf("frame %" PRId64 " fnv1a64 %016" PRIx64 "\n", k,
                              pixelHash(*surface)) < 0)
      ok = fail(stdoutFailed());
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
    // Each frame's lines leave at once, so that a full or broken standard output stops the run.
    if (ok && toStdout && std::fflush(stdout) != 0) ok = fail(stdoutFailed());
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
  if (std::fflush(stdout) != 0 && ok) ok = fail(stdoutFailed());
  const int stopped = stopSignal();
  if (ok && stopped) {
    std::string told = "stopped by " + std::string(stopSignalName(stopped)) + " after frame " +
                       std::to_string(done) + " of " + std::to_string(o.frames);
    if (outputs.video && outputs.video->Frames() == 0)
      told += "; " + outputs.video->Shown() + " is not written, as no frame reached it";
    else if (outputs.video)
      told += "; " + outputs.video->Shown() + " holds " + std::to_string(outputs.video->Frames()) +
              " frames";
    fail(told);
  }
  // A run asked for no output: what it did is said, so that it is not taken for one that wrote.
  const bool nothingAsked = !o.hash && !o.png && o.statePath.empty() && o.metricsPath.empty() &&
                            o.videoPath.empty();
  if (ok && !stopped && nothingAsked)
    fail("made " + std::to_string(done) + " frames of " + std::to_string(o.width) + "x" +
         std::to_string(o.height) + "; no output was asked for, so nothing is written (see --help)");
  if (!ok) return 1;
  return stopped ? 128 + stopped : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool stdoutOpen = openStandardDescriptors();
  RenderOptions options;
  std::string error;
  if (!parseOptions(argc, argv, &options, &error)) {
    fail(error);
    return 2;
  }
  const bool printing = options.help || options.version;
  if (!stdoutOpen && (printing || writesStandardOutput(options))) {
    fail("standard output is closed");
    return 2;
  }
  if (printing) {
    const std::string text =
        options.help ? renderUsage() : std::string("orbwick-render " ORB_VERSION "\n");
    if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return 0;
    fail(stdoutFailed());
    return 1;
  }
  catchSignals();
  if (options.seed.given) {
    options.seed.value = resolveSeed(options.seed);
    if (options.seed.random) std::fprintf(stderr, "orbwick-render: seed %u\n", options.seed.value);
    seedLayout(options.seed.value);
  }
  kxStartup(nullptr);
  std::set_terminate(onTerminate);
  int code = 1;
  try {
    code = run(options);
  } catch (const std::bad_alloc&) {
    // The outputs were abandoned on the way here: no temporary is left.
    fail("out of memory");
  }
  kxShutdown();
  return code;
}
