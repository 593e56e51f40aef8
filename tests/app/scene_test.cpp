// The scene on the headless backend: its window, its frames in the main loop, its end, and the
// program entry around it.
#include "app/scene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/heap.h"
#include "core/scheduler.h"
#include "draw/surface.h"
#include "tests/support/headless_test.h"
#include "support/shut_down.h"
#include "window/drawable.h"
#include "window/startup.h"
#include "window/window.h"

namespace {

PlInstance testInstance() { return reinterpret_cast<PlInstance>(uintptr_t{0x400000}); }

size_t indexOf(const std::string& name) {
  const auto& calls = headless::calls();
  for (size_t i = 0; i < calls.size(); ++i)
    if (calls[i].name == name) return i;
  return calls.size();
}

// A callback that runs an action at its first call and counts its calls.
struct Probe : kxCallBase {
  Probe(int* runs_, void (*action_)()) : runs(runs_), action(action_) {}
  int32_t invoke(float) override {
    if ((*runs)++ == 0) action();
    return 0;
  }
  int* runs;
  void (*action)();
};

void postCloseToFirstWindow() { plPostMessage(headless::windows().at(0), PL_WM_CLOSE, 0, 0); }
void postQuit() { plPostQuitMessage(0); }

void clearProcessFlags() {
  kxStopRequested = false;
  kxWindowCount = 0;
}

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::reset();
    clearProcessFlags();
    kxStartup(testInstance());
    headless::clearCalls();
  }
  void TearDown() override {
    for (PlWindow w : headless::windows())
      if (plIsWindow(w)) plDestroyWindow(w);
    kxShutdown();
    clearProcessFlags();
  }
};

TEST_F(SceneTest, MakesItsWindowThenFontThenBitmap) {
  DiscScene scene;
  const auto create = headless::callsNamed("CreateWindow");
  ASSERT_EQ(create.size(), 1u);
  EXPECT_EQ(create[0].text, "Orbwick");
  EXPECT_EQ(std::vector<int64_t>(create[0].args.begin(), create[0].args.begin() + 6),
            (std::vector<int64_t>{0, 0x00CF0000, 0, 0, 512, 512}));
  EXPECT_EQ(create[0].args[8], reinterpret_cast<intptr_t>(testInstance()));
  ASSERT_NE(scene.window, nullptr);
  headless::WindowInfo info;
  ASSERT_TRUE(headless::windowInfo(scene.window->SystemWindow(), &info));
  EXPECT_EQ(info.className, "kxWindow");
  EXPECT_TRUE(info.visible);
  EXPECT_TRUE(info.foreground);
  EXPECT_LT(indexOf("SetForegroundWindow"), indexOf("ShowWindow"));
  EXPECT_EQ(headless::callsNamed("ShowWindow").at(0).args[1], 1);
  EXPECT_EQ(kxWindowCount, 1);

  EXPECT_LT(indexOf("CreateWindow"), indexOf("CreateFontIndirect"));
  EXPECT_LT(indexOf("CreateFontIndirect"), indexOf("CreateDIBSection"));
  EXPECT_NE(scene.font, nullptr);
  ASSERT_NE(scene.bitmap, nullptr);
  EXPECT_EQ(scene.window->Drawable(), scene.bitmap);
  EXPECT_EQ(scene.bitmap->GetSurface()->Width(), info.clientWidth);
  EXPECT_EQ(scene.bitmap->GetSurface()->Height(), info.clientHeight);
  EXPECT_EQ(scene.discCount, 250u);
  ASSERT_EQ(kxCallbackList.Count(), 1u);
  EXPECT_EQ(kxCallbackList[0]->owner, static_cast<kxApp*>(&scene));
}

