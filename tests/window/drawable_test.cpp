// kxDrawBitmap and presenting its surface in a window.
#include <cstring>
#include <string>
#include <vector>

#include "core/heap.h"
#include "window_fixture.h"

namespace {

// Follows a draw bitmap from its lone one-pixel start, through attachment to a window and
// presenting, to its end with that window. The tests run on the headless backend and judge by the
// BitBlt calls it recorded or by the window's pixels. The record is cleared just before the step
// under test, so the calls found belong to that step.
constexpr int32_t kClientWidth = 320 - 16;
// With the 320x240 windows made below this leaves a client of 304x201.
constexpr int32_t kClientHeight = 240 - 39;

using DrawableTest = WindowFixture;

TEST_F(DrawableTest, NewBitmapIsOnePixelAndFitsItsWindow) {
  // Taken before the bitmap exists, so the comparison at the end covers both bitmap and window.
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
  // Smaller than the 304x201 client, so the blit has to shrink to 50x40.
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
  // Column 49, row 39 is the last pixel inside the 50x40 surface; row 40 below is the first
  // outside.
  EXPECT_EQ(pixels[39 * width + 49], 0x223344u);  // alpha is not shown
  EXPECT_NE(pixels[40 * width + 49], 0x223344u);
  EXPECT_EQ(headless::liveDCs(), 0);
}

TEST_F(DrawableTest, PresentToDrawsIntoTheWindowOnlyWhenItHasASystemWindow) {
  kxSurface surface(8, 6);
  surface.Fill(0xFF0000FFu, kxWholeArea);
  kxWindow* w = makeWindow("w", 0, 0, 320, 240, false, false);
  headless::clearCalls();

  // Right and bottom are exclusive and the surface is 8 wide, so columns 2 to 7 of rows 1 and 2
  // are drawn.
  EXPECT_EQ(PresentTo(surface, w, kxRect{2, 1, 100, 3}), 0);
  int32_t width = 0, height = 0;
  const auto& pixels = headless::windowPixels(w->SystemWindow(), &width, &height);
  EXPECT_EQ(pixels[1 * width + 2], 0x0000FFu);
  EXPECT_EQ(pixels[2 * width + 7], 0x0000FFu);
  EXPECT_NE(pixels[2 * width + 8], 0x0000FFu);  // clipped to the surface
  EXPECT_NE(pixels[1 * width + 1], 0x0000FFu);
  EXPECT_NE(pixels[3 * width + 2], 0x0000FFu);
  EXPECT_EQ(headless::liveDCs(), 0);

  headless::failCall("CreateWindow");
  kxWindow* none = makeWindow("w", 0, 0, 320, 240, false, false);
  headless::clearCalls();
  EXPECT_EQ(PresentTo(surface, none, kxWholeArea), 0);
  EXPECT_TRUE(headless::callsNamed("GetDC").empty());
  EXPECT_TRUE(headless::callsNamed("BitBlt").empty());
  // No system window exists whose destruction would delete the object, so the test does.
  delete none;
}

}  // namespace
