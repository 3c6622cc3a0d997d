#pragma once
// A transform between two RGB spaces that each are a matrix and three curves (what phones', cameras' and
// monitors' profiles are), evaluated in integers for 8-bit pixels: each level to light through a table, the
// three lights through one 3 x 3 matrix, and each result back to a level through a table. Little CMS makes
// the same transform through its generic pixel packing, several times slower on a picture of millions of
// pixels; the tables here come from Little CMS's own curves (colour_transform.cpp), so the two agree within
// a level.
#include <cstdint>

// Light in 1.15 fixed point (32768 = full).
constexpr int32_t ShaperOne = 1 << 15;
// The output table's steps over light from 0 to full.
constexpr int32_t ShaperSteps = 1 << 14;

struct MatrixShaper {
  // What each input channel's level adds to each output channel's light: the level through its curve, times
  // the matrix's entry (input R, G, B; then output R, G, B). A pixel is then three sums of three, no product.
  int32_t share[3][256][3];
  uint8_t level[3][ShaperSteps + 1];   // output light, in steps, as the display's level (R, G, B)
};

inline uint8_t ShapedLevel(const uint8_t* table, int32_t light) {
  if (light < 0) light = 0;
  if (light > ShaperOne) light = ShaperOne;
  return table[(light + 1) >> 1];  // one step is two units of 1.15
}

inline void ShapeOne(const MatrixShaper& m, int r, int g, int b, uint8_t out[3]) {
  const int32_t* sr = m.share[0][r];
  const int32_t* sg = m.share[1][g];
  const int32_t* sb = m.share[2][b];
  const uint8_t red = ShapedLevel(m.level[0], sr[0] + sg[0] + sb[0]);
  const uint8_t green = ShapedLevel(m.level[1], sr[1] + sg[1] + sb[1]);
  const uint8_t blue = ShapedLevel(m.level[2], sr[2] + sg[2] + sb[2]);
  out[0] = red;
  out[1] = green;
  out[2] = blue;
}

// In place over count pixels of B, G, R, x (the fourth byte kept) or of R, G, B.
inline void ShapeBgrx(const MatrixShaper& m, uint8_t* bgrx, int64_t count) {
  uint8_t rgb[3];
  for (int64_t i = 0; i < count; i++, bgrx += 4) {
    ShapeOne(m, bgrx[2], bgrx[1], bgrx[0], rgb);
    bgrx[0] = rgb[2];
    bgrx[1] = rgb[1];
    bgrx[2] = rgb[0];
  }
}

inline void ShapeRgb(const MatrixShaper& m, uint8_t* rgb, int64_t count) {
  for (int64_t i = 0; i < count; i++, rgb += 3) ShapeOne(m, rgb[0], rgb[1], rgb[2], rgb);
}
