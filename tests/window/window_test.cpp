// kxWindow on the headless backend: creation, the message table, painting, the end of a window,
// the notification-area records, the "Error" box and the drawable it owns.
#include <string>

#include "core/heap.h"
#include "core/string.h"
#include "window_fixture.h"

namespace {

// The insets run left, top, right, bottom, so a 320 by 240 framed window keeps 320 - 8 - 8 = 304
// by 240 - 31 - 8 = 201 pixels of client area. Only framed windows may be checked against these
// two; a popup's client is the full size.
constexpr int32_t kClientWidth = 320 - 8 - 8;   // default frame insets 8, 31, 8, 8
constexpr int32_t kClientHeight = 240 - 31 - 8;

// The object lives in a block from kxAllocZero and nobody here holds ownership: destroying its
// system window deletes it, and TearDown does that for windows still open. A test may delete the
// object itself instead, but must not touch the pointer after either.
kxWindow* makeFramed(bool popup = false) { return makeWindow("w", 0, 0, 320, 240, popup, false); }

// A window whose key handler takes WM_CHAR and records every key message it is offered.
struct KeyWindow : kxWindow {
  using kxWindow::kxWindow;
  // Holds refused keys as well as taken ones, since the handler records before it answers.
  std::vector<kxEvent> keys;
  PlResult HandleEvent(const kxEvent& event) override {
    keys.push_back(event);
    // Both answers are needed by the message table: a taken WM_CHAR must stop there with answer 1,
    // while a refused key must go on to the drawable and the default procedure.
    return event.message == PL_WM_CHAR ? kxHandled : kxDefault;
  }
};

// Messages are taken off the queue as they are read, so the loop ends when nothing is pending.
// Paints reach a window's drawable only through this, as the tests otherwise call the window
// procedure directly.
void dispatchAll() {
  PlMessage m;
  while (plPeekMessage(&m, nullptr, 0, 0, PL_PM_REMOVE)) plDispatchMessage(&m);
}

using WindowTest = WindowFixture;

// The count goes 1 for a, still 1 with the popup, 2 with b, then 1 and 0 as a and b close. The
// stop flag may rise only on that last step.
TEST_F(WindowTest, CountsOnlyOrdinaryWindowsAndStopsWithTheLastOne) {
  kxWindow* a = makeFramed();
  // Drops the first window's CreateWindow record, so the one found below is the popup's.
  headless::clearCalls();
  kxWindow* popup = makeFramed(true);
  const auto create = headless::callsNamed("CreateWindow");
  ASSERT_EQ(create.size(), 1u);
  EXPECT_EQ(create[0].args[0], 0x80);
  EXPECT_EQ(create[0].args[1], 0x84000000);
  EXPECT_EQ(kxWindowCount, 1);
  EXPECT_TRUE(a->Counted());
  EXPECT_FALSE(popup->Counted());
  headless::WindowInfo info;
  ASSERT_TRUE(headless::windowInfo(popup->SystemWindow(), &info));
  EXPECT_EQ(info.clientWidth, 320);  // a popup window has no frame
  EXPECT_EQ(info.clientHeight, 240);

  // The popup goes while one counted window is left: neither the count nor the flag moves.
  plDestroyWindow(popup->SystemWindow());
  EXPECT_EQ(kxWindowCount, 1);
  EXPECT_FALSE(kxStopRequested);
  // Made before the first window closes; otherwise that close would already bring the count to 0
  // and raise the stop flag.
  kxWindow* b = makeFramed();
  EXPECT_EQ(kxWindowCount, 2);
  plDestroyWindow(a->SystemWindow());
  EXPECT_EQ(kxWindowCount, 1);
  EXPECT_FALSE(kxStopRequested);
  plDestroyWindow(b->SystemWindow());
  EXPECT_EQ(kxWindowCount, 0);
  EXPECT_TRUE(kxStopRequested);
}

// Each row goes straight into the window procedure, and the records of the default procedure, the
// drawable and the key handler then show which way it went. A row answered early reaches none of
// the later stages.
TEST_F(WindowTest, MessageTable) {
  KeyWindow* w = makeWindow<KeyWindow>("w", 0, 0, 320, 240, false, false);
  FakeDrawable d;
  w->SetDrawable(&d, false);
  // A size message packs the height in the high half and the width in the low half: 50 and 100
  // give 0x00320064, which must reach the drawable as the rectangle 0, 0, 100, 50.
  const PlLParam size100x50 = (50 << 16) | 100;
  // 0x8002 is the callback message the window gives with its notification-area icon, and its
  // second parameter carries the mouse message. Either button press raises the window and answers
  // 1; a mere mouse move takes the ordinary route to the drawable and the default procedure.
  struct Case {
    uint32_t message;
    PlWParam first;
    PlLParam second;
    PlResult answer;   // what the system gets back
    bool defaultProc;  // the default procedure ran
    bool drawableTail; // the drawable was offered the event
    bool keyHandler;   // the window's key handler was offered it
  } cases[] = {
      {PL_WM_ERASEBKGND, 0, 0, 1, false, false, false},
      {PL_WM_GETDLGCODE, 0, 0, 0, false, false, false},
      {PL_WM_SIZE, 0, size100x50, 0, true, false, false},
      {PL_WM_QUIT, 0, 0, 0, true, true, false},
      {0x8002, 0, PL_WM_RBUTTONDOWN, 1, false, false, false},
      {0x8002, 0, PL_WM_LBUTTONDOWN, 1, false, false, false},
      {0x8002, 0, PL_WM_MOUSEMOVE, 0, true, true, false},
      {PL_WM_CHAR, 'a', 7, 1, false, false, true},
      {PL_WM_KEYDOWN, 0x41, 9, 0, true, true, true},
      {PL_WM_SYSKEYDOWN, 0x12, 3, 0, true, true, true},
      {PL_WM_MOUSEMOVE, 0, (5 << 16) | 6, 0, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "message 0x" << std::hex << c.message << " second 0x" << c.second);
    headless::clearCalls();
    // The PL_WM_QUIT row sets this flag, which would otherwise stay set for the rows after it.
    kxStopRequested = false;
    d.events.clear();
    d.resized.clear();
    w->keys.clear();
    // Starts each row hidden, so a window visible afterwards was shown by the message itself. The
    // records are cleared again after this because the hiding is a ShowWindow call too, and the
    // order check below would find it first.
    plShowWindow(w->SystemWindow(), PL_SW_HIDE);
    headless::clearCalls();

    EXPECT_EQ(send(w, c.message, c.first, c.second), c.answer);
    EXPECT_EQ(defaultCalls(), c.defaultProc ? 1u : 0u);
    ASSERT_EQ(d.events.size(), c.drawableTail ? 1u : 0u);
    if (c.drawableTail) {
      EXPECT_EQ(d.events[0].message, c.message);
      EXPECT_EQ(d.events[0].first, c.first);
      EXPECT_EQ(d.events[0].second, c.second);
      EXPECT_EQ(d.events[0].reserved[0], 0);
      EXPECT_EQ(d.events[0].reserved[1], 0);
    }
    ASSERT_EQ(w->keys.size(), c.keyHandler ? 1u : 0u);
    if (c.keyHandler) {
      EXPECT_EQ(w->keys[0].first, c.first);
    }
    EXPECT_EQ(kxStopRequested, c.message == PL_WM_QUIT);
    if (c.message == PL_WM_SIZE) {
      ASSERT_EQ(d.resized.size(), 1u);
      EXPECT_TRUE(sameRect(d.resized[0], kxRect{0, 0, 100, 50}));
    }
    // Picks out the two button rows; every other row must leave the window hidden.
    const bool raises = c.message == 0x8002 && c.answer == 1;
    headless::WindowInfo info;
    ASSERT_TRUE(headless::windowInfo(w->SystemWindow(), &info));
    EXPECT_EQ(info.visible, raises);
    if (raises) {
      EXPECT_LT(indexOf("ShowWindow"), indexOf("SetForegroundWindow"));
    }
  }
  // A drawable that takes an event answers for the window.
  d.eventAnswer = kxHandled;
  // The same message fell through to the default procedure in the table; now the drawable's
  // kxHandled becomes the answer 1 and the default procedure is skipped.
  headless::clearCalls();
  EXPECT_EQ(send(w, PL_WM_MOUSEMOVE), 1);
  EXPECT_EQ(defaultCalls(), 0u);
}

TEST_F(WindowTest, PaintsThePaintRectangleFromTheDrawable) {
  kxWindow* w = makeFramed();
  FakeDrawable d;
  w->SetDrawable(&d, false);
  // SetDrawable with false does not present, so the single drawing counted here comes from the
  // paint message.
  dispatchAll();  // the first show asked for the whole client
  ASSERT_EQ(d.drawn.size(), 1u);
  EXPECT_TRUE(sameRect(d.drawn[0], kxRect{0, 0, kClientWidth, kClientHeight}));

  // Only the invalid part is handed on, not the whole client: left 2, top 3, right 10, bottom 20.
  headless::invalidate(w->SystemWindow(), kxRect{2, 3, 10, 20});
  dispatchAll();
  ASSERT_EQ(d.drawn.size(), 2u);
  EXPECT_TRUE(sameRect(d.drawn[1], kxRect{2, 3, 10, 20}));

  // Nothing pending: an empty paint rectangle draws nothing but still ends the paint.
  headless::clearCalls();
  // Sent directly, with no invalid area behind it. BeginPaint and EndPaint must still pair up, or
  // a device context would stay live.
  EXPECT_EQ(send(w, PL_WM_PAINT), 1);
  EXPECT_EQ(d.drawn.size(), 2u);
  EXPECT_EQ(headless::callsNamed("BeginPaint").size(), 1u);
  EXPECT_EQ(headless::callsNamed("EndPaint").size(), 1u);
  EXPECT_EQ(defaultCalls(), 0u);
  EXPECT_EQ(headless::liveDCs(), 0);

  // With no drawable the window leaves painting to the default procedure, hence the answer 0
  // instead of 1.
  w->SetDrawable(nullptr, false);
  EXPECT_EQ(send(w, PL_WM_PAINT), 0);
  EXPECT_EQ(defaultCalls(), 1u);
}

TEST_F(WindowTest, DestructionOfTheSystemWindowEndsTheObject) {
  // Taken before the window is made, so equality at the end means that everything allocated for it
  // was freed.
  const int64_t heapBefore = kxHeapLive();
  kxWindow* w = makeFramed();
  FakeDrawable d;
  w->SetDrawable(&d, false);
  // The handle and the address are copied now because the object is gone after the destruction;
  // the address is later compared only as a number.
  const PlWindow h = w->SystemWindow();
  const uintptr_t id = reinterpret_cast<uintptr_t>(w);
  headless::clearCalls();

  EXPECT_TRUE(plDestroyWindow(h));
  EXPECT_EQ(d.destroyed, 1);
  // The one call is the test's own. The object's end must not destroy a system window that is
  // already going.
  EXPECT_EQ(headless::callsNamed("DestroyWindow").size(), 1u);  // not asked again
  EXPECT_EQ(kxHeapLive(), heapBefore);                          // object and shared count freed
  EXPECT_TRUE(kxStopRequested);
  bool cleared = false;
  // Clearing the user data cuts the link from the handle to the freed object, so a late erase
  // message gets 0 where a living window answers 1.
  for (const auto& c : headless::callsNamed("SetWindowUserData"))
    cleared |= c.args[0] == reinterpret_cast<intptr_t>(h) && c.args[1] == 0;
  EXPECT_TRUE(cleared);
  // The window never had an icon; the removal is asked for anyway and its refusal ignored.
  const auto& trays = headless::trayRequests();
  ASSERT_FALSE(trays.empty());
  for (const auto& t : trays) EXPECT_EQ(t.request, PL_NIM_DELETE);
  EXPECT_EQ(trays[0].data.size, 88u);
  EXPECT_EQ(trays[0].data.window, h);
  EXPECT_EQ(trays[0].data.id, id);
  EXPECT_EQ(trays[0].data.flags, PL_NIF_TIP);
  EXPECT_EQ(trays[0].data.icon, nullptr);
  EXPECT_STREQ(trays[0].data.tip, "");
  // Later messages find no object.
  EXPECT_EQ(kxWindow::WindowProc(h, PL_WM_ERASEBKGND, 0, 0), 0);
}

// The opposite direction: the object goes first and takes its system window along. The destruction
// that follows must not delete the object a second time, so the drawable is destroyed once and the
// heap count returns to its start.
TEST_F(WindowTest, DeletingALiveWindowDestroysItsSystemWindowOnce) {
  const int64_t heapBefore = kxHeapLive();
  kxWindow* w = makeFramed();
  FakeDrawable d;
  w->SetDrawable(&d, false);
  const PlWindow h = w->SystemWindow();
  headless::clearCalls();

  delete w;
  EXPECT_EQ(d.destroyed, 1);
  EXPECT_EQ(headless::callsNamed("DestroyWindow").size(), 1u);
  EXPECT_FALSE(plIsWindow(h));
  EXPECT_EQ(kxHeapLive(), heapBefore);
  ASSERT_FALSE(headless::trayRequests().empty());
  EXPECT_EQ(headless::trayRequests()[0].request, PL_NIM_DELETE);
}

TEST_F(WindowTest, FailedCreationShowsTheErrorBox) {
  struct Case {
    bool registered;  // false: the class is missing, so creation fails on its own
    uint32_t error;
  } cases[] = {{true, 8}, {true, 99999}, {false, 1407}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    // Also forgets the window class that SetUp registered, which is what makes the unregistered
    // row fail without a forced error.
    headless::reset();
    if (c.registered) {
      RegisterWindowClass(testInstance());
      headless::failCall("CreateWindow", 1, 0, c.error);
    }
    headless::clearCalls();
    const int64_t heapBefore = kxHeapLive();
    kxWindow* w = makeFramed();

    EXPECT_EQ(w->SystemWindow(), nullptr);
    EXPECT_EQ(kxWindowCount, 0);
    const auto format = headless::callsNamed("FormatSystemMessage");
    ASSERT_EQ(format.size(), 1u);
    EXPECT_EQ(format[0].args, (std::vector<int64_t>{0x1300, c.error, 0x400}));
    // Asks for the same text to compare with the box. This is itself a FormatSystemMessage call,
    // so it must come after the window's own calls were copied and counted. The text may be null,
    // and the box is then expected to be empty.
    char* text = plFormatSystemMessage(0x1300, c.error, 0x400);
    ASSERT_EQ(headless::messageBoxes().size(), 1u);
    EXPECT_EQ(headless::messageBoxes()[0].caption, "Error");
    EXPECT_EQ(headless::messageBoxes()[0].style, 0x40u);
    EXPECT_EQ(headless::messageBoxes()[0].text, text ? text : "");
    // Counted before the test frees its own copy, so the one FreeText is the window's.
    EXPECT_EQ(headless::callsNamed("FreeText").size(), text ? 1u : 0u);
    if (text) plFreeText(text);
    EXPECT_TRUE(headless::callsNamed("SetWindowUserData").empty());
    EXPECT_TRUE(headless::callsNamed("ShowWindow").empty());

    // Everything that needs the system window does nothing.
    EXPECT_EQ(w->Show(), 0);
    EXPECT_TRUE(kxIsWholeArea(w->WindowRect()));
    EXPECT_TRUE(kxIsWholeArea(w->ClientRect()));
    EXPECT_EQ(w->MoveToRect(kxRect{1, 2, 3, 4}), 0);
    EXPECT_TRUE(headless::callsNamed("MoveWindow").empty());
    FakeDrawable d;
    // Attaching still succeeds and the drawable is fitted, but to the whole-area value that
    // ClientRect gives without a system window, and nothing is drawn.
    EXPECT_EQ(w->SetDrawable(&d, true), 0);
    ASSERT_EQ(d.resized.size(), 1u);
    EXPECT_TRUE(kxIsWholeArea(d.resized[0]));
    EXPECT_TRUE(d.drawn.empty());
    EXPECT_EQ(d.Present(kxWholeArea), 3);

    // There is no system window whose destruction could end the object, so it must be deleted by
    // hand. It still owns the drawable and destroys it.
    delete w;
    EXPECT_EQ(d.destroyed, 1);
    EXPECT_TRUE(headless::callsNamed("DestroyWindow").empty());
    EXPECT_EQ(kxHeapLive(), heapBefore);
  }
}

TEST_F(WindowTest, TrayRequests) {
  kxWindow* w = makeFramed();
  const PlIcon icon = reinterpret_cast<PlIcon>(uintptr_t{0x5150});
  std::string source;
  // Cycles through the 90 printable characters from '!' to 'z' and starts again at the 91st, so a
  // cut or shifted tip differs from the expected prefix.
  for (int i = 0; i < 100; ++i) source += static_cast<char>('!' + i % 90);
  // Removal wins over everything; otherwise an icon means add and no icon means modify. The flags
  // are 7 with an icon and 4 without, and a text of 100 characters is cut to 63.
  struct Case {
    uint32_t length;
    bool icon;
    bool remove;
    uint32_t request;
    uint32_t flags;
    size_t tip;
  } cases[] = {
      {10, true, false, PL_NIM_ADD, 7, 10},
      {100, false, false, PL_NIM_MODIFY, 4, 63},
      {100, true, true, PL_NIM_DELETE, 7, 63},
      {0, false, true, PL_NIM_DELETE, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.length << " icon " << c.icon << " remove " << c.remove);
    headless::clearCalls();
    // The size beforehand is the index of the record this row adds.
    const size_t before = headless::trayRequests().size();
    kxString text;
    if (c.length) text.Assign(source.c_str(), c.length);

    EXPECT_EQ(w->SetTrayIcon(text, c.icon ? icon : nullptr, c.remove), 1);  // no such shell icon
    ASSERT_EQ(headless::trayRequests().size(), before + 1);
    const auto& t = headless::trayRequests()[before];
    EXPECT_EQ(t.request, c.request);
    EXPECT_EQ(t.data.size, 88u);
    EXPECT_EQ(t.data.window, w->SystemWindow());
    EXPECT_EQ(t.data.id, reinterpret_cast<uintptr_t>(w));
    EXPECT_EQ(t.data.flags, c.flags);
    EXPECT_EQ(t.data.callbackMessage, 0x8002u);
    EXPECT_EQ(t.data.icon, c.icon ? icon : nullptr);
    EXPECT_EQ(std::string(t.data.tip), source.substr(0, c.tip));
    const auto destroyed = headless::callsNamed("DestroyIcon");
    // SetTrayIcon takes over the icon it is given and destroys it even when the request is refused
    // or is a removal, so a caller must not use the handle afterwards.
    ASSERT_EQ(destroyed.size(), c.icon ? 1u : 0u);
    if (c.icon) {
      EXPECT_EQ(destroyed[0].args[0], reinterpret_cast<intptr_t>(icon));
    }
  }
}

TEST_F(WindowTest, SetDrawableReplacesAndFits) {
  kxWindow* w = makeFramed();
  FakeDrawable a, b;
  const kxRect client{0, 0, kClientWidth, kClientHeight};

  EXPECT_EQ(w->SetDrawable(&a, true), 0);
  EXPECT_EQ(a.GetWindow(), w);
  ASSERT_EQ(a.resized.size(), 1u);
  EXPECT_TRUE(sameRect(a.resized[0], client));
  ASSERT_EQ(a.drawn.size(), 1u);  // presented once, the whole client
  EXPECT_TRUE(sameRect(a.drawn[0], client));

  // Without this early way out, replacing would destroy the very drawable being set.
  EXPECT_EQ(w->SetDrawable(&a, true), 0);  // the same one: nothing happens
  EXPECT_EQ(a.destroyed, 0);
  EXPECT_EQ(a.resized.size(), 1u);

  // Replacing destroys the old drawable, and false leaves the new one unfitted, so it gets no
  // Resize.
  EXPECT_EQ(w->SetDrawable(&b, false), 0);
  EXPECT_EQ(a.destroyed, 1);
  EXPECT_EQ(b.GetWindow(), w);
  EXPECT_TRUE(b.resized.empty());
  EXPECT_EQ(w->Drawable(), &b);

  EXPECT_EQ(w->SetDrawable(nullptr, true), 0);
  EXPECT_EQ(b.destroyed, 1);
  EXPECT_EQ(w->Drawable(), nullptr);
  // 4 is the answer when there is no drawable to fit.
  EXPECT_EQ(w->FitDrawable(), 4);
}

TEST_F(WindowTest, MoveToRectResizesTheDrawable) {
  kxWindow* w = makeFramed();
  FakeDrawable d;
  w->SetDrawable(&d, false);
  headless::clearCalls();

  // The rectangle holds edges, while MoveWindow takes a size: 410 - 10 = 400 wide and 320 - 20 =
  // 300 high.
  EXPECT_EQ(w->MoveToRect(kxRect{10, 20, 410, 320}), 0);
  const auto move = headless::callsNamed("MoveWindow");
  ASSERT_EQ(move.size(), 1u);
  EXPECT_EQ(move[0].args, (std::vector<int64_t>{reinterpret_cast<intptr_t>(w->SystemWindow()), 10, 20,
                                                 400, 300, 1}));
  EXPECT_TRUE(sameRect(w->WindowRect(), kxRect{10, 20, 410, 320}));
  // The frame takes 8 + 8 = 16 across and 31 + 8 = 39 down, leaving 384 by 261.
  const kxRect client{0, 0, 400 - 16, 300 - 39};
  EXPECT_TRUE(sameRect(w->ClientRect(), client));
  // The drawable was attached without fitting, so this single Resize comes from the move.
  ASSERT_EQ(d.resized.size(), 1u);
  EXPECT_TRUE(sameRect(d.resized[0], client));
}

}  // namespace
