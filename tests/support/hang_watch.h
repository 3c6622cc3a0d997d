#pragma once
// For tests of code that must not wait for work the test holds back (a decode held inside a gate): runs
// the call on a thread of its own and waits for it to return. A call still running after the limit waits
// for what the test holds: release() then lets the held work go, so that the call can return and the test
// fail by name rather than hang. The limit is generous, since a hang, not a speed, is what it detects.
#include <chrono>
#include <functional>
#include <future>
#include <thread>

// True when call returned while the test still held its work back.
inline bool ReturnsWhileHeld(std::function<void()> call, const std::function<void()>& release,
                             std::chrono::seconds limit = std::chrono::seconds(60)) {
  std::packaged_task<void()> task(std::move(call));
  std::future<void> returned = task.get_future();
  std::thread runner(std::move(task));
  const bool in_time = returned.wait_for(limit) == std::future_status::ready;
  if (!in_time) release();
  runner.join();
  return in_time;
}
