// JPEGs on their way into the picture store and into grid cells: through libjpeg-turbo, at full size for the
// store and reduced for a cell, turned upright as any picture; the platform's decoder (the native double here)
// for everything else and for the JPEGs libjpeg-turbo refuses.
#include <gtest/gtest.h>

#include <vector>

#include "shell/thumbnails/cell_decode.h"
#include "shell/pictures/fake/fake_decoder.h"
#include "shell/pictures/texture_loader.h"
#include "shell/pictures/decode_picture_file.h"
#include "shell/pictures/jpeg_turbo_decoder.h"
#include "tests/support/library_fixture.h"
#include "tests/support/picture_bytes.h"
#include "tests/pictures/jpeg_fixtures.h"

namespace {

class DecodePictureFileTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    FakeAddFolder("D:\\pics");
    SetCurrentFolder("D:\\pics");
  }
  int Load(const char* name) { return App.Loader.LoadPicture(name, &App.PictureInfo); }
  // The store's R, G, B at (x, y) of the upright picture, counting y from the top.
  QuadrantRgb StoredAt(int x, int y) {
    const uint8_t* p = App.Loader.pixels + (static_cast<size_t>(App.PictureInfo.height - 1 - y) *
                                                App.PictureInfo.width + x) * 4;
    return {p[0], p[1], p[2]};
  }
};

constexpr JpegFixture Photo = {"photo", 64, 48, FixtureYcc, 2, 2, false, 0, false};

void ExpectNear(const QuadrantRgb& seen, const QuadrantRgb& wanted, int tolerance) {
  EXPECT_NEAR(seen.r, wanted.r, tolerance);
  EXPECT_NEAR(seen.g, wanted.g, tolerance);
  EXPECT_NEAR(seen.b, wanted.b, tolerance);
}

TEST_F(DecodePictureFileTest, AJpegReachesTheStoreThroughLibjpegTurboUprightAsItsTagAsks) {
  for (int orientation : {1, 3, 6, 8}) {
    SCOPED_TRACE(orientation);
    FakeAddFile("D:\\pics\\photo.jpg", MakeJpeg(Photo, ExifOrientationPayload(orientation)));
    const int platform_decodes = FakeRasterDecodes.load();
    ASSERT_EQ(Load("photo.jpg"), 1);
    EXPECT_EQ(FakeRasterDecodes.load(), platform_decodes);  // the double reads no real JPEG scan
    const bool turned = orientation >= 5;
    EXPECT_EQ(App.PictureInfo.width, turned ? Photo.height : Photo.width);
    EXPECT_EQ(App.PictureInfo.height, turned ? Photo.width : Photo.height);
    EXPECT_EQ(App.Loader.width, App.PictureInfo.width);
    // Each stored quadrant's centre where the tag shows it.
    for (int q = 0; q < 4; q++) {
      int c = q % 2 == 0 ? Photo.width / 4 : Photo.width - 1 - Photo.width / 4;
      int r = q / 2 == 0 ? Photo.height / 4 : Photo.height - 1 - Photo.height / 4;
      int x, y;
      Shown(orientation, Photo.width, Photo.height, c, r, &x, &y);
      ExpectNear(StoredAt(x, y), Quadrants[q], 8);
    }
  }
}

TEST_F(DecodePictureFileTest, WhatLibjpegTurboRefusesGoesToThePlatformAndBytesOfAnotherKindReachNoDecoder) {
  std::vector<uint8_t> lossless = MakeJpeg(Photo);
  lossless[static_cast<size_t>(FindMarker(lossless, 0xC0)) + 1] = 0xC3;
  FakeAddFile("D:\\pics\\lossless.jpg", lossless);
  FakeAddFile("D:\\pics\\jpeg_named.bmp", MakeJpeg(Photo));
  FakeAddFile("D:\\pics\\good.jpg", MakeJpeg(Photo));
  ASSERT_EQ(Load("good.jpg"), 1);
  struct Case {
    const char* name;
    int platformDecodes;
  } cases[] = {{"lossless.jpg", 1}, {"jpeg_named.bmp", 0}};
  for (const auto& [name, platform] : cases) {
    const int platform_decodes = FakeRasterDecodes.load();
    // The double cannot read the lossless JPEG, and a JPEG named .bmp is no BMP: the load fails and the
    // previous picture stays.
    EXPECT_EQ(Load(name), 0) << name;
    EXPECT_EQ(FakeRasterDecodes.load(), platform_decodes + platform) << name;
    EXPECT_EQ(App.PictureInfo.width, Photo.width) << name;
    ExpectNear(StoredAt(0, 0), Quadrants[0], 8);
  }
}

