#pragma once
// The shell's decode workers and cell cache for the thumbnail grid: created on first use, kept for the
// run, let go at exit. Main thread only (the workers themselves live inside the pool).
//
// Memory, for a 32-bit process whose picture store alone takes 400 MB:
// - the cell cache keeps at most CellCacheBytes of finished cells: 64 MiB is about 4,000 cells of 140
//   pixels (70 x 70 samples) or 540 cells of 400, dozens of pages at any size;
// - the workers' decodes together hold at most DecodeBudgetBytes (estimated from each file's header: the
//   loader's copy, the DIB and the file): two 6000 x 4000 photos at once, or eighteen of 1600 x 1200; a
//   larger picture decodes alone.
#include <cstdint>
#include <string>
#include <vector>

#include "shell/thumbnails/cell_cache.h"
#include "shell/thumbnails/decode_budget.h"
#include "shell/thumbnails/decode_pool.h"

constexpr int64_t CellCacheBytes = 64ll * 1024 * 1024;
constexpr int64_t DecodeBudgetBytes = 384ll * 1024 * 1024;

DecodePool& GridPool();
CellCache& GridCellCache();
DecodeBudget& GridBudget();
// 1 once GridPool has been created (and not stopped since).
int GridPoolRunning();

// At exit: no job starts any more; a worker inside a decode finishes into nothing. Does not wait.
void StopGridWork();
// Blocks until no decode waits or runs (tests and benchmarks).
void WaitForGridWork();
// Tests: stops and joins the workers, forgets the cache and the page on the screen.
void ResetGridWork();
