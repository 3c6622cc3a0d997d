// In-place orientation of decoded pixels (see picture_orientation.h).
//
// In the bottom-row-first buffer, with m counting rows from the bottom, every orientation is a sequence of at
// most three steps, each done in place:
//   2 mirror the rows             5 transpose, mirror the rows, reverse the row order
//   3 mirror, reverse row order   6 transpose, reverse the row order
//   4 reverse the row order       7 transpose
//                                 8 transpose, mirror the rows
// (the transverse, 7, of a picture stored top row first is a plain transpose of the bottom-up buffer).
#include "shell/pictures/picture_orientation.h"

#include <cstdlib>
#include <cstring>

#include "shell/pictures/exif_orientation.h"

namespace {

inline uint32_t Load(const uint8_t* pixels, int64_t index) {
  uint32_t value;
  std::memcpy(&value, pixels + index * 4, 4);
  return value;
}
inline void Store(uint8_t* pixels, int64_t index, uint32_t value) { std::memcpy(pixels + index * 4, &value, 4); }
inline void Swap(uint8_t* pixels, int64_t a, int64_t b) {
  uint32_t first = Load(pixels, a);
  Store(pixels, a, Load(pixels, b));
  Store(pixels, b, first);
}

void MirrorRows(uint8_t* pixels, int64_t width, int64_t height) {
  for (int64_t row = 0; row < height; row++) {
    int64_t left = row * width, right = left + width - 1;
    for (; left < right; left++, right--) Swap(pixels, left, right);
  }
}

void ReverseRowOrder(uint8_t* pixels, int64_t width, int64_t height) {
  for (int64_t low = 0, high = height - 1; low < high; low++, high--) {
    uint8_t* a = pixels + low * width * 4;
    uint8_t* b = pixels + high * width * 4;
    // Through a small stack buffer, a few kilobytes at a time.
    uint8_t chunk[4096];
    for (int64_t done = 0; done < width * 4; done += sizeof chunk) {
      size_t bytes = static_cast<size_t>(width * 4 - done < static_cast<int64_t>(sizeof chunk) ? width * 4 - done
                                                                                              : sizeof chunk);
      std::memcpy(chunk, a + done, bytes);
      std::memcpy(a + done, b + done, bytes);
      std::memcpy(b + done, chunk, bytes);
    }
  }
}

// The pixel at index i = m * width + c moves to c * height + m, which is i * height modulo (count - 1) for
// every index but the last (the first and the last never move). Each cycle of that permutation is followed
// once, carrying one pixel along; the scratch marks the pixels already in place so that no cycle is turned
// twice. The result is height pixels wide and width pixels high.
bool Transpose(uint8_t* pixels, int64_t width, int64_t height) {
  const int64_t count = width * height;
  if (width == 1 || height == 1) return true;  // the same bytes either way
  const int64_t modulus = count - 1;
  uint8_t* done = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(count / 8 + 1), 1));
  if (!done) return false;
  for (int64_t start = 1; start < modulus; start++) {
    if (done[start >> 3] & (1u << (start & 7))) continue;
    uint32_t carried = Load(pixels, start);
    int64_t at = start;
    do {
      // at and height are both below 10^8 for any picture the store holds: the product fits 64 bits.
      int64_t next = at * height % modulus;
      uint32_t displaced = Load(pixels, next);
      Store(pixels, next, carried);
      carried = displaced;
      done[next >> 3] = static_cast<uint8_t>(done[next >> 3] | (1u << (next & 7)));
      at = next;
    } while (at != start);
  }
  std::free(done);
  return true;
}

}  // namespace

void UprightSize(int32_t orientation, int32_t width, int32_t height, int32_t* upright_width, int32_t* upright_height) {
  bool quarter_turn = orientation >= OrientationTranspose && orientation <= OrientationTurnAnticlockwise;
  *upright_width = quarter_turn ? height : width;
  *upright_height = quarter_turn ? width : height;
}