// The probe comes right after the scene in the callback list, so at its first call the scene's
// first frame must already be on screen.
struct FirstPass {
  static int blits;
  static bool ground;
  static bool discs;
  static void look() {
    blits = static_cast<int>(headless::callsNamed("BitBlt").size());
    const PlWindow w = headless::windows().at(0);
    int32_t width = 0, height = 0;
    for (uint32_t p : headless::windowPixels(w, &width, &height)) {
      ground |= p == 0xEEEEEEu;
      discs |= p != 0xEEEEEEu;
    }
    plPostMessage(w, PL_WM_CLOSE, 0, 0);
  }
};
int FirstPass::blits = 0;
bool FirstPass::ground = false;
bool FirstPass::discs = false;

TEST_F(SceneTest, FirstFrameIsPresentedInTheFirstPass) {
  DiscScene scene;
  headless::clearCalls();
  int runs = 0;
  ASSERT_EQ(kxAddCallback(new Probe(&runs, &FirstPass::look)), 0);

  EXPECT_EQ(kxRun(1), 0);
  EXPECT_GE(runs, 1);
  EXPECT_EQ(FirstPass::blits, 1);
  EXPECT_TRUE(FirstPass::ground);
  EXPECT_TRUE(FirstPass::discs);
  EXPECT_TRUE(kxStopRequested);
}

// Every band of a frame reaches the window, on one thread and when the bands are drawn and
// copied on several: the window shows the whole surface, without its alpha byte.
TEST_F(SceneTest, EachFrameShowsTheWholeSurface) {
  const int32_t threads = plParallelThreads();
  for (const int32_t count : {1, 6}) {
    plSetParallelThreads(count);
    DiscScene scene;
    const kxSurface* surface = scene.bitmap->GetSurface();
    for (int frame = 0; frame < 3; ++frame) {
      ASSERT_EQ(scene.tick(0.0f), 0);
      int32_t width = 0, height = 0;
      const std::vector<uint32_t> shown =
          headless::windowPixels(scene.window->SystemWindow(), &width, &height);
      ASSERT_EQ(width, surface->Width());
      ASSERT_EQ(height, surface->Height());
      size_t same = 0;
      for (size_t i = 0; i < shown.size(); ++i)
        same += shown[i] == (surface->Pixels()[i] & 0x00FFFFFFu);
      EXPECT_EQ(same, shown.size()) << count << " threads, frame " << frame;
    }
    plDestroyWindow(scene.window->SystemWindow());
  }
  plSetParallelThreads(threads);
}

TEST_F(SceneTest, TickWithoutBitmapDoesNothing) {
  DiscScene scene;
  scene.bitmap = nullptr;  // as when no memory was left for it; the window still owns the old one
  std::vector<Point2> before(scene.positions.Data(), scene.positions.Data() + scene.discCount);
  headless::clearCalls();

  EXPECT_EQ(scene.tick(0.0f), 1);
  EXPECT_TRUE(headless::calls().empty());
  EXPECT_EQ(std::memcmp(before.data(), scene.positions.Data(), before.size() * sizeof(Point2)), 0);
}

// A frame whose relaxation runs out of memory leaves the surface cleared to the ground, as the
// frame's first step, and copies nothing into the window.
TEST_F(SceneTest, AFailedFrameLeavesTheGroundAndPresentsNothing) {
  DiscScene scene;
  ASSERT_EQ(scene.tick(0.0f), 0);  // a drawn frame first, so the surface holds discs
  kxSurface* surface = scene.bitmap->GetSurface();
  const size_t n = static_cast<size_t>(surface->Width()) * static_cast<size_t>(surface->Height());
  ASSERT_GT(n, 0u);
  headless::clearCalls();
  kxHeapFailFrom(1);
  EXPECT_EQ(scene.tick(0.0f), 4);
  kxHeapFailNone();
  EXPECT_EQ(indexOf("BitBlt"), headless::calls().size());
  size_t ground = 0;
  for (size_t i = 0; i < n; ++i) ground += surface->Pixels()[i] == 0xEEEEEEEEu;
  EXPECT_EQ(ground, n);
}

