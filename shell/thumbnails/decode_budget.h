#pragma once
// The memory the decode workers may hold at once. Every decode asks for its estimated bytes before it
// opens the file and gives them back when its buffers are gone; a decode whose bytes do not fit beside
// the ones running waits, and one larger than the whole budget (or of unknown size) waits until nothing
// else runs and then runs alone. Turns are taken in the order asked, so a large picture is not passed
// over forever by small ones.
#include <condition_variable>
#include <cstdint>
#include <mutex>

class DecodeBudget {
 public:
  explicit DecodeBudget(int64_t bytes);

  // Blocks until the decode may run; cost 0 (unknown) counts as the whole budget.
  void Acquire(int64_t cost);
  void Release(int64_t cost);

  int64_t Limit() const { return limit_; }
  int64_t InUse();
  // The most bytes granted at one time since construction.
  int64_t Peak();
  // Decodes waiting for their turn.
  int Waiting();

  // Holds a grant for one scope.
  class Grant {
   public:
    Grant(DecodeBudget& budget, int64_t cost) : budget_(budget), cost_(cost) { budget_.Acquire(cost_); }
    ~Grant() { budget_.Release(cost_); }
    Grant(const Grant&) = delete;
    Grant& operator=(const Grant&) = delete;

   private:
    DecodeBudget& budget_;
    int64_t cost_;
  };

 private:
  int64_t Charge(int64_t cost) const { return cost <= 0 || cost > limit_ ? limit_ : cost; }

  const int64_t limit_;
  std::mutex lock_;
  std::condition_variable changed_;
  int64_t used_ = 0;
  int64_t peak_ = 0;
  int running_ = 0;
  uint64_t next_ticket_ = 0;  // handed to the next caller of Acquire
  uint64_t serving_ = 0;      // the ticket whose turn it is
};