int32_t CopyOriented(const uint8_t* source, int32_t width, int32_t height, int32_t orientation, uint8_t* target) {
  if (!source || !target || width <= 0 || height <= 0) return OrientationAsStored;
  if (orientation < OrientationAsStored || orientation > OrientationTurnAnticlockwise)
    orientation = OrientationAsStored;
  const int64_t w = width, h = height;
  if (orientation == OrientationAsStored) {
    std::memcpy(target, source, static_cast<size_t>(w * h * 4));
    return orientation;
  }
  // The same steps as in place (see the top of this file), folded into where each source pixel lands.
  const bool transpose = orientation >= OrientationTranspose;
  const bool mirror = orientation == OrientationMirrorLeftRight || orientation == OrientationTurn180 ||
                      orientation == OrientationTranspose || orientation == OrientationTurnAnticlockwise;
  const bool reverse = orientation == OrientationTurn180 || orientation == OrientationMirrorTopBottom ||
                       orientation == OrientationTranspose || orientation == OrientationTurnClockwise;
  const int64_t out_width = transpose ? h : w, out_height = transpose ? w : h;
  // Source pixel (c, m) lands at column x and row y of the result, both moving linearly with c and m.
  int64_t x0 = 0, y0 = 0, x_per_c = 1, y_per_c = 0, x_per_m = 0, y_per_m = 1;
  if (transpose) x_per_c = 0, y_per_c = 1, x_per_m = 1, y_per_m = 0;
  if (mirror) x0 = out_width - 1, x_per_c = -x_per_c, x_per_m = -x_per_m;
  if (reverse) y0 = out_height - 1, y_per_c = -y_per_c, y_per_m = -y_per_m;
  const int64_t step_c = y_per_c * out_width + x_per_c;
  const int64_t step_m = y_per_m * out_width + x_per_m;
  // A quarter turn writes down the columns of the result: in tiles of 64 x 64 source pixels those writes stay
  // within a few pages instead of touching one page a pixel across the whole picture (ten times faster at
  // the store's limit). The other turns write whole rows and go row by row.
  const int64_t tile = transpose ? 64 : (w > h ? w : h);
  for (int64_t m0 = 0; m0 < h; m0 += tile) {
    const int64_t m1 = m0 + tile < h ? m0 + tile : h;
    for (int64_t c0 = 0; c0 < w; c0 += tile) {
      const int64_t c1 = c0 + tile < w ? c0 + tile : w;
      for (int64_t m = m0; m < m1; m++) {
        int64_t at = y0 * out_width + x0 + m * step_m + c0 * step_c;
        const uint8_t* in = source + (m * w + c0) * 4;
        for (int64_t c = c0; c < c1; c++, in += 4, at += step_c) std::memcpy(target + at * 4, in, 4);
      }
    }
  }
  return orientation;
}

int32_t OrientPixels(uint8_t* pixels, int32_t width, int32_t height, int32_t orientation) {
  if (!pixels || width <= 0 || height <= 0 || orientation < OrientationAsStored ||
      orientation > OrientationTurnAnticlockwise)
    return OrientationAsStored;
  int64_t w = width, h = height;
  // 1. A quarter turn begins with the transpose; from then on the buffer is h pixels wide.
  if (orientation >= OrientationTranspose) {
    if (!Transpose(pixels, w, h)) return OrientationAsStored;
    int64_t swapped = w;
    w = h;
    h = swapped;
  }
  // 2. The mirrors that finish it.
  bool mirror = orientation == OrientationMirrorLeftRight || orientation == OrientationTurn180 ||
                orientation == OrientationTranspose || orientation == OrientationTurnAnticlockwise;
  bool reverse = orientation == OrientationTurn180 || orientation == OrientationMirrorTopBottom ||
                 orientation == OrientationTranspose || orientation == OrientationTurnClockwise;
  if (mirror) MirrorRows(pixels, w, h);
  if (reverse) ReverseRowOrder(pixels, w, h);
  return orientation;
}
