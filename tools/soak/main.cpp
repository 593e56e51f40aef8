// orbwick-soak: runs the program's scene for many frames on the headless driver and checks that
// it reaches a steady state: the resident set size and the memory manager's pools (chunks and
// live blocks per pool) after the last frame equal those after the check frame, and no centre or
// radius is ever NaN or infinite. Prints both measurements; exit code 0 when steady, 1 otherwise.
// Usage: orbwick-soak [--frames N] [--check-at K] [--size WxH]   (defaults 100000, 1000, 512x512)
#include <unistd.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/scene.h"
#include "core/mem.h"
#include "draw/surface.h"
#include "platform/windows.h"
#include "window/drawable.h"
#include "window/startup.h"
#include "window/window.h"

namespace {

struct Memory {
  long residentPages = 0;
  std::vector<uint32_t> chunks;  // per pool
  std::vector<uint32_t> live;    // per pool
  bool operator==(const Memory& o) const {
    return residentPages == o.residentPages && chunks == o.chunks && live == o.live;
  }
};

Memory Measure() {
  Memory m;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    long size = 0;
    if (std::fscanf(statm, "%ld %ld", &size, &m.residentPages) != 2) m.residentPages = -1;
    std::fclose(statm);
  }
  const kxArray<kxPool*>& pools = kxMemPools();
  for (uint32_t i = 0; i < pools.Count(); ++i) {
    m.chunks.push_back(pools[i]->Chunks().Count());
    m.live.push_back(pools[i]->LiveCount());
  }
  return m;
}

void Print(const char* when, int64_t frame, const Memory& m) {
  std::printf("%s frame %" PRId64 ": resident %ld kB; pools (block size: chunks/live)", when, frame,
              m.residentPages * (sysconf(_SC_PAGESIZE) / 1024));
  for (size_t i = 0; i < m.chunks.size(); ++i)
    std::printf(" %u:%u/%u", kxMemPools()[static_cast<uint32_t>(i)]->ElementSize(), m.chunks[i],
                m.live[i]);
  std::printf("\n");
}

bool Finite(const DiscSet& discs) {
  for (uint32_t i = 0; i < discs.discCount; ++i)
    if (!std::isfinite(discs.positions[i].x) || !std::isfinite(discs.positions[i].y) ||
        !std::isfinite(discs.radii[i]))
      return false;
  return true;
}

bool ParseArgs(int argc, char** argv, int64_t* frames, int64_t* checkAt, int32_t* w, int32_t* h) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    char* end = nullptr;
    if (name == "--frames") {
      *frames = std::strtoll(argv[i + 1], &end, 10);
    } else if (name == "--check-at") {
      *checkAt = std::strtoll(argv[i + 1], &end, 10);
    } else if (name == "--size") {
      *w = static_cast<int32_t>(std::strtol(argv[i + 1], &end, 10));
      if (*end != 'x') return false;
      *h = static_cast<int32_t>(std::strtol(end + 1, &end, 10));
    } else {
      return false;
    }
    if (*end != '\0') return false;
  }
  return argc % 2 == 1 && *checkAt >= 1 && *frames >= *checkAt && *w >= 1 && *h >= 1 &&
         *w <= 32768 && *h <= 32768;
}

}  // namespace

int main(int argc, char** argv) {
  int64_t frames = 100000, checkAt = 1000;
  int32_t width = 512, height = 512;
  if (!ParseArgs(argc, argv, &frames, &checkAt, &width, &height)) {
    std::fprintf(stderr,
                 "usage: orbwick-soak [--frames N] [--check-at K] [--size WxH] (1 <= K <= N)\n");
    return 2;
  }
  kxStartup(nullptr);
  bool ok = true;
  Memory atCheck, atEnd;
  {
    DiscScene scene;
    const PlWindow window = scene.window ? scene.window->SystemWindow() : nullptr;
    if (window) kxSizeClient(*scene.window, width, height);
    const kxSurface* surface = scene.bitmap && window ? scene.bitmap->GetSurface() : nullptr;
    if (!surface || !surface->Pixels() || surface->Width() != width ||
        surface->Height() != height || scene.discCount != 250) {
      std::fprintf(stderr, "orbwick-soak: the scene could not be made at %dx%d\n", width, height);
      ok = false;
    }
    Measure();  // the first measurement's own buffers are not the program's growth
    for (int64_t k = 1; ok && k <= frames; ++k) {
      const int32_t result = scene.tick(0.0f);
      if (result != 0) {
        std::fprintf(stderr, "orbwick-soak: frame %" PRId64 " failed with %d\n", k, result);
        ok = false;
      } else if (!Finite(scene)) {
        std::fprintf(stderr, "orbwick-soak: frame %" PRId64 " left a centre or radius not finite\n",
                     k);
        ok = false;
      }
      if (k == checkAt) atCheck = Measure();
      if (k == frames) atEnd = Measure();
    }
    if (ok) {
      Print("after", checkAt, atCheck);
      Print("after", frames, atEnd);
      if (!(atCheck == atEnd)) {
        std::fprintf(stderr,
                     "orbwick-soak: memory grew between frame %" PRId64 " and %" PRId64 "\n",
                     checkAt, frames);
        ok = false;
      }
    }
    if (window) plDestroyWindow(window);
  }
  kxShutdown();
  return ok ? 0 : 1;
}
