// The orientation reader with any file contents: it must read nothing outside what the file gives it, answer
// a value from 1 to 8, give the same answer twice and read through its window. The answer then turns a small
// picture of a size taken from the input, in place and while copying, which must agree; and turning it back
// (6 and 8 undo each other, every other value undoes itself) must give the original pixels and size.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzzed_file.h"
#include "shell/pictures/exif_orientation.h"
#include "shell/pictures/picture_kinds.h"
#include "shell/pictures/picture_orientation.h"

namespace {

int32_t Inverse(int32_t orientation) {
  if (orientation == OrientationTurnClockwise) return OrientationTurnAnticlockwise;
  if (orientation == OrientationTurnAnticlockwise) return OrientationTurnClockwise;
  return orientation;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> copy(data, data + size);
  FuzzedFile file(copy.data(), copy.size());
  // 1. The reader.
  int32_t orientation = ProbePicture(file).orientation;
  Require(orientation >= 1 && orientation <= 8, "the orientation is a value of the tag");
  Require(file.reads <= static_cast<int>(size / 1024) + 8, "the reader reads through its window");
  Require(ProbePicture(file).orientation == orientation, "the same file gives the same orientation");

  // 2. Turning there and back, on a picture of up to 150 x 150 pixels sized by the input's last two bytes
  //    (the copy works in tiles of 64 x 64, so sizes run past two tile edges).
  int32_t width = size >= 2 ? data[size - 2] % 150 + 1 : 1;
  int32_t height = size >= 1 ? data[size - 1] % 150 + 1 : 1;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height + 1);
  for (size_t i = 0; i < pixels.size(); i++) pixels[i] = static_cast<uint32_t>(i * 2654435761u);
  std::vector<uint32_t> original = pixels;
  uint8_t* bytes = reinterpret_cast<uint8_t*>(pixels.data());
  std::vector<uint32_t> copied(pixels.size(), 0);
  Require(CopyOriented(bytes, width, height, orientation, reinterpret_cast<uint8_t*>(copied.data())) == orientation,
          "a tag value is applied while copying");
  Require(OrientPixels(bytes, width, height, orientation) == orientation, "a tag value is applied");
  Require(std::memcmp(copied.data(), pixels.data(), static_cast<size_t>(width) * height * 4) == 0,
          "the copy is turned as the pixels in place are");
  int32_t upright_width, upright_height;
  UprightSize(orientation, width, height, &upright_width, &upright_height);
  Require(OrientPixels(bytes, upright_width, upright_height, Inverse(orientation)) == Inverse(orientation),
          "the inverse is applied");
  Require(pixels == original, "turning back restores every pixel, and the one after the picture is untouched");
  return 0;
}
