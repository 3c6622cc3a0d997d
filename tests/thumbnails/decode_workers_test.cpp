// The grid's decode machinery on its own: the memory budget, the cell cache, the worker pool and the
// cell sampling. The pool and the budget run real threads; these tests also run under ThreadSanitizer.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "shell/library/fake/fake_files.h"
#include "shell/pictures/fake/fake_decoder.h"
#include "shell/pictures/picture_sampling.h"
#include "shell/thumbnails/cell_cache.h"
#include "shell/pictures/decode_picture_file.h"
#include "shell/thumbnails/cell_decode.h"
#include "shell/thumbnails/decode_budget.h"
#include "shell/thumbnails/decode_pool.h"
#include "tests/support/hang_watch.h"
#include "tests/support/picture_bytes.h"

namespace {

// A gate that holds threads until the test opens it.
class Gate {
 public:
  void Open() {
    std::lock_guard<std::mutex> hold(lock_);
    open_ = true;
    changed_.notify_all();
  }
  void Pass() {
    std::unique_lock<std::mutex> hold(lock_);
    arrived_++;
    changed_.notify_all();
    changed_.wait(hold, [&] { return open_; });
  }
  void AwaitArrivals(int count) {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [&] { return arrived_ >= count; });
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool open_ = false;
  int arrived_ = 0;
};

CellPixels Filled(size_t bytes) {
  CellPixels cell;
  cell.loaded = 1;
  cell.rgb.assign(bytes, 7);
  cell.rgb.shrink_to_fit();
  return cell;
}

}  // namespace

// ---- DecodeBudget ----

