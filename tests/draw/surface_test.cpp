// The pixel surface on the headless backend: making and releasing its bitmap, fills, clipping,
// copies, resizes, both drawing paths, and the surface whose bitmap could not be made.
#include "draw/surface.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/heap.h"
#include "tests/support/headless_test.h"

namespace {

// Exercises kxSurface through its public calls and judges it twice: by the pixels it holds and by
// the system calls the headless backend logged. Tests fill surfaces with numbered pixels, act on
// them, then compare pixel by pixel, with rectangles that include left and top but exclude right
// and bottom. Call logs are cleared just before the step under test, so that set-up calls don't
// count. The fixture resets the backend before each test and afterwards expects no live bitmap or
// DC and the heap count it started with, so a test must let go of what it made by hand.
class SurfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::reset();
    kxHeapFailNone();
    // A baseline rather than zero, so that blocks already live before the test are not taken for
    // leaks.
    heapLive = kxHeapLive();
  }
  void TearDown() override {
    // A heap failure still armed when a test ends must not reach whatever runs next.
    kxHeapFailNone();
    EXPECT_EQ(headless::liveGdiObjects(), 0);
    EXPECT_EQ(headless::liveDCs(), 0);
    EXPECT_EQ(kxHeapLive(), heapLive);
  }
  int64_t heapLive = 0;
};

// Every pixel gets its own value, so a moved or lost pixel shows.
void numberPixels(kxSurface& s, uint32_t base = 0x11000000u) {
  // Row by row: pixel (x, y) gets base + y * width + x, so (3, 1) of a surface 6 wide gets base +
  // 9. It writes through Pixels() unchecked, so a surface with a size must have its bitmap.
  for (int32_t i = 0; i < s.Width() * s.Height(); ++i)
    s.Pixels()[i] = base + static_cast<uint32_t>(i);
}
std::vector<uint32_t> pixelsOf(const kxSurface& s) {
  // Takes a copy, so the snapshot stays as it was when the surface changes later. Rows of 32-bit
  // pixels have no padding, so width * height covers them all.
  return std::vector<uint32_t>(s.Pixels(), s.Pixels() + s.Width() * s.Height());
}

// A memory DC drawing into the target surface's bitmap.
struct TargetDC {
  explicit TargetDC(kxSurface& target) : dc(plCreateCompatibleDC(nullptr)) {
    kept = plSelectObject(dc, target.Bitmap());
  }
  ~TargetDC() {
    // The first bitmap goes back before the DC is deleted, so the target's bitmap is no longer
    // selected when the surface deletes it. The target must therefore outlive this object.
    plSelectObject(dc, kept);
    plDeleteDC(dc);
  }
  PlDC dc;
  PlGdiObject kept;
};

