// The desktop model's pace of presents, on a driver whose clock moves only while the model waits
// for events (or the test says the drawing took time): a paced window's presents come one per
// refresh at start + k / rate (the display's rate; 60 Hz where it tells none), never early and
// never drifting; the wait ends early for a close, a size change, a quit request or a frame the
// display asks for, and a window destroyed from outside meanwhile stays until the next look at
// the queue; unpaced windows, windows whose presents wait for the vertical sync themselves, and
// a display that cannot wait never wait. plWaitMessage waits for a message or for its time.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/draw.h"
#include "platform/types.h"
#include "platform/windows.h"
#include "tests/support/dib.h"
#include "tests/support/headless_test.h"

namespace {

constexpr int64_t kMs = 1000000;

// An event the display sends at a moment, after `before` has made the display so.
struct Scheduled {
  int64_t at;
  PlEvent event;
  std::function<void()> before;
};

struct Display {
  int64_t now = 5000 * kMs;
  std::deque<Scheduled> events;
  std::vector<uint32_t> waits;     // the timeout of every look at the events that could wait
  std::vector<int64_t> presents;   // when each present came
  int32_t refreshHz = 0;
  bool synced = false;
  bool canWait = true;
  int64_t lookedAt = -1;  // the time of the last look that found nothing
  int emptyLooks = 0;     // looks at that time that found nothing
  bool spun = false;      // the model kept looking without the time moving
};
Display display;
PlDriver inner;  // the testing driver, as the test found it

int64_t nanoseconds() { return display.now; }

bool nextEvent(PlEvent* event, uint32_t timeoutMs) {
  const int64_t end = display.now + (display.canWait ? int64_t{timeoutMs} * kMs : 0);
  if (timeoutMs > 0 && display.canWait) display.waits.push_back(timeoutMs);
  if (!display.events.empty() && display.events.front().at <= end) {
    Scheduled next = display.events.front();
    display.events.pop_front();
    display.now = std::max(display.now, next.at);
    if (next.before) next.before();
    *event = next.event;
    return true;
  }
  if (display.now != display.lookedAt) display.emptyLooks = 0;
  display.lookedAt = display.now;
  if (++display.emptyLooks > 1000) {
    display.spun = true;
    display.now += 1000 * kMs;  // lets a spinning wait out, to fail rather than hang
  }
  display.now = std::max(display.now, end);
  return inner.nextEvent(event, 0);
}

bool present(PlWindow window, const PlPicture& picture, const PlRect& source, int32_t x,
             int32_t y) {
  display.presents.push_back(display.now);
  return inner.present(window, picture, source, x, y);
}

PlFrame frame(PlWindow window) {
  PlFrame f = inner.frame(window);
  f.synced = display.synced;
  return f;
}

PlDisplayInfo displayInfo() {
  PlDisplayInfo d = inner.display();
  d.refreshHz = display.refreshHz;
  return d;
}

PlDriver timedDriver() {
  PlDriver d = inner;
  d.name = "headless on a clock of the test's";
  d.nanoseconds = nanoseconds;
  d.nextEvent = nextEvent;
  d.present = present;
  d.frame = frame;
  d.display = displayInfo;
  return d;
}
PlDriver timed;

std::vector<uint32_t> messages;
PlResult recordingProc(PlWindow window, uint32_t message, PlWParam first, PlLParam second) {
  messages.push_back(message);
  return plDefWindowProc(window, message, first, second);
}

PlEvent eventOf(PlEventKind kind, PlWindow window) {
  PlEvent e{};
  e.kind = kind;
  e.window = window;
  return e;
}

class PacedPresents : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::reset();
    display = Display();
    messages.clear();
    inner = plDriver();
    timed = timedDriver();
    plUseDriver(&timed);
    PlWindowClass cls{};
    cls.procedure = recordingProc;
    cls.className = "pacedWindow";
    ASSERT_NE(plRegisterClass(&cls), 0);
    picture.reset(new Dib(64, -48));
  }
  void TearDown() override {
    picture.reset();
    headless::reset();  // the testing driver again, before this test's driver goes
  }
  static PlWindow make() {
    return plCreateWindow(0, "pacedWindow", "Orbwick", PL_WS_OVERLAPPEDWINDOW, 0, 0, 200, 150,
                          nullptr, nullptr, nullptr, nullptr);
  }
  // A frame into the window's client; drawing it took `costMs` of the clock.
  void presentFrame(PlWindow window, int64_t costMs = 0) {
    display.now += costMs * kMs;
    const PlDC dc = plGetDC(window);
    plBitBlt(dc, 0, 0, 64, 48, picture->dc, 0, 0, PL_SRCCOPY);
    plReleaseDC(window, dc);
  }
  // Every message waiting, taken and dispatched as the program's loop does; true when the
  // loop would end at a WM_QUIT.
  static bool drain() {
    messages.clear();
    PlMessage m;
    while (plPeekMessage(&m, nullptr, 0, 0, PL_PM_REMOVE)) {
      if (m.message == PL_WM_QUIT) return true;
      plDispatchMessage(&m);
    }
    return false;
  }
  std::unique_ptr<Dib> picture;  // made after the model's reset
};

