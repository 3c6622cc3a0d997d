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

// The bound: five whole buffers, what every list frame once wrote (ClearFrame's zeroing of the
// ScreenBuffer and the HitMap, the backdrop into the ScreenBuffer, the finished screen into the ViewBuffer
// and straight back). A list frame that draws the list now writes three (the backdrop into the
// ScreenBuffer, the zeroed HitMap, the ViewBuffer) and one that only moves the pointer one (the ViewBuffer
// under the overlay); a large-preview frame writes three (the zeroed ScreenBuffer and HitMap, the
// ViewBuffer) besides its samples.
constexpr size_t WholeBufferWritesPerFrame = 5;
constexpr size_t FrameMovedBytes = WholeBufferWritesPerFrame * BenchFrameBytes;

void ReportFrames(benchmark::State& state) {
  state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(FrameMovedBytes));
}

// Frames of the list as the pointer moves over it (the cursor cross follows it; nothing the list shows
// changes), or, with `scrolled`, with the list scrolled one entry on or back in every frame, so that every
// frame draws the list anew.
void ListFrames(benchmark::State& state, int entries, bool scrolled) {
  SetUpListScene(entries);
  RunFrame();  // first touch of every buffer page happens outside the timing
  int frame = 0;
  for (auto _ : state) {
    MoveBenchCursor(++frame);
    if (scrolled) App.ListScroll = frame & 1;
    RunFrame();
    benchmark::ClobberMemory();
  }
  ReportFrames(state);
  TearDownScene();
}

void BM_ListFrame(benchmark::State& state) { ListFrames(state, BenchListEntries, false); }
BENCHMARK(BM_ListFrame)->Unit(benchmark::kMillisecond);

void BM_ListFrameScrolled(benchmark::State& state) { ListFrames(state, BenchListEntries, true); }
BENCHMARK(BM_ListFrameScrolled)->Unit(benchmark::kMillisecond);

// The scrolled frame over a folder of 100,000 entries: the list draws only what the frame shows, so it
// should cost what the frame over 2999 costs.
void BM_ListFrameBigFolder(benchmark::State& state) { ListFrames(state, BenchBigListEntries, true); }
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

// Entering that folder from the drive's root, through to the end of the frame that follows: the folder is
// read as it is entered, and the rescan the change asks the loop for reads it again only when a name in it
// changed since (none does here).
void BM_EnterBigFolder(benchmark::State& state) {
  SetUpScanScene(BenchBigListEntries);
  int entered = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::snprintf(App.BrowsedFolder, sizeof App.BrowsedFolder, "%s", "D:\\");
    RescanBrowsedFolder();
    for (int entry = 1; entry <= App.FolderTable.count; entry++)
      if (std::strcmp(EntryName(App.FolderTable, entry), "DCIM") == 0) App.Selection = entry;
    state.ResumeTiming();
    EnterFolder(App.Selection);
    RunFrame();
    entered = App.FolderTable.count;
    benchmark::ClobberMemory();
  }
  state.counters["entries"] = static_cast<double>(entered);
  TearDownScene();
}
BENCHMARK(BM_EnterBigFolder)->Unit(benchmark::kMillisecond);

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

// The large preview of a 4000 x 3000 picture as the pointer moves; the step is passed in hundredths
// (400 = 4.0, 25 = 0.25).
void BM_PreviewFrame(benchmark::State& state) {
  const float step = static_cast<float>(state.range(0)) / 100.0f;
  SetUpPreviewScene(step, static_cast<int>(state.range(1)));
  RunFrame();
  int frame = 0;
  for (auto _ : state) {
    MoveBenchCursor(++frame);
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
