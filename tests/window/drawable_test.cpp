// kxDrawBitmap and presenting its surface in a window.
#include <cstring>
#include <string>
#include <vector>

#include "core/heap.h"
#include "window_fixture.h"

namespace {

// Surfaces are presented to headless windows and checked from two sides: the platform calls
// recorded on the way and the window pixels read back afterwards. The call record is cleared just
// before the step under test, since the expected counts and names cover that step alone. Windows
// whose creation is made to fail cover the case with nowhere to draw.
constexpr int32_t kClientWidth = 320 - 16;
// The frame takes 16 from the width and 39 from the height, so a 320x240 window has a 304x201
// client area.
constexpr int32_t kClientHeight = 240 - 39;

using DrawableTest = WindowFixture;

TEST_F(DrawableTest, NewBitmapIsOnePixelAndFitsItsWindow) {
  // Taken before the bitmap exists, so the comparison at the end covers both the bitmap and the
  // window that comes to own it.
  const int64_t heapBefore = kxHeapLive();
  kxDrawBitmap* bitmap = CreateDrawBitmap();
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->GetWindow(), nullptr);
  EXPECT_EQ(bitmap->GetSurface()->Width(), 1);
  EXPECT_EQ(bitmap->GetSurface()->Height(), 1);
  EXPECT_EQ(bitmap->HandleEvent(kxEvent{PL_WM_KEYDOWN, 1, 2, {0, 0}}), kxDefault);
  EXPECT_EQ(bitmap->Present(kxWholeArea), 3);  // no window attached

  kxWindow* w = makeWindow("w", 0, 0, 320, 240, false, false);
  headless::clearCalls();
  // Attaching grows the surface from 1x1 to the client size, 304x201, and presents it once.
  EXPECT_EQ(w->SetDrawable(bitmap, true), 0);
  EXPECT_EQ(bitmap->GetWindow(), w);
  EXPECT_EQ(bitmap->GetSurface()->Width(), kClientWidth);
  EXPECT_EQ(bitmap->GetSurface()->Height(), kClientHeight);
  const auto blits = headless::callsNamed("BitBlt");
  ASSERT_EQ(blits.size(), 1u);  // presented once: the whole client at the origin
  EXPECT_EQ(blits[0].args[1], 0);
  EXPECT_EQ(blits[0].args[2], 0);
  EXPECT_EQ(blits[0].args[3], kClientWidth);
  EXPECT_EQ(blits[0].args[4], kClientHeight);

  plDestroyWindow(w->SystemWindow());  // takes the bitmap with it
  EXPECT_EQ(kxHeapLive(), heapBefore);
  EXPECT_EQ(headless::liveGdiObjects(), 0);
  EXPECT_EQ(headless::liveDCs(), 0);
}

TEST_F(DrawableTest, PresentDrawsTheClientRectangleClippedToTheSurface) {
  kxWindow* w = makeWindow("w", 0, 0, 320, 240, false, false);
  kxDrawBitmap* bitmap = CreateDrawBitmap();
  w->SetDrawable(bitmap, false);
  // Now smaller than the 304x201 client area, so the surface limits the blit to 50x40.
  bitmap->Resize(kxRect{0, 0, 50, 40});
  bitmap->GetSurface()->Fill(0x11223344u, kxWholeArea);
  headless::clearCalls();

  EXPECT_EQ(bitmap->Present(kxWholeArea), 0);
  const auto blits = headless::callsNamed("BitBlt");
  ASSERT_EQ(blits.size(), 1u);
  EXPECT_EQ(blits[0].args[3], 50);
  EXPECT_EQ(blits[0].args[4], 40);
  int32_t width = 0, height = 0;
  const auto& pixels = headless::windowPixels(w->SystemWindow(), &width, &height);
  ASSERT_EQ(width, kClientWidth);
  // Row 39, column 49 is the last pixel of the 50x40 surface; the next check looks one row lower,
  // where nothing was presented.
  EXPECT_EQ(pixels[39 * width + 49], 0x223344u);  // alpha is not shown
  EXPECT_NE(pixels[40 * width + 49], 0x223344u);
  EXPECT_EQ(headless::liveDCs(), 0);
}

TEST_F(DrawableTest, PresentToDrawsIntoTheWindowOnlyWhenItHasASystemWindow) {
  kxSurface surface(8, 6);
  surface.Fill(0xFF0000FFu, kxWholeArea);
  kxWindow* w = makeWindow("w", 0, 0, 320, 240, false, false);
  headless::clearCalls();

  // The right edge, 100, is cut to the surface's width of 8. Right and bottom are exclusive, so
  // columns 2 to 7 of rows 1 and 2 are drawn; the checks below take the two opposite corners and a
  // neighbour beyond the right, left and bottom edges.
  EXPECT_EQ(PresentTo(surface, w, kxRect{2, 1, 100, 3}), 0);
  int32_t width = 0, height = 0;
  const auto& pixels = headless::windowPixels(w->SystemWindow(), &width, &height);
  EXPECT_EQ(pixels[1 * width + 2], 0x0000FFu);
  EXPECT_EQ(pixels[2 * width + 7], 0x0000FFu);
  EXPECT_NE(pixels[2 * width + 8], 0x0000FFu);  // clipped to the surface
  EXPECT_NE(pixels[1 * width + 1], 0x0000FFu);
  EXPECT_NE(pixels[3 * width + 2], 0x0000FFu);
  EXPECT_EQ(headless::liveDCs(), 0);

  // The forced failure gives a kxWindow without a system window. Presenting to it still returns 0,
  // but must not even ask for a device context.
  headless::failCall("CreateWindow");
  kxWindow* none = makeWindow("w", 0, 0, 320, 240, false, false);
  headless::clearCalls();
  EXPECT_EQ(PresentTo(surface, none, kxWholeArea), 0);
  EXPECT_TRUE(headless::callsNamed("GetDC").empty());
  EXPECT_TRUE(headless::callsNamed("BitBlt").empty());
  // There is no system window whose destruction could take the object with it, so it is deleted
  // directly.
  delete none;
}

