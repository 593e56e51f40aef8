// The vector instructions the pixel kernels use: by default the widest set this processor has,
// as the system reports its flags; a set can be chosen only where the processor has it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/common/simd.h"

namespace {

// The processor's flags as the system lists them in /proc/cpuinfo; empty where there is none.
std::set<std::string> cpuFlags() {
  std::ifstream in("/proc/cpuinfo");
  std::set<std::string> flags;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("flags", 0) != 0) continue;
    std::istringstream words(line.substr(line.find(':') + 1));
    for (std::string w; words >> w;) flags.insert(w);
    break;
  }
  return flags;
}

class SimdTest : public ::testing::Test {
 protected:
  void SetUp() override { saved = plSimd(); }
  void TearDown() override { plSetSimd(saved); }
  PlSimd saved = PL_SIMD_BASE;
};

TEST_F(SimdTest, TheWidestSetTheProcessorHasIsSupportedAndChosen) {
  const std::set<std::string> flags = cpuFlags();
  if (flags.empty()) GTEST_SKIP() << "no /proc/cpuinfo flags to compare with";
#if defined(__x86_64__) || defined(__i386__)
  const bool avx2 = flags.count("avx2") != 0;
#else
  const bool avx2 = false;
#endif
  EXPECT_TRUE(plSimdSupported(PL_SIMD_BASE));
  EXPECT_EQ(plSimdSupported(PL_SIMD_AVX2), avx2);
  if (std::getenv("ORBWICK_SIMD") == nullptr) {
    EXPECT_EQ(saved, avx2 ? PL_SIMD_AVX2 : PL_SIMD_BASE);
  }
}

TEST_F(SimdTest, OnlySupportedSetsCanBeChosen) {
  for (int32_t set = -1; set <= kPlSimdSets; ++set) {
    const PlSimd s = static_cast<PlSimd>(set);
    SCOPED_TRACE(set);
    const PlSimd before = plSimd();
    const bool chosen = plSetSimd(s);
    EXPECT_EQ(chosen, plSimdSupported(s));
    EXPECT_EQ(plSimd(), chosen ? s : before);
  }
}

}  // namespace