TEST_F(SceneTest, EndsWithoutTouchingTheClosedWindow) {
  PlWindow h = nullptr;
  {
    DiscScene scene;
    h = scene.window->SystemWindow();
    headless::userClose(h);
    ASSERT_FALSE(plIsWindow(h));
    EXPECT_TRUE(kxStopRequested);
    headless::clearCalls();
  }
  for (const auto& c : headless::calls())
    for (int64_t a : c.args) EXPECT_NE(a, reinterpret_cast<intptr_t>(h)) << c.name;
  EXPECT_EQ(kxCallbackList.Count(), 0u);
}

// The whole program through its entry: each case ends differently, all shut down cleanly.
TEST(EntryTest, ReturnsAndShutsDownCleanly) {
  struct Case {
    const char* how;
    bool failWindow;
    void (*action)();
    int result;
    size_t destroyAsked;  // DestroyWindow calls of the program: a closed window is destroyed by
                          // its default processing
  } cases[] = {
      {"window cannot be made", true, &postQuit, 1, 0},
      {"window closed", false, &postCloseToFirstWindow, 0, 0},
      {"quit message while the window lives", false, &postQuit, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    headless::reset();
    clearProcessFlags();
    if (c.failWindow) headless::failCall("CreateWindow");
    const int64_t heapBefore = kxHeapLive();
    int runs = 0;
    ASSERT_EQ(kxAddCallback(new Probe(&runs, c.action)), 0);

    EXPECT_EQ(WinMain(testInstance(), nullptr, const_cast<char*>(""), 1), c.result);
    if (c.failWindow) {
      EXPECT_EQ(runs, 0);  // without a window the loop never runs
    } else {
      EXPECT_GE(runs, 1);
    }
    EXPECT_EQ(headless::messageBoxes().size(), c.failWindow ? 1u : 0u);
    for (PlWindow w : headless::windows()) EXPECT_FALSE(plIsWindow(w));
    EXPECT_EQ(headless::callsNamed("DestroyWindow").size(), c.destroyAsked);
    EXPECT_EQ(headless::windowsDestroyed(), c.failWindow ? 0u : 1u);  // by the display, once
    EXPECT_EQ(kxStartCount, 0);
    EXPECT_EQ(kxCallbackList.Count(), 0u);
    EXPECT_EQ(kxHeapLive(), heapBefore);
    EXPECT_EQ(headless::liveGdiObjects(), 0);
    EXPECT_EQ(headless::liveDCs(), 0);
  }
  clearProcessFlags();
}

}  // namespace

uint64_t allocationsAtFirstPass = 0;
void noteAllocationsAndClose() {
  allocationsAtFirstPass = kxHeapAllocations();
  postCloseToFirstWindow();
}

// Whichever single allocation of the general heap from start-up to the first pass of the loop is
// refused (window, bitmap, font, discs, the framework itself), the entry still returns, 1 only
// when no window was made, and gives back everything it took.
TEST(EntryTest, AnyOneRefusedSetUpAllocationStillEndsCleanly) {
  uint64_t setUpAllocations = 0;
  for (uint64_t n = 0; n == 0 || n <= setUpAllocations; ++n) {
    SCOPED_TRACE(n);
    headless::reset();
    clearProcessFlags();
    const int64_t heapBefore = kxHeapLive();
    int runs = 0;
    ASSERT_EQ(kxAddCallback(new Probe(&runs, &noteAllocationsAndClose)), 0);
    const uint64_t start = kxHeapAllocations();
    kxHeapFailAt(n);  // 0: a run without a refusal, to count the set-up's allocations

    const int result = WinMain(testInstance(), nullptr, const_cast<char*>(""), 1);
    kxHeapFailNone();
    if (n == 0) setUpAllocations = allocationsAtFirstPass - start;
    const bool windowMade = !headless::windows().empty();
    EXPECT_EQ(result, windowMade ? 0 : 1);
    EXPECT_EQ(runs > 0, windowMade);
    ExpectNothingLeft(heapBefore);
    if (HasFailure()) break;
  }
  EXPECT_GT(setUpAllocations, 0u);
  clearProcessFlags();
}

