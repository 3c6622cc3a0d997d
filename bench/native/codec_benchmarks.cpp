// A cold page's decodes, kind by kind: the 18 photos of 1600 x 1200 that a grid page of 140-pixel cells shows,
// each probed and decoded to its cell through the codec seam (DecodeCell: libjpeg-turbo reducing in the IDCT,
// libwebp scaling while it decodes, libheif with dav1d at full size and then sampled), one after another on one
// thread. The same photos as JPEG, WebP and AVIF files come from the folder $BENCH_CODEC_PICTURES
// (photo_01.jpg ... photo_18.avif; scripts/bench.sh makes them); the files' bytes are put into the fake file
// system, so that the figures hold the decoding and none of the disk.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/native/bench_scene.h"
#include "shell/library/fake/fake_files.h"
#include "shell/thumbnails/cell_decode.h"

namespace {

constexpr int CellSize = 140;

// Puts the folder's 18 photos of the extension into the fake file system; their fake paths, or none when a
// file is missing.
std::vector<std::string> LoadPhotos(const char* extension) {
  std::vector<std::string> paths;
  const char* folder = std::getenv("BENCH_CODEC_PICTURES");
  if (!folder) return paths;
  for (int i = 1; i <= BenchGridPictures; i++) {
    char real[4096], fake[64];
    std::snprintf(real, sizeof real, "%s/photo_%02d.%s", folder, i, extension);
    std::snprintf(fake, sizeof fake, "D:\\photos\\codecs\\photo_%02d.%s", i, extension);
    std::ifstream file(real, std::ios::binary);
    if (!file) return {};
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    FakeAddFile(fake, bytes);
    paths.push_back(fake);
  }
  return paths;
}

// Arg: 0 JPEG, 1 WebP, 2 AVIF.
void BM_CellPageDecode(benchmark::State& state) {
  static const char* const extensions[] = {"jpg", "webp", "avif"};
  const char* extension = extensions[state.range(0)];
  TearDownScene();
  const std::vector<std::string> paths = LoadPhotos(extension);
  if (paths.empty()) {
    state.SkipWithError("no photos: set BENCH_CODEC_PICTURES to a folder of photo_01..18 .jpg, .webp, .avif");
    return;
  }
  CellPixels cell;
  int decoded = 0;
  for (auto _ : state) {
    for (const std::string& path : paths) {
      DecodeCell(path.c_str(), CellSize, &cell);
      decoded += cell.loaded;
    }
    benchmark::DoNotOptimize(cell.rgb.data());
  }
  // Every photo must reach its cell, or the figure would be a sum of early refusals.
  if (decoded != static_cast<int>(state.iterations()) * BenchGridPictures) state.SkipWithError("a photo was not decoded");
  state.SetLabel(extension);
  TearDownScene();
}
BENCHMARK(BM_CellPageDecode)->ArgName("kind")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
