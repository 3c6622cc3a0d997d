#pragma once
// The red, green and blue planes of 8-bit samples that libheif turns every picture into before it interleaves
// them, laid out by us as the shell's B, G, R, x rows, bottom row first: the same bytes its interleaved copy and
// a reordering would give, without that copy, and split across threads for a large picture.
#include <cstdint>

struct RgbPlanes {
  const uint8_t* red;
  const uint8_t* green;
  const uint8_t* blue;
  int redStride, greenStride, blueStride;
  int width, height;
};

// planes into bgrx (width * height * 4 bytes, the caller's), on the calling thread and at most threads - 1 more,
// each its own band of rows; below a megapixel on the calling thread alone.
void PlanesToBgrx(const RgbPlanes& planes, int threads, uint8_t* bgrx);
