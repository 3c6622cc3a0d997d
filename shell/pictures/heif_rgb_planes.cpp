#include "shell/pictures/heif_rgb_planes.h"

#include <thread>

namespace {

constexpr int MostThreads = 8;
// Below a megapixel a thread costs more than it saves.
constexpr int64_t WorthThreadsPixels = 1 << 20;

void Rows(const RgbPlanes* planes, int first, int end, uint8_t* bgrx) {
  const int width = planes->width;
  for (int row = first; row < end; row++) {
    const uint8_t* r = planes->red + static_cast<int64_t>(row) * planes->redStride;
    const uint8_t* g = planes->green + static_cast<int64_t>(row) * planes->greenStride;
    const uint8_t* b = planes->blue + static_cast<int64_t>(row) * planes->blueStride;
    uint8_t* to = bgrx + static_cast<int64_t>(planes->height - 1 - row) * width * 4;
    for (int x = 0; x < width; x++, to += 4) {
      to[0] = b[x];
      to[1] = g[x];
      to[2] = r[x];
      to[3] = 255;
    }
  }
}

}  // namespace

void PlanesToBgrx(const RgbPlanes& planes, int threads, uint8_t* bgrx) {
  if (planes.width <= 0 || planes.height <= 0) return;
  if (threads > MostThreads) threads = MostThreads;
  if (threads > planes.height) threads = planes.height;
  if (threads < 2 || static_cast<int64_t>(planes.width) * planes.height < WorthThreadsPixels) {
    Rows(&planes, 0, planes.height, bgrx);
    return;
  }
  const int band = (planes.height + threads - 1) / threads;
  std::thread helpers[MostThreads];
  int started = 0;
  for (int first = band; first < planes.height; first += band)
    helpers[started++] = std::thread(Rows, &planes, first, first + band < planes.height ? first + band : planes.height,
                                     bgrx);
  Rows(&planes, 0, band < planes.height ? band : planes.height, bgrx);
  for (int i = 0; i < started; i++) helpers[i].join();
}
