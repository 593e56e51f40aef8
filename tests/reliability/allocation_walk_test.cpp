// Every allocation of the general heap failing in turn: start-up, the scene's construction,
// three frames and shutdown are run once per allocation site, with the k-th allocation refused
// (then, separately, every allocation from the k-th on), for every k up to the first run in
// which nothing is left to fail. No run may crash or leak; a frame that fails is as if it never
// happened; a scene whose construction failed still runs and shuts down cleanly.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "app/scene.h"
#include "core/heap.h"
#include "core/mem.h"
#include "core/scheduler.h"
#include "draw/surface.h"
#include "tests/support/headless_test.h"
#include "window/drawable.h"
#include "window/startup.h"
#include "window/window.h"

namespace {

constexpr int kFrames = 3;
constexpr uint64_t kRandBeforeEntry = 750;  // taken by the process-wide generator
constexpr int kShards = 8;                  // parts of the walk, for ctest to run in parallel

enum class Refuse { Once, FromThenOn };

uint64_t Hash(const kxSurface& s) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint32_t word) {
    for (int i = 0; i < 4; ++i) h = (h ^ ((word >> (8 * i)) & 0xFF)) * 1099511628211ull;
  };
  mix(static_cast<uint32_t>(s.Width()));
  mix(static_cast<uint32_t>(s.Height()));
  if (s.Pixels())
    for (size_t i = 0; i < static_cast<size_t>(s.Width()) * s.Height(); ++i) mix(s.Pixels()[i]);
  return h;
}

