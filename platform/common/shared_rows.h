// Large copies between two different pixel buffers, shared out in groups of whole rows between
// the worker threads; used by both backends' block transfers.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/platform.h"

// Copies of at least this many pixels are shared out, kRowsPerGroup rows to a task.
constexpr int64_t kSharedCopyPixels = 1 << 16;
constexpr int32_t kRowsPerGroup = 32;

// Runs copyRows(from, to) over rows 0..rows-1 of `width` pixels each: on several threads when
// the copy is large and `apart` (source and target are different buffers), otherwise in order
// on the calling thread, as rows within one buffer may overlap.
template <typename CopyRows>
void plCopyRowsShared(int32_t rows, int64_t width, bool apart, const CopyRows& copyRows) {
  if (!apart || width * rows < kSharedCopyPixels) {
    copyRows(0, rows);
    return;
  }
  struct Job {
    const CopyRows& copyRows;
    int32_t rows;
  } job{copyRows, rows};
  plRunParallel((rows + kRowsPerGroup - 1) / kRowsPerGroup,
                [](void* context, int32_t k) {
                  const Job& j = *static_cast<const Job*>(context);
                  j.copyRows(k * kRowsPerGroup, std::min(j.rows, (k + 1) * kRowsPerGroup));
                },
                &job);
}
