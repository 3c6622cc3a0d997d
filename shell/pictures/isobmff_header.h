#pragma once
// The header of a picture in an ISO base media file (AVIF, HEIF): the brands of its file-type box, the size
// that the primary image's properties record and, for a primary image made of a grid of tiles, whether the
// tiles together fit the picture store. Read with bounded reads only; every box must lie inside its parent and
// the file, and a walk ends after a fixed number of boxes. (Rotation, mirror and crop are applied by the codec's
// library, heif_codec.cpp, and not read here.)
#include <cstdint>

#include "shell/pictures/byte_window.h"

// More tiles than any camera writes (a phone's photo has 48); a grid of more is refused.
constexpr uint32_t IsoBmffMaxTiles = 4096;

struct IsoBmffPicture {
  bool sized;       // an image spatial extent (ispe) is associated with the primary image
  uint32_t width;
  uint32_t height;
  bool grid;        // the primary item is a grid of tiles (item type grid)
  uint32_t tiles;   // the tiles it references (dimg)
  // The tiles are at most IsoBmffMaxTiles, each has a size, and all together hold no more pixels than the
  // picture store; false for a grid whose tiles cannot be read.
  bool tilesFit;
  // The longer side of the largest thumbnail item of the primary image (iref thmb), 0 for none.
  uint32_t thumbnailLonger;
};

// Whether the file starts with a file-type box listing one of brands (each 4 characters) as its major or a
// compatible brand.
bool HasIsoBmffBrand(WindowedReader& head, const char* const* brands, int count);

// The primary image's properties; false when the meta box, the primary item or its properties cannot be read.
bool ReadIsoBmffPicture(WindowedReader& head, IsoBmffPicture* out);
