// The driver contract: one suite, built against each driver and run on the driver interface
// itself (the headless driver directly, the SDL2 driver in an X server and in a Wayland
// compositor). It checks what a driver's answers show, not the order of its calls: the display
// opens and tells its depth; a window is where it was put and its client lies within its outer
// rectangle; placing it moves and sizes it; hiding and destroying it at once is safe; it shows
// nothing until shown and after it is hidden; fullscreen covers more than the window did and
// windowed puts it back; a window of another program is taken where the display has them and
// refused with a reason where it has not, and the driver never moves it; a present of a block is
// taken, paced or not; pixel memory the driver gives is cleared and comes back; the clock runs on
// and sleeping moves it; glyphs come in the 17-level format with padded rows and kerning pairs
// come as a list; a waiting look at the events returns within its time. The drivers' and
// displays' intended differences are in backend.h.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "backend.h"
#include "platform/driver.h"

namespace {

const PlDriver& driver() { return plLinkedDriver; }

// Window handles are the model's; the suite makes its own, never reused.
PlWindow nextWindow() {
  static uintptr_t next = 0x7000;
  return reinterpret_cast<PlWindow>(++next);
}

class DriverContract : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string problem;
    ASSERT_TRUE(driver().open(&problem)) << problem;
  }
  void TearDown() override {
    for (PlWindow w : made) driver().destroyWindow(w);
  }
  PlWindow make(const PlRect& outer, bool popup, bool paced = false) {
    const PlWindow w = nextWindow();
    std::string problem;
    const PlWindowPlan plan{"Orbwick driver contract", outer, popup, !popup, false, paced, false, 0};
    EXPECT_TRUE(driver().createWindow(w, plan, &problem)) << problem;
    made.push_back(w);
    return w;
  }
  // Takes the events waiting, so that the display settles what it was asked.
  static void drain() {
    PlEvent e;
    for (int i = 0; i < 1000 && driver().nextEvent(&e, 0); ++i) {
    }
  }
  // The window's frame once the display has done what it was asked: a compositor or window
  // manager answers in its own time, so the events are taken until `done` holds, for up to two
  // seconds.
  template <typename Done>
  static PlFrame settledFrame(PlWindow w, Done done) {
    PlEvent e;
    const int64_t end = driver().nanoseconds() + 2000000000;
    while (!done(driver().frame(w)) && driver().nanoseconds() < end) driver().nextEvent(&e, 10);
    drain();
    return driver().frame(w);
  }
  std::vector<PlWindow> made;
};

TEST_F(DriverContract, TheDisplayTellsWhatItIs) {
  const PlDisplayInfo d = driver().display();
  EXPECT_GE(d.depth, 1);
  EXPECT_LE(d.depth, 32);
  EXPECT_GE(d.refreshHz, 0);
  EXPECT_GE(d.largestBitmap, 0);
  EXPECT_STRNE(driver().name, "");
}