// Bit for bit, so that a NaN that stays a NaN counts as unchanged.
template <typename T>
bool SameBits(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// What a frame may not change when it fails.
struct Discs {
  std::vector<Point2> positions;
  std::vector<float> radii;
  std::vector<uint32_t> colours;
  uint32_t count;
  bool first;
  bool operator==(const Discs& o) const {
    return count == o.count && first == o.first && colours == o.colours &&
           SameBits(radii, o.radii) && SameBits(positions, o.positions);
  }
};
Discs Capture(const DiscScene& s) {
  return {std::vector<Point2>(s.positions.Data(), s.positions.Data() + s.positions.Count()),
          std::vector<float>(s.radii.Data(), s.radii.Data() + s.radii.Count()),
          std::vector<uint32_t>(s.colours.Data(), s.colours.Data() + s.colours.Count()),
          s.discCount, firstFrame};
}

uint32_t PoolBlocksLive() {
  uint32_t live = 0;
  for (uint32_t i = 0; i < kxMemPools().Count(); ++i) live += kxMemPools()[i]->LiveCount();
  return live;
}

struct Outcome {
  bool complete = false;          // window, bitmap of the client's size and all discs were made
  std::vector<uint64_t> hashes;   // of the frames that succeeded, in order
  int failedFrames = 0;
  uint64_t allocations = 0;
  uint64_t refused = 0;
};

// One run from start-up to shutdown with the given refusal (k = 0: none). Asserts everything a
// run must keep whatever was refused.
Outcome RunOnce(Refuse how, uint64_t k) {
  Outcome run;
  headless::reset();
  headless::rewindRand(kRandBeforeEntry);
  kxStopRequested = false;
  kxWindowCount = 0;
  firstFrame = true;
  const int64_t heapBefore = kxHeapLive();
  const uint64_t allocationsBefore = kxHeapAllocations();
  const uint64_t refusedBefore = kxHeapFailures();
  if (how == Refuse::Once)
    kxHeapFailAt(k);
  else
    kxHeapFailFrom(k);

  kxStartup(reinterpret_cast<PlInstance>(uintptr_t{0x400000}));
  {
    DiscScene scene;
    kxSurface* surface = scene.bitmap ? scene.bitmap->GetSurface() : nullptr;
    const PlWindow shown = scene.window ? scene.window->SystemWindow() : nullptr;
    if (shown && surface && surface->Pixels() && scene.discCount == 250 &&
        scene.positions.Count() == 250 && scene.radii.Count() == 250 &&
        scene.colours.Count() == 250) {
      headless::WindowInfo info;
      EXPECT_TRUE(headless::windowInfo(shown, &info));
      run.complete = surface->Width() == info.clientWidth && surface->Height() == info.clientHeight;
    }
    for (int frame = 0; frame < kFrames; ++frame) {
      const Discs before = Capture(scene);
      const size_t blits = headless::callsNamed("BitBlt").size();
      const int32_t result = scene.tick(0.0f);
      if (result == 0) {
        const kxSurface& drawn = *scene.bitmap->GetSurface();
        run.hashes.push_back(Hash(drawn));
        // A surface whose bitmap could not be made has nothing to show.
        EXPECT_EQ(headless::callsNamed("BitBlt").size(), blits + (shown && drawn.Pixels() ? 1 : 0));
        // Whatever the construction missed, the discs it made are drawn (a 1 x 1 bitmap that
        // no window took holds the whole layout in one pixel, too small for any disc).
        if (drawn.Pixels() && drawn.Width() >= 64 && drawn.Height() >= 64 &&
            scene.discCount == 250) {
          bool discs = false;
          for (int32_t i = 0; i < drawn.Width() * drawn.Height() && !discs; ++i)
            discs = drawn.Pixels()[i] != 0xEEEEEEEEu;
          EXPECT_TRUE(discs) << "frame " << frame << " drew no disc";
        }
        continue;
      }
      ++run.failedFrames;
      // A bitmap that has a size but could not get its pixels makes no frame: the scene waits
      // for memory (a delay, not a failure); any other refusal fails the frame.
      const kxSurface* after = scene.bitmap ? scene.bitmap->GetSurface() : nullptr;
      const bool waitsForPixels =
          after && !after->Pixels() && after->Width() > 0 && after->Height() > 0;
      EXPECT_EQ(result, !scene.bitmap ? 1 : waitsForPixels ? DiscScene::kWaitMs : 4)
          << "frame " << frame;
      EXPECT_EQ(headless::callsNamed("BitBlt").size(), blits) << "a failed frame presented";
      EXPECT_TRUE(Capture(scene) == before) << "a failed frame changed the discs, frame " << frame;
    }
    // The user closes the window; without a system window the entry releases what is left.
    if (shown) {
      headless::userClose(shown);
      EXPECT_FALSE(plIsWindow(shown));
      EXPECT_TRUE(kxStopRequested);
    } else if (scene.window) {
      delete scene.window;
    } else if (scene.bitmap) {
      scene.bitmap->Destroy();
    }
  }
  EXPECT_EQ(PoolBlocksLive(), 0u) << "blocks of the memory manager left after the scene";
  kxShutdown();
  kxHeapFailNone();
  run.allocations = kxHeapAllocations() - allocationsBefore;
  run.refused = kxHeapFailures() - refusedBefore;

  EXPECT_EQ(kxHeapLive(), heapBefore) << "heap blocks leaked";
  EXPECT_EQ(kxStartCount, 0);
  EXPECT_EQ(kxCallbackList.Count(), 0u);
  EXPECT_EQ(kxMemPools().Count(), 0u);
  EXPECT_EQ(headless::liveGdiObjects(), 0);
  EXPECT_EQ(headless::liveDCs(), 0);
  for (PlWindow w : headless::windows()) EXPECT_FALSE(plIsWindow(w));
  return run;
}

struct Shard {
  Refuse how;
  int index;
};
void PrintTo(const Shard& s, std::ostream* out) {
  *out << (s.how == Refuse::Once ? "once" : "from") << s.index;
}

class AllocationWalk : public testing::TestWithParam<Shard> {};

TEST_P(AllocationWalk, EveryRefusedAllocationEndsCleanlyAndFailedFramesDoNotCount) {
  const Shard shard = GetParam();
  const Outcome reference = RunOnce(Refuse::Once, 0);
  ASSERT_TRUE(reference.complete);
  ASSERT_EQ(reference.hashes.size(), static_cast<size_t>(kFrames));
  ASSERT_EQ(reference.refused, 0u);
  ASSERT_GT(reference.allocations, 0u);

  uint64_t walked = 0;
  int failedFrames = 0;
  int incomplete = 0;
  for (uint64_t k = 1 + shard.index;; k += kShards) {
    SCOPED_TRACE(testing::Message() << "allocation " << k);
    const Outcome run = RunOnce(shard.how, k);
    if (run.refused == 0) {
      // Nothing was left to fail: the walk is complete, and this run is the unfailed one.
      EXPECT_GT(k, reference.allocations);
      EXPECT_EQ(run.hashes, reference.hashes);
      break;
    }
    ++walked;
    failedFrames += run.failedFrames;
    incomplete += run.complete ? 0 : 1;
    ASSERT_LE(k, reference.allocations) << "an allocation beyond the unfailed run's was refused";
    if (run.complete) {
      // A complete scene draws the unfailed run's frames; a failed frame simply does not count.
      ASSERT_LE(run.hashes.size(), reference.hashes.size());
      for (size_t j = 0; j < run.hashes.size(); ++j)
        EXPECT_EQ(run.hashes[j], reference.hashes[j]) << "successful frame " << j;
    }
    if (HasFailure()) break;
  }
  // Every shard reaches the frames; once everything fails, every construction is incomplete.
  EXPECT_GT(failedFrames, 0);
  if (shard.how == Refuse::FromThenOn) {
    EXPECT_GT(incomplete, 0);
  }
  std::printf(
      "allocation walk (%s, shard %d of %d): %llu of %llu allocation sites walked, %d frames "
      "failed, %d constructions incomplete\n",
      shard.how == Refuse::Once ? "the k-th refused" : "all from the k-th refused",
      shard.index + 1, kShards, static_cast<unsigned long long>(walked),
      static_cast<unsigned long long>(reference.allocations), failedFrames, incomplete);
}

std::vector<Shard> Shards() {
  std::vector<Shard> shards;
  for (Refuse how : {Refuse::Once, Refuse::FromThenOn})
    for (int i = 0; i < kShards; ++i) shards.push_back({how, i});
  return shards;
}
INSTANTIATE_TEST_SUITE_P(Shards, AllocationWalk, testing::ValuesIn(Shards()),
                         [](const testing::TestParamInfo<Shard>& shard) {
                           return std::string(shard.param.how == Refuse::Once ? "Once" : "From") +
                                  std::to_string(shard.param.index);
                         });

}  // namespace
