// The portable helpers of a decode (see picture_decoder.h): choosing the codec and finding the orientation.
#include "shell/pictures/picture_decoder.h"

#include <cstring>

#include "shell/pictures/exif_orientation.h"
#include "shell/pictures/picture_header.h"
#include "shell/pictures/texture_loader.h"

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

int32_t ReadFileOrientation(const char* path) {
  if (!path || IsAddress(path)) return OrientationAsStored;
  PictureFileBytes file(path);
  return ReadPictureOrientation(file);
}
