// Large copies between two different pixel buffers, shared out in groups of whole rows between
// the worker threads; used by both backends' block transfers.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/platform.h"

// Copies of at least this many pixels are shared out, in the bands of plRowsPerShare.
constexpr int64_t kSharedCopyPixels = 1 << 16;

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
    int32_t perTask;
  } job{copyRows, rows, plRowsPerShare(rows)};
  plRunParallel((rows + job.perTask - 1) / job.perTask,
                [](void* context, int32_t k) {
                  const Job& j = *static_cast<const Job*>(context);
                  const int64_t from = int64_t{k} * j.perTask;
                  j.copyRows(static_cast<int32_t>(from),
                             static_cast<int32_t>(std::min<int64_t>(j.rows, from + j.perTask)));
                },
                &job);
}
