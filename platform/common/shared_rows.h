// Copies between two different pixel buffers, shared out in groups of whole rows between the
// worker threads where plRowThreads gives more than one; used by both backends' block transfers.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/common/parallel.h"

// Runs copyRows(from, to) over rows 0..rows-1 of `width` pixels each: on several threads when
// the copy is large and `apart` (source and target are different buffers), otherwise in one
// call on the calling thread, as rows within one buffer may overlap.
template <typename CopyRows>
void plCopyRowsShared(int32_t rows, int64_t width, bool apart, const CopyRows& copyRows) {
  if (!apart || plRowThreads() <= 1) {
    copyRows(0, rows);
    return;
  }
  plRunRows(rows, width,
            [](void* context, int32_t from, int32_t to) {
              (*static_cast<const CopyRows*>(context))(from, to);
            },
            const_cast<void*>(static_cast<const void*>(&copyRows)));
}

// Draws rows 0..sourceRows-1 of a bitmap `sourceWidth` pixels wide with draw, as plRunRows
// shares them out, and copies the rows 0..blockRows-1 of a block whose row j is the bitmap's
// row blockTop + j with copyRows(from, to). When `apart`, each share's rows of the block are
// copied right after the share is drawn, by the same thread, while they are still in its cache
// (on one thread, too); otherwise every row is drawn first and the block is copied in order on
// the calling thread.
template <typename CopyRows>
void plDrawAndCopyRows(int32_t sourceRows, int64_t sourceWidth, PlRowsTask draw, void* context,
                       int64_t blockTop, int32_t blockRows, bool apart, const CopyRows& copyRows) {
  if (!apart) {
    plRunRows(sourceRows, sourceWidth, draw, context);
    copyRows(0, blockRows);
    return;
  }
  struct Job {
    PlRowsTask draw;
    void* context;
    int64_t blockTop;
    int32_t blockRows;
    const CopyRows& copyRows;
  } job{draw, context, blockTop, blockRows, copyRows};
  plRunRows(sourceRows, sourceWidth,
            [](void* c, int32_t from, int32_t to) {
              const Job& j = *static_cast<const Job*>(c);
              j.draw(j.context, from, to);
              const int64_t first = std::max<int64_t>(0, from - j.blockTop);
              const int64_t end = std::min<int64_t>(j.blockRows, to - j.blockTop);
              if (first < end) j.copyRows(static_cast<int32_t>(first), static_cast<int32_t>(end));
            },
            &job);
}
