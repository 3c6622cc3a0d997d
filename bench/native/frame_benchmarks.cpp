// Main-loop frames of the list and the large preview, and the bound they are held against: a plain copy
// of as many bytes as a frame moves through whole-buffer operations.
//
// Every benchmark times whole RunFrame calls on the fake platform (presentation and message dispatch do
// nothing there), so what is timed is the shell's own drawing: the screen, the view copies, the overlay.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/bench_listing.h"
#include "bench/native/bench_scene.h"
#include "shell/app/app_state.h"
#include "shell/app/shell.h"
#include "shell/library/folders.h"

namespace {

// A list frame writes five whole buffers: ClearFrame zeroes the ScreenBuffer and the HitMap, then the
// backdrop is copied into the ScreenBuffer, the finished screen into the ViewBuffer, and the ViewBuffer
// back into the ScreenBuffer under the overlay. A large-preview frame writes as many (its samples take the
// place of the backdrop copy).
constexpr size_t WholeBufferWritesPerFrame = 5;
constexpr size_t FrameMovedBytes = WholeBufferWritesPerFrame * BenchFrameBytes;

void ReportFrames(benchmark::State& state) {
  state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(FrameMovedBytes));
}

void ListFrames(benchmark::State& state, int entries) {
  SetUpListScene(entries);
  RunFrame();  // first touch of every buffer page happens outside the timing
  for (auto _ : state) {
    RunFrame();
    benchmark::ClobberMemory();
  }
  ReportFrames(state);
  TearDownScene();
}

void BM_ListFrame(benchmark::State& state) { ListFrames(state, BenchListEntries); }
BENCHMARK(BM_ListFrame)->Unit(benchmark::kMillisecond);

// The same frame over a folder of 100,000 entries: the list draws only what the frame shows, so it should
// cost what the frame over 2999 costs.
void BM_ListFrameBigFolder(benchmark::State& state) { ListFrames(state, BenchBigListEntries); }
BENCHMARK(BM_ListFrameBigFolder)->Unit(benchmark::kMillisecond);

// Scanning a folder of 100,000 entries on the fake file system, whose enumeration and attribute queries
// (string copies and a hashed look-up per name) take most of the time; and the bytes the table's storage
// takes per entry afterwards.
void BM_ScanBigFolder(benchmark::State& state) {
  SetUpScanScene(BenchBigListEntries);
  ScanFolder();
  for (auto _ : state) {
    benchmark::DoNotOptimize(ScanFolder());
    benchmark::ClobberMemory();
  }
  state.counters["entries"] = static_cast<double>(App.FolderTable.count);
  state.counters["bytes_per_entry"] =
      static_cast<double>(FolderTableBytes(App.FolderTable)) / static_cast<double>(App.FolderTable.count);
  TearDownScene();
}
BENCHMARK(BM_ScanBigFolder)->Unit(benchmark::kMillisecond);

// The table's own share of that scan: 100,000 camera names appended to a new table, which grows as it
// fills, and the table released again.
void BM_FillFolderTable(benchmark::State& state) {
  char name[16];
  for (auto _ : state) {
    FolderTable table = {};
    ReserveFolderTable(&table);
    for (int n = 1; n <= BenchBigListEntries; n++) {
      std::snprintf(name, sizeof name, "IMG_%06d.JPG", n);
      AppendEntry(&table, name, 1);
    }
    benchmark::DoNotOptimize(table.held);
    ReleaseFolderTable(&table);
  }
}
BENCHMARK(BM_FillFolderTable)->Unit(benchmark::kMillisecond);

// The bound: one memcpy of the bytes a frame writes, between two blocks that do not overlap.
void BM_PlainCopyOfFrameBytes(benchmark::State& state) {
  std::vector<uint8_t> source(FrameMovedBytes, 0x5a);
  std::vector<uint8_t> target(FrameMovedBytes, 0);
  std::memcpy(target.data(), source.data(), FrameMovedBytes);
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), FrameMovedBytes);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(FrameMovedBytes));
}
BENCHMARK(BM_PlainCopyOfFrameBytes)->Unit(benchmark::kMillisecond);

// The large preview of a 4000 x 3000 picture; the step is passed in hundredths (400 = 4.0, 25 = 0.25).
void BM_PreviewFrame(benchmark::State& state) {
  const float step = static_cast<float>(state.range(0)) / 100.0f;
  SetUpPreviewScene(step, static_cast<int>(state.range(1)));
  RunFrame();
  for (auto _ : state) {
    RunFrame();
    benchmark::ClobberMemory();
  }
  ReportFrames(state);
  TearDownScene();
}
BENCHMARK(BM_PreviewFrame)
    ->ArgNames({"step_x100", "follow"})
    ->ArgsProduct({{400, 100, 25}, {0, 3}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
