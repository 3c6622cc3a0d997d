// Turning a decoded photo upright in place (OrientPixels): a half turn (swaps), a quarter turn (the
// cycle-following transpose with its one-bit-per-pixel scratch), for a 12-megapixel phone photo and for the
// largest picture the store holds; and the turn the loader makes, while copying from the decoder's buffer into
// the store, against the plain copy it replaces.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "shell/pictures/picture_orientation.h"

namespace {

uint8_t* PictureOf(int64_t pixels) {
  uint8_t* buffer = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(pixels * 4)));
  if (buffer)
    for (int64_t i = 0; i < pixels * 4; i++) buffer[i] = static_cast<uint8_t>(i * 31);
  return buffer;
}

// Args: orientation, width, height.
void BM_OrientInPlace(benchmark::State& state) {
  const int32_t orientation = static_cast<int32_t>(state.range(0));
  int32_t width = static_cast<int32_t>(state.range(1)), height = static_cast<int32_t>(state.range(2));
  uint8_t* picture = PictureOf(static_cast<int64_t>(width) * height);
  if (!picture) {
    state.SkipWithError("no memory for the picture");
    return;
  }
  for (auto _ : state) {
    int32_t applied = OrientPixels(picture, width, height, orientation);
    if (applied != orientation) state.SkipWithError("the turn was not made");
    UprightSize(applied, width, height, &width, &height);
    benchmark::ClobberMemory();
  }
  state.counters["megapixels"] = static_cast<double>(width) * height / 1e6;
  std::free(picture);
}
BENCHMARK(BM_OrientInPlace)
    ->ArgNames({"orientation", "w", "h"})
    ->Args({3, 4000, 3000})
    ->Args({6, 4000, 3000})
    ->Args({6, 12500, 8000})
    ->Unit(benchmark::kMillisecond);

// The loader's way: turned while copied from the decoder's buffer into the store (CopyOriented). Orientation
// 1 is the plain copy every decode made before photos were turned. Args: orientation, width, height.
void BM_CopyOriented(benchmark::State& state) {
  const int32_t orientation = static_cast<int32_t>(state.range(0));
  const int32_t width = static_cast<int32_t>(state.range(1)), height = static_cast<int32_t>(state.range(2));
  uint8_t* source = PictureOf(static_cast<int64_t>(width) * height);
  uint8_t* target = PictureOf(static_cast<int64_t>(width) * height);
  if (!source || !target) {
    state.SkipWithError("no memory for two pictures");
  } else {
    for (auto _ : state) {
      if (CopyOriented(source, width, height, orientation, target) != orientation)
        state.SkipWithError("the turn was not made");
      benchmark::ClobberMemory();
    }
  }
  std::free(source);
  std::free(target);
}
BENCHMARK(BM_CopyOriented)
    ->ArgNames({"orientation", "w", "h"})
    ->Args({1, 4000, 3000})
    ->Args({3, 4000, 3000})
    ->Args({6, 4000, 3000})
    ->Args({6, 12500, 8000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
