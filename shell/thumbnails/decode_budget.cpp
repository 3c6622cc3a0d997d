#include "shell/thumbnails/decode_budget.h"

DecodeBudget::DecodeBudget(int64_t bytes) : limit_(bytes > 0 ? bytes : 1) {}

void DecodeBudget::Acquire(int64_t cost) {
  const int64_t charge = Charge(cost);
  std::unique_lock<std::mutex> hold(lock_);
  const uint64_t ticket = next_ticket_++;
  // The first in line runs when its charge fits beside the running decodes, or when nothing runs (a
  // picture larger than the budget then has it all to itself).
  changed_.wait(hold, [&] { return ticket == serving_ && (running_ == 0 || used_ + charge <= limit_); });
  serving_++;
  used_ += charge;
  running_++;
  if (used_ > peak_) peak_ = used_;
  // The next in line may fit as well.
  changed_.notify_all();
}

void DecodeBudget::Release(int64_t cost) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    used_ -= Charge(cost);
    running_--;
  }
  changed_.notify_all();
}

int64_t DecodeBudget::InUse() {
  std::lock_guard<std::mutex> hold(lock_);
  return used_;
}

int64_t DecodeBudget::Peak() {
  std::lock_guard<std::mutex> hold(lock_);
  return peak_;
}

int DecodeBudget::Waiting() {
  std::lock_guard<std::mutex> hold(lock_);
  return static_cast<int>(next_ticket_ - serving_);
}