// The command line through the entry: what each answers, on which stream, and whether the
// framework started and a window was made at all; the pace it asks of the presents.
TEST(EntryTest, TheCommandLineIsAnsweredBeforeAnyWindowIsMade) {
#if defined(__EMSCRIPTEN__)
  GTEST_SKIP() << "under node the standard streams cannot be captured (dup2 onto them)";
#endif
  struct Case {
    const char* line;
    int result;
    const char* out;     // what stdout starts with; null: nothing
    const char* err;     // what stderr starts with; null: nothing
    bool window;         // whether the program ran its window
    int swapInterval;    // what it asked of the presents; -1: nothing
  } cases[] = {
      {"--help", 0, "usage: orbwick [options]\n", nullptr, false, -1},
      {"--version", 0, "orbwick " ORB_VERSION "\n", nullptr, false, -1},
      {"--help --unpaced", 0, "usage: orbwick", nullptr, false, -1},
      {"--bogus", 2, nullptr, "orbwick: unknown option '--bogus' (see orbwick --help)\n", false,
       -1},
      {"--window-id 0", 2, nullptr, "orbwick: --window-id needs an X11 window id", false, -1},
      {"--seed x", 2, nullptr, "orbwick: --seed needs a number", false, -1},
      {"", 0, nullptr, nullptr, true, 1},
      {"--unpaced", 0, nullptr, nullptr, true, 0},
      {"--seed random", 0, nullptr, "orbwick: seed ", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    headless::reset();
    clearProcessFlags();
    const int64_t heapBefore = kxHeapLive();
    int runs = 0;
    ASSERT_EQ(kxAddCallback(new Probe(&runs, &postCloseToFirstWindow)), 0);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int result = WinMain(testInstance(), nullptr, const_cast<char*>(c.line), 1);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, c.result);
    if (c.out) {
      EXPECT_EQ(out.rfind(c.out, 0), 0u) << out;
    } else {
      EXPECT_EQ(out, "");
    }
    if (c.err) {
      EXPECT_EQ(err.rfind(c.err, 0), 0u) << err;
      EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
    } else {
      EXPECT_EQ(err, "");
    }
    EXPECT_EQ(headless::windows().empty(), !c.window);
    EXPECT_EQ(runs > 0, c.window);
    const auto intervals = headless::callsNamed("SetSwapInterval");
    if (c.swapInterval < 0) {
      EXPECT_TRUE(intervals.empty());
    } else {
      ASSERT_EQ(intervals.size(), 1u);
      EXPECT_EQ(intervals[0].args.at(0), c.swapInterval);
      EXPECT_LT(indexOf("SetSwapInterval"), indexOf("CreateWindow"))
          << "asked for before the window is made";
    }
    kxRemoveCallbacks(nullptr);  // the probe, where the loop never ran
    kxCallbackList.Clear();
    EXPECT_EQ(kxStartCount, 0);
    EXPECT_EQ(kxHeapLive(), heapBefore);
  }
  clearProcessFlags();
}

namespace {

// A key pressed in the scene's window, through its procedure as the loop dispatches it.
void press(const DiscScene& scene, PlWParam key, bool repeat = false) {
  kxWindow::WindowProc(scene.window->SystemWindow(), PL_WM_KEYDOWN, key,
                       static_cast<PlLParam>(repeat ? (1u | 1u << 30) : 1u));
}
constexpr PlWParam kSpace = 0x20, kF11 = 0x7A;

std::vector<Point2> positionsOf(const DiscScene& scene) {
  return std::vector<Point2>(scene.positions.Data(), scene.positions.Data() + scene.discCount);
}
bool samePositions(const std::vector<Point2>& a, const std::vector<Point2>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Point2)) == 0;
}

}  // namespace

