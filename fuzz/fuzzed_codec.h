#pragma once
// What the codec fuzz targets share: the input as a file of the fake file system under a name of the kind
// tested, probed and decoded as the grid decodes a cell (reduced) or as the store does (full size).
#include <cstdint>
#include <vector>

#include "fuzz/fuzzed_file.h"
#include "shell/library/fake/fake_files.h"
#include "shell/pictures/decode_picture_file.h"
#include "shell/pictures/exif_orientation.h"
#include "shell/pictures/picture_store_limit.h"

inline void CheckCodecOnBytes(const uint8_t* data, size_t size, const char* path) {
  FakeAddFile(path, std::vector<uint8_t>(data, data + size));
  const PictureProbe probe = ProbePictureFile(path);
  Require(probe.orientation >= OrientationAsStored && probe.orientation <= OrientationTurnAnticlockwise,
          "the probe's orientation is one of the eight");
  // The last byte picks a cell's reduction (some pixels along the longer side) or the full size.
  const int32_t needed = size > 0 && (data[size - 1] & 1) ? 1 + (data[size - 1] >> 1) : 0;
  DecodedBuffer decoded = {};
  const int result = DecodePictureFile(path, probe, needed, &decoded);
  if (result == 1) {
    Require(decoded.pixels != nullptr && PictureFitsStore(decoded.width, decoded.height),
            "a decoded picture has a real size within the store");
    Require(!ClaimsMoreThanStore(probe), "a claim beyond the store is never decoded");
    // Every pixel is readable (AddressSanitizer sees a short buffer).
    volatile uint8_t sum = 0;
    const size_t bytes = static_cast<size_t>(decoded.width) * decoded.height * 4;
    for (size_t i = 0; i < bytes; i += 61) sum = static_cast<uint8_t>(sum + decoded.pixels[i]);
    (void)sum;
  } else {
    Require(decoded.pixels == nullptr, "a refusal hands back no pixels");
  }
  ReleaseDecodedBuffer(&decoded);
}
