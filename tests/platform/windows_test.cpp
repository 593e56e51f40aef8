// The desktop model's windows on the headless driver: frames, the messages sent and queued, the
// paint cycle, and the refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/headless_test.h"

namespace {

// Windows of the class "probe" report to recordingProc, which appends each message to the global
// list and then hands it to the default procedure, so a test sees both the message and its default
// effect. Only messages sent directly arrive there; queued ones, such as paints and posted keys,
// are taken out with plPeekMessage instead. Expected sizes derive from the default outer
// rectangle, 200 x 100 at (10, 20), less the frame.
struct Seen {
  uint32_t message;
  PlLParam second;
  bool stillWindow;
};
std::vector<Seen> seen;

PlResult recordingProc(PlWindow window, uint32_t message, PlWParam first, PlLParam second) {
  // Validity is sampled before the default procedure runs, so it tells whether the handle still
  // worked while the message was being handled.
  seen.push_back(Seen{message, second, plIsWindow(window)});
  return plDefWindowProc(window, message, first, second);
}

class HeadlessWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::reset();
    seen.clear();
    PlWindowClass c = {};
    c.procedure = &recordingProc;
    c.className = "probe";
    ASSERT_NE(plRegisterClass(&c), 0);
  }
  static PlWindow make(uint32_t style, int32_t width = 200, int32_t height = 100) {
    return plCreateWindow(0, "probe", "p", style, 10, 20, width, height, nullptr, nullptr, nullptr,
                          nullptr);
  }
  // WM_PAINT is not a queued message: it comes while the window waits for paint, until painted.
  static bool paintWaits(PlWindow w) {
    PlMessage m;
    return plPeekMessage(&m, w, PL_WM_PAINT, PL_WM_PAINT, PL_PM_REMOVE) && m.window == w;
  }
};

TEST_F(HeadlessWindowsTest, ClientIsTheOuterRectangleLessTheFrame) {
  // Width loses left and right, height loses top and bottom: 200 - 8 - 8 = 184 and 100 - 31 - 8 =
  // 61. The popup is given insets as well, to show that its style makes them count for nothing.
  const struct {
    uint32_t style;
    PlRect insets;
    int32_t clientWidth, clientHeight;
  } cases[] = {
      {PL_WS_OVERLAPPEDWINDOW, {8, 31, 8, 8}, 184, 61},
      {PL_WS_OVERLAPPEDWINDOW, {1, 20, 5, 5}, 194, 75},
      {PL_WS_POPUP, {1, 20, 5, 5}, 200, 100},  // no frame
  };
  for (const auto& c : cases) {
    headless::setFrameInsets(c.insets.left, c.insets.top, c.insets.right, c.insets.bottom);
    const PlWindow w = make(c.style);
    PlRect client, outer;
    ASSERT_TRUE(plGetClientRect(w, &client));
    ASSERT_TRUE(plGetWindowRect(w, &outer));
    EXPECT_EQ(client.right, c.clientWidth);
    EXPECT_EQ(client.bottom, c.clientHeight);
    EXPECT_EQ(outer.left, 10);
    // Top 20 plus height 100; the frame does not change the outer rectangle.
    EXPECT_EQ(outer.bottom, 120);
    int32_t width = 0, height = 0;
    EXPECT_EQ(headless::windowPixels(w, &width, &height).size(),
              static_cast<size_t>(c.clientWidth) * c.clientHeight);
  }
}

TEST_F(HeadlessWindowsTest, SizeMessagesFollowTheClient) {
  const PlWindow w = make(PL_WS_OVERLAPPEDWINDOW);
  ASSERT_TRUE(plMoveWindow(w, 0, 0, 200, 100, false));  // same size: no message
  EXPECT_TRUE(seen.empty());
  ASSERT_TRUE(plMoveWindow(w, 0, 0, 300, 100, false));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].message, PL_WM_SIZE);
  EXPECT_EQ(seen[0].second, (61 << 16) | 284);

  headless::userResize(w, 40, 30);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].second, (30 << 16) | 40);
  PlRect outer;
  plGetWindowRect(w, &outer);
  EXPECT_EQ(outer.right - outer.left, 56);
  int32_t width = 0, height = 0;
  EXPECT_EQ(headless::windowPixels(w, &width, &height).size(), 1200u);
  EXPECT_TRUE(paintWaits(w));
}

