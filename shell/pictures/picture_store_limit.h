#pragma once
// How large a picture the shell keeps: the one limit every decoder and the store check before allocating.
#include <cstdint>

// The picture store holds this many pixels; a larger picture is refused before anything is copied.
constexpr int64_t PictureStorePixels = 100000000;
constexpr int64_t PictureStoreBytes = PictureStorePixels * 4;

// 1 when a picture of width x height pixels is a real size (both above 0) and fits the picture store.
// Decoders check this as soon as the size is known, before they render or copy anything.
inline int PictureFitsStore(int64_t picture_width, int64_t picture_height) {
  if (picture_width <= 0 || picture_height <= 0) return 0;
  // A product past the limit is refused before it could overflow: each factor fits in 63 bits only when
  // the other is small.
  if (picture_width > PictureStorePixels || picture_height > PictureStorePixels) return 0;
  return picture_width * picture_height <= PictureStorePixels ? 1 : 0;
}
