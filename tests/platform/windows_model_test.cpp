// The desktop model's windows, on the headless driver: class registration and error texts,
// frames and rectangles, the user-data slot, showing, WM_SIZE on a move or a resize, the paint
// cycle, the close -> destroy sequence however it starts, and the tray that is not there.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/headless_test.h"

namespace {

struct Seen {
  uint32_t message;
  PlLParam second;
  bool isWindow;  // plIsWindow of the window while its procedure ran
};
std::vector<Seen> seen;

PlResult recordingProc(PlWindow window, uint32_t message, PlWParam first, PlLParam second) {
  seen.push_back(Seen{message, second, plIsWindow(window)});
  return plDefWindowProc(window, message, first, second);
}

constexpr uint32_t kUser = 0x0400;
constexpr const char* kClass = "probe";

PlLParam sizeParam(int32_t width, int32_t height) { return (height << 16) | width; }

class WindowsModel : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::reset();  // the default frame: 8, 31, 8, 8
    seen.clear();
    PlWindowClass c = {};
    c.procedure = &recordingProc;
    c.className = kClass;
    ASSERT_NE(plRegisterClass(&c), 0);
  }
  static PlWindow make(uint32_t style = PL_WS_OVERLAPPEDWINDOW, int32_t width = 200,
                       int32_t height = 100) {
    return plCreateWindow(0, kClass, "p", style, 10, 20, width, height, nullptr, nullptr,
                          nullptr, nullptr);
  }
  static PlRect clientOf(PlWindow w) {
    PlRect r{};
    EXPECT_TRUE(plGetClientRect(w, &r));
    return r;
  }
  static PlRect outerOf(PlWindow w) {
    PlRect r{};
    EXPECT_TRUE(plGetWindowRect(w, &r));
    return r;
  }
  // WM_PAINT is not a queued message: it comes while the window waits for paint, until painted.
  static bool paintWaits(PlWindow w) {
    PlMessage m;
    return plPeekMessage(&m, w, PL_WM_PAINT, PL_WM_PAINT, PL_PM_REMOVE) && m.window == w;
  }
  // Begins and ends a paint, and gives the rectangle it had to paint.
  static PlRect paint(PlWindow w) {
    PlPaint paint;
    EXPECT_NE(plBeginPaint(w, &paint), nullptr);
    EXPECT_TRUE(plEndPaint(w, &paint));
    return paint.paint;
  }
};

TEST_F(WindowsModel, RefusalsSetTheLastErrorAndItsText) {
  PlWindowClass again{};
  again.procedure = recordingProc;
  again.className = kClass;
  EXPECT_EQ(plRegisterClass(&again), 0);
  EXPECT_EQ(plGetLastError(), 1410u);
  EXPECT_EQ(plCreateWindow(0, "noSuchClass", "x", PL_WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr,
                           nullptr, nullptr, nullptr),
            nullptr);
  ASSERT_EQ(plGetLastError(), 1407u);
  char* text = plFormatSystemMessage(PL_FORMAT_MESSAGE_FLAGS, 1407, PL_LANG_USER_DEFAULT);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "Cannot find window class.");
  plFreeText(text);
  EXPECT_EQ(plFormatSystemMessage(PL_FORMAT_MESSAGE_FLAGS, 0xDEAD, PL_LANG_USER_DEFAULT), nullptr);
  EXPECT_FALSE(plDestroyWindow(nullptr));
  EXPECT_FALSE(plIsWindow(nullptr));
}

