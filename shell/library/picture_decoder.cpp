// The portable steps of a decode (see picture_decoder.h): choosing the codec and turning the decoded
// pixels upright.
#include "shell/library/picture_decoder.h"

#include <cstring>

#include "shell/library/exif_orientation.h"
#include "shell/library/picture_header.h"
#include "shell/library/picture_orientation.h"
#include "shell/library/texture_loader.h"

namespace {

bool IsAddress(const char* path) { return std::strstr(path, "http://") != nullptr; }

}  // namespace

PictureCodec CodecFor(const char* path) {
  if (!path || IsAddress(path)) return CodecPictureLoader;
  int32_t loaded = 0;
  int32_t type = PictureTypeOfName(path, &loaded);
  return type == PictureTypePng || type == PictureTypeGif || type == PictureTypeTiff ? CodecImagingComponent
                                                                                    : CodecPictureLoader;
}

int DecodeUpright(const char* path, DecodedBuffer* out) {
  *out = DecodedBuffer{};
  if (!path || !DecodeToBuffer(path, CodecFor(path), out)) return 0;
  if (IsAddress(path)) return 1;
  // Turned in the decoder's own buffer: no second copy of the picture (see OrientPixels). When the turn
  // cannot be made the picture is shown as stored, at its stored size.
  PictureFileBytes file(path);
  int32_t applied = OrientPixels(out->pixels, out->width, out->height, ReadPictureOrientation(file));
  UprightSize(applied, out->width, out->height, &out->width, &out->height);
  return 1;
}
