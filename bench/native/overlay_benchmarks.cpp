// The drawing primitives and the overlay they build, at the benchmark frame size (960 x 540).
//
// The status bar is drawn in every frame on top of the finished screen, so its cost is paid by every mode;
// the pixel and text figures show what one PutPixel and one character cost on their own.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/native/bench_scene.h"
#include "shell/app/app_state.h"
#include "shell/app/shell.h"
#include "shell/app/status_bar.h"
#include "shell/render/framebuffer.h"
#include "shell/render/text.h"

namespace {

void UseBenchBuffers() {
  ResetAppState();
  ResizeBuffers(BenchWidth, BenchHeight);
  App.WindowScale = BenchScale;
  App.ScreenHeight = 1080;
  ClearFrame();
}

// Every pixel of the frame through the bounds-tested PutPixel, one full frame per iteration.
void BM_PutPixelWholeFrame(benchmark::State& state) {
  UseBenchBuffers();
  int shade = 0;
  for (auto _ : state) {
    for (int y = 0; y < BenchHeight; y++)
      for (int x = 0; x < BenchWidth; x++) PutPixel(x, y, x, y, shade);
    shade++;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * BenchWidth * BenchHeight);
  ResetAppState();
}
BENCHMARK(BM_PutPixelWholeFrame)->Unit(benchmark::kMillisecond);

// A 255-character text with identifiers, as a long folder-list row would draw it (before its clipping).
void BM_PrintTextHitLongText(benchmark::State& state) {
  UseBenchBuffers();
  char line[TextBufferBytes];
  for (int i = 0; i < TextBufferBytes - 1; i++) line[i] = static_cast<char>('a' + i % 26);
  line[TextBufferBytes - 1] = '\0';
  FormatText("%s", line);
  for (auto _ : state) {
    PrintTextHit(0, 300, 255, 255, 0, 12001);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * (TextBufferBytes - 1));
  ResetAppState();
}
BENCHMARK(BM_PrintTextHitLongText)->Unit(benchmark::kMicrosecond);

// The same row made of letters of two bytes each (accented Latin, Greek and Cyrillic): 127 letters in 254
// bytes, each decoded from UTF-8 and looked up before it is drawn.
void BM_PrintTextHitLongLetters(benchmark::State& state) {
  UseBenchBuffers();
  const char* const letters[] = {"é", "ü", "ł", "ž", "ğ", "ά", "λ", "Ж", "и", "ё", "ш", "Ω", "ç"};
  std::string line;
  int count = 0;
  while (line.size() + 2 < TextBufferBytes) line += letters[count++ % 13];
  FormatText("%s", line.c_str());
  for (auto _ : state) {
    PrintTextHit(0, 300, 255, 255, 0, 12001);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
  ResetAppState();
}
BENCHMARK(BM_PrintTextHitLongLetters)->Unit(benchmark::kMicrosecond);

// The whole overlay of a list frame: cursor cross, banner, ten labels, path, credits and clock.
void BM_ListOverlay(benchmark::State& state) {
  UseBenchBuffers();
  App.ListView = 1;
  App.ClockMode = 1;
  std::snprintf(App.BrowsedFolder, sizeof App.BrowsedFolder, "%s", "C:\\Users\\Shared\\Pictures\\2024");
  for (auto _ : state) {
    DrawCursorCross();
    DrawStatusBar();
    benchmark::ClobberMemory();
  }
  ResetAppState();
}
BENCHMARK(BM_ListOverlay)->Unit(benchmark::kMicrosecond);

}  // namespace
