// The program's entry when its window cannot be made: one "Error" box with the system's text for
// the last error (empty when the system has none), and a clean shutdown.
#include <gtest/gtest.h>

#include <string>

#include "app/discs.h"
#include "core/heap.h"
#include "core/scheduler.h"
#include "tests/support/headless_test.h"
#include "support/shut_down.h"
#include "window/startup.h"
#include "window/window.h"

namespace {

TEST(NoWindow, TheErrorBoxShowsTheSystemsTextAndTheProgramShutsDownCleanly) {
  const struct {
    const char* how;
    const char* call;   // the creation call that fails
    uint32_t error;     // the last error it leaves
    const char* text;   // what the box must say
  } cases[] = {
      {"no memory for the window", "CreateWindow", 8,
       "Not enough memory resources are available to process this command."},
      {"the window class was never registered", "RegisterClass", 8, "Cannot find window class."},
      {"an error the system has no text for", "CreateWindow", 0x7777, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    headless::reset();
    kxStopRequested = false;
    kxWindowCount = 0;
    firstFrame = true;
    const int64_t heapBefore = kxHeapLive();
    headless::failCall(c.call, 1, 0, c.error);

    // A program that could not show its window ends with a failure code.
    EXPECT_NE(WinMain(reinterpret_cast<PlInstance>(uintptr_t{0x400000}), nullptr,
                      const_cast<char*>(""), 1),
              0);
    ASSERT_EQ(headless::messageBoxes().size(), 1u);
    EXPECT_EQ(headless::messageBoxes()[0].caption, "Error");
    EXPECT_EQ(headless::messageBoxes()[0].text, c.text);
    EXPECT_EQ(headless::messageBoxes()[0].style, 0x40u);
    // The system's text is given back, when there was one.
    EXPECT_EQ(headless::callsNamed("FreeText").size(), c.text[0] ? 1u : 0u);
    ExpectNothingLeft(heapBefore);
  }
  kxStopRequested = false;
  kxWindowCount = 0;
}

}  // namespace
