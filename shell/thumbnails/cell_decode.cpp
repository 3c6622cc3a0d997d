#include "shell/thumbnails/cell_decode.h"

#include <cstdint>
#include <vector>

#include "shell/library/files_platform.h"
#include "shell/pictures/decode_picture_file.h"
#include "shell/pictures/exif_orientation.h"
#include "shell/pictures/jpeg_turbo_decoder.h"
#include "shell/pictures/picture_decoder.h"
#include "shell/pictures/picture_header.h"
#include "shell/pictures/picture_orientation.h"
#include "shell/pictures/picture_sampling.h"
#include "shell/pictures/texture_loader.h"

namespace {

using FileBytes = PictureFileBytes;

class CellSampler : public RasterUse {
 public:
  CellSampler(int32_t cell_size, CellPixels* out) : cell_size_(cell_size), out_(out) {}
  void Use(const uint8_t* bgrx, int32_t width, int32_t height) override {
    SampleCell(bgrx, width, height, cell_size_, out_);
  }

 private:
  int32_t cell_size_;
  CellPixels* out_;
};

}  // namespace

int DecodeRaster(const char* path, int32_t scale_eighths, RasterUse& use) {
  if (!path) return 0;
  // 1. The decoder into its own buffer, as DecodeInto does, a JPEG reduced as asked.
  DecodedBuffer decoded = {};
  if (!DecodePictureFile(path, scale_eighths, &decoded) || !decoded.pixels ||
      !PictureFitsStore(decoded.width, decoded.height)) {
    ReleasePictureFile(&decoded);
    return 0;
  }
  // 2. Upright, in the decoder's buffer when the turn can be made there; otherwise (no room for the
  //    in-place turn's scratch) into a copy, as the store receives it.
  const int32_t orientation = ReadFileOrientation(path);
  const uint8_t* pixels = decoded.pixels;
  int32_t width = decoded.width, height = decoded.height;
  std::vector<uint8_t> turned;
  if (orientation != OrientationAsStored) {
    int32_t applied = OrientPixels(decoded.pixels, width, height, orientation);
    if (applied == OrientationAsStored) {
      turned.resize(static_cast<size_t>(width) * height * 4);
      applied = CopyOriented(decoded.pixels, width, height, orientation, turned.data());
      pixels = turned.data();
    }
    UprightSize(applied, decoded.width, decoded.height, &width, &height);
  }
  use.Use(pixels, width, height);
  ReleasePictureFile(&decoded);
  return 1;
}

void SampleCell(const uint8_t* bgrx, int32_t width, int32_t height, int32_t cell_size, CellPixels* out) {
  out->loaded = 0;
  out->columns = out->rows = 0;
  out->rgb.clear();
  if (!bgrx || width <= 0 || height <= 0 || cell_size <= 0) return;
  const SourcePicture picture = {1, bgrx, width, height, 4};
  // The walk visits rows bottom-up and each row left to right, so the samples arrive in storage order;
  // the first row tells the column count.
  ForEachReducedSample(picture, static_cast<float>(cell_size), [&](int column, int row, const uint8_t* pixel) {
    if (row == 0) out->columns = column + 1;
    out->rows = row + 1;
    out->rgb.push_back(pixel[2]);
    out->rgb.push_back(pixel[1]);
    out->rgb.push_back(pixel[0]);
  });
  out->loaded = 1;
}

int64_t EstimateDecodeBytes(const char* path, int32_t cell_size) {
  FileBytes file(path);
  const ClaimedSize claim = ReadClaimedSize(file);
  if (!claim.known) return 0;
  if (!PictureFitsStore(claim.width, claim.height)) return -1;
  int64_t size = 0, write_time = 0;
  if (!QueryFileStamp(path, &size, &write_time)) size = 0;
  int32_t loaded = 0;
  uint8_t start[3] = {};
  if (PictureTypeOfName(path, &loaded) == PictureTypeJpeg && file.ReadAt(0, start, 3) == 3 &&
      LooksLikeJpeg(start, 3)) {
    // libjpeg-turbo: the file, the reduced picture, and room for a progressive file's coefficients, which
    // are kept for the whole picture whatever the scale (about 3 bytes a pixel in 4:2:0).
    const int32_t scale = CellDecodeScale(file, cell_size);
    const int64_t reduced = static_cast<int64_t>(JpegScaledSide(static_cast<int32_t>(claim.width), scale)) *
                            JpegScaledSide(static_cast<int32_t>(claim.height), scale);
    return reduced * 4 + claim.width * claim.height * 3 + size;
  }
  // The platform's loader keeps the whole decoded picture, and it is rendered into a 32-bit DIB of the same size.
  return claim.width * claim.height * 4 * 2 + size;
}

int32_t CellDecodeScale(ByteSource& file, int32_t cell_size) {
  const ClaimedSize claim = ReadClaimedSize(file);
  if (!claim.known || claim.width <= 0 || claim.height <= 0 || claim.width > INT32_MAX || claim.height > INT32_MAX)
    return JpegFullScale;
  // The walk of SampleCell takes cell_size / 2 samples along the longer side, and float accumulation one more.
  return JpegScaleForLongerSide(static_cast<int32_t>(claim.width), static_cast<int32_t>(claim.height),
                                cell_size / 2 + 1);
}

void DecodeCell(const char* path, int32_t cell_size, CellPixels* out) {
  *out = CellPixels();
  // The same refusal as the sequential load: a header claiming more than the store is never decoded.
  FileBytes file(path);
  if (ClaimsMoreThanStore(file)) return;
  CellSampler sampler(cell_size, out);
  if (DecodeRaster(path, CellDecodeScale(file, cell_size), sampler) != 1) *out = CellPixels();
}
