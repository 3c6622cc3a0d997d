#include "shell/thumbnails/decode_pool.h"

#include "shell/pictures/picture_decoder.h"

int DecodePool::SuggestedThreads() {
  // All logical processors but two, at least two where there are two: the main loop and the presentation
  // (Mesa's own threads under Wine) keep a processor each. Measured under Wine on 8 logical processors with
  // JPEGs through libjpeg-turbo (make bench, docs/PERFORMANCE.md): a page of 18 photos of 4000 x 3000 filled
  // soonest with 6 workers, 4 left processors idle and 7 gained nothing. (Through the platform's loader,
  // which the other pictures still take, decoders contend inside the platform past about four; the decode
  // budget and the page's short length bound what that costs.) hardware_concurrency is 0 when it cannot tell.
  const int processors = static_cast<int>(std::thread::hardware_concurrency());
  if (processors < 2) return 1;
  int threads = processors - 2 < 2 ? 2 : processors - 2;
  return threads > MaxThreads ? MaxThreads : threads;
}

DecodePool::DecodePool(int threads, DecodeFunction decode, WakeFunction wake) : state_(std::make_shared<State>()) {
  state_->decode = std::move(decode);
  state_->wake = wake;
  if (threads < 1) threads = 1;
  if (threads > MaxThreads) threads = MaxThreads;
  state_->aheadLimit = threads / 2 > 1 ? threads / 2 : 1;
  for (int i = 0; i < threads; i++) threads_.emplace_back(Work, state_);
}

DecodePool::~DecodePool() { Stop(true); }

void DecodePool::Work(std::shared_ptr<State> state) {
  BeginDecodeThread();
  for (;;) {
    CellJob job;
    {
      std::unique_lock<std::mutex> hold(state->lock);
      state->work.wait(hold, [&] {
        return state->stopping || !state->pageJobs.empty() ||
               (!state->aheadJobs.empty() &&
                (state->runningAhead < state->aheadLimit || state->aheadJobs.front().ahead == AheadWhileIdle));
      });
      if (state->stopping) break;
      std::deque<CellJob>& queue = state->pageJobs.empty() ? state->aheadJobs : state->pageJobs;
      job = std::move(queue.front());
      queue.pop_front();
      state->running++;
      if (job.ahead) state->runningAhead++;
    }
    if (job.ahead) SetDecodeThreadBackground(1);
    auto cell = std::make_shared<CellPixels>();
    state->decode(job, cell.get());
    if (job.ahead) SetDecodeThreadBackground(0);
    bool wake = false;
    {
      std::lock_guard<std::mutex> hold(state->lock);
      state->running--;
      if (job.ahead) state->runningAhead--;
      if (!state->stopping) {
        state->finished.push_back(CellResult{job.key, std::move(cell), job.ahead});
        wake = job.ahead == 0;
      }
    }
    state->idle.notify_all();
    // A waiting ahead job may start now that this one is done.
    if (job.ahead) state->work.notify_one();
    if (wake && state->wake) state->wake();
  }
  EndDecodeThread();
}

void DecodePool::Submit(CellJob job) {
  {
    std::lock_guard<std::mutex> hold(state_->lock);
    if (state_->stopping) return;
    (job.ahead ? state_->aheadJobs : state_->pageJobs).push_back(std::move(job));
  }
  state_->work.notify_one();
}

namespace {
void MoveKeys(std::deque<CellJob>* jobs, std::vector<std::string>* keys) {
  for (CellJob& job : *jobs) keys->push_back(std::move(job.key));
  jobs->clear();
}
}  // namespace

std::vector<std::string> DecodePool::DropQueued() {
  std::vector<std::string> keys;
  {
    std::lock_guard<std::mutex> hold(state_->lock);
    MoveKeys(&state_->pageJobs, &keys);
    MoveKeys(&state_->aheadJobs, &keys);
  }
  state_->idle.notify_all();
  return keys;
}

std::vector<std::string> DecodePool::DropAhead() {
  std::vector<std::string> keys;
  {
    std::lock_guard<std::mutex> hold(state_->lock);
    MoveKeys(&state_->aheadJobs, &keys);
  }
  state_->idle.notify_all();
  return keys;
}

std::vector<std::string> DecodePool::DropQueuedExcept(const std::unordered_set<std::string>& keep) {
  std::vector<std::string> keys;
  {
    std::lock_guard<std::mutex> hold(state_->lock);
    for (std::deque<CellJob>* queue : {&state_->pageJobs, &state_->aheadJobs}) {
      std::deque<CellJob> kept;
      for (CellJob& job : *queue) {
        if (keep.count(job.key))
          kept.push_back(std::move(job));
        else
          keys.push_back(std::move(job.key));
      }
      queue->swap(kept);
    }
  }
  state_->idle.notify_all();
  return keys;
}

int DecodePool::Promote(const std::string& key, int32_t quick) {
  {
    std::lock_guard<std::mutex> hold(state_->lock);
    std::deque<CellJob>& ahead = state_->aheadJobs;
    auto found = ahead.begin();
    while (found != ahead.end() && found->key != key) ++found;
    if (found == ahead.end()) return 0;
    CellJob job = std::move(*found);
    ahead.erase(found);
    job.ahead = 0;
    if (quick != KeepQuick) job.quick = quick;
    state_->pageJobs.push_back(std::move(job));
  }
  state_->work.notify_one();
  return 1;
}

int DecodePool::Sharpen(const std::string& key) {
  {
    std::lock_guard<std::mutex> hold(state_->lock);
    bool found = false;
    for (std::deque<CellJob>* queue : {&state_->pageJobs, &state_->aheadJobs}) {
      for (auto job = queue->begin(); job != queue->end(); ++job) {
        if (job->key != key || !job->quick) continue;
        CellJob sharp = std::move(*job);
        queue->erase(job);
        sharp.quick = 0;
        sharp.ahead = 0;
        state_->pageJobs.push_back(std::move(sharp));
        found = true;
        break;
      }
      if (found) break;
    }
    if (!found) return 0;
  }
  state_->work.notify_one();
  return 1;
}

std::vector<CellResult> DecodePool::TakeFinished() {
  std::vector<CellResult> taken;
  std::lock_guard<std::mutex> hold(state_->lock);
  taken.swap(state_->finished);
  return taken;
}

void DecodePool::WaitIdle() {
  std::unique_lock<std::mutex> hold(state_->lock);
  state_->idle.wait(hold, [&] {
    return state_->stopping || (state_->running == 0 && state_->pageJobs.empty() && state_->aheadJobs.empty());
  });
}

int DecodePool::Pending() {
  std::lock_guard<std::mutex> hold(state_->lock);
  return state_->running + static_cast<int>(state_->pageJobs.size() + state_->aheadJobs.size());
}

void DecodePool::Halt() {
  {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->stopping = true;
    state_->pageJobs.clear();
    state_->aheadJobs.clear();
  }
  state_->work.notify_all();
  state_->idle.notify_all();
}

void DecodePool::Stop(bool wait_for_threads) {
  Halt();
  for (std::thread& thread : threads_) {
    if (!thread.joinable()) continue;
    if (wait_for_threads)
      thread.join();
    else
      thread.detach();
  }
  threads_.clear();
}
