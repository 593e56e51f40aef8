// orbwick-render on tall surfaces: up to 19800 pixels high the bounding triangle's corner sits at
// half the height, above that where 19800 puts it, so that the triangle still holds the discs'
// square and the discs move there as they do 19800 pixels high instead of freezing at their
// set-up; and the pinned hashes of a frame just below that limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/render/tool_fixture.h"

namespace {

class TallSurface : public RenderToolTest {
 protected:
  // The discs' state after set-up and after frames 25 and 50, less the frame numbers.
  std::vector<std::string> States(const std::string& size) {
    EXPECT_EQ(run({"--size", size, "--frames", "50", "--state", "s.jsonl", "--state-every", "25"}),
              0)
        << err;
    std::vector<std::string> states;
    for (const std::string& line : linesOf(readText(dir / "run" / "s.jsonl")))
      states.push_back(line.substr(line.find(',')));
    return states;
  }
};

TEST_F(TallSurface, DiscsMoveAboveTheLimitAsTheyDoJustBelowIt) {
  const std::vector<std::string> below = States("16x19800");
  ASSERT_EQ(below.size(), 3u);
  EXPECT_NE(below[1], below[0]);
  EXPECT_NE(below[2], below[1]);
  for (const char* size : {"16x19801", "16x20000", "16x32768"}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(States(size), below);
  }
}

// A regression guard, pinned on purpose from the frames as they were before tall surfaces had
// their corner limited: the frames 19800 pixels high, just below the limit, did not change.
TEST_F(TallSurface, FrameHashesJustBelowTheLimitArePinned) {
  const std::string expected = readText(fs::path(ORB_RENDER_EXPECTED) / "hash-16x19800.txt");
  ASSERT_EQ(run({"--size", "16x19800", "--frames", "50", "--hash"}), 0) << err;
  std::string pinned;
  for (const std::string& line : linesOf(out))
    if (expected.find(line.substr(0, line.find(" fnv1a64")) + " ") != std::string::npos)
      pinned += line + "\n";
  EXPECT_EQ(pinned, expected);
}

}  // namespace