TEST(DecodeBudget, NeverGrantsMoreThanItsLimitExceptToOneDecodeAlone) {
  DecodeBudget budget(100);
  std::atomic<int> running{0}, most_running{0}, big_with_company{0};
  std::vector<std::thread> threads;
  // Costs of 30 fit three at a time; 0 (unknown) and 250 (above the limit) must run alone.
  const int64_t costs[] = {30, 30, 30, 30, 250, 30, 0, 30, 30, 30, 60, 60};
  for (int64_t cost : costs) {
    threads.emplace_back([&, cost] {
      DecodeBudget::Grant grant(budget, cost);
      int now = ++running;
      int seen = most_running.load();
      while (now > seen && !most_running.compare_exchange_weak(seen, now)) {
      }
      if ((cost == 0 || cost > 100) && now != 1) big_with_company++;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      if ((cost == 0 || cost > 100) && running.load() != 1) big_with_company++;
      running--;
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_LE(budget.Peak(), 100);
  EXPECT_EQ(budget.InUse(), 0);
  EXPECT_EQ(big_with_company.load(), 0);
  EXPECT_LE(most_running.load(), 3);
}

TEST(DecodeBudget, ALargeDecodeWaitingIsNotPassedBySmallOnes) {
  DecodeBudget budget(100);
  budget.Acquire(60);  // one small decode runs
  std::atomic<int> big_started{0}, small_started{0};
  std::thread big([&] {
    budget.Acquire(90);
    big_started = 1;
    budget.Release(90);
  });
  // Once the large one is in line, a small one that would fit beside the first.
  while (budget.Waiting() < 1) std::this_thread::yield();
  std::thread small([&] {
    budget.Acquire(30);
    small_started = 1 + big_started.load();  // 2 when the large one went first
    budget.Release(30);
  });
  while (budget.Waiting() < 2) std::this_thread::yield();
  EXPECT_EQ(big_started.load(), 0);
  EXPECT_EQ(small_started.load(), 0);  // waits behind the large one although it would fit
  budget.Release(60);
  big.join();
  small.join();
  EXPECT_EQ(small_started.load(), 2);
}

// ---- CellCache ----

TEST(CellCache, KeysDifferInEveryPart) {
  const CellKey base = {"D:\\p\\a.jpg", 1000, 77, 140};
  CellKey changed[4] = {base, base, base, base};
  changed[0].path = "D:\\p\\b.jpg";
  changed[1].size = 1001;
  changed[2].writeTime = 78;
  changed[3].cellSize = 100;
  std::set<std::string> texts = {CellKeyText(base)};
  for (const CellKey& key : changed) texts.insert(CellKeyText(key));
  EXPECT_EQ(texts.size(), 5u);
  // A path cannot shift the fixed-form numbers into another key's reading.
  EXPECT_NE(CellKeyText({"1|D:\\x", 2, 3, 4}), CellKeyText({"D:\\x", 21, 3, 4}));
}

TEST(CellCache, LetsTheLeastRecentlyUsedGoFirstWithinItsLimit) {
  const std::string a = "a", b = "b", c = "c", d = "d";
  CellCache cache(3 * (1000 + 2 + 160));  // three cells of 1000 bytes with one-letter keys
  cache.Insert(a, std::make_shared<CellPixels>(Filled(1000)));
  cache.Insert(b, std::make_shared<CellPixels>(Filled(1000)));
  cache.Insert(c, std::make_shared<CellPixels>(Filled(1000)));
  ASSERT_NE(cache.Find(a), nullptr);  // a is now the most recently used; b the least
  cache.Insert(d, std::make_shared<CellPixels>(Filled(1000)));
  EXPECT_EQ(cache.Find(b), nullptr);
  EXPECT_NE(cache.Find(a), nullptr);
  EXPECT_NE(cache.Find(c), nullptr);
  EXPECT_NE(cache.Find(d), nullptr);
  EXPECT_LE(cache.Bytes(), cache.Limit());
  EXPECT_EQ(cache.Count(), 3u);

  // Replacing a key keeps one entry; a cell larger than the whole limit is not kept at all.
  cache.Insert(d, std::make_shared<CellPixels>(Filled(10)));
  EXPECT_EQ(cache.Count(), 3u);
  EXPECT_EQ(cache.Find(d)->rgb.size(), 10u);
  cache.Insert("huge", std::make_shared<CellPixels>(Filled(100000)));
  EXPECT_EQ(cache.Find("huge"), nullptr);
  EXPECT_LE(cache.Bytes(), cache.Limit());
}

// ---- DecodePool ----

TEST(DecodePool, DecodesEveryJobOnceAndHandsBackEveryResult) {
  std::atomic<int> decodes{0};
  DecodePool pool(4, [&](const CellJob& job, CellPixels* out) {
    decodes++;
    out->loaded = 1;
    out->rgb.assign(job.path.begin(), job.path.end());
  }, nullptr);
  EXPECT_EQ(pool.Threads(), 4);
  for (int i = 0; i < 50; i++) pool.Submit(CellJob{"k" + std::to_string(i), "p" + std::to_string(i), 60, i % 2});
  pool.WaitIdle();
  std::vector<CellResult> results = pool.TakeFinished();
  EXPECT_EQ(decodes.load(), 50);
  ASSERT_EQ(results.size(), 50u);
  std::set<std::string> keys;
  for (const CellResult& r : results) {
    keys.insert(r.key);
    // Each result carries its own job's cell.
    EXPECT_EQ(std::string(r.cell->rgb.begin(), r.cell->rgb.end()), "p" + r.key.substr(1));
  }
  EXPECT_EQ(keys.size(), 50u);
  EXPECT_TRUE(pool.TakeFinished().empty());
}

TEST(DecodePool, PageJobsGoBeforeAheadJobsAndDroppedJobsNeverRun) {
  Gate gate;
  std::mutex order_lock;
  std::vector<std::string> order;
  std::atomic<int> wakes{0};
  static std::atomic<int>* wake_count;
  wake_count = &wakes;
  DecodePool pool(1, [&](const CellJob& job, CellPixels*) {
    if (job.key == "hold") gate.Pass();
    std::lock_guard<std::mutex> hold(order_lock);
    order.push_back(job.key);
  }, [] { (*wake_count)++; });
  pool.Submit(CellJob{"hold", "", 60, 0});
  gate.AwaitArrivals(1);  // the only worker is busy: everything below waits in the queues
  pool.Submit(CellJob{"ahead1", "", 60, 1});
  pool.Submit(CellJob{"page1", "", 60, 0});
  pool.Submit(CellJob{"ahead2", "", 60, 1});
  pool.Submit(CellJob{"page2", "", 60, 0});
  EXPECT_EQ(pool.DropAhead(), (std::vector<std::string>{"ahead1", "ahead2"}));
  pool.Submit(CellJob{"ahead3", "", 60, 1});
  gate.Open();
  pool.WaitIdle();
  EXPECT_EQ(order, (std::vector<std::string>{"hold", "page1", "page2", "ahead3"}));
  // Only page jobs wake the loop.
  EXPECT_EQ(wakes.load(), 3);
}

TEST(DecodePool, AheadJobsKeepHalfTheThreadsFree) {
  Gate gate;
  std::atomic<int> inside{0}, most_inside{0};
  DecodePool pool(4, [&](const CellJob& job, CellPixels*) {
    if (!job.ahead) return;
    int now = ++inside;
    int seen = most_inside.load();
    while (now > seen && !most_inside.compare_exchange_weak(seen, now)) {
    }
    gate.Pass();
    inside--;
  }, nullptr);
  for (int i = 0; i < 8; i++) pool.Submit(CellJob{"a" + std::to_string(i), "", 60, 1});
  gate.AwaitArrivals(2);
  // Two threads hold ahead jobs; a page job still gets one of the other two at once.
  pool.Submit(CellJob{"page", "", 60, 0});
  std::vector<CellResult> finished;
  for (int spin = 0; spin < 1000 && finished.empty(); spin++) {
    finished = pool.TakeFinished();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].key, "page");
  gate.Open();
  pool.WaitIdle();
  EXPECT_EQ(most_inside.load(), 2);
}

TEST(DecodePool, StoppingDuringALongDecodeDoesNotWaitWhenToldNotTo) {
  auto gate = std::make_shared<Gate>();
  auto pool = std::make_unique<DecodePool>(2, [gate](const CellJob&, CellPixels*) { gate->Pass(); }, nullptr);
  pool->Submit(CellJob{"a", "", 60, 0});
  pool->Submit(CellJob{"b", "", 60, 0});
  pool->Submit(CellJob{"c", "", 60, 0});
  gate->AwaitArrivals(2);
  // The two decodes end only when the gate opens: a stop that waited for them would not return.
  EXPECT_TRUE(ReturnsWhileHeld([&pool] {
    pool->Stop(false);
    pool.reset();
  }, [gate] { gate->Open(); })) << "the pool waited for a held decode";
  // The let-go workers finish into nothing; their shared state outlives the pool.
  gate->Open();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

TEST(DecodePool, SuggestsBetweenOneAndEightThreads) {
  EXPECT_GE(DecodePool::SuggestedThreads(), 1);
  EXPECT_LE(DecodePool::SuggestedThreads(), DecodePool::MaxThreads);
}

// ---- Cell sampling and decoding ----

class CellDecodeTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetFakeFiles(); }
  void TearDown() override { ResetFakeFiles(); }
};

TEST_F(CellDecodeTest, SamplesTheSamePixelsAsTheStoreSamplerForEverySize) {
  struct Case {
    int width, height, cell;
  } cases[] = {{140, 140, 140}, {1000, 500, 140}, {37, 91, 60}, {1600, 1200, 100}, {3, 2, 400}, {1, 1, 60}};
  for (const Case& c : cases) {
    // A B, G, R, x picture with a different colour in every pixel.
    std::vector<uint8_t> bgrx(static_cast<size_t>(c.width) * c.height * 4);
    for (size_t i = 0; i < bgrx.size(); i++) bgrx[i] = static_cast<uint8_t>(i * 7 + i / 13);
    CellPixels cell;
    SampleCell(bgrx.data(), c.width, c.height, c.cell, &cell);
    ASSERT_EQ(cell.loaded, 1);
    // The store's walk over the converted picture (R, G, B, A) gives the same samples, in order.
    std::vector<uint8_t> rgba = bgrx;
    for (size_t i = 0; i < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
    std::vector<uint8_t> expected;
    int columns = 0, rows = 0;
    ForEachReducedSample(SourcePicture{1, rgba.data(), c.width, c.height, 4}, static_cast<float>(c.cell),
                         [&](int column, int row, const uint8_t* p) {
                           if (row == 0) columns = column + 1;
                           rows = row + 1;
                           expected.insert(expected.end(), p, p + 3);
                         });
    EXPECT_EQ(cell.columns, columns) << c.width << "x" << c.height << " in " << c.cell;
    EXPECT_EQ(cell.rows, rows);
    EXPECT_EQ(cell.rgb, expected);
    EXPECT_EQ(cell.rgb.size(), static_cast<size_t>(cell.columns) * cell.rows * 3);
  }
}

TEST_F(CellDecodeTest, GivesAnEmptyCellForEveryFileThatCannotBeShown) {
  FakeAddFile("D:\\p\\good.bmp", MakeBmp(4, 2, std::vector<Rgb>(8, Rgb{1, 2, 3})));
  FakeAddFile("D:\\p\\text.jpg", {'h', 'e', 'l', 'l', 'o'});
  FakeAddFile("D:\\p\\claims.bmp", MakeBmp(20000, 20000, {}));  // 400 million pixels, header only
  FakeAddFolder("D:\\p\\folder.bmp");
  struct Case {
    const char* path;
    int32_t loaded;
  } cases[] = {{"D:\\p\\good.bmp", 1}, {"D:\\p\\text.jpg", 0}, {"D:\\p\\claims.bmp", 0},
               {"D:\\p\\gone.bmp", 0}, {"D:\\p\\folder.bmp", 0}};
  const int decodes_before = FakeRasterDecodes.load();
  for (const Case& c : cases) {
    CellPixels cell;
    cell.rgb.assign(5, 9);
    DecodeCell(c.path, 140, &cell);
    EXPECT_EQ(cell.loaded, c.loaded) << c.path;
    if (!c.loaded) {
      EXPECT_TRUE(cell.rgb.empty()) << c.path;
    }
  }
  // The over-large claim was refused from its header, before the decoder was asked.
  EXPECT_EQ(FakeRasterDecodes.load() - decodes_before, 4);
  EXPECT_EQ(EstimateDecodeBytes("D:\\p\\claims.bmp", ProbePictureFile("D:\\p\\claims.bmp"), 140), -1);
  EXPECT_EQ(EstimateDecodeBytes("D:\\p\\text.jpg", ProbePictureFile("D:\\p\\text.jpg"), 140), 0);
  EXPECT_GE(EstimateDecodeBytes("D:\\p\\good.bmp", ProbePictureFile("D:\\p\\good.bmp"), 140), 4 * 2 * 4 * 2);
}
