#include "shell/thumbnails/cell_decode.h"

#include <cstdint>
#include <vector>

#include "shell/pictures/decode_picture_file.h"
#include "shell/pictures/exif_orientation.h"
#include "shell/pictures/picture_decoder.h"
#include "shell/pictures/picture_orientation.h"
#include "shell/pictures/picture_sampling.h"
#include "shell/pictures/picture_store_limit.h"

namespace {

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

int DecodeRaster(const char* path, const PictureProbe& probe, int32_t needed_longer, RasterUse& use,
                 ColourHandle* colour) {
  return DecodeRaster(FileOfPath(path), probe, needed_longer, use, colour);
}

int DecodeRaster(const KnownFile& file, const PictureProbe& probe, int32_t needed_longer, RasterUse& use,
                 ColourHandle* colour) {
  if (colour) colour->reset();
  if (!file.path) return 0;
  // 1. The decoder into its own buffer, as DecodeInto does, reduced as asked where the codec can.
  DecodedBuffer decoded = {};
  if (!DecodePictureFile(file, probe, needed_longer, &decoded) || !decoded.pixels ||
      !PictureFitsStore(decoded.width, decoded.height)) {
    ReleaseDecodedBuffer(&decoded);
    return 0;
  }
  // 2. The colours, here or by the caller.
  if (colour)
    *colour = decoded.colour;
  else if (decoded.colour)
    TurnBgrxColours(*decoded.colour, decoded.pixels, static_cast<int64_t>(decoded.width) * decoded.height);
  // 3. Upright, in the decoder's buffer when the turn can be made there; otherwise (no room for the
  //    in-place turn's scratch) into a copy, as the store receives it.
  const int32_t orientation = probe.orientation;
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
  ReleaseDecodedBuffer(&decoded);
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

int64_t EstimateDecodeBytes(const char* path, const PictureProbe& probe, int32_t cell_size) {
  return EstimateDecodeBytes(FileOfPath(path), probe, cell_size);
}

int64_t EstimateDecodeBytes(const KnownFile& file, const PictureProbe& probe, int32_t cell_size) {
  return DecodeBytes(file, probe, CellNeededLonger(cell_size));
}

void DecodeCell(const char* path, const PictureProbe& probe, int32_t cell_size, CellPixels* out) {
  DecodeCell(FileOfPath(path), probe, cell_size, out);
}

void DecodeCell(const KnownFile& file, const PictureProbe& probe, int32_t cell_size, CellPixels* out) {
  *out = CellPixels();
  // The same refusal as the sequential load: a header claiming more than the store is never decoded.
  if (ClaimsMoreThanStore(probe)) return;
  CellSampler sampler(cell_size, out);
  ColourHandle colour;
  if (DecodeRaster(file, probe, CellNeededLonger(cell_size), sampler, &colour) != 1) {
    *out = CellPixels();
    return;
  }
  // The few thousand samples are turned, not the picture they were taken from.
  if (colour) TurnRgbColours(*colour, out->rgb.data(), static_cast<int64_t>(out->rgb.size() / 3));
}

void DecodeCell(const char* path, int32_t cell_size, CellPixels* out) {
  DecodeCell(path, ProbePictureFile(path), cell_size, out);
}
