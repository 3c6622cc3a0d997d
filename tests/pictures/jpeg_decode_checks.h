#pragma once
// Decoding a fixture with the JPEG decoder into a buffer of the test's own, and checking its quadrants: shared
// by the native tests and the Windows-side ones, which run the same checks on the statically linked library.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "shell/pictures/jpeg_turbo_decoder.h"
#include "tests/pictures/jpeg_fixtures.h"

inline constexpr JpegLimits Roomy = {100000000, 256LL << 20, false};

struct Decoded {
  JpegOutcome outcome;
  JpegPicture picture;
  std::vector<uint8_t> pixels;  // B, G, R, x, bottom row first
  int reserves = 0;
  bool refuseRoom = false;
};

inline uint8_t* Reserve(void* owner, int32_t width, int32_t height) {
  Decoded* d = static_cast<Decoded*>(owner);
  d->reserves++;
  if (d->refuseRoom) return nullptr;
  // A pattern the decoder must overwrite everywhere.
  d->pixels.assign(static_cast<size_t>(width) * height * 4, 0x5A);
  return d->pixels.data();
}

inline Decoded Decode(const std::vector<uint8_t>& file, int32_t scale = JpegFullScale, JpegLimits limits = Roomy,
               bool refuse_room = false) {
  Decoded d = {};
  d.refuseRoom = refuse_room;
  const JpegTarget target = {Reserve, &d, 0};
  d.outcome = DecodeJpeg(file.data(), file.size(), scale, limits, target, &d.picture);
  return d;
}

// The pixel at (x, y) of a bottom-up B, G, R, x buffer, counting y from the top.
inline QuadrantRgb PixelAt(const std::vector<uint8_t>& bgrx, int width, int height, int x, int y) {
  const uint8_t* p = &bgrx[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
  return {p[2], p[1], p[0]};
}

inline void ExpectNear(const QuadrantRgb& seen, const QuadrantRgb& wanted, int tolerance, const char* where) {
  EXPECT_NEAR(seen.r, wanted.r, tolerance) << where;
  EXPECT_NEAR(seen.g, wanted.g, tolerance) << where;
  EXPECT_NEAR(seen.b, wanted.b, tolerance) << where;
}

inline QuadrantRgb Expected(const JpegFixture& f, int quadrant) {
  const QuadrantRgb& c = Quadrants[quadrant];
  if (f.colour != FixtureGrey) return c;
  const uint8_t grey = GreyOf(c);
  return {grey, grey, grey};
}

// The centre of each quadrant of a width x height picture, top row first.
inline void QuadrantCentre(int quadrant, int width, int height, int* x, int* y) {
  *x = quadrant % 2 == 0 ? width / 4 : width - 1 - width / 4;
  *y = quadrant / 2 == 0 ? height / 4 : height - 1 - height / 4;
}

inline void ExpectQuadrants(const Decoded& d, const JpegFixture& f, int tolerance) {
  const int w = d.picture.width, h = d.picture.height;
  for (int q = 0; q < 4; q++) {
    int x, y;
    QuadrantCentre(q, w, h, &x, &y);
    ExpectNear(PixelAt(d.pixels, w, h, x, y), Expected(f, q), tolerance, f.name);
  }
}
