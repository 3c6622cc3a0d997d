#include "shell/thumbnails/grid_work.h"

#include <memory>

#include "shell/display/display.h"
#include "shell/thumbnails/cell_decode.h"

// The grid page's own reset, in thumbnail_grid.cpp.
void ForgetGridPage();

namespace {

// Held by pointers that are never freed while a worker may still run: a worker let go at exit keeps
// using the budget, so it must outlive the static destructors.
std::shared_ptr<DecodeBudget> budget;
std::unique_ptr<DecodePool> pool;
std::unique_ptr<CellCache> cache;

}  // namespace

DecodeBudget& GridBudget() {
  if (!budget) budget = std::make_shared<DecodeBudget>(DecodeBudgetBytes);
  return *budget;
}

DecodePool& GridPool() {
  if (!pool) {
    std::shared_ptr<DecodeBudget> shared = (GridBudget(), budget);
    pool = std::make_unique<DecodePool>(
        DecodePool::SuggestedThreads(),
        [shared](const CellJob& job, CellPixels* out) {
          // Refused from its header like the sequential load; otherwise wait for room in the budget.
          const int64_t cost = EstimateDecodeBytes(job.path.c_str());
          if (cost < 0) return;
          DecodeBudget::Grant grant(*shared, cost);
          DecodeCell(job.path.c_str(), job.cellSize, out);
        },
        WakeMainLoop);
  }
  return *pool;
}

CellCache& GridCellCache() {
  if (!cache) cache = std::make_unique<CellCache>(CellCacheBytes);
  return *cache;
}

int GridPoolRunning() { return pool ? 1 : 0; }

void StopGridWork() {
  if (!pool) return;
  pool->Stop(false);
  pool.reset();
  ForgetGridPage();
}

void WaitForGridWork() {
  if (pool) pool->WaitIdle();
}

void ResetGridWork() {
  if (pool) pool->Stop(true);
  pool.reset();
  if (cache) cache->Clear();
  ForgetGridPage();
}
