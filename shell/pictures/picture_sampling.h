#pragma once
// Walking a decoded picture's pixels at a fractional step: the screens (render/picture_drawing.h) and the
// thumbnail cells (thumbnails/cell_decode.h) sample pictures this one way.
//
// Every walk is the same: a source position starts at 0 and is advanced
// by a fractional step, by repeated addition in single precision, and truncated to a pixel index. The
// exact float sequence decides which source pixels are shown and how many samples a side gets, so every
// sum is rounded to float on its way (see Single).
#include <cstddef>
#include <cstdint>

// Rounds to single precision. The i686 build computes floats on the x87 unit, which keeps intermediates
// in 80-bit registers; without a store an accumulated position would drift from the float sequence the
// native (SSE) build computes, and a sample count could differ by one between the two.
inline float Single(float value) {
#if defined(__FLT_EVAL_METHOD__) && __FLT_EVAL_METHOD__ != 0
  volatile float stored = value;
  return stored;
#else
  return value;
#endif
}

// The next accumulated source position, or a negative value when adding step no longer changes the
// position (a step far below the position's precision). The plain loop would spin forever there, so
// every walk ends at that point instead.
inline float NextSamplePosition(float position, float step) {
  float next = Single(position + step);
  return next > position ? next : -1.0f;
}

// The decoded picture as the samplers read it; valid is 0 while nothing usable has been decoded.
struct SourcePicture {
  int valid;
  const uint8_t* pixels;
  int32_t width;
  int32_t height;
  int32_t bytesPerPixel;
};

// The reduced pictures (the small preview and the thumbnails): the longer side becomes samples_across / 2
// samples (float accumulation can add one more). Calls sample(column, row, pixel) for every sample from
// the bottom-left, pixel pointing at its source R, G, B; the caller draws the sample's 2 x 2 block.
template <typename SampleFunction>
void ForEachReducedSample(const SourcePicture& picture, float samples_across, SampleFunction sample) {
  const int longer = picture.width > picture.height ? picture.width : picture.height;
  const float scale = Single(0.5f / Single(static_cast<float>(longer) / samples_across));
  const float step = Single(1.0f / scale);
  const size_t stride = static_cast<size_t>(picture.width) * picture.bytesPerPixel;
  int row = 0;
  for (float sy = 0.0f; sy >= 0.0f && sy < static_cast<float>(picture.height);
       sy = NextSamplePosition(sy, step), row++) {
    // The picture's bottom row comes first in memory and lands at the bottom: upright.
    const uint8_t* source_row = picture.pixels + static_cast<size_t>(sy) * stride;
    int column = 0;
    for (float sx = 0.0f; sx >= 0.0f && sx < static_cast<float>(picture.width);
         sx = NextSamplePosition(sx, step), column++)
      sample(column, row, source_row + static_cast<size_t>(sx) * picture.bytesPerPixel);
  }
}
