// libheif's RGB planes laid out as the shell's bottom-up B, G, R, x rows (heif_rgb_planes.cpp), by bands of rows
// on several threads: every row lands in its own place, padded planes included.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "shell/pictures/heif_rgb_planes.h"

namespace {

TEST(HeifRgbPlanes, EveryBandOfRowsLandsUpsideDownInItsPlace) {
  struct Case {
    int width, height, threads;
  };
  // Bands on threads (a megapixel or more), more threads than rows, and a small picture on one thread.
  const Case cases[] = {{1500, 800, 4}, {1201, 1001, 8}, {400000, 3, 8}, {100, 70, 8}, {1, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " on " << c.threads);
    // Each plane its own padding, each sample different from its neighbours and from the other planes'.
    const int strides[3] = {c.width + 3, c.width, c.width + 17};
    std::vector<uint8_t> planes[3];
    for (int p = 0; p < 3; p++) {
      planes[p].resize(static_cast<size_t>(strides[p]) * c.height);
      for (size_t i = 0; i < planes[p].size(); i++) planes[p][i] = static_cast<uint8_t>(i * 7 + p * 85 + i / 251);
    }
    const RgbPlanes rgb = {planes[0].data(), planes[1].data(), planes[2].data(), strides[0], strides[1], strides[2],
                           c.width, c.height};
    std::vector<uint8_t> bgrx(static_cast<size_t>(c.width) * c.height * 4, 0);
    PlanesToBgrx(rgb, c.threads, bgrx.data());
    int wrong = 0;
    for (int y = 0; y < c.height; y++)
      for (int x = 0; x < c.width; x++) {
        const uint8_t* pixel = &bgrx[(static_cast<size_t>(c.height - 1 - y) * c.width + x) * 4];
        wrong += pixel[0] != planes[2][static_cast<size_t>(y) * strides[2] + x] ||
                 pixel[1] != planes[1][static_cast<size_t>(y) * strides[1] + x] ||
                 pixel[2] != planes[0][static_cast<size_t>(y) * strides[0] + x] || pixel[3] != 255;
      }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
