// The camera RAW fixtures through the static LibRaw the programs link (built with mingw-w64 from Debian's
// source): DNG files with and without a preview decode upright at full size and at cell sizes, known by their
// sensor's size, a preview tagged Display P3 shows what Little CMS computes, and cut, corrupt and lying files are
// refused cleanly.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/pictures/raw_codec_checks.h"
#include "tests/support/win32/win_library_fixture.h"

namespace {

class RawCodecWin32 : public WinLibraryTest {
 protected:
  std::string Add(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = root + "\\" + name;
    WriteFile(path, bytes);
    return path;
  }
};

TEST_F(RawCodecWin32, EveryFixtureDecodesUprightAtFullSizeAndAtCellSizes) {
  for (const RawFixture& f : RawFixtures) {
    const std::string path = Add(f.name, RawBytes(f));
    ExpectRawFixtureDecodes(f, path.c_str());
    ExpectRawFixtureCells(f, path.c_str());
  }
}

TEST_F(RawCodecWin32, APreviewsOwnProfileTurnsItsColours) {
  ExpectRawPreviewsProfileApplied([&](const std::string& name, const std::vector<uint8_t>& bytes) {
    return Add(name, bytes);
  });
}

TEST_F(RawCodecWin32, CutCorruptAndLyingFilesAreRefusedOrDecodedAtTheirSize) {
  for (const RawFixture& f : RawFixtures)
    ExpectBrokenRawCopiesHandled(f, [&](const std::string& name, const std::vector<uint8_t>& bytes) {
      return Add(std::string(f.name) + "_" + name, bytes);
    });
  const std::string huge =
      Add("huge.dng", std::vector<uint8_t>(RawHugeSensorBytes, RawHugeSensorBytes + sizeof RawHugeSensorBytes));
  DecodedBuffer decoded = {};
  EXPECT_EQ(DecodePictureFile(huge.c_str(), ProbePictureFile(huge.c_str()), 0, &decoded), 0);
  ReleaseDecodedBuffer(&decoded);
}

}  // namespace