TEST_F(WindowsModel, ClientIsTheOuterRectangleLessTheFrame) {
  const struct {
    const char* what;
    uint32_t style;
    PlRect insets;
    int32_t clientWidth, clientHeight;
  } cases[] = {
      {"framed, the default frame", PL_WS_OVERLAPPEDWINDOW, {8, 31, 8, 8}, 184, 61},
      {"framed, another frame", PL_WS_OVERLAPPEDWINDOW, {1, 20, 5, 5}, 194, 75},
      {"popup: no frame", PL_WS_POPUP, {1, 20, 5, 5}, 200, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    headless::setFrameInsets(c.insets.left, c.insets.top, c.insets.right, c.insets.bottom);
    const PlWindow w = make(c.style);
    ASSERT_NE(w, nullptr);
    const PlRect client = clientOf(w), outer = outerOf(w);
    EXPECT_EQ(client.left, 0);
    EXPECT_EQ(client.top, 0);
    EXPECT_EQ(client.right, c.clientWidth);
    EXPECT_EQ(client.bottom, c.clientHeight);
    EXPECT_EQ(outer.left, 10);
    EXPECT_EQ(outer.top, 20);
    EXPECT_EQ(outer.right, 210);
    EXPECT_EQ(outer.bottom, 120);
    int32_t width = 0, height = 0;
    EXPECT_EQ(headless::windowPixels(w, &width, &height).size(),
              static_cast<size_t>(c.clientWidth) * c.clientHeight);
  }
}

TEST_F(WindowsModel, UserDataAndShowingAnswerWhatWasBefore) {
  const PlWindow w = make();
  EXPECT_EQ(plSetWindowUserData(w, 1234), 0);
  EXPECT_EQ(plSetWindowUserData(w, 99), 1234);
  EXPECT_EQ(plGetWindowUserData(w), 99);
  // plShowWindow answers whether the window was visible before.
  EXPECT_FALSE(plShowWindow(w, PL_SW_SHOWNORMAL));
  EXPECT_TRUE(plShowWindow(w, PL_SW_SHOWNORMAL));
  EXPECT_TRUE(plShowWindow(w, PL_SW_HIDE));
  EXPECT_FALSE(plShowWindow(w, PL_SW_SHOWNORMAL));
}

// One window moved and resized in turn, by the program and by the user: WM_SIZE comes at once
// with the new client, and only when the client's size changes; the frame stays the same.
TEST_F(WindowsModel, SizeMessagesFollowTheClient) {
  const PlWindow w = make();
  const struct {
    const char* what;
    bool byUser;
    int32_t width, height;       // outer for a move, client for the user's resize
    bool repaint;                // a move's last argument
    int32_t outerWidth;          // expected after
    int32_t clientWidth, clientHeight;
    bool sizeMessage;
  } steps[] = {
      {"moved, same size", false, 200, 100, false, 200, 184, 61, false},
      {"moved and widened", false, 300, 100, false, 300, 284, 61, true},
      {"moved and sized, repainting", false, 400, 150, true, 400, 384, 111, true},
      {"moved elsewhere, same size", false, 400, 150, false, 400, 384, 111, false},
      {"resized by the user", true, 40, 30, false, 56, 40, 30, true},
  };
  int32_t x = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    seen.clear();
    if (s.byUser) {
      headless::userResize(w, s.width, s.height);
    } else {
      ASSERT_TRUE(plMoveWindow(w, x, x + 1, s.width, s.height, s.repaint));
      EXPECT_EQ(outerOf(w).left, x);
      EXPECT_EQ(outerOf(w).top, x + 1);
    }
    ++x;
    if (s.sizeMessage) {
      ASSERT_EQ(seen.size(), 1u);
      EXPECT_EQ(seen[0].message, static_cast<uint32_t>(PL_WM_SIZE));
      EXPECT_EQ(seen[0].second, sizeParam(s.clientWidth, s.clientHeight));
    } else {
      EXPECT_TRUE(seen.empty());
    }
    const PlRect client = clientOf(w), outer = outerOf(w);
    EXPECT_EQ(client.right, s.clientWidth);
    EXPECT_EQ(client.bottom, s.clientHeight);
    EXPECT_EQ(outer.right - outer.left, s.outerWidth);
    EXPECT_EQ(outer.right - outer.left - client.right, 16);  // the frame stays the same
    int32_t width = 0, height = 0;
    EXPECT_EQ(headless::windowPixels(w, &width, &height).size(),
              static_cast<size_t>(s.clientWidth) * s.clientHeight);
  }
  EXPECT_TRUE(paintWaits(w));  // the user's resize asks for paint
}

