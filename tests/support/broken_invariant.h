// Cases for the death tests of the checked builds: each breaks one invariant the code states,
// and a checked build must stop there and name what broke. Other builds skip them.
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#if defined(KX_CHECKS) && KX_CHECKS
constexpr bool kChecked = true;
#else
constexpr bool kChecked = false;
#endif
#if defined(KX_CHECK_MESH) && KX_CHECK_MESH
constexpr bool kMeshChecked = true;  // insertion validates the mesh after every vertex
#else
constexpr bool kMeshChecked = false;
#endif

struct BrokenInvariant {
  const char* name;
  void (*breakIt)();
  const char* report;  // a pattern of what the program prints as it stops
};
inline void PrintTo(const BrokenInvariant& c, std::ostream* os) { *os << c.name; }
inline const char* NameOf(const testing::TestParamInfo<BrokenInvariant>& c) {
  return c.param.name;
}