TEST_F(SurfaceTest, MakesATopDownDibSectionAgainstTheScreenAndReleasesIt) {
  kxSurface s(3, 2);
  ASSERT_TRUE(s.Ok());
  ASSERT_NE(s.Pixels(), nullptr);
  EXPECT_EQ(headless::liveGdiObjects(), 1);
  EXPECT_EQ(headless::liveDCs(), 0);  // the screen's DC went back at once
  const auto dibs = headless::callsNamed("CreateDIBSection");
  ASSERT_EQ(dibs.size(), 1u);
  // dc, size, width, height, planes, bit count, compression, the five other members, usage,
  // section, offset.
  const std::vector<int64_t> header(dibs[0].args.begin() + 1, dibs[0].args.end());
  // The DC is left out because its value is the backend's choice. The height of -2 is what makes
  // the two rows top-down.
  EXPECT_EQ(header, (std::vector<int64_t>{40, 3, -2, 1, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(headless::callsNamed("GetDC")[0].args[0], 0);
  // The DC handed back is the very one the bitmap was made against.
  EXPECT_EQ(headless::callsNamed("ReleaseDC")[0].args[1], dibs[0].args[0]);
  s.Release();
  EXPECT_EQ(s.Pixels(), nullptr);
  EXPECT_EQ(headless::callsNamed("DeleteObject").size(), 1u);
  s.Release();  // a second release has nothing left to drop
  EXPECT_EQ(headless::callsNamed("DeleteObject").size(), 1u);
}

// Each case brings a predicate that says which pixels the fill should reach; the others must still
// hold their numbers, so a fill that spills over shows as well as one that falls short.
TEST_F(SurfaceTest, FillSetsExactlyTheClippedRectangle) {
  struct Case {
    int32_t w, h;
    kxRect rect;
    std::function<bool(int32_t, int32_t)> inside;
  };
  const Case cases[] = {
      {3, 2, kxWholeArea, [](int32_t, int32_t) { return true; }},
      {10, 10, kxWholeArea, [](int32_t, int32_t) { return true; }},
      // Not the whole-area rectangle: clipped at 0.
      {10, 10, {-1, -1, 2, 2}, [](int32_t x, int32_t y) { return x < 2 && y < 2; }},
      {10, 10, {-5, 1, 100, 2}, [](int32_t, int32_t y) { return y == 1; }},
      {10,
       10,
       {3, 4, 6, 9},
       [](int32_t x, int32_t y) { return x >= 3 && x < 6 && y >= 4 && y < 9; }},
      {10, 10, {-1, -1, -1, 5}, [](int32_t, int32_t) { return false; }},
      {10, 10, {12, 0, 20, 10}, [](int32_t, int32_t) { return false; }},
      {10, 10, {4, 4, 4, 8}, [](int32_t, int32_t) { return false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.w << "x" << c.h << " (" << c.rect.left << ", " << c.rect.top << ", "
                 << c.rect.right << ", " << c.rect.bottom << ")");
    kxSurface s(c.w, c.h);
    numberPixels(s);
    // A rectangle with nothing inside the surface, such as {12, 0, 20, 10} on 10 by 10, is no
    // error: the result is still 0.
    EXPECT_EQ(s.Fill(0xEEEEEEEEu, c.rect), 0);
    for (int32_t y = 0; y < c.h; ++y)
      for (int32_t x = 0; x < c.w; ++x)
        EXPECT_EQ(s.Pixels()[y * c.w + x],
                  c.inside(x, y) ? 0xEEEEEEEEu : 0x11000000u + static_cast<uint32_t>(y * c.w + x))
            << x << "," << y;
  }
}

TEST_F(SurfaceTest, ClipAndIntersectRectangles) {
  kxSurface s(10, 8);
  struct Case {
    kxRect rect;
    bool intersect;
    kxRect other;
    // 0 when some area is left, 3 when the rectangle is empty or lies outside. The rectangle's
    // content after a 3 is not checked.
    int32_t result;
    kxRect clipped;  // when the result is 0
  };
  // {-2, 1, 4, 20} with {1, 0, 30, 30} on the 10 by 8 surface: the left edge comes from the other
  // rectangle, the bottom from the surface, giving {1, 1, 4, 8}. {0, 0, 4, 4} and {4, 0, 8, 4}
  // merely touch at x = 4, which the first excludes, so nothing is shared.
  const Case cases[] = {
      {kxWholeArea, false, {}, 0, {0, 0, 10, 8}},
      {{-1, -1, 2, 2}, false, {}, 0, {0, 0, 2, 2}},
      {{-5, 3, 100, 100}, false, {}, 0, {0, 3, 10, 8}},
      {{10, 0, 12, 8}, false, {}, 3, {}},
      {{3, 3, 3, 4}, false, {}, 3, {}},
      {kxWholeArea, true, {2, -4, 5, 6}, 0, {2, 0, 5, 6}},
      {{-2, 1, 4, 20}, true, {1, 0, 30, 30}, 0, {1, 1, 4, 8}},
      {kxWholeArea, true, kxWholeArea, 3, {}},  // a whole-area other gives nothing
      {{0, 0, 4, 4}, true, {4, 0, 8, 4}, 3, {}},
      {{20, 0, 30, 4}, true, {0, 0, 30, 4}, 3, {}},
  };
  for (const Case& c : cases) {
    // Both calls write their result into the rectangle they are given, so they work on a copy and
    // the trace still prints the input.
    kxRect r = c.rect;
    const int32_t result = c.intersect ? s.IntersectRects(r, c.other) : s.ClipToSurface(r);
    SCOPED_TRACE(testing::Message() << c.rect.left << "," << c.rect.top << "," << c.rect.right
                                    << "," << c.rect.bottom << " intersect " << c.intersect);
    EXPECT_EQ(result, c.result);
    if (c.result == 0) {
      EXPECT_EQ(r.left, c.clipped.left);
      EXPECT_EQ(r.top, c.clipped.top);
      EXPECT_EQ(r.right, c.clipped.right);
      EXPECT_EQ(r.bottom, c.clipped.bottom);
    }
  }
}

TEST_F(SurfaceTest, CopyFromCopiesTheOverlapOfSourceAndRectangle) {
  kxSurface source(3, 2), target(5, 4);
  numberPixels(source, 0xAA000000u);
  numberPixels(target, 0x11000000u);
  const std::vector<uint32_t> before = pixelsOf(target);
  // The rectangle fits the target but the source is just 3 by 2, so columns 1 and 2 of rows 0 and
  // 1 are copied, each to the same coordinates.
  EXPECT_EQ(target.CopyFrom(source, {1, 0, 5, 4}), 0);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 5; ++x) {
      // The two surfaces differ in width, so the indexes differ too: pixel (2, 1) is number 7 in
      // the target and number 5 in the source, and must become 0xAA000005.
      const bool copied = x >= 1 && x < 3 && y < 2;
      EXPECT_EQ(target.Pixels()[y * 5 + x],
                copied ? 0xAA000000u + static_cast<uint32_t>(y * 3 + x) : before[y * 5 + x])
          << x << "," << y;
    }
}

TEST_F(SurfaceTest, ResizeToTheSameSizeKeepsBitmapAndPixels) {
  kxSurface s(4, 4);
  numberPixels(s);
  const PlGdiObject bitmap = s.Bitmap();
  uint32_t* const pixels = s.Pixels();
  headless::clearCalls();
  // Even without keep the pixels survive, because an unchanged size leaves the bitmap alone.
  EXPECT_EQ(s.Resize(4, 4, false), 0);
  EXPECT_EQ(s.Bitmap(), bitmap);
  EXPECT_EQ(s.Pixels(), pixels);
  EXPECT_EQ(pixels[15], 0x1100000Fu);
  EXPECT_TRUE(headless::calls().empty());
}

TEST_F(SurfaceTest, ResizeWithKeepKeepsTheTopLeftBlock) {
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    kxSurface s(4, 4);
    numberPixels(s);
    const PlGdiObject old = s.Bitmap();
    EXPECT_EQ(s.Resize(2, 6, keep), 0);
    // The loops below index by this size, so a wrong one has to stop the test before they read
    // past the pixels.
    ASSERT_EQ(s.Width(), 2);
    ASSERT_EQ(s.Height(), 6);
    EXPECT_NE(s.Bitmap(), old);
    EXPECT_EQ(headless::liveGdiObjects(), 1);  // the old bitmap is gone
    // Kept pixels move to the new row length: (1, 3) was number 13 in the 4 by 4 bitmap and is
    // number 7 in the 2 by 6 one, still holding 0x1100000D. Rows 4 and 5 have no old pixels and
    // stay 0.
    for (int32_t y = 0; y < 6; ++y)
      for (int32_t x = 0; x < 2; ++x)
        EXPECT_EQ(s.Pixels()[y * 2 + x],
                  keep && y < 4 ? 0x11000000u + static_cast<uint32_t>(y * 4 + x) : 0u)  // as made
            << x << "," << y;
  }
}

TEST_F(SurfaceTest, ResizeLimitsTheSize) {
  struct Case {
    int32_t w, h, wantW, wantH;
  };
  // A side outside 0 to 32768 becomes 0 instead of being cut to the limit: 40000 and 32769 both
  // give 0, while 32768 itself is accepted.
  const Case cases[] = {
      {40000, 10, 0, 10}, {-1, 10, 0, 10}, {10, 32769, 10, 0}, {32768, 1, 32768, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    kxSurface s(4, 4);
    // The constructor has already made a 4 by 4 bitmap; its call must not be counted with the
    // resize's.
    headless::clearCalls();
    EXPECT_EQ(s.Resize(c.w, c.h, true), 0);
    EXPECT_EQ(s.Width(), c.wantW);
    EXPECT_EQ(s.Height(), c.wantH);
    // A surface with a zero side has no bitmap but still counts as good; Ok() turns false on a
    // failed creation, not on emptiness.
    EXPECT_TRUE(s.Ok());
    const auto dibs = headless::callsNamed("CreateDIBSection");
    if (c.wantW == 0 || c.wantH == 0) {
      EXPECT_EQ(s.Bitmap(), nullptr);
      EXPECT_EQ(s.Pixels(), nullptr);
      EXPECT_TRUE(dibs.empty());
    } else {
      ASSERT_EQ(dibs.size(), 1u);
      EXPECT_EQ(dibs[0].args[2], c.wantW);
      EXPECT_EQ(dibs[0].args[3], -c.wantH);
      EXPECT_NE(s.Pixels(), nullptr);
    }
  }
}

TEST_F(SurfaceTest, ASurfaceWithoutPixelsDoesNothing) {
  // One without a size, one whose bitmap the system refused, one without its shared count.
  kxSurface empty(0, 5);
  EXPECT_TRUE(empty.Ok());
  EXPECT_EQ(empty.Pixels(), nullptr);
  EXPECT_EQ(empty.Bitmap(), nullptr);
  headless::failCall("CreateDIBSection");
  kxSurface refused(4, 4);
  EXPECT_FALSE(refused.Ok());
  kxHeapFailAt(1);
  kxSurface countless(4, 4);
  EXPECT_FALSE(countless.Ok());
  // Ended before `other` is made, since that surface needs its pixels.
  kxHeapFailNone();
  kxSurface other(4, 4);
  numberPixels(other);
  const std::vector<uint32_t> before = pixelsOf(other);
  // Obtained ahead of the loop, so that the log there holds nothing but the surfaces' own calls.
  PlDC screen = plGetDC(nullptr);
  for (kxSurface* s : {&empty, &refused, &countless}) {
    EXPECT_EQ(s->Pixels(), nullptr);
    headless::clearCalls();
    EXPECT_EQ(s->Fill(0xEEEEEEEEu, kxWholeArea), 0);
    EXPECT_EQ(s->Fill(0xEEEEEEEEu, {0, 0, 2, 2}), 0);
    EXPECT_EQ(s->CopyFrom(other, kxWholeArea), 0);
    // The other direction: a source without pixels must leave the target untouched, which the
    // comparison after the loop confirms.
    EXPECT_EQ(other.CopyFrom(*s, kxWholeArea), 0);
    EXPECT_EQ(s->Blit(screen, kxWholeArea), 0);
    // Not even Blit may reach the system, so no memory DC is made for a surface that has nothing
    // to draw.
    EXPECT_TRUE(headless::calls().empty());
  }
  EXPECT_EQ(pixelsOf(other), before);
  plReleaseDC(nullptr, screen);
  // Making it again works once the system gives the bitmap.
  EXPECT_EQ(refused.Resize(2, 2, true), 0);
  EXPECT_TRUE(refused.Ok());
  EXPECT_NE(refused.Pixels(), nullptr);
}

// Both drawing paths put the rectangle of the surface, the right way up, into a memory DC's
// bitmap, and leave the surface as it was.
TEST_F(SurfaceTest, BlitDrawsTheRectangleOnBothPaths) {
  struct Case {
    int32_t depth;
    kxRect rect;
    kxRect drawn;  // after clipping
  };
  const Case cases[] = {
      {32, kxWholeArea, {0, 0, 5, 5}},
      {32, {1, 2, 9, 4}, {1, 2, 5, 4}},
      {8, kxWholeArea, {0, 0, 5, 5}},
      {8, {1, 1, 4, 4}, {1, 1, 4, 4}},  // odd number of rows: the middle one stays
      {8, {0, 1, 5, 5}, {0, 1, 5, 5}},  // even number of rows
      {4, {2, 0, 3, 2}, {2, 0, 3, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "depth " << c.depth << " rect " << c.rect.left << ","
                                    << c.rect.top << "," << c.rect.right << "," << c.rect.bottom);
    // Display depth and call log would otherwise carry over from the case before.
    headless::reset();
    headless::setDisplayDepth(c.depth);
    kxSurface source(5, 5), target(5, 5);
    numberPixels(source, 0xAA000000u);
    numberPixels(target, 0x11000000u);
    const std::vector<uint32_t> sourceBefore = pixelsOf(source);
    const std::vector<uint32_t> targetBefore = pixelsOf(target);
    {
      TargetDC dc(target);
      // Cleared after the target's DC is set up, because its own SelectObject would upset the
      // count of two below. Its closing one comes at the end of this block, after the checks.
      headless::clearCalls();
      EXPECT_EQ(source.Blit(dc.dc, c.rect), 0);
      EXPECT_EQ(headless::liveDCs(), 1);  // the blit's own memory DC is gone again
      const int64_t w = c.drawn.right - c.drawn.left, h = c.drawn.bottom - c.drawn.top;
      // Displays of more than 8 bits take BitBlt, the others DrawDib; each branch also checks that
      // the other path stayed unused.
      if (c.depth > 8) {
        const auto blits = headless::callsNamed("BitBlt");
        ASSERT_EQ(blits.size(), 1u);
        EXPECT_EQ(std::vector<int64_t>(blits[0].args.begin() + 1, blits[0].args.begin() + 5),
                  (std::vector<int64_t>{c.drawn.left, c.drawn.top, w, h}));
        EXPECT_EQ(blits[0].args[8], int64_t{PL_SRCCOPY});
        EXPECT_TRUE(headless::callsNamed("DrawDibDraw").empty());
      } else {
        // The surface's own top-down pixels are handed over under a bottom-up header, so for the
        // picture to arrive upright the rectangle's rows must be reversed in place for the call.
        // For {1, 1, 4, 4} rows 1 and 3 trade places.
        const auto draws = headless::callsNamed("DrawDibDraw");
        ASSERT_EQ(draws.size(), 1u);
        // x, y, width, height, header width, height (positive: bottom-up) and bit count,
        // bits, source rectangle, flags.
        EXPECT_EQ(std::vector<int64_t>(draws[0].args.begin() + 2, draws[0].args.end()),
                  (std::vector<int64_t>{c.drawn.left, c.drawn.top, w, h, 5, 5, 32,
                                        reinterpret_cast<intptr_t>(source.Pixels()), c.drawn.left,
                                        c.drawn.top, w, h, PL_DDF_SAME_HDC}));
        EXPECT_EQ(headless::callsNamed("DrawDibOpen").size(), 1u);
        EXPECT_EQ(headless::callsNamed("DrawDibClose").size(), 1u);
        EXPECT_TRUE(headless::callsNamed("BitBlt").empty());
      }
      // The blit's memory DC got the surface's bitmap and its first bitmap back.
      const auto selects = headless::callsNamed("SelectObject");
      ASSERT_EQ(selects.size(), 2u);
      EXPECT_EQ(selects[0].args[1], reinterpret_cast<intptr_t>(source.Bitmap()));
      EXPECT_EQ(selects[1].args[0], selects[0].args[0]);
      // Whatever goes in second must not be the surface's bitmap again, or that bitmap would still
      // be selected when the DC goes.
      EXPECT_NE(selects[1].args[1], selects[0].args[1]);
    }
    // On the DrawDib path this also shows that the reversed rows were put back.
    EXPECT_EQ(pixelsOf(source), sourceBefore);
    for (int32_t y = 0; y < 5; ++y)
      for (int32_t x = 0; x < 5; ++x) {
        const bool drawn =
            x >= c.drawn.left && x < c.drawn.right && y >= c.drawn.top && y < c.drawn.bottom;
        EXPECT_EQ(target.Pixels()[y * 5 + x],
                  drawn ? sourceBefore[y * 5 + x] : targetBefore[y * 5 + x])
            << x << "," << y;
      }
  }
}

TEST_F(SurfaceTest, BlitIntoAWindowShowsThePixelsWithoutAlpha) {
  PlWindowClass windowClass = {};
  windowClass.procedure = plDefWindowProc;
  windowClass.className = "surface-test";
  ASSERT_NE(plRegisterClass(&windowClass), 0);
  // Without a frame the drawing area is the full 4 by 3 given to the window.
  headless::setFrameInsets(0, 0, 0, 0);
  PlWindow window = plCreateWindow(0, "surface-test", "", PL_WS_POPUP, 0, 0, 4, 3, nullptr, nullptr,
                                   nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  // Wider and shorter than the window: columns 4 and 5 are cut off, and the window's third row is
  // not drawn and not checked.
  kxSurface s(6, 2);
  numberPixels(s, 0xEE000000u);
  PlDC dc = plGetDC(window);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(s.Blit(dc, kxWholeArea), 0);
  EXPECT_EQ(plReleaseDC(window, dc), 1);
  int32_t width = 0, height = 0;
  const std::vector<uint32_t>& shown = headless::windowPixels(window, &width, &height);
  ASSERT_EQ(width, 4);
  ASSERT_EQ(height, 3);
  // The top byte 0xEE must be gone: pixel (3, 1) is 0xEE000009 in the surface and 9 in the window.
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 4; ++x)
      EXPECT_EQ(shown[y * 4 + x], static_cast<uint32_t>(y * 6 + x)) << x << "," << y;
  // `shown` refers to the backend's own pixels, so the window goes after the last look at them.
  plDestroyWindow(window);
}

}  // namespace
