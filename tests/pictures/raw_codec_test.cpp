// Camera RAW through the probe, the kind table and Debian's LibRaw: DNG files with and without a JPEG preview,
// turned and mirrored, at full size and at cell sizes; the store's picture known by the sensor's size; a
// preview's own colour profile; lying, cut and corrupt files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/library/fake/fake_files.h"
#include "tests/pictures/raw_codec_checks.h"
#include "tests/support/library_fixture.h"

namespace {

class RawCodecTest : public LibraryTest {
 protected:
  std::string Add(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = "D:\\pics\\" + name;
    FakeAddFile(path.c_str(), bytes);
    return path;
  }
};

TEST_F(RawCodecTest, EveryFixtureDecodesUprightFromItsPreviewOrAtHalfSizeKnownByItsSensor) {
  for (const RawFixture& f : RawFixtures) ExpectRawFixtureDecodes(f, Add(f.name, RawBytes(f)).c_str());
}

TEST_F(RawCodecTest, ACellIsReducedInTheIdctFromThePreview) {
  for (const RawFixture& f : RawFixtures) ExpectRawFixtureCells(f, Add(f.name, RawBytes(f)).c_str());
}

TEST_F(RawCodecTest, TheStoreDescribesThePreviewsPixelsAndTheSensorsSizeForTheStatusBar) {
  const std::string path = Add("turned.dng", RawBytes(RawFixtures[1]));
  ASSERT_EQ(RawFixtures[1].orientation, 6);
  PictureInfo info = {};
  ASSERT_EQ(App.Loader.DecodePicture(path.c_str(), &info), 1);
  EXPECT_EQ(info.width, RawPreviewHeight);
  EXPECT_EQ(info.height, RawPreviewWidth);
  EXPECT_EQ(info.shownWidth, RawSensorHeight);
  EXPECT_EQ(info.shownHeight, RawSensorWidth);
  // A picture of another kind is known by its own size again.
  const std::string bmp = Add("plain.bmp", MakeBmp(3, 2, std::vector<Rgb>(6, Rgb{1, 2, 3})));
  ASSERT_EQ(App.Loader.DecodePicture(bmp.c_str(), &info), 1);
  EXPECT_EQ(info.shownWidth, 3);
  EXPECT_EQ(info.shownHeight, 2);
}

TEST_F(RawCodecTest, CutAndCorruptFilesAreRefusedOrDecodedAtTheirSize) {
  for (const RawFixture& f : RawFixtures)
    ExpectBrokenRawCopiesHandled(f, [&](const std::string& name, const std::vector<uint8_t>& bytes) {
      return Add(std::string(f.name) + "_" + name, bytes);
    });
}

TEST_F(RawCodecTest, APreviewsOwnProfileTurnsItsColoursAndAnUntaggedOneStaysAsItWas) {
  ExpectRawPreviewsProfileApplied([&](const std::string& name, const std::vector<uint8_t>& bytes) {
    return Add(name, bytes);
  });
}

TEST_F(RawCodecTest, ASensorClaimingMoreThanItsFileHoldsIsRefusedCleanly) {
  const std::string path =
      Add("huge.dng", std::vector<uint8_t>(RawHugeSensorBytes, RawHugeSensorBytes + sizeof RawHugeSensorBytes));
  const PictureProbe probe = ProbePictureFile(path.c_str());
  EXPECT_EQ(probe.type, PictureTypeDng);
  DecodedBuffer decoded = {};
  EXPECT_EQ(DecodePictureFile(path.c_str(), probe, 0, &decoded), 0);
  EXPECT_EQ(decoded.pixels, nullptr);
  ReleaseDecodedBuffer(&decoded);
  CellPixels cell;
  DecodeCell(path.c_str(), probe, 140, &cell);
  EXPECT_EQ(cell.loaded, 0);
}

}  // namespace
