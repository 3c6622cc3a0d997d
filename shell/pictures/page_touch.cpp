/*
 * Splits a large range into page-multiple slices, one per thread; the caller touches the first
 * itself, then joins the helpers.
 */
#include "shell/pictures/page_touch.h"

#include <thread>

namespace {

constexpr int64_t PageBytes = 4096;
constexpr int64_t WorthThreadsBytes = 16ll << 20;
constexpr int MostTouchThreads = 6;

void TouchSlice(uint8_t* from, int64_t bytes) {
  for (int64_t offset = 0; offset < bytes; offset += PageBytes) __atomic_fetch_add(from + offset, 0, __ATOMIC_RELAXED);
}

}  // namespace

void TouchPages(uint8_t* from, int64_t bytes) {
  int threads = static_cast<int>(std::thread::hardware_concurrency());
  if (threads > MostTouchThreads) threads = MostTouchThreads;
  // An unknown core count comes back as 0 and also leaves here.
  if (!from || bytes < WorthThreadsBytes || threads < 2) return;
  // Rounded up to whole pages: 48,000,000 bytes over 6 threads give 8,003,584 each, the last
  // helper 7,982,080.
  const int64_t slice = (bytes / threads + PageBytes - 1) / PageBytes * PageBytes;
  std::thread helpers[MostTouchThreads];
  int started = 0;
  for (int i = 1; i < threads && slice * i < bytes; i++) {
    const int64_t first = slice * i;
    helpers[started++] = std::thread(TouchSlice, from + first, first + slice > bytes ? bytes - first : slice);
  }
  TouchSlice(from, slice < bytes ? slice : bytes);
  for (int i = 0; i < started; i++) helpers[i].join();
}
