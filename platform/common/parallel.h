// Work shared between the calling thread and the layer's worker threads, implemented once for
// every backend.
#pragma once

#include <cstdint>

#include "platform/types.h"

// plRunParallel runs task(context, k) for every k in [0, count) on the calling thread and the
// layer's worker threads, and returns when every one has run. Tasks run in any order and at the
// same time, so they must write disjoint memory and call nothing else of the layer. A call made
// from inside a task, or while another thread's call runs, runs its tasks on the calling thread
// alone. Workers sleep between calls; none spins.
typedef void (*PlTask)(void* context, int32_t k);
// Work on rows from..to-1 of something shared out by rows.
typedef void (*PlRowsTask)(void* context, int32_t from, int32_t to);
void plRunParallel(int32_t count, PlTask task, void* context);
// The thread count set by ORBWICK_THREADS (1 to 64) or plSetParallelThreads, the caller
// included; 0 when none is set: rows work then runs on the calling thread alone, and
// plRunParallel uses the processors available, at most 8.
int32_t plParallelThreads();
void plSetParallelThreads(int32_t threads);  // 1 to 64, or 0 for the default
// The threads plRunRows uses: the set count, or else the calling thread alone. A large frame is
// bound by its memory traffic, so further threads cut its wall time only for more processor
// time (bench/README.md has the figures).
int32_t plRowThreads();
// How many rows each task takes: about 2^16 pixels, fewer where a thread would otherwise get
// fewer than two tasks, and at least 8 rows. Work that shares the same rows this way again,
// such as the copy of a drawn share, finds them still in the cache.
int32_t plRowsPerShare(int32_t rows, int64_t rowPixels);
// Runs task over rows 0..rows-1 of rowPixels pixels each, one task for each share of
// plRowsPerShare, on plRowThreads threads; the shares run in order on one thread.
void plRunRows(int32_t rows, int64_t rowPixels, PlRowsTask task, void* context);