TEST_F(PacedPresents, PresentsKeepTheDisplaysRateOnAnAbsoluteSchedule) {
  const struct {
    const char* what;
    int32_t toldHz;    // what the display tells
    double keptHz;     // what the presents keep
    int64_t costMs;    // what drawing a frame takes
  } cases[] = {
      {"60 Hz where the display tells none", 0, 60.0, 3},
      {"the display's own 50 Hz", 50, 50.0, 3},
      {"144 Hz, frames cheaper than a period", 144, 144.0, 1},
      {"frames that take longer than a period show at once, one per frame", 60, 0.0, 25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    display = Display();
    display.refreshHz = c.toldHz;
    ASSERT_TRUE(plSetSwapInterval(1));
    const PlWindow w = make();
    const int frames = 600;
    for (int k = 0; k < frames; ++k) presentFrame(w, c.costMs);
    ASSERT_EQ(display.presents.size(), static_cast<size_t>(frames));
    const int64_t start = display.presents[0];
    for (int k = 1; k < frames; ++k) {
      const int64_t drawn = display.presents[k - 1] + c.costMs * kMs;
      if (c.keptHz == 0) {
        ASSERT_EQ(display.presents[k], drawn) << "frame " << k << " is late: no wait";
        continue;
      }
      const auto deadline = static_cast<int64_t>(start + k * 1e9 / c.keptHz);
      // Waits are whole milliseconds, rounded up: never early, and less than one late.
      ASSERT_GE(display.presents[k], deadline) << "frame " << k;
      ASSERT_LT(display.presents[k], deadline + kMs) << "frame " << k;
    }
    EXPECT_FALSE(display.spun);
    EXPECT_TRUE(plDestroyWindow(w));
  }
}

TEST_F(PacedPresents, NothingWaitsWhereThePaceIsNotTheModelsToKeep) {
  const struct {
    const char* what;
    int32_t interval;    // asked before the window is made
    int32_t later;       // asked after it is made; -1: nothing
    bool synced;         // the window's presents wait for the vertical sync
    bool canWait;        // the display can wait for events
  } cases[] = {
      {"unpaced: every present at once", 0, -1, false, true},
      {"the interval counts for the windows made after it", 0, 1, false, true},
      {"presents in step with the vertical sync", 1, -1, true, true},
      {"a display on which nothing can come (headless) never waits", 1, -1, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    display = Display();
    display.synced = c.synced;
    display.canWait = c.canWait;
    ASSERT_TRUE(plSetSwapInterval(c.interval));
    const PlWindow w = make();
    if (c.later >= 0) {
      ASSERT_TRUE(plSetSwapInterval(c.later));
    }
    const int64_t begin = display.now;
    for (int k = 0; k < 30; ++k) presentFrame(w, 2);
    ASSERT_EQ(display.presents.size(), 30u);
    EXPECT_EQ(display.presents.back(), begin + 30 * 2 * kMs) << "only the drawing took time";
    EXPECT_TRUE(display.waits.empty());
    EXPECT_FALSE(display.spun) << "it looked for events again and again without waiting";
    EXPECT_TRUE(plDestroyWindow(w));
  }
  EXPECT_FALSE(plSetSwapInterval(2));
  EXPECT_FALSE(plSetSwapInterval(-1));
}

TEST_F(PacedPresents, TheWaitEndsEarlyOnlyForWhatMustBeHandledAtOnce) {
  struct Case {
    const char* what;
    PlEventKind kind;
    bool endsEarly;
    std::vector<uint32_t> seen;  // what the window's procedure gets at the loop's next look
    bool quits;                  // whether that look finds WM_QUIT
  };
  const Case cases[] = {
      {"the window's close", PlEventKind::Close, true, {PL_WM_CLOSE, PL_WM_DESTROY}, false},
      {"a size change", PlEventKind::Size, true, {PL_WM_SIZE, PL_WM_PAINT}, false},
      {"a termination signal", PlEventKind::Quit, true, {}, true},
      {"the display asks for the next picture", PlEventKind::Frame, true, {}, false},
      {"destroyed by another program: a window until the loop looks", PlEventKind::Gone, true,
       {PL_WM_DESTROY}, false},
      {"a key waits for the deadline", PlEventKind::Key, false, {PL_WM_KEYDOWN}, false},
      {"a mouse move waits for the deadline", PlEventKind::Mouse, false, {PL_WM_MOUSEMOVE},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    display = Display();
    ASSERT_TRUE(plSetSwapInterval(1));
    const PlWindow w = make();
    plShowWindow(w, PL_SW_SHOWNORMAL);
    drain();
    presentFrame(w);  // the schedule starts
    const int64_t start = display.presents.back();
    PlEvent e = eventOf(c.kind, w);
    e.down = true;
    e.key = 'A';
    std::function<void()> before;
    if (c.kind == PlEventKind::Size)
      before = [w] { inner.placeWindow(w, PlRect{0, 0, 300, 250}); };
    display.events.push_back(Scheduled{start + 5 * kMs, e, before});
    presentFrame(w);
    ASSERT_EQ(display.presents.size(), 2u);
    // The deadline is 16.7 ms after the first present; waits are whole milliseconds.
    EXPECT_EQ(display.presents[1] - start, (c.endsEarly ? 5 : 17) * kMs);
    EXPECT_TRUE(plIsWindow(w)) << "no window is destroyed under its present";
    EXPECT_EQ(drain(), c.quits);
    EXPECT_EQ(messages, c.seen);
    const bool ended = c.kind == PlEventKind::Close || c.kind == PlEventKind::Gone;
    EXPECT_EQ(plIsWindow(w), !ended);
    if (!ended) {
      EXPECT_TRUE(plDestroyWindow(w));
    }
  }
}

TEST_F(PacedPresents, AWaitForAMessageEndsWithTheFirstOrAtItsTime) {
  struct Case {
    const char* what;
    int64_t keyAtMs;     // when a key comes, after the wait begins; -1: none
    bool posted;         // a message is posted before the wait
    bool canWait;
    bool answer;
    int64_t tookMs;
  };
  const Case cases[] = {
      {"nothing comes: false after the whole time", -1, false, true, false, 100},
      {"a key after 30 ms: true then", 30, false, true, true, 30},
      {"a key after the time is not waited for", 150, false, true, false, 100},
      {"a message already waiting: true at once", -1, true, true, true, 0},
      {"a display on which nothing can come answers at once", -1, false, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    display = Display();
    display.canWait = c.canWait;
    const PlWindow w = make();
    drain();
    PlEvent key = eventOf(PlEventKind::Key, w);
    key.down = true;
    key.key = 'A';
    const int64_t begin = display.now;
    if (c.keyAtMs >= 0) display.events.push_back(Scheduled{begin + c.keyAtMs * kMs, key, {}});
    if (c.posted) {
      ASSERT_TRUE(plPostMessage(w, 0x0400, 0, 0));
    }
    EXPECT_EQ(plWaitMessage(100), c.answer);
    EXPECT_EQ(display.now - begin, c.tookMs * kMs);
    EXPECT_FALSE(display.spun);
    EXPECT_TRUE(plDestroyWindow(w));
  }
}

}  // namespace
