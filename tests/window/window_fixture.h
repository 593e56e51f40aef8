// Shared by the window tests: a fresh headless backend with the window class registered, windows
// made as the framework makes them, and a drawable that records what its window asks of it.
#pragma once

#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "core/mem.h"
#include "core/scheduler.h"
#include "tests/support/headless_test.h"
#include "window/drawable.h"
#include "window/window.h"

inline PlInstance testInstance() { return reinterpret_cast<PlInstance>(uintptr_t{0x400000}); }

template <typename W = kxWindow, typename... Args>
W* makeWindow(Args... args) {
  void* block = kxAllocZero(sizeof(W));
  return new (block) W(args...);
}

// Lives on the test's stack: Destroy only records the call, and a fake still attached when the
// test ends detaches itself so the window's end does not reach it.
struct FakeDrawable : kxDrawable {
  ~FakeDrawable() {
    if (window && window->Drawable() == this) window->SetDrawable(nullptr, false);
  }
  int destroyed = 0;
  std::vector<kxRect> resized;
  std::vector<kxRect> drawn;
  std::vector<kxEvent> events;
  PlResult eventAnswer = kxDefault;

  void Destroy() override {
    ++destroyed;
    window = nullptr;
  }
  int32_t DrawTo(PlDC, const kxRect& rect) override {
    drawn.push_back(rect);
    return 0;
  }
  int32_t Resize(const kxRect& rect) override {
    resized.push_back(rect);
    return 0;
  }
  PlResult HandleEvent(const kxEvent& event) override {
    events.push_back(event);
    return eventAnswer;
  }
};

inline bool sameRect(const kxRect& a, const kxRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class WindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::reset();
    kxStopRequested = false;
    kxWindowCount = 0;
    ASSERT_NE(RegisterWindowClass(testInstance()), 0);
    headless::clearCalls();
  }
  void TearDown() override {
    // Windows still open go the way the user closes them, which deletes their objects.
    for (PlWindow w : headless::windows())
      if (plIsWindow(w)) plDestroyWindow(w);
    kxStopRequested = false;
  }

  static size_t indexOf(const std::string& name) {
    const auto& calls = headless::calls();
    for (size_t i = 0; i < calls.size(); ++i)
      if (calls[i].name == name) return i;
    return calls.size();
  }
  // The window procedure's answer, as the system sees it.
  static PlResult send(kxWindow* w, uint32_t message, PlWParam first = 0, PlLParam second = 0) {
    return kxWindow::WindowProc(w->SystemWindow(), message, first, second);
  }
  static size_t defaultCalls() { return headless::callsNamed("DefWindowProc").size(); }
};
