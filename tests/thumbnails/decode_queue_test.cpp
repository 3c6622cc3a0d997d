// The order in which the decode workers take their jobs when a page wants what was queued ahead, and
// what a new page keeps of the old queues. Real threads; also run under ThreadSanitizer.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include "shell/thumbnails/decode_pool.h"

namespace {

// One worker, held inside its first job until released, recording the order of the jobs it takes.
class OneWorker {
 public:
  OneWorker()
      : pool_(1,
              [this](const CellJob& job, CellPixels*) {
                std::unique_lock<std::mutex> hold(lock_);
                // A job that may take a preview is marked, so that the order says what each was asked for.
                order_.push_back(job.quick ? job.key + " (preview)" : job.key);
                changed_.notify_all();
                changed_.wait(hold, [&] { return released_; });
              },
              nullptr) {}
  void Submit(const char* key, int ahead, int quick = 0) {
    CellJob job;
    job.key = key;
    job.ahead = ahead;
    job.quick = quick;
    pool_.Submit(job);
  }
  void AwaitFirst() {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [&] { return !order_.empty(); });
  }
  std::vector<std::string> Finish() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      released_ = true;
      changed_.notify_all();
    }
    pool_.WaitIdle();
    std::lock_guard<std::mutex> hold(lock_);
    return order_;
  }
  DecodePool& pool() { return pool_; }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::string> order_;
  bool released_ = false;
  DecodePool pool_;
};

TEST(DecodeQueueTest, APromotedJobRunsWithThePageBeforeTheRestDecodedAhead) {
  OneWorker worker;
  worker.Submit("running", 0);
  worker.AwaitFirst();
  worker.Submit("ahead 1", 1);
  worker.Submit("ahead 2", 1);
  worker.Submit("page", 0);
  EXPECT_EQ(worker.pool().Promote("ahead 2"), 1);
  EXPECT_EQ(worker.pool().Promote("ahead 2"), 0);   // already on the page's queue
  EXPECT_EQ(worker.pool().Promote("running"), 0);   // started: it runs on
  EXPECT_EQ(worker.Finish(), (std::vector<std::string>{"running", "page", "ahead 2", "ahead 1"}));
}

TEST(DecodeQueueTest, ANewPageKeepsOnlyTheQueuedJobsItWants) {
  OneWorker worker;
  worker.Submit("running", 0);
  worker.AwaitFirst();
  worker.Submit("old page", 0);
  worker.Submit("wanted", 0);
  worker.Submit("old ahead", 1);
  worker.Submit("wanted ahead", 1);
  std::vector<std::string> dropped = worker.pool().DropQueuedExcept({"wanted", "wanted ahead", "running"});
  EXPECT_EQ(dropped, (std::vector<std::string>{"old page", "old ahead"}));
  EXPECT_EQ(worker.Finish(), (std::vector<std::string>{"running", "wanted", "wanted ahead"}));
}

// A held key flies through the pages: each page turn keeps only the new page's jobs (the page passed is dropped
// before it starts), takes its jobs queued ahead onto the page's queue with previews allowed, and the page after
// it is queued ahead behind them. Let go, the page stopped on asks for its pictures before anything else.
TEST(DecodeQueueTest, WorkFollowsTheHeldKey) {
  OneWorker worker;
  worker.Submit("running", 0);
  worker.AwaitFirst();
  // Page 1 flies by; page 2, which the key shows next, is queued ahead from its previews.
  worker.Submit("page 1 a", 0, 1);
  worker.Submit("page 1 b", 0, 1);
  worker.Submit("page 2 a", AheadOfPage, 1);
  worker.Submit("page 2 b", AheadOfPage, 1);
  // The key turns to page 2.
  EXPECT_EQ(worker.pool().DropQueuedExcept({"page 2 a", "page 2 b"}),
            (std::vector<std::string>{"page 1 a", "page 1 b"}));
  EXPECT_EQ(worker.pool().Promote("page 2 a", 1), 1);
  EXPECT_EQ(worker.pool().Promote("page 2 b", 1), 1);
  worker.Submit("page 3 a", AheadOfPage, 1);
  // Let go on page 2: what is not page 2's goes, and page 2 asks for its pictures.
  EXPECT_EQ(worker.pool().DropQueuedExcept({"page 2 a", "page 2 b"}), (std::vector<std::string>{"page 3 a"}));
  EXPECT_EQ(worker.pool().Sharpen("page 2 b"), 1);
  EXPECT_EQ(worker.pool().Sharpen("page 2 b"), 0);  // it asks for the picture already
  EXPECT_EQ(worker.pool().Sharpen("running"), 0);   // started: it runs on, and comes back as it was asked
  EXPECT_EQ(worker.pool().Sharpen("page 2 a"), 1);
  EXPECT_EQ(worker.Finish(), (std::vector<std::string>{"running", "page 2 b", "page 2 a"}));
}

// A job queued ahead for a page that stays asks for the picture; a page that flies by wants only its preview.
TEST(DecodeQueueTest, APromotedJobAsksForWhatItsPageWants) {
  OneWorker worker;
  worker.Submit("running", 0);
  worker.AwaitFirst();
  worker.Submit("to a flying page", AheadOfPage, 0);
  worker.Submit("to a page that stays", AheadOfPage, 1);
  worker.Submit("kept as asked", AheadOfPage, 1);
  EXPECT_EQ(worker.pool().Promote("to a flying page", 1), 1);
  EXPECT_EQ(worker.pool().Promote("to a page that stays", 0), 1);
  EXPECT_EQ(worker.pool().Promote("kept as asked"), 1);
  EXPECT_EQ(worker.Finish(), (std::vector<std::string>{"running", "to a flying page (preview)", "to a page that stays",
                                                       "kept as asked (preview)"}));
}

// The grid's pages ahead take at most half the workers; the list's page, while nothing else runs, any.
TEST(DecodeQueueTest, AheadOfThePageHalfTheWorkersWhileIdleAllOfThem) {
  for (int32_t ahead : {int32_t{AheadOfPage}, int32_t{AheadWhileIdle}}) {
    SCOPED_TRACE(ahead);
    std::mutex lock;
    std::condition_variable changed;
    int inside = 0;
    bool open = false;
    DecodePool pool(4,
                    [&](const CellJob&, CellPixels*) {
                      std::unique_lock<std::mutex> hold(lock);
                      inside++;
                      changed.notify_all();
                      changed.wait(hold, [&] { return open; });
                    },
                    nullptr);
    for (int i = 0; i < 8; i++) {
      CellJob job;
      job.key = std::to_string(i);
      job.ahead = ahead;
      pool.Submit(job);
    }
    const int expected = ahead == AheadOfPage ? 2 : 4;
    {
      std::unique_lock<std::mutex> hold(lock);
      changed.wait(hold, [&] { return inside >= expected; });
      // A worker that could take a job took it by now.
      changed.wait_for(hold, std::chrono::milliseconds(100), [&] { return inside > expected; });
      EXPECT_EQ(inside, expected);
      open = true;
      changed.notify_all();
    }
    pool.WaitIdle();
  }
}

}  // namespace
