// The check that a run of the program left nothing behind: every window destroyed, the framework
// shut down, no callback, no general-heap block, drawing object or device context left.
#pragma once

#include <gtest/gtest.h>

#include "core/heap.h"
#include "core/scheduler.h"
#include "tests/support/headless_test.h"
#include "window/startup.h"

inline void ExpectNothingLeft(int64_t heapBefore) {
  for (PlWindow w : headless::windows()) EXPECT_FALSE(plIsWindow(w));
  EXPECT_EQ(kxStartCount, 0);
  EXPECT_EQ(kxCallbackList.Count(), 0u);
  EXPECT_EQ(kxHeapLive(), heapBefore);
  EXPECT_EQ(headless::liveGdiObjects(), 0);
  EXPECT_EQ(headless::liveDCs(), 0);
}
