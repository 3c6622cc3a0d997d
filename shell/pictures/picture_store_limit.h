#pragma once
// How large a picture the shell keeps: the one limit every decoder and the store check before allocating.
#include <cstdint>

// The picture store holds this many pixels; a larger picture is refused before anything is copied.
constexpr int64_t PictureStorePixels = 100000000;
constexpr int64_t PictureStoreBytes = PictureStorePixels * 4;

// The pixels of a picture of width x height (neither below 0), or PictureStorePixels + 1 for any picture the
// store cannot hold. A side past the store's pixel count is past the store as it stands: PNG and TIFF sides
// reach 2^32 - 1, whose square overflows 64 bits, and two sides of at most 10^8 multiply to at most 10^16. So
// the count of many pictures (a grid's tiles) can be summed without overflow.
inline int64_t PixelsUpToStore(int64_t picture_width, int64_t picture_height) {
  if (picture_width > PictureStorePixels || picture_height > PictureStorePixels) return PictureStorePixels + 1;
  const int64_t pixels = picture_width * picture_height;
  return pixels > PictureStorePixels ? PictureStorePixels + 1 : pixels;
}

// 1 when a picture of width x height pixels is a real size (both above 0) and fits the picture store.
// Decoders check this as soon as the size is known, before they render or copy anything.
inline int PictureFitsStore(int64_t picture_width, int64_t picture_height) {
  if (picture_width <= 0 || picture_height <= 0) return 0;
  return PixelsUpToStore(picture_width, picture_height) <= PictureStorePixels ? 1 : 0;
}
