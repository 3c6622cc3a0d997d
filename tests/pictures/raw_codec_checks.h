#pragma once
// The checks of the camera RAW fixtures (raw_fixtures.h, made by make_raw_fixtures.py), shared by the native
// tests (Debian's LibRaw) and the Windows-side tests (the static LibRaw the programs link), which decode the
// same DNG files through the same probe and codec.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "shell/app/app_state.h"
#include "shell/pictures/decode_picture_file.h"
#include "shell/pictures/jpeg_turbo_decoder.h"
#include "shell/pictures/picture_codecs.h"
#include "shell/pictures/picture_orientation.h"
#include "shell/thumbnails/cell_decode.h"
#include "tests/support/picture_bytes.h"
#include "tests/support/test_profiles.h"
// After the kind table, whose type codes it names.
#include "raw_fixtures.h"

// The preview's quadrants, as make_dng.py draws them: top left, top right, bottom left, bottom right.
constexpr uint8_t RawPreviewColours[4][3] = {{220, 40, 40}, {40, 200, 60}, {40, 60, 210}, {230, 220, 50}};

inline std::vector<uint8_t> RawBytes(const RawFixture& f) { return {f.bytes, f.bytes + f.size}; }

// The B, G, R, x pixel of an upright picture (bottom row first) that shows the stored picture's quadrant q.
inline const uint8_t* QuadrantPixel(const std::vector<uint8_t>& upright, int32_t orientation, int32_t stored_width,
                                    int32_t stored_height, int q) {
  const int c = q % 2 == 0 ? stored_width / 4 : stored_width - 1 - stored_width / 4;
  const int r = q / 2 == 0 ? stored_height / 4 : stored_height - 1 - stored_height / 4;
  int x = 0, y = 0, width = 0, height = 0;
  Shown(orientation, stored_width, stored_height, c, r, &x, &y);
  UprightSize(orientation, stored_width, stored_height, &width, &height);
  return upright.data() + (static_cast<size_t>(height - 1 - y) * width + x) * 4;
}

// The file at path (holding the fixture) through the store's decode: upright, known by the sensor's size, its
// preview's colours where it has one, else the half-size decode's (each of the three coloured quadrants of the
// mosaic comes out with its own channel the strongest).
inline void ExpectRawFixtureDecodes(const RawFixture& f, const char* path) {
  SCOPED_TRACE(f.name);
  const PictureProbe probe = ProbePictureFile(path);
  EXPECT_EQ(probe.type, PictureTypeDng);
  EXPECT_EQ(probe.orientation, f.orientation);
  std::vector<uint8_t> upright(static_cast<size_t>(RawPreviewWidth) * RawPreviewHeight * 4);
  DecodedSize size;
  ASSERT_EQ(App.Loader.DecodeInto(path, probe, upright.data(), RawPreviewWidth * RawPreviewHeight, &size), 1);
  int32_t width = 0, height = 0, sensor_width = 0, sensor_height = 0;
  UprightSize(f.orientation, RawPreviewWidth, RawPreviewHeight, &width, &height);
  UprightSize(f.orientation, RawSensorWidth, RawSensorHeight, &sensor_width, &sensor_height);
  EXPECT_EQ(size.width, width);
  EXPECT_EQ(size.height, height);
  EXPECT_EQ(size.shownWidth, sensor_width);
  EXPECT_EQ(size.shownHeight, sensor_height);
  // DecodeInto leaves R, G, B, A.
  for (int q = 0; q < 4; q++) {
    const uint8_t* pixel = QuadrantPixel(upright, f.orientation, RawPreviewWidth, RawPreviewHeight, q);
    if (f.preview) {
      for (int k = 0; k < 3; k++) {
        EXPECT_NEAR(pixel[k], RawPreviewColours[q][k], 12) << "quadrant " << q << " channel " << k;
      }
    } else if (q < 3) {
      for (int k = 0; k < 3; k++) {
        if (k == q) continue;
        EXPECT_GT(pixel[q], pixel[k]) << "quadrant " << q << " channel " << k;
      }
    }
  }
}

// A cell decodes from the preview reduced in the IDCT as a JPEG cell is: to the smallest eighth that still
// gives the cell its pixels; the half-size decode is not reduced further.
inline void ExpectRawFixtureCells(const RawFixture& f, const char* path) {
  SCOPED_TRACE(f.name);
  const PictureProbe probe = ProbePictureFile(path);
  for (int32_t cell : {60, 100, 140, 400}) {
    class Measure : public RasterUse {
     public:
      void Use(const uint8_t*, int32_t w, int32_t h) override { width = w, height = h; }
      int32_t width = 0, height = 0;
    } measure;
    const int32_t needed = CellNeededLonger(cell);
    ASSERT_EQ(DecodeRaster(path, probe, needed, measure), 1) << cell;
    const int32_t scale = f.preview ? JpegScaleForLongerSide(RawPreviewWidth, RawPreviewHeight, needed) : JpegFullScale;
    int32_t width = 0, height = 0;
    UprightSize(f.orientation, JpegScaledSide(RawPreviewWidth, scale), JpegScaledSide(RawPreviewHeight, scale), &width,
                &height);
    EXPECT_EQ(measure.width, width) << cell;
    EXPECT_EQ(measure.height, height) << cell;
  }
}