// A surface drawn row by row as a task of the present: each pixel a value of its place.
void drawRows(void* context, int32_t from, int32_t to) {
  kxSurface& surface = *static_cast<kxSurface*>(context);
  // Only rows from up to, but not including, to are written, so separate bands can be drawn on
  // different threads. A value depends on its place alone, however the rows are split. With a
  // width of 300, y * 977 + x differs for every pixel: row 0 ends at 299 and row 1 starts at 977.
  // The odd multiplier keeps the values distinct in 32 bits.
  for (int32_t y = from; y < to; ++y)
    for (int32_t x = 0; x < surface.Width(); ++x)
      surface.Pixels()[y * surface.Width() + x] = 0x9E3779B9u * static_cast<uint32_t>(y * 977 + x);
}

std::vector<std::string> callNames() {
  // Only names are kept, because the runs being compared draw into different windows and their
  // arguments need not match.
  std::vector<std::string> names;
  for (const headless::Call& call : headless::calls()) names.push_back(call.name);
  return names;
}

// Drawing while presenting ends as drawing and then presenting with PresentTo does: the same
// surface, the same window pixels and the same calls, on a true-colour and on a palette
// display, for the whole surface, a part of it and a rectangle beside it; the surface is drawn
// also when nothing can be presented.
TEST_F(DrawableTest, DrawAndPresentEndsAsDrawingAndThenPresentToDoes) {
  // The thread count outlives this test, so the old value is kept and put back at the end.
  const int32_t threads = plParallelThreads();
  plSetParallelThreads(6);
  // The surface is 300x200: the second rectangle lies inside it, while the third starts at column
  // 400, past its right edge, and leaves nothing to present.
  const kxRect rects[] = {kxWholeArea, kxRect{7, 30, 200, 150}, kxRect{400, 0, 500, 10}};
  for (const int32_t depth : {32, 8}) {
    for (const kxRect& rect : rects) {
      SCOPED_TRACE(testing::Message() << depth << " bits, " << rect.left << "," << rect.top);
      headless::setDisplayDepth(depth);
      kxWindow* fused = makeWindow("w", 0, 0, 320, 240, false, false);
      kxWindow* apart = makeWindow("w", 0, 0, 320, 240, false, false);
      kxSurface drawn(300, 200), reference(300, 200);
      headless::clearCalls();
      // The surface is passed twice: as what to present and as the context that drawRows casts
      // back.
      EXPECT_EQ(DrawAndPresent(drawn, fused, rect, drawRows, &drawn), 0);
      // The names are copied before the record is cleared for the separate draw and present.
      const std::vector<std::string> fusedCalls = callNames();
      headless::clearCalls();
      drawRows(&reference, 0, reference.Height());
      EXPECT_EQ(PresentTo(reference, apart, rect), 0);
      EXPECT_EQ(fusedCalls, callNames());
      // All 300 * 200 pixels are compared, even when the rectangle covers a part or none of them:
      // it limits what is shown, not what is drawn.
      EXPECT_EQ(std::memcmp(drawn.Pixels(), reference.Pixels(), 300 * 200 * sizeof(uint32_t)), 0);
      int32_t w = 0, h = 0;
      const std::vector<uint32_t> shown = headless::windowPixels(fused->SystemWindow(), &w, &h);
      EXPECT_EQ(shown, headless::windowPixels(apart->SystemWindow(), &w, &h));
      plDestroyWindow(fused->SystemWindow());
      plDestroyWindow(apart->SystemWindow());
    }
  }
  headless::setDisplayDepth(32);

  headless::failCall("CreateWindow");
  kxWindow* none = makeWindow("w", 0, 0, 320, 240, false, false);
  kxSurface drawn(300, 200), reference(300, 200);
  drawRows(&reference, 0, reference.Height());
  headless::clearCalls();
  // Without a system window no platform call may be made, yet the drawing task must still run over
  // the whole surface.
  EXPECT_EQ(DrawAndPresent(drawn, none, kxWholeArea, drawRows, &drawn), 0);
  EXPECT_TRUE(headless::calls().empty());
  EXPECT_EQ(std::memcmp(drawn.Pixels(), reference.Pixels(), 300 * 200 * sizeof(uint32_t)), 0);
  delete none;
  plSetParallelThreads(threads);
}

}  // namespace
