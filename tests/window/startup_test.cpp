// Start-up and shutdown of the framework: counted, and what the outermost pair does.
#include "window/startup.h"

#include <new>

#include "core/heap.h"
#include "core/mem.h"
#include "core/scheduler.h"
#include "draw/font.h"
#include <gtest/gtest.h>

#include "tests/support/headless_test.h"

namespace {

PlInstance instanceA() { return reinterpret_cast<PlInstance>(uintptr_t{0x400000}); }
PlInstance instanceB() { return reinterpret_cast<PlInstance>(uintptr_t{0x500000}); }

struct LeftCallback : kxCallBase {
  explicit LeftCallback(int* deleted_) : deleted(deleted_) {}
  ~LeftCallback() override { ++*deleted; }
  int* deleted;
};

TEST(StartupTest, OnlyTheOutermostPairDoesTheWork) {
  headless::reset();
  kxStartup(instanceA());
  EXPECT_EQ(kxStartCount, 1);
  EXPECT_EQ(kxInstance, instanceA());
  EXPECT_EQ(kxMemPools().Count(), 8u);
  const auto classes = headless::callsNamed("RegisterClass");
  ASSERT_EQ(classes.size(), 2u);
  EXPECT_EQ(classes[0].text, "kxWindow");
  EXPECT_EQ(classes[1].text, "kxDialog");
  EXPECT_EQ(classes[0].args[3], reinterpret_cast<intptr_t>(instanceA()));
  const auto controls = headless::callsNamed("InitCommonControls");
  ASSERT_EQ(controls.size(), 1u);
  EXPECT_EQ(controls[0].args, (std::vector<int64_t>{8, 0x6FF}));

  headless::clearCalls();
  kxStartup(instanceB());
  EXPECT_EQ(kxStartCount, 2);
  EXPECT_EQ(kxInstance, instanceA());
  EXPECT_TRUE(headless::calls().empty());

  kxShutdown();
  EXPECT_EQ(kxStartCount, 1);
  EXPECT_EQ(kxInstance, instanceA());
  EXPECT_EQ(kxMemPools().Count(), 8u);

  kxShutdown();
  EXPECT_EQ(kxStartCount, 0);
  EXPECT_EQ(kxInstance, nullptr);
  EXPECT_EQ(kxMemPools().Count(), 0u);
}

TEST(StartupTest, ShutdownDeletesLeftoversInOrder) {
  headless::reset();
  const int64_t heapBefore = kxHeapLive();
  kxStartup(instanceA());
  int deleted = 0;
  ASSERT_EQ(kxAddCallback(new LeftCallback(&deleted)), 0);
  ASSERT_EQ(kxAddCallback(new LeftCallback(&deleted)), 0);
  // A font left in the registry gives its memory back while the memory manager still runs.
  void* block = kxAlloc(sizeof(kxFont));
  ASSERT_NE(block, nullptr);
  ASSERT_NE(fontRegistry.Add(new (block) kxFont("Arial", 7, 1.4f, 400, 0)), nullptr);

  kxShutdown();
  EXPECT_EQ(deleted, 2);
  EXPECT_EQ(kxCallbackList.Count(), 0u);
  EXPECT_EQ(fontRegistry.Count(), 0u);
  EXPECT_EQ(kxMemPools().Count(), 0u);
  // Every block went back where it came from: a pool block handed to the heap would show here.
  EXPECT_EQ(kxHeapLive(), heapBefore);
}

}  // namespace