// While paused or hidden the tick relaxes and draws nothing and lets the loop sleep, waiting for
// the next message; afterwards the animation goes on from the same frame.
TEST_F(SceneTest, NoFrameWhilePausedOrHiddenAndTheNextFrameIsTheOneAfterTheLast) {
  struct Case {
    const char* what;
    void (*stop)(DiscScene&);
    void (*go)(DiscScene&);
  };
  const Case cases[] = {
      {"Space pauses, Space again resumes", [](DiscScene& s) { press(s, kSpace); },
       [](DiscScene& s) { press(s, kSpace); }},
      {"minimised or covered, then seen again",
       [](DiscScene& s) { headless::setWindowHidden(s.window->SystemWindow(), true); },
       [](DiscScene& s) { headless::setWindowHidden(s.window->SystemWindow(), false); }},
  };
  {
    // The process's first frame sets every radius from scratch (relax.cpp); the scenes compared
    // below come after it.
    DiscScene first;
    ASSERT_EQ(first.tick(0.0f), 0);
    plDestroyWindow(first.window->SystemWindow());
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    headless::rewindRand(750);
    DiscScene reference;  // the same layout, never stopped
    ASSERT_EQ(reference.tick(0.0f), 0);
    ASSERT_EQ(reference.tick(0.0f), 0);
    headless::rewindRand(750);
    DiscScene scene;
    ASSERT_EQ(scene.tick(0.0f), 0);
    c.stop(scene);
    const std::vector<Point2> before = positionsOf(scene);
    headless::clearCalls();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(scene.tick(0.0f), DiscScene::kIdle);
    EXPECT_TRUE(samePositions(positionsOf(scene), before)) << "nothing relaxed";
    EXPECT_EQ(headless::callsNamed("BitBlt").size(), 0u) << "nothing presented";
    EXPECT_EQ(headless::callsNamed("WaitMessage").size(), 3u) << "each idle tick waits";
    c.go(scene);
    EXPECT_EQ(scene.tick(0.0f), 0);
    EXPECT_TRUE(samePositions(positionsOf(scene), positionsOf(reference)))
        << "the frame after the stop is the second frame, as without one";
    plDestroyWindow(reference.window->SystemWindow());
    plDestroyWindow(scene.window->SystemWindow());
  }
}

TEST_F(SceneTest, APausedPictureFollowsTheWindowsSizeWithoutMovingADisc) {
  DiscScene scene;
  ASSERT_EQ(scene.tick(0.0f), 0);
  press(scene, kSpace);
  const std::vector<Point2> before = positionsOf(scene);
  headless::userResize(scene.window->SystemWindow(), 300, 200);
  headless::clearCalls();
  EXPECT_EQ(scene.tick(0.0f), DiscScene::kIdle);
  EXPECT_EQ(headless::callsNamed("BitBlt").size(), 1u) << "drawn again at the new size";
  EXPECT_TRUE(samePositions(positionsOf(scene), before));
  int32_t w = 0, h = 0;
  const std::vector<uint32_t>& shown = headless::windowPixels(scene.window->SystemWindow(), &w, &h);
  ASSERT_EQ(w, 300);
  size_t ground = 0;
  for (uint32_t p : shown) ground += (p & 0xFFFFFFu) == 0xEEEEEEu ? 1 : 0;
  EXPECT_LT(ground, shown.size()) << "discs are shown";
  headless::clearCalls();
  EXPECT_EQ(scene.tick(0.0f), DiscScene::kIdle);
  EXPECT_EQ(headless::callsNamed("BitBlt").size(), 0u) << "once only";
  plDestroyWindow(scene.window->SystemWindow());
}