TEST_F(WindowsModel, AShowOfAHiddenWindowAsksForTheWholeClientAndBeginPaintTakesIt) {
  const PlWindow w = make();
  plShowWindow(w, PL_SW_SHOWNORMAL);
  headless::invalidate(w, PlRect{-5, 2, 10, 500});  // joins the pending paint, clipped
  EXPECT_TRUE(paintWaits(w));
  EXPECT_TRUE(paintWaits(w));  // taking the message is not painting
  const PlRect whole = paint(w);
  EXPECT_EQ(whole.left, 0);
  EXPECT_EQ(whole.top, 0);
  EXPECT_EQ(whole.right, 184);
  EXPECT_EQ(whole.bottom, 61);
  // Painted, nothing is pending any more; shown while visible, nothing new is.
  EXPECT_FALSE(paintWaits(w));
  plShowWindow(w, PL_SW_SHOWNORMAL);
  EXPECT_FALSE(paintWaits(w));
  const PlRect none = paint(w);
  EXPECT_GE(none.left, none.right);
  // Hidden and shown again, the whole client waits again, as a window the screen uncovers.
  plShowWindow(w, PL_SW_HIDE);
  plShowWindow(w, PL_SW_SHOWNORMAL);
  EXPECT_TRUE(paintWaits(w));
  const PlRect again = paint(w);
  EXPECT_EQ(again.right, 184);
  EXPECT_EQ(again.bottom, 61);

  headless::invalidate(w, PlRect{2, 3, 4, 5});
  EXPECT_TRUE(paintWaits(w));
  const PlRect part = paint(w);
  EXPECT_EQ(part.left, 2);
  EXPECT_EQ(part.top, 3);
  EXPECT_EQ(part.right, 4);
  EXPECT_EQ(part.bottom, 5);
  EXPECT_FALSE(paintWaits(w));
  EXPECT_EQ(headless::liveDCs(), 0);
}

// However the close starts, WM_CLOSE goes through the default procedure to WM_DESTROY, which
// comes while the window is still one; then the window and its messages are gone.
TEST_F(WindowsModel, CloseDestroysAndDestroySendsBeforeTheWindowGoes) {
  const struct {
    const char* what;
    bool byUser;
  } ways[] = {{"the user closes it", true}, {"WM_CLOSE posted and dispatched", false}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.what);
    seen.clear();
    const PlWindow w = make();
    const PlWindow other = make();
    ASSERT_TRUE(plPostMessage(w, PL_WM_KEYDOWN, 1, 0));
    ASSERT_TRUE(plPostMessage(other, PL_WM_KEYDOWN, 2, 0));
    PlMessage m;
    if (way.byUser) {
      headless::userClose(w);
    } else {
      ASSERT_TRUE(plPostMessage(w, PL_WM_CLOSE, 0, 0));
      ASSERT_TRUE(plPeekMessage(&m, w, PL_WM_CLOSE, PL_WM_CLOSE, PL_PM_REMOVE));
      plDispatchMessage(&m);
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, static_cast<uint32_t>(PL_WM_CLOSE));
    EXPECT_EQ(seen[1].message, static_cast<uint32_t>(PL_WM_DESTROY));
    EXPECT_TRUE(seen[1].isWindow);
    EXPECT_FALSE(plIsWindow(w));
    EXPECT_FALSE(plDestroyWindow(w));
    EXPECT_EQ(plGetLastError(), 1400u);
    headless::WindowInfo info;
    ASSERT_TRUE(headless::windowInfo(w, &info));
    EXPECT_TRUE(info.destroyed);
    // A window that is gone takes no message, and only the other window's is left.
    EXPECT_FALSE(plPeekMessage(&m, w, 0, 0, PL_PM_REMOVE));
    EXPECT_FALSE(plPostMessage(w, kUser, 0, 0));
    ASSERT_TRUE(plPeekMessage(&m, nullptr, 0, 0, PL_PM_REMOVE));
    EXPECT_EQ(m.window, other);
    EXPECT_EQ(headless::queueLength(), 0u);
  }
}

// The refusals every driver shares are in tests/contract; here, what the record keeps.
TEST_F(WindowsModel, TheTrayIsRefusedAndRecorded) {
  PlNotifyIconData tray;
  std::memset(&tray, 0, sizeof tray);
  EXPECT_FALSE(plShellNotifyIcon(PL_NIM_ADD, &tray));  // no notification area
  EXPECT_EQ(headless::trayRequests().size(), 1u);
}

}  // namespace
