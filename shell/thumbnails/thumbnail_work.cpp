#include "shell/thumbnails/thumbnail_work.h"

#include "shell/pictures/decode_picture_file.h"
#include "shell/thumbnails/cell_decode.h"
#include "shell/thumbnails/preview_cell.h"

ThumbnailWork::ThumbnailWork(DecodePool::WakeFunction wake)
    : wake_(wake),
      budget_(std::make_shared<DecodeBudget>(DecodeBudgetBytes)),
      cache_(CellCacheBytes - ColourCacheBytes) {}

ThumbnailWork::~ThumbnailWork() {
  Stop();
  if (pool_) pool_->Stop(true);
}

std::shared_ptr<const CellPixels> ThumbnailWork::Find(const std::string& key) { return cache_.Find(key); }

void ThumbnailWork::Request(CellJob job) {
  auto on_its_way = inFlight_.find(job.key);
  if (on_its_way != inFlight_.end()) {
    OnItsWay& queued = on_its_way->second;
    if (!pool_) return;
    if (queued.ahead && !job.ahead && pool_->Promote(job.key, job.quick)) {
      queued.ahead = 0;
      queued.quick = job.quick;
    } else if (queued.quick && !job.quick && pool_->Sharpen(job.key)) {
      queued.ahead = 0;
      queued.quick = 0;
    }
    return;
  }
  if (!pool_) {
    std::shared_ptr<DecodeBudget> budget = budget_;
    pool_ = std::make_unique<DecodePool>(
        threads_ > 0 ? threads_ : DecodePool::SuggestedThreads(),
        [budget](const CellJob& job, CellPixels* out) {
          // One look at the file's head, of the kind the plan gave; refused from it like the sequential load,
          // otherwise wait for room in the budget.
          const KnownFile file = {job.path.c_str(), job.kind, job.fileBytes};
          const PictureProbe probe = ProbePictureFile(file);
          const int64_t cost = EstimateDecodeBytes(file, probe, job.cellSize);
          if (cost < 0) return;
          // A preview that serves costs a sliver of the picture's decode; the grant covers the picture, which
          // follows when none does.
          DecodeBudget::Grant grant(*budget, cost);
          if (job.quick && DecodePreviewCell(file, probe, job.cellSize, out)) return;
          DecodeCell(file, probe, job.cellSize, out);
        },
        wake_);
  }
  inFlight_[job.key] = OnItsWay{job.ahead ? 1 : 0, job.quick ? 1 : 0};
  pool_->Submit(std::move(job));
}

std::vector<CellResult> ThumbnailWork::Collect() {
  if (!pool_) return std::vector<CellResult>();
  std::vector<CellResult> results = pool_->TakeFinished();
  for (const CellResult& result : results) {
    inFlight_.erase(result.key);
    // A preview never takes the place of the picture's own cell.
    if (result.cell && result.cell->fromPreview) {
      std::shared_ptr<const CellPixels> kept = cache_.Find(result.key);
      if (kept && !kept->fromPreview) continue;
    }
    cache_.Insert(result.key, result.cell);
  }
  return results;
}

void ThumbnailWork::DropQueued() {
  if (!pool_) return;
  for (const std::string& key : pool_->DropQueued()) inFlight_.erase(key);
}

void ThumbnailWork::DropAhead() {
  if (!pool_) return;
  for (const std::string& key : pool_->DropAhead()) inFlight_.erase(key);
}

void ThumbnailWork::KeepOnly(const std::unordered_set<std::string>& keep) {
  if (!pool_) return;
  for (const std::string& key : pool_->DropQueuedExcept(keep)) inFlight_.erase(key);
}

int ThumbnailWork::Threads() const {
  if (pool_) return pool_->Threads();
  return threads_ > 0 ? threads_ : DecodePool::SuggestedThreads();
}

void ThumbnailWork::Stop() {
  if (pool_) pool_->Halt();
}

int ThumbnailWork::Join() {
  if (!pool_) return 0;
  // After this no job starts, so Pending can only fall: a count of 0 below stays 0, and joining
  // cannot wait on a decode.
  pool_->Halt();
  // With no decode running the workers end at once; otherwise they are let go.
  pool_->Stop(pool_->Pending() == 0);
  // Read before reset frees the pool.
  const int let_go = pool_->Pending();
  pool_.reset();
  inFlight_.clear();
  return let_go;
}

void ThumbnailWork::WaitIdle() {
  if (pool_) pool_->WaitIdle();
}

void ThumbnailWork::Reset() {
  if (pool_) pool_->Stop(true);
  pool_.reset();
  cache_.Clear();
  inFlight_.clear();
}
