#include "shell/display/input_queue.h"

// The counts only grow (wrapping at 2^32, a multiple of Capacity); their difference is the number of
// waiting events. Release on the writer's count publishes the slot it covers; acquire on the reader's side
// sees it.
bool InputQueue::Push(const InputEvent& event) {
  const uint32_t recorded = recorded_.load(std::memory_order_relaxed);
  const uint32_t taken = taken_.load(std::memory_order_acquire);
  if (recorded - taken >= Capacity) return false;
  slots_[recorded % Capacity] = event;
  recorded_.store(recorded + 1, std::memory_order_release);
  return true;
}

bool InputQueue::Pop(InputEvent* event) {
  const uint32_t taken = taken_.load(std::memory_order_relaxed);
  const uint32_t recorded = recorded_.load(std::memory_order_acquire);
  if (taken == recorded) return false;
  *event = slots_[taken % Capacity];
  taken_.store(taken + 1, std::memory_order_release);
  return true;
}

bool InputQueue::HasWaiting() const {
  return recorded_.load(std::memory_order_acquire) != taken_.load(std::memory_order_acquire);
}