TEST_F(HeadlessWindowsTest, AShowOfAHiddenWindowAsksForTheWholeClientAndBeginPaintTakesIt) {
  const PlWindow w = make(PL_WS_OVERLAPPEDWINDOW);
  plShowWindow(w, PL_SW_SHOWNORMAL);
  headless::invalidate(w, PlRect{-5, 2, 10, 500});  // joins the pending paint, clipped
  EXPECT_TRUE(paintWaits(w));
  EXPECT_TRUE(paintWaits(w));  // taking the message is not painting

  PlPaint paint;
  ASSERT_NE(plBeginPaint(w, &paint), nullptr);
  EXPECT_EQ(paint.paint.left, 0);
  EXPECT_EQ(paint.paint.right, 184);
  EXPECT_EQ(paint.paint.bottom, 61);
  plEndPaint(w, &paint);
  // Painted, nothing is pending any more; shown while visible, nothing new is.
  EXPECT_FALSE(paintWaits(w));
  plShowWindow(w, PL_SW_SHOWNORMAL);
  EXPECT_FALSE(paintWaits(w));
  ASSERT_NE(plBeginPaint(w, &paint), nullptr);
  EXPECT_GE(paint.paint.left, paint.paint.right);
  plEndPaint(w, &paint);
  // Hidden and shown again, the whole client waits again, as a window the screen uncovers.
  plShowWindow(w, PL_SW_HIDE);
  plShowWindow(w, PL_SW_SHOWNORMAL);
  EXPECT_TRUE(paintWaits(w));
  ASSERT_NE(plBeginPaint(w, &paint), nullptr);
  EXPECT_EQ(paint.paint.right, 184);
  EXPECT_EQ(paint.paint.bottom, 61);
  plEndPaint(w, &paint);

  headless::invalidate(w, PlRect{2, 3, 4, 5});
  EXPECT_TRUE(paintWaits(w));
  ASSERT_NE(plBeginPaint(w, &paint), nullptr);
  EXPECT_EQ(paint.paint.left, 2);
  EXPECT_EQ(paint.paint.bottom, 5);
  plEndPaint(w, &paint);
  EXPECT_FALSE(paintWaits(w));
  EXPECT_EQ(headless::liveDCs(), 0);
}

TEST_F(HeadlessWindowsTest, CloseDestroysAndDestroySendsBeforeTheWindowGoes) {
  const PlWindow w = make(PL_WS_OVERLAPPEDWINDOW);
  const PlWindow other = make(PL_WS_OVERLAPPEDWINDOW);
  plPostMessage(w, PL_WM_KEYDOWN, 1, 0);
  plPostMessage(other, PL_WM_KEYDOWN, 2, 0);

  // The default procedure answers the close by destroying the window, which sends the destroy
  // message while the handle is still valid.
  headless::userClose(w);
  // The posted key-downs are not among these, as nothing dispatched them.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].message, PL_WM_CLOSE);
  EXPECT_EQ(seen[1].message, PL_WM_DESTROY);
  EXPECT_TRUE(seen[1].stillWindow);
  EXPECT_FALSE(plIsWindow(w));
  EXPECT_FALSE(plDestroyWindow(w));
  // Only the other window's message is left.
  PlMessage m;
  // Destroying the first window also dropped the key-down queued for it.
  ASSERT_TRUE(plPeekMessage(&m, nullptr, 0, 0, PL_PM_REMOVE));
  EXPECT_EQ(m.window, other);
  EXPECT_EQ(headless::queueLength(), 0u);
  headless::WindowInfo info;
  // The backend's record outlives the window, so a dead handle can still be looked up here.
  ASSERT_TRUE(headless::windowInfo(w, &info));
  EXPECT_TRUE(info.destroyed);
}

// The refusals every driver shares are in tests/contract; here, what the record keeps.
TEST_F(HeadlessWindowsTest, TheTrayIsRefusedAndRecorded) {
  PlNotifyIconData tray;
  std::memset(&tray, 0, sizeof tray);
  // The refused request still enters the record, so a test can tell that an icon was asked for.
  EXPECT_FALSE(plShellNotifyIcon(PL_NIM_ADD, &tray));  // no notification area
  EXPECT_EQ(headless::trayRequests().size(), 1u);
}

}  // namespace
