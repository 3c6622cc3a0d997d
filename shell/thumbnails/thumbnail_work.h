#pragma once
// The thumbnail grid's background work, owned by one object: the decode workers, the memory budget their
// decodes share, the cache of finished cells and the keys on their way. StartUp makes it and keeps it in
// App.Thumbnails; its workers start with the first cell asked for; ShutDown stops it, joins the workers and
// frees it. The grid asks it for cells and, once a frame, takes what has finished. Main thread only: the
// workers themselves live inside the pool, and their results reach the main thread through its
// finished-cells queue.
//
// A cell that a preview the file embeds stood in for (CellPixels::fromPreview) is kept under the picture's own
// key; the picture's cell, once decoded, replaces it there, so the two are never both kept.
//
// Memory, for a 32-bit process whose picture store alone takes 400 MB:
// - the cell cache keeps at most CellCacheBytes of finished cells: 64 MiB is about 4,000 cells of 140
//   pixels (70 x 70 samples) or 540 cells of 400, dozens of pages at any size; the colour transforms the
//   cells' profiles ask for (ColourCacheBytes, pictures/colour_transform.h) are kept within the same 64 MiB;
// - the workers' decodes together hold at most DecodeBudgetBytes, estimated from each file's header
//   (EstimateDecodeBytes): through the platform's loader its copy, the DIB and the file, so two BMPs of
//   6000 x 4000 at once; a JPEG reduced through libjpeg-turbo the file, the small picture and room for
//   progressive coefficients, so four photos of 6000 x 4000 or nine of 4000 x 3000. A picture larger than
//   the budget decodes alone.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "shell/thumbnails/cell_cache.h"
#include "shell/thumbnails/decode_budget.h"
#include "shell/thumbnails/decode_pool.h"

constexpr int64_t CellCacheBytes = 64ll * 1024 * 1024;
constexpr int64_t DecodeBudgetBytes = 384ll * 1024 * 1024;

class ThumbnailWork {
 public:
  // wake is called by a worker when a cell of the page on the screen is finished (WakeMainLoop).
  explicit ThumbnailWork(DecodePool::WakeFunction wake);
  ~ThumbnailWork();  // stops and joins the workers
  ThumbnailWork(const ThumbnailWork&) = delete;
  ThumbnailWork& operator=(const ThumbnailWork&) = delete;

  // The finished cell of key, marked as used just now; null when the cache does not keep it.
  std::shared_ptr<const CellPixels> Find(const std::string& key);
  // Queues the decode of a cell unless its key is already on its way; the first request starts the workers.
  // A page request for a key queued ahead moves that job to the page's queue, allowing a preview or not as
  // the page now asks; a request for the picture itself (quick 0) of a key queued allowing a preview makes
  // that job ask for the picture. A job already running is left to finish: its cell may come back from a
  // preview (CellPixels::fromPreview), and a page that wants the picture asks again then.
  void Request(CellJob job);
  // What the workers finished since the last call, kept in the cache too.
  std::vector<CellResult> Collect();
  // Drops the jobs not yet started (every one, or only those decoded ahead): those cells will not come
  // back, and their keys may be asked for again.
  void DropQueued();
  void DropAhead();
  // Drops the jobs not yet started whose keys are not in keep: what a new page does not want.
  void KeepOnly(const std::unordered_set<std::string>& keep);

  // 1 once the workers have been started, until they are stopped.
  int Running() const { return pool_ ? 1 : 0; }
  // The workers there are, or will be once started.
  int Threads() const;
  DecodeBudget& Budget() { return *budget_; }

  // Shutdown, in two steps. Stop: no job starts any more and the waiting ones are dropped; a decode that
  // runs goes on. Join, once the last messages have been dispatched: the workers end and are joined; one
  // still inside a decode then (a very large picture) is let go rather than holding up the exit: it
  // finishes into nothing, holding only state that it shares with the pool. Join returns how many decodes
  // it let go.
  void Stop();
  int Join();

  // Tests and benchmarks: blocks until no decode waits or runs.
  void WaitIdle();
  // Tests: what the cell cache holds.
  size_t CacheCount() const { return cache_.Count(); }
  int64_t CacheBytes() const { return cache_.Bytes(); }
  // Tests: the decodes waiting or running.
  int Pending() { return pool_ ? pool_->Pending() : 0; }
  // Tests and benchmarks: joins the workers and forgets the cache and the keys on their way; the next
  // request starts the workers again.
  void Reset();
  // Benchmarks: the number of workers the next start makes (after Reset); 0 for DecodePool::SuggestedThreads.
  void UseThreads(int threads) { threads_ = threads; }

 private:
  DecodePool::WakeFunction wake_;
  // Shared with the decode function, so that a worker let go at exit keeps what it uses.
  std::shared_ptr<DecodeBudget> budget_;
  CellCache cache_;
  // Keys submitted to the workers and not yet back (queued or running), so that no cell is decoded twice,
  // each with whether it went out as decoded ahead and whether a preview may stand in for it.
  struct OnItsWay {
    int32_t ahead;
    int32_t quick;
  };
  std::unordered_map<std::string, OnItsWay> inFlight_;
  std::unique_ptr<DecodePool> pool_;
  int threads_ = 0;
};
