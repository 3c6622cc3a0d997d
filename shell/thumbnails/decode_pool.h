#pragma once
// A small pool of decode threads for the thumbnail grid. The main thread submits cell jobs and, once a
// frame, takes what has finished; nothing else passes between them. Jobs wait in two queues: the page on
// the screen first, then the pages decoded ahead, whose jobs start only while no page job waits, at a lower
// thread priority: the grid's next and previous pages on at most half the threads, so that the loop and a
// page the user turns to keep the processors they need; the list's page (AheadWhileIdle) on any.
//
// Cancelling drops jobs that have not started; a job already running finishes, and its cell is still
// handed back under its key (the main thread keeps it in the cell cache). A cell is only ever drawn where
// its key is wanted, so a finished job of an old page can never be drawn into a new one.
//
// Stopping: no job starts afterwards; the threads are either joined or, at the shell's exit while a decode
// still runs, let go: a thread inside a long decode finishes into nothing and ends, holding only state that
// it shares.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "shell/thumbnails/cell_decode.h"

// How far ahead of need a job is: 0 a page on the screen wants it; AheadOfPage (the grid's next and previous
// pages) on at most half the threads, so that the loop and a page the user turns to keep processors;
// AheadWhileIdle (the page T would show, while the list stands and nothing else runs) on any free thread.
// Both at a lower thread priority, behind every page job, waking nobody.
enum : int32_t { AheadOfPage = 1, AheadWhileIdle = 2 };

struct CellJob {
  std::string key;   // CellKeyText of the cell: how its result is recognised
  std::string path;  // full path of the picture
  int32_t cellSize = 0;
  int32_t ahead = 0;  // 0, AheadOfPage or AheadWhileIdle
  // 1: a preview the file embeds may stand in for the picture (preview_cell.h), for a page that flies by
  // under a held key; 0: the picture itself.
  int32_t quick = 0;
  // What the page's plan found when it made the key: the row the name gives and the file's size. The worker
  // decodes by them and looks at neither again; a file no longer of that size is refused.
  const PictureKind* kind = nullptr;
  int64_t fileBytes = UnknownFileBytes;
};

struct CellResult {
  std::string key;
  std::shared_ptr<const CellPixels> cell;
  int32_t ahead = 0;
};

class DecodePool {
 public:
  // Runs on a worker thread, several at once: fills the cell of one job.
  using DecodeFunction = std::function<void(const CellJob& job, CellPixels* out)>;
  // Called by a worker after it finished a page job (not an ahead job), so that a waiting loop draws it.
  using WakeFunction = void (*)();

  // The number of threads the machine's processors suggest: at least 1, at most MaxThreads.
  static int SuggestedThreads();
  static constexpr int MaxThreads = 8;

  DecodePool(int threads, DecodeFunction decode, WakeFunction wake);
  ~DecodePool();  // stops and joins
  DecodePool(const DecodePool&) = delete;
  DecodePool& operator=(const DecodePool&) = delete;

  void Submit(CellJob job);
  // Drop every job not yet started (or only the ahead ones) and return their keys: those cells will not
  // come back.
  std::vector<std::string> DropQueued();
  std::vector<std::string> DropAhead();
  // Drop every job not yet started whose key is not in keep, and return their keys.
  std::vector<std::string> DropQueuedExcept(const std::unordered_set<std::string>& keep);
  // A job decoded ahead that has not started yet moves to the end of the page's queue (its page is now
  // wanted on the screen): 1 if it was found there. quick 0 or 1 makes it ask for the picture or allow a
  // preview as the page now wants; KeepQuick leaves it as it was asked for.
  static constexpr int32_t KeepQuick = -1;
  int Promote(const std::string& key, int32_t quick = KeepQuick);
  // A job allowed a preview that has not started yet (in either queue) asks for the picture itself and moves
  // to the end of the page's queue: the page it was for stays on the screen. 1 if it was found.
  int Sharpen(const std::string& key);
  std::vector<CellResult> TakeFinished();
  // Blocks until no job waits or runs (tests and benchmarks).
  void WaitIdle();
  // No job starts any more and the waiting ones are dropped; a job that runs goes on. Does not wait.
  void Halt();
  // Halts, then joins the threads or lets them go (wait_for_threads 0).
  void Stop(bool wait_for_threads);

  int Threads() const { return static_cast<int>(threads_.size()); }
  int Pending();  // waiting or running

 private:
  struct State {
    std::mutex lock;
    std::condition_variable work;  // a job was queued, or the pool stops
    std::condition_variable idle;  // a job finished or was dropped
    std::deque<CellJob> pageJobs;
    std::deque<CellJob> aheadJobs;
    std::vector<CellResult> finished;
    int running = 0;
    int runningAhead = 0;
    int aheadLimit = 1;
    bool stopping = false;
    DecodeFunction decode;
    WakeFunction wake = nullptr;
  };
  static void Work(std::shared_ptr<State> state);

  std::shared_ptr<State> state_;
  std::vector<std::thread> threads_;
};
