// Every point set that once broke the insertion, kept as a file in fixtures/ named after what
// broke, is inserted again with every property checked after each point; a set that the plain
// predicates turn a face clockwise for (a known case, marked "clockwise") stops a checked build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "geometry/insert_properties.h"
#include "support/broken_invariant.h"

namespace {

TEST(InsertionFixtures, EveryFixtureKeepsEveryProperty) {
  const char* source = std::getenv("ORB_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "ORB_SOURCE_DIR names the source tree";
  std::vector<std::filesystem::path> files;
  const std::filesystem::path folder = std::filesystem::path(source) / "tests/geometry/fixtures";
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  for (const auto& file : files) {
    InsertionCase c;
    std::string error;
    ASSERT_TRUE(LoadFixture(file.string(), &c, &error)) << error;
    ASSERT_FALSE(c.points.empty()) << file;
    if (!c.turnsClockwise) {
      EXPECT_EQ(CheckInsertions(c), "") << file.filename();
    } else if (kMeshChecked) {
      // The checked build stops at the face the plain predicates turned clockwise.
      EXPECT_DEATH(CheckInsertions(c), "a bounded face is not counter-clockwise") << file;
    } else {
      EXPECT_EQ(CheckInsertions(c), "") << file.filename();
      // The known case the file names is still what the run comes to.
      DelaunayMesh mesh(c.corners[0], c.corners[1], c.corners[2]);
      for (const Point2& p : c.points) mesh.InsertSite(p);
      EXPECT_EQ(validate(mesh), kNotCounterClockwise) << file.filename();
    }
  }
}

}  // namespace
