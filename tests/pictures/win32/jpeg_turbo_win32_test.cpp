// The JPEG decoder as the programs link it (libjpeg-turbo built with mingw-w64 and its SIMD code), and the
// JPEGs it decodes set beside the platform's picture loader on the same files: the store gets the same size
// and the same pixels within the IDCT's rounding, and a grid cell decoded reduced is within a small mean
// difference of the one sampled from the loader's full picture (colours, scale and orientation, not a pixel lock).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/app/app_state.h"
#include "shell/thumbnails/cell_decode.h"
#include "shell/pictures/exif_orientation.h"
#include "shell/pictures/picture_decoder.h"
#include "shell/pictures/picture_orientation.h"
#include "shell/pictures/texture_loader.h"
#include "shell/pictures/decode_picture_file.h"
#include "tests/support/win32/win_library_fixture.h"
#include "tests/pictures/jpeg_decode_checks.h"
#include "tests/pictures/jpeg_fixtures.h"

namespace {

TEST(JpegTurboWin32, TheLinkedLibraryDecodesTheFixtureTableAtEveryScale) {
  for (const JpegFixture& f : FixtureTable) {
    for (int32_t scale : {1, 2, 4, 8}) {
      SCOPED_TRACE(testing::Message() << f.name << " at " << scale << "/8");
      Decoded d = Decode(MakeJpeg(f), scale);
      ASSERT_EQ(d.outcome, JpegDecoded);
      EXPECT_EQ(d.picture.width, JpegScaledSide(f.width, scale));
      EXPECT_EQ(d.picture.height, JpegScaledSide(f.height, scale));
      ExpectQuadrants(d, f, scale == 8 ? 8 : 12);
    }
  }
}

// The platform's picture loader on the file, turned upright as the loader's path turns it.
struct PlatformPicture {
  std::vector<uint8_t> bgrx;
  int32_t width = 0, height = 0;
};

bool DecodeWithPlatform(const std::string& path, PlatformPicture* out) {
  DecodedBuffer buffer = {};
  bool ok = DecodeToBuffer(path.c_str(), CodecPictureLoader, &buffer) == 1 && buffer.pixels;
  if (ok) {
    out->bgrx.resize(static_cast<size_t>(buffer.width) * buffer.height * 4);
    const int32_t applied = CopyOriented(buffer.pixels, buffer.width, buffer.height, ProbePictureFile(path.c_str()).orientation,
                                         out->bgrx.data());
    UprightSize(applied, buffer.width, buffer.height, &out->width, &out->height);
  }
  ReleaseDecodedBuffer(&buffer);
  return ok;
}

double MeanDifference(const uint8_t* a, const uint8_t* b, size_t pixels, int a_step, int b_step, bool a_rgba) {
  double sum = 0;
  for (size_t i = 0; i < pixels; i++, a += a_step, b += b_step)
    for (int k = 0; k < 3; k++) sum += std::abs(int(a[a_rgba ? k : 2 - k]) - int(b[2 - k]));
  return sum / (3.0 * pixels);
}

class JpegBesidePlatformTest : public WinLibraryTest {
 protected:
  std::string Write(const char* name, const std::vector<uint8_t>& bytes) {
    std::string path = root + "\\" + name;
    WriteFile(path, bytes);
    return path;
  }
};

TEST_F(JpegBesidePlatformTest, TheStoreGetsTheLoadersSizeAndPixelsWithinTheIdctsRounding) {
  // The forms the platform's loader reads too (it takes no CMYK and no arithmetic coding).
  const JpegFixture photo = {"photo 4:2:0", 320, 240, FixtureYcc, 2, 2, false, 0, false, true};
  const JpegFixture progressive = {"progressive 4:2:2", 320, 240, FixtureYcc, 2, 1, true, 0, false, true};
  const JpegFixture grey = {"greyscale", 320, 240, FixtureGrey, 1, 1, false, 0, false, true};
  struct Case {
    JpegFixture fixture;
    int orientation;
  } cases[] = {{photo, 1}, {photo, 6}, {photo, 3}, {photo, 8}, {progressive, 1}, {grey, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fixture.name << ", orientation " << c.orientation);
    const std::string path = Write("photo.jpg", MakeJpeg(c.fixture, ExifOrientationPayload(c.orientation), 90));
    ASSERT_EQ(SetCurrentFolder(root.c_str()), 1);
    ASSERT_EQ(App.Loader.LoadPicture("photo.jpg", &App.PictureInfo), 1);
    PlatformPicture platform;
    ASSERT_TRUE(DecodeWithPlatform(path, &platform));
    ASSERT_EQ(App.PictureInfo.width, platform.width);
    ASSERT_EQ(App.PictureInfo.height, platform.height);
    const double mean = MeanDifference(App.Loader.pixels, platform.bgrx.data(),
                                       static_cast<size_t>(platform.width) * platform.height, 4, 4, true);
    EXPECT_LT(mean, 2.0);
  }
}

// The cell of a picture through the platform's loader at full size: the grid's path before libjpeg-turbo.
CellPixels PlatformCell(const std::string& path, int32_t cell_size) {
  CellPixels cell;
  PlatformPicture platform;
  if (DecodeWithPlatform(path, &platform)) SampleCell(platform.bgrx.data(), platform.width, platform.height, cell_size, &cell);
  return cell;
}

TEST_F(JpegBesidePlatformTest, ReducedCellsAreWithinASmallMeanDifferenceOfTheLoadersCells) {
  struct Case {
    int32_t width, height, orientation, cell;
  } cases[] = {{1600, 1200, 1, 140}, {1600, 1200, 6, 140}, {4000, 3000, 1, 140},
               {4000, 3000, 8, 60},  {4000, 3000, 3, 400}, {1200, 1600, 1, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", orientation " << c.orientation << ", cell "
                                    << c.cell);
    const JpegFixture f = {"photo", c.width, c.height, FixtureYcc, 2, 2, false, 0, false, true};
    const std::string path = Write("cell.jpg", MakeJpeg(f, ExifOrientationPayload(c.orientation), 90));
    CellPixels reduced;
    DecodeCell(path.c_str(), c.cell, &reduced);
    const CellPixels platform = PlatformCell(path, c.cell);
    ASSERT_EQ(reduced.loaded, 1);
    ASSERT_EQ(platform.loaded, 1);
    EXPECT_NEAR(reduced.columns, platform.columns, 1);
    EXPECT_NEAR(reduced.rows, platform.rows, 1);
    // Row by row over the samples both have; the walks may place a sample one source pixel apart.
    const int columns = std::min(reduced.columns, platform.columns), rows = std::min(reduced.rows, platform.rows);
    double sum = 0;
    for (int row = 0; row < rows; row++)
      for (int column = 0; column < columns; column++)
        for (int k = 0; k < 3; k++)
          sum += std::abs(int(reduced.rgb[(static_cast<size_t>(row) * reduced.columns + column) * 3 + k]) -
                          int(platform.rgb[(static_cast<size_t>(row) * platform.columns + column) * 3 + k]));
    EXPECT_LT(sum / (3.0 * rows * columns), 4.0);
  }
}

}  // namespace