TEST_F(DriverContract, AWindowIsWhereItWasPutAndPlacingMovesAndSizesIt) {
  const struct {
    const char* what;
    bool popup;
  } cases[] = {{"framed", false}, {"popup", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const PlWindow w = make(PlRect{10, 20, 310, 220}, c.popup);
    driver().showWindow(w, PlShow::Raise);  // before the first show, as the model asks
    driver().showWindow(w, PlShow::Normal);
    drain();
    PlFrame f = driver().frame(w);
    if (backend().placed) {
      EXPECT_EQ(f.outer.left, 10);
      EXPECT_EQ(f.outer.top, 20);
    }
    EXPECT_EQ(f.outer.right - f.outer.left, 300);
    EXPECT_EQ(f.outer.bottom - f.outer.top, 200);
    EXPECT_GT(f.clientWidth, 0);
    EXPECT_GT(f.clientHeight, 0);
    EXPECT_LE(f.clientWidth, 300);
    EXPECT_LE(f.clientHeight, 200);
    if (c.popup && backend().fixedFrame) {
      EXPECT_EQ(f.clientWidth, 300);  // a popup has no frame
      EXPECT_EQ(f.clientHeight, 200);
    }
    const int32_t frameWidth = 300 - f.clientWidth, frameHeight = 200 - f.clientHeight;
    driver().placeWindow(w, PlRect{30, 40, 430, 190});
    drain();
    f = driver().frame(w);
    if (backend().placed) {
      EXPECT_EQ(f.outer.left, 30);
      EXPECT_EQ(f.outer.top, 40);
    }
    EXPECT_EQ(f.outer.right - f.outer.left, 400);
    EXPECT_EQ(f.outer.bottom - f.outer.top, 150);
    if (backend().fixedFrame) {
      EXPECT_EQ(400 - f.clientWidth, frameWidth);
      EXPECT_EQ(150 - f.clientHeight, frameHeight);
    }
    // Hidden and destroyed at once, and one window at a time, as the program has.
    driver().showWindow(w, PlShow::Hide);
    driver().destroyWindow(w);
    made.pop_back();
    drain();
  }
  // A window the driver never made is nowhere.
  const PlFrame none = driver().frame(nextWindow());
  EXPECT_EQ(none.clientWidth, 0);
  EXPECT_EQ(none.clientHeight, 0);
}

TEST_F(DriverContract, AWindowShowsNothingUntilShownAndAfterItIsHidden) {
  const PlWindow w = make(PlRect{10, 20, 310, 220}, false);
  EXPECT_TRUE(driver().frame(w).hidden) << "made";
  driver().showWindow(w, PlShow::Normal);
  EXPECT_FALSE(settledFrame(w, [](const PlFrame& f) { return !f.hidden; }).hidden) << "shown";
  driver().showWindow(w, PlShow::Hide);
  EXPECT_TRUE(settledFrame(w, [](const PlFrame& f) { return f.hidden; }).hidden) << "hidden";
  EXPECT_TRUE(driver().frame(nextWindow()).hidden) << "a window the driver never made";
}

TEST_F(DriverContract, FullscreenCoversMoreThanTheWindowAndWindowedPutsItBack) {
  const PlWindow w = make(PlRect{10, 20, 310, 220}, false);
  driver().showWindow(w, PlShow::Normal);
  drain();
  const PlFrame windowed = driver().frame(w);
  driver().showWindow(w, PlShow::Fullscreen);
  const PlFrame full = settledFrame(w, [&](const PlFrame& f) {
    return f.clientWidth > windowed.outer.right - windowed.outer.left;
  });
  EXPECT_GT(full.clientWidth, windowed.outer.right - windowed.outer.left);
  EXPECT_GT(full.clientHeight, windowed.outer.bottom - windowed.outer.top);
  EXPECT_FALSE(full.hidden);
  driver().showWindow(w, PlShow::Windowed);
  const PlFrame back = settledFrame(w, [&](const PlFrame& f) {
    return f.clientWidth == windowed.clientWidth && f.clientHeight == windowed.clientHeight;
  });
  EXPECT_EQ(back.clientWidth, windowed.clientWidth);
  EXPECT_EQ(back.clientHeight, windowed.clientHeight);
}

TEST_F(DriverContract, AnotherProgramsWindowIsTakenWhereTheDisplayHasThem) {
  const bool can = driver().display().otherWindows;
  // The desktop's own window (id 0), which every display with windows of other programs has,
  // and an id that names none.
  const struct {
    const char* what;
    uint64_t id;
    bool taken;
  } cases[] = {{"the desktop's own", 0, can}, {"no window", 0x7FFFFFFF, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const PlWindow w = nextWindow();
    std::string problem;
    const PlWindowPlan plan{"", PlRect{0, 0, 0, 0}, false, false, false, false, true, c.id};
    ASSERT_EQ(driver().createWindow(w, plan, &problem), c.taken) << problem;
    if (!c.taken) {
      EXPECT_FALSE(problem.empty()) << "the reason";
      continue;
    }
    drain();
    const PlFrame f = driver().frame(w);
    EXPECT_GT(f.clientWidth, 0);
    EXPECT_GT(f.clientHeight, 0);
    // Its owner moves and shows it, never the program.
    driver().placeWindow(w, PlRect{5, 5, 50, 50});
    driver().showWindow(w, PlShow::Hide);
    drain();
    const PlFrame still = driver().frame(w);
    EXPECT_EQ(still.clientWidth, f.clientWidth);
    EXPECT_EQ(still.clientHeight, f.clientHeight);
    EXPECT_EQ(still.hidden, f.hidden);
    driver().destroyWindow(w);  // lets it go: it can be taken again
    drain();
    const PlWindow again = nextWindow();
    ASSERT_TRUE(driver().createWindow(again, plan, &problem)) << problem;
    made.push_back(again);
  }
}

TEST_F(DriverContract, APresentedBlockIsTakenAndPixelMemoryComesBackCleared) {
  // From the driver's own memory where it gives some, otherwise from plain memory; into a paced
  // window and an unpaced one.
  const struct {
    const char* what;
    bool own;
    bool paced;
  } cases[] = {{"driver's memory", true, false},
               {"plain memory", false, false},
               {"driver's memory, paced", true, true},
               {"plain memory, paced", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const PlWindow w = make(PlRect{0, 0, 64, 48}, true, c.paced);
    driver().showWindow(w, PlShow::Normal);
    drain();
    const PlFrame f = driver().frame(w);
    uint32_t* pixels = nullptr;
    void* shared = c.own ? driver().newPixels(f.clientWidth, f.clientHeight, &pixels) : nullptr;
    std::vector<uint32_t> plain;
    if (!shared) {
      if (c.own) {
        driver().destroyWindow(w);
        made.pop_back();
        continue;  // this driver gives none here
      }
      plain.assign(static_cast<size_t>(f.clientWidth) * f.clientHeight, 0);
      pixels = plain.data();
    }
    for (int32_t i = 0; i < f.clientWidth * f.clientHeight; ++i) {
      ASSERT_EQ(pixels[i], 0u) << "cleared";
      pixels[i] = 0x00808080u + static_cast<uint32_t>(i);
    }
    const PlPicture picture{pixels, f.clientWidth, f.clientWidth, f.clientHeight, shared};
    EXPECT_TRUE(driver().present(w, picture, PlRect{0, 0, f.clientWidth, f.clientHeight}, 0, 0));
    EXPECT_TRUE(driver().present(w, picture, PlRect{3, 2, 10, 9}, 5, 6));
    driver().settle();  // the memory may be written again
    pixels[0] = 1;
    if (shared) driver().freePixels(shared);
    driver().destroyWindow(w);  // one window at a time, as the program has
    made.pop_back();
    drain();
  }
}

TEST_F(DriverContract, TheClockRunsOnAndSleepingMovesIt) {
  const int64_t before = driver().nanoseconds();
  driver().sleep(5);
  const int64_t after = driver().nanoseconds();
  EXPECT_GE(after - before, 4000000);
  EXPECT_LT(after - before, 5000000000);
  // A look at the events that waits returns within about its time.
  PlEvent e;
  while (driver().nextEvent(&e, 0)) {
  }
  const int64_t start = driver().nanoseconds();
  driver().nextEvent(&e, 20);
  EXPECT_LT(driver().nanoseconds() - start, 2000000000);
}

TEST_F(DriverContract, GlyphsHavePaddedRowsOf17LevelsAndPairsComeAsAList) {
  PlLogFont request{};
  request.height = 28;
  request.weight = 400;
  std::strncpy(request.faceName, "Arial", sizeof request.faceName - 1);
  std::string problem;
  const PlFace face = driver().openFace(request, &problem);
  ASSERT_NE(face, nullptr) << problem;
  const PlMat2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  PlGlyphMetrics m{};
  const uint32_t size = driver().glyph(face, 'A', identity, &m, 0, nullptr);
  const uint32_t pitch = (m.blackBoxX + 3) & ~3u;
  ASSERT_EQ(size, pitch * m.blackBoxY);
  ASSERT_GT(size, 0u);
  std::vector<uint8_t> buffer(size + 1, 0xAB);  // one guard byte
  ASSERT_EQ(driver().glyph(face, 'A', identity, &m, size, buffer.data()), size);
  EXPECT_EQ(buffer[size], 0xAB);
  int full = 0;
  for (uint32_t y = 0; y < m.blackBoxY; ++y)
    for (uint32_t x = 0; x < pitch; ++x) {
      const uint8_t v = buffer[y * pitch + x];
      EXPECT_LE(v, 16);
      if (x >= m.blackBoxX) {
        EXPECT_EQ(v, 0) << "padding";
      }
      full += v == 16;
    }
  EXPECT_GT(full, 0);
  EXPECT_EQ(driver().glyph(face, 'A', identity, &m, size - 1, buffer.data()), PL_GDI_ERROR);
  // The space: a 1 x 1 black box, no bitmap, an advance.
  PlGlyphMetrics space{};
  EXPECT_EQ(driver().glyph(face, ' ', identity, &space, 0, nullptr), 0u);
  EXPECT_EQ(space.blackBoxX, 1u);
  EXPECT_EQ(space.blackBoxY, 1u);
  EXPECT_GT(space.cellIncX, 0);
  std::vector<PlKerningPair> pairs(7, PlKerningPair{0, 0, 99});  // replaced, not added to
  driver().kerningPairs(face, &pairs);
  EXPECT_GT(pairs.size(), 3u);
  for (const PlKerningPair& p : pairs) EXPECT_FALSE(p.first == 0 && p.amount == 99);
  driver().closeFace(face);
}

}  // namespace
