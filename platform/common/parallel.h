// Work shared between the calling thread and the layer's worker threads, implemented once for
// every backend.
#pragma once

#include <cstdint>

#include "platform/types.h"

// plRunParallel runs task(context, k) for every k in [0, count) on the calling thread and the
// layer's worker threads, and returns when every one has run. Tasks run in any order and at the
// same time, so they must write disjoint memory and call nothing else of the layer. A call made
// from inside a task, or while another thread's call runs, runs its tasks on the calling thread
// alone.
typedef void (*PlTask)(void* context, int32_t k);
void plRunParallel(int32_t count, PlTask task, void* context);
// The threads plRunParallel shares work between, the caller included: ORBWICK_THREADS when set
// (1 to 64), otherwise the processors available, at most 12.
int32_t plParallelThreads();
void plSetParallelThreads(int32_t threads);  // 1 to 64; 1 makes every call run on the caller
// Work is coming: sleeping workers wake now and wait a little for it, so a frame does not pay
// for their waking when it hands them work.
void plParallelPrepare();
// How many rows each task takes when `rows` rows are shared out: two tasks per thread, and at
// least 16 rows. Work that shares the same rows this way again, such as the next frame's
// drawing, has each band handled by the same processor as the time before.
int32_t plRowsPerShare(int32_t rows);
// Runs task over rows 0..rows-1 with plRunParallel, one task for each share of plRowsPerShare.
void plRunRows(int32_t rows, PlRowsTask task, void* context);