TEST_F(SceneTest, KeysOfTheWindowPauseAndSwitchFullscreenOnceAPress) {
  headless::setScreenSize(1600, 900);
  DiscScene scene;
  PlWindow w = scene.window->SystemWindow();
  press(scene, kSpace);
  EXPECT_TRUE(scene.paused);
  press(scene, kSpace, true);  // the keyboard's repeat of a held key
  EXPECT_TRUE(scene.paused);
  press(scene, 'A');
  EXPECT_TRUE(scene.paused) << "other keys change nothing";
  press(scene, kSpace);
  EXPECT_FALSE(scene.paused);

  headless::WindowInfo info;
  ASSERT_TRUE(headless::windowInfo(w, &info));
  const int32_t windowedWidth = info.clientWidth, windowedHeight = info.clientHeight;
  press(scene, kF11);
  press(scene, kF11, true);
  ASSERT_TRUE(headless::windowInfo(w, &info));
  EXPECT_EQ(info.clientWidth, 1600);
  EXPECT_EQ(info.clientHeight, 900);
  EXPECT_EQ(scene.bitmap->GetSurface()->Width(), 1600) << "the bitmap follows";
  press(scene, kF11);
  ASSERT_TRUE(headless::windowInfo(w, &info));
  EXPECT_EQ(info.clientWidth, windowedWidth);
  EXPECT_EQ(info.clientHeight, windowedHeight);
  const auto switches = headless::callsNamed("SetWindowFullscreen");
  ASSERT_EQ(switches.size(), 2u);
  EXPECT_EQ(switches[0].args.at(1), 1);
  EXPECT_EQ(switches[1].args.at(1), 0);
  plDestroyWindow(w);
}

// --window-id and --root: the scene draws into the window another program made, at its size,
// and makes no window of its own; one that cannot be had is one line and code 2.
TEST(EntryTest, AnotherProgramsWindowIsDrawnIntoOrRefused) {
#if defined(__EMSCRIPTEN__)
  GTEST_SKIP() << "under node the standard streams cannot be captured (dup2 onto them)";
#endif
  struct Case {
    const char* line;
    bool offered;        // the desktop has the window the line names
    uint64_t id;         // its system id (0: the desktop's own)
    int result;
    const char* err;     // what stderr starts with; null: nothing
  } cases[] = {
      {"--window-id 0x1234", true, 0x1234, 0, nullptr},
      {"--root", true, 0, 0, nullptr},
      {"--window-id 4660", false, 0x1234, 2, "orbwick: --window-id 0x1234: Invalid window handle."},
      {"--root", false, 0, 2, "orbwick: --root: Invalid window handle."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    headless::reset();
    clearProcessFlags();
    if (c.offered) headless::addForeignWindow(c.id, 300, 200);
    const int64_t heapBefore = kxHeapLive();
    int runs = 0;
    ASSERT_EQ(kxAddCallback(new Probe(&runs, &postCloseToFirstWindow)), 0);
    testing::internal::CaptureStderr();
    const int result = WinMain(testInstance(), nullptr, const_cast<char*>(c.line), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, c.result);
    EXPECT_TRUE(headless::callsNamed("CreateWindow").empty()) << "no window of its own";
    const auto attached = headless::callsNamed("AttachWindow");
    ASSERT_EQ(attached.size(), 1u);
    EXPECT_EQ(attached[0].args.at(0), static_cast<int64_t>(c.id));
    if (c.err) {
      EXPECT_EQ(err.rfind(c.err, 0), 0u) << err;
      EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
      EXPECT_EQ(runs, 0);
    } else {
      EXPECT_EQ(err, "");
      EXPECT_GE(runs, 1);
      const auto blits = headless::callsNamed("BitBlt");
      ASSERT_FALSE(blits.empty()) << "a frame was presented";
      EXPECT_EQ(blits.back().args.at(3), 300) << "at the window's width";
      EXPECT_EQ(blits.back().args.at(4), 200) << "at the window's height";
    }
    for (PlWindow w : headless::windows()) EXPECT_FALSE(plIsWindow(w)) << "let go at the end";
    kxRemoveCallbacks(nullptr);
    kxCallbackList.Clear();
    EXPECT_EQ(kxStartCount, 0);
    EXPECT_EQ(kxHeapLive(), heapBefore);
  }
  clearProcessFlags();
}