TEST_F(DecodePictureFileTest, ACellDecodesAJpegAtTheSmallestScaleThatStillFillsIt) {
  const JpegFixture large = {"large", 1600, 1200, FixtureYcc, 2, 2, false, 0, false};
  const std::vector<uint8_t> file = MakeJpeg(large, ExifOrientationPayload(6), 90);
  FakeAddFile("D:\\pics\\large.jpg", file);
  struct Case {
    int32_t cell, scale;
  } cases[] = {{60, 1}, {140, 1}, {398, 1}, {400, 2}};  // 1/8 of 1600 is 200: enough for 200 samples, not 201
  const PictureProbe probe = ProbePictureFile("D:\\pics\\large.jpg");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    CellPixels cell, full;
    DecodeCell("D:\\pics\\large.jpg", c.cell, &cell);
    ASSERT_EQ(cell.loaded, 1);
    // The same walk over the full-size picture, turned the same way, takes as many samples and the same colours.
    class Sampler : public RasterUse {
     public:
      Sampler(int32_t size, CellPixels* out) : size_(size), out_(out) {}
      void Use(const uint8_t* bgrx, int32_t width, int32_t height) override { SampleCell(bgrx, width, height, size_, out_); }
      int32_t size_;
      CellPixels* out_;
    } sampler(c.cell, &full);
    // The reduced picture, upright: its longer side is 1600 at the scale.
    class Measure : public RasterUse {
     public:
      void Use(const uint8_t*, int32_t width, int32_t height) override {
        this->width = width;
        this->height = height;
      }
      int32_t width = 0, height = 0;
    } measure;
    ASSERT_EQ(DecodeRaster("D:\\pics\\large.jpg", probe, CellNeededLonger(c.cell), measure), 1);
    EXPECT_EQ(measure.width, 1200 * c.scale / 8);
    EXPECT_EQ(measure.height, 1600 * c.scale / 8);
    ASSERT_EQ(DecodeRaster("D:\\pics\\large.jpg", probe, 0, sampler), 1);
    EXPECT_NEAR(cell.columns, full.columns, 1);
    EXPECT_NEAR(cell.rows, full.rows, 1);
    EXPECT_LT(cell.columns, cell.rows);  // turned a quarter: taller than wide
    // Away from the quadrants' edges the samples agree.
    const int columns = cell.columns < full.columns ? cell.columns : full.columns;
    const int rows = cell.rows < full.rows ? cell.rows : full.rows;
    for (int row : {rows / 4, rows * 3 / 4})
      for (int column : {columns / 4, columns * 3 / 4}) {
        const uint8_t* a = &cell.rgb[(static_cast<size_t>(row) * cell.columns + column) * 3];
        const uint8_t* b = &full.rgb[(static_cast<size_t>(row) * full.columns + column) * 3];
        for (int k = 0; k < 3; k++) EXPECT_NEAR(a[k], b[k], 12) << row << "," << column;
      }
  }
}

TEST_F(DecodePictureFileTest, AReducedJpegIsChargedForWhatItsDecodeHolds) {
  // The same JPEG under a name the platform's loader gets (a full picture and the buffer it is rendered into)
  // and under its own (the reduced picture, and room for a progressive file's coefficients).
  const JpegFixture large = {"large", 1600, 1200, FixtureYcc, 2, 2, true, 0, false};
  const std::vector<uint8_t> file = MakeJpeg(large, {}, 90);
  const std::vector<uint8_t> bmp = MakeBmp(1600, 1200, {});
  FakeAddFile("D:\\pics\\large.jpg", file);
  FakeAddFile("D:\\pics\\large.bmp", bmp);
  auto estimate = [](const char* path, int32_t cell) {
    return EstimateDecodeBytes(path, ProbePictureFile(path), cell);
  };
  const int64_t pixels = 1600 * 1200;
  const int64_t reduced = estimate("D:\\pics\\large.jpg", 140);
  EXPECT_GE(reduced, pixels * 3 + static_cast<int64_t>(file.size()));
  EXPECT_LT(reduced, pixels * 4);
  EXPECT_EQ(estimate("D:\\pics\\large.bmp", 140), pixels * 8 + static_cast<int64_t>(bmp.size()));
  // A cell large enough to need the full picture is charged for it too.
  EXPECT_GE(estimate("D:\\pics\\large.jpg", 4000), pixels * 7);
}

TEST_F(DecodePictureFileTest, ADecodeWhileTheThreadsBufferIsLentGetsOneOfItsOwn) {
  const JpegFixture small = {"small", 32, 24, FixtureGrey, 1, 1, false, 0, false};
  FakeAddFile("D:\\pics\\photo.jpg", MakeJpeg(Photo));
  FakeAddFile("D:\\pics\\small.jpg", MakeJpeg(small));
  DecodedBuffer first, second;
  const PictureProbe photo = ProbePictureFile("D:\\pics\\photo.jpg");
  const PictureProbe small_probe = ProbePictureFile("D:\\pics\\small.jpg");
  ASSERT_EQ(DecodePictureFile("D:\\pics\\photo.jpg", photo, 0, &first), 1);
  ASSERT_EQ(DecodePictureFile("D:\\pics\\small.jpg", small_probe, 0, &second), 1);
  EXPECT_NE(first.pixels, second.pixels);
  // The first picture is whole beside the second: its top left quadrant (the last rows, bottom row first).
  const uint8_t* top_left = first.pixels + (static_cast<size_t>(Photo.height - 1) * Photo.width) * 4;
  ExpectNear({top_left[2], top_left[1], top_left[0]}, Quadrants[0], 8);
  ReleaseDecodedBuffer(&second);
  ReleaseDecodedBuffer(&first);
  // Both given back: the next decode goes on as usual.
  ASSERT_EQ(DecodePictureFile("D:\\pics\\small.jpg", small_probe, 0, &second), 1);
  EXPECT_EQ(second.width, small.width);
  ReleaseDecodedBuffer(&second);
}

}  // namespace
