// A fixture that runs each of its tests once for every set of vector instructions the pixel
// kernels are built for, with the kernels of that set drawing; a set this processor lacks is
// skipped, and the skip says so.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/common/simd.h"

class EverySimdSet : public ::testing::TestWithParam<PlSimd> {
 protected:
  void SetUp() override {
    savedSet = plSimd();
    if (!plSetSimd(GetParam()))
      GTEST_SKIP() << plSimdName(GetParam()) << " is not supported by this processor";
  }
  void TearDown() override { plSetSimd(savedSet); }

 private:
  PlSimd savedSet = PL_SIMD_BASE;
};

inline std::string simdSetName(const ::testing::TestParamInfo<PlSimd>& info) {
  return plSimdName(info.param);
}

#define INSTANTIATE_FOR_EVERY_SIMD_SET(fixture)                                          \
  INSTANTIATE_TEST_SUITE_P(, fixture, ::testing::Values(PL_SIMD_BASE, PL_SIMD_AVX2), \
                           simdSetName)
