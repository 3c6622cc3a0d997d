// One thumbnail-grid rebuild over a page of 18 pictures of 1600 x 1200, and its bound: the sum of the
// bare decode times of the same 18 files, so that what the rebuild adds (the rescan, classification,
// path building, the thumbnails, frames and captions) shows as the ratio between the two.
#include <benchmark/benchmark.h>

#include "bench/native/bench_scene.h"
#include "shell/app/app_state.h"
#include "shell/render/screens.h"

namespace {

void ReportPictures(benchmark::State& state) {
  state.counters["pictures"] = BenchGridPictures;
  state.counters["ms_per_picture"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * BenchGridPictures / 1000.0,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_GridRebuild(benchmark::State& state) {
  SetUpGridScene();
  App.GridRedraw = 1;
  DrawThumbnailGrid();  // first touch of the picture store outside the timing
  WaitForGridWork();
  for (auto _ : state) {
    // A cold page, filled by the decode workers to its last cell.
    ResetGridWork();
    App.GridRedraw = 1;
    App.GridStart = 1;
    DrawThumbnailGrid();
    WaitForGridWork();
    FillGridPage();
    benchmark::ClobberMemory();
  }
  ResetGridWork();
  ReportPictures(state);
  TearDownScene();
}
BENCHMARK(BM_GridRebuild)->Unit(benchmark::kMillisecond);

// The same cold page from the key: T on the list asks for the page before its pause, the next frame's
// rebuild draws it, and the decode workers fill it to its last cell.
void BM_GridPageFromKey(benchmark::State& state) {
  SetUpGridScene();
  App.GridRedraw = 1;
  DrawThumbnailGrid();  // first touch of the picture store outside the timing
  WaitForGridWork();
  for (auto _ : state) {
    ResetGridWork();
    App.ListView = 1;
    App.PreviewOpen = 0;
    App.GridStart = 1;
    EnterScreen(ScreenEntry::GridFromList);
    DrawThumbnailGrid();
    WaitForGridWork();
    FillGridPage();
    benchmark::ClobberMemory();
  }
  ResetGridWork();
  ReportPictures(state);
  TearDownScene();
}
BENCHMARK(BM_GridPageFromKey)->Unit(benchmark::kMillisecond);

// A page shown before, from the key: every cell in the cache, so that what is timed is the main loop's own
// part of the road (the listing's watch, the page's plan with its looks at the files, the drawing) and no
// decode at all.
void BM_GridPageShownBeforeFromKey(benchmark::State& state) {
  SetUpGridScene();
  App.GridRedraw = 1;
  DrawThumbnailGrid();
  WaitForGridWork();
  FillGridPage();
  for (auto _ : state) {
    App.ListView = 1;
    App.PreviewOpen = 0;
    App.GridStart = 1;
    EnterScreen(ScreenEntry::GridFromList);
    DrawThumbnailGrid();
    benchmark::ClobberMemory();
  }
  ResetGridWork();
  ReportPictures(state);
  TearDownScene();
}
BENCHMARK(BM_GridPageShownBeforeFromKey)->Unit(benchmark::kMicrosecond);

void BM_GridDecodeSum(benchmark::State& state) {
  SetUpGridScene();
  PictureInfo info = {};
  for (int i = 0; i < BenchGridPictures; i++) App.Loader.DecodePicture(GridPicturePath(i), &info);
  int decoded = 0;
  for (auto _ : state) {
    for (int i = 0; i < BenchGridPictures; i++) decoded += App.Loader.DecodePicture(GridPicturePath(i), &info);
    benchmark::ClobberMemory();
  }
  // Every file must decode, or the bound would be a sum of early failures.
  if (decoded != static_cast<int>(state.iterations()) * BenchGridPictures) state.SkipWithError("a picture failed to decode");
  ReportPictures(state);
  TearDownScene();
}
BENCHMARK(BM_GridDecodeSum)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
