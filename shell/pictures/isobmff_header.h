#pragma once
// The header of a picture in an ISO base media file (AVIF, HEIF): the brands of its file-type box, and the
// size and the turn that the primary image's properties record. Read with bounded reads only; every box must
// lie inside its parent and the file, and a walk ends after a fixed number of boxes.
#include <cstdint>

#include "shell/pictures/byte_window.h"

struct IsoBmffPicture {
  bool sized;            // an image spatial extent (ispe) is associated with the primary image
  uint32_t width;
  uint32_t height;
  int32_t orientation;   // irot and imir as the EXIF orientation that turns the same way (1 without them)
};

// Whether the file starts with a file-type box listing one of brands (each 4 characters) as its major or a
// compatible brand.
bool HasIsoBmffBrand(WindowedReader& head, const char* const* brands, int count);

// The primary image's properties; false when the meta box, the primary item or its properties cannot be read.
bool ReadIsoBmffPicture(WindowedReader& head, IsoBmffPicture* out);

// The EXIF orientation of a rotation by angle quarter turns anticlockwise (irot) followed by an optional
// mirror (imir: mode 0 exchanges top and bottom, 1 left and right; -1 for none).
int32_t OrientationOfTurn(int32_t angle, int32_t mirror);
