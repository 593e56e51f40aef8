// What a frame takes from the general heap once the program runs steadily: the snapshot and the
// working copies keep their storage, and a whole relaxation step allocates nothing beyond the
// mesh, the site map and the neighbour lists it is built from.
#include <gtest/gtest.h>

#include "app/discs.h"
#include "core/heap.h"
#include "core/mem.h"
#include "geometry/quadedge.h"

namespace {

class SteadyFrame : public testing::Test {
 protected:
  void SetUp() override {
    kxMemInit();
    firstFrame = true;
    discs.setUpDiscs();
    ASSERT_EQ(discs.relaxDiscs(512), 0);  // the first frame sizes the working copies
    discs.fitToSurface(512.0f, 512.0f);
  }
  void TearDown() override {
    kxMemShutdown();
    firstFrame = true;
  }
  DiscSet discs;
};

TEST_F(SteadyFrame, SnapshotAndFitAllocateNothing) {
  const Point2* positions = discs.workPositions.Data();
  const float* radii = discs.workRadii.Data();
  const uint64_t before = kxHeapAllocations();
  for (int frame = 0; frame < 3; ++frame) {
    ASSERT_TRUE(discs.snapshotDiscs());
    discs.fitToSurface(512.0f, 512.0f);
  }
  EXPECT_EQ(kxHeapAllocations(), before);
  EXPECT_EQ(discs.workPositions.Data(), positions);
  EXPECT_EQ(discs.workRadii.Data(), radii);
}

TEST_F(SteadyFrame, RelaxationAllocatesOnlyForItsMeshSiteMapAndLists) {
  for (int frame = 2; frame <= 4; ++frame) {
    SCOPED_TRACE(frame);
    uint64_t start = kxHeapAllocations();
    {
      DelaunayMesh mesh({-10000.0f, -10000.0f}, {10000.0f, 256.0f}, {-10000.0f, 10000.0f});
      kxArray<uint32_t> siteDisc;
      ASSERT_EQ(discs.insertDiscs(mesh, siteDisc), 0);
      NeighbourTable table;
      ASSERT_EQ(mesh.BuildNeighbourLists(table), 0);
      ReleaseNeighbourLists(table);
    }
    const uint64_t parts = kxHeapAllocations() - start;
    start = kxHeapAllocations();
    ASSERT_EQ(discs.relaxDiscs(512), 0);
    EXPECT_EQ(kxHeapAllocations() - start, parts);
  }
}

}  // namespace