// Cut copies at many lengths and a copy with bytes flipped through its second half: each refused or decoded at
// the fixture's size, never more, and nothing read outside the file (the sanitizers watch).
// add(name, bytes) puts a file in the test's folder and returns its path.
template <typename Add>
void ExpectBrokenRawCopiesHandled(const RawFixture& f, Add add) {
  SCOPED_TRACE(f.name);
  std::vector<std::vector<uint8_t>> copies;
  for (size_t keep = 12; keep < f.size; keep += f.size / 9) copies.emplace_back(f.bytes, f.bytes + keep);
  copies.emplace_back(f.bytes, f.bytes + f.size - 1);
  std::vector<uint8_t> corrupt = RawBytes(f);
  for (size_t at = corrupt.size() / 2; at < corrupt.size(); at += 5) corrupt[at] ^= 0x5A;
  copies.push_back(corrupt);
  for (size_t i = 0; i < copies.size(); i++) {
    const std::string held = add("broken" + std::to_string(i) + ".dng", copies[i]);
    const char* path = held.c_str();
    const PictureProbe probe = ProbePictureFile(path);
    DecodedBuffer decoded = {};
    if (DecodePictureFile(path, probe, 0, &decoded) == 1) {
      EXPECT_NE(decoded.pixels, nullptr);
      EXPECT_EQ(decoded.width, RawPreviewWidth) << "copy " << i << " of " << copies[i].size() << " bytes";
      EXPECT_EQ(decoded.height, RawPreviewHeight) << "copy " << i;
    }
    ReleaseDecodedBuffer(&decoded);
  }
}

// The store's picture of the file at path as R, G, B (the colour key's A left out).
inline std::vector<uint8_t> StoredRgb(const char* path) {
  std::vector<uint8_t> rgba(static_cast<size_t>(RawPreviewWidth) * RawPreviewHeight * 4);
  DecodedSize size;
  EXPECT_EQ(App.Loader.DecodeInto(path, rgba.data(), RawPreviewWidth * RawPreviewHeight, &size), 1);
  std::vector<uint8_t> rgb;
  for (int64_t i = 0; i < static_cast<int64_t>(size.width) * size.height; i++)
    rgb.insert(rgb.end(), rgba.begin() + i * 4, rgba.begin() + i * 4 + 3);
  return rgb;
}

inline int MostDifferenceOf(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  int most = a.size() == b.size() ? 0 : 255;
  for (size_t i = 0; i < a.size() && i < b.size(); i++) most = std::max(most, std::abs(a[i] - b[i]));
  return most;
}

// A preview tagged Display P3 (RawDisplayP3Bytes): its large preview and its cell are what Little CMS makes of
// the same preview untagged (preview.dng) into sRGB, within 2 levels, and visibly differ from it; the untagged
// preview is its JPEG's pixels byte for byte, as the JPEG file of its own shows them. add as above.
template <typename Add>
void ExpectRawPreviewsProfileApplied(Add add) {
  const std::string plain = add("plain.dng", RawBytes(RawFixtures[0]));
  const std::string p3 = add("p3.dng", {RawDisplayP3Bytes, RawDisplayP3Bytes + sizeof RawDisplayP3Bytes});
  const std::string jpeg = add("preview.jpg", {RawPreviewJpegBytes, RawPreviewJpegBytes + sizeof RawPreviewJpegBytes});
  ASSERT_TRUE(RawFixtures[0].preview && RawFixtures[0].orientation == 1);
  const std::vector<uint8_t> profile = DisplayP3Profile();
  const std::vector<uint8_t> plain_store = StoredRgb(plain.c_str());
  EXPECT_EQ(plain_store, StoredRgb(jpeg.c_str()));
  const std::vector<uint8_t> store_wanted =
      SrgbOf(profile, plain_store.data(), static_cast<int>(plain_store.size() / 3), 3);
  EXPECT_LE(MostDifferenceOf(StoredRgb(p3.c_str()), store_wanted), 2);
  EXPECT_GE(MostDifferenceOf(store_wanted, plain_store), 10);
  for (int32_t cell_size : {60, 140}) {
    SCOPED_TRACE(cell_size);
    CellPixels plain_cell, p3_cell;
    DecodeCell(plain.c_str(), cell_size, &plain_cell);
    DecodeCell(p3.c_str(), cell_size, &p3_cell);
    ASSERT_EQ(plain_cell.loaded, 1);
    ASSERT_EQ(p3_cell.loaded, 1);
    EXPECT_EQ(p3_cell.columns, plain_cell.columns);
    const std::vector<uint8_t> cell_wanted =
        SrgbOf(profile, plain_cell.rgb.data(), static_cast<int>(plain_cell.rgb.size() / 3), 3);
    EXPECT_LE(MostDifferenceOf(p3_cell.rgb, cell_wanted), 2);
  }
}
