// The WebP, AVIF and HEIC fixture table through the libraries the programs link: libwebp and libheif (with
// libde265 and dav1d) built with mingw-w64 decode every form at full size and at every cell size, and cut,
// corrupt and over-large files are refused.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/pictures/codec_fixture_checks.h"
#include "tests/support/win32/win_library_fixture.h"

namespace {

class CodecFixturesWin32 : public WinLibraryTest {
 protected:
  std::string Add(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = root + "\\" + name;
    WriteFile(path, bytes);
    return path;
  }
};

TEST_F(CodecFixturesWin32, EveryFormDecodesAtFullSizeAndAtEveryCellSize) {
  int webps = 0, heifs = 0;
  for (const CodecFixture& f : CodecFixtures) {
    const std::string path = Add(f.name, FixtureBytes(f));
    ExpectFixtureDecodes(f, path.c_str());
    ExpectFixtureCells(f, path.c_str());
    (f.type == PictureTypeWebp ? webps : heifs)++;
  }
  EXPECT_GE(webps, 5);
  EXPECT_GE(heifs, 20);
}

TEST_F(CodecFixturesWin32, BrokenAndOverLargeFilesAreRefused) {
  for (const CodecFixture& f : CodecFixtures) {
    SCOPED_TRACE(f.name);
    int copy = 0;
    for (const std::vector<uint8_t>& broken : BrokenCopies(f))
      ExpectBrokenCopyHandled(Add(std::to_string(copy++) + "_" + f.name, broken).c_str());
    const std::string half = Add(std::string("half_") + f.name, BrokenCopies(f)[0]);
    DecodedBuffer decoded = {};
    EXPECT_EQ(DecodePictureFile(half.c_str(), ProbePictureFile(half.c_str()), 0, &decoded), 0);
    ReleaseDecodedBuffer(&decoded);
  }
  const std::string huge = Add("huge.webp", WebpBeyondTheStoreBytes());
  PictureProbe probe = ProbePictureFile(huge.c_str());
  EXPECT_EQ(ClaimsMoreThanStore(probe), 1);
  probe.claim.known = false;
  const CodecRequest request = {huge.c_str(), &probe, 0};
  DecodedBuffer decoded = {};
  EXPECT_EQ(DecodeWithWebp(request, &decoded), CodecRefused);
  EXPECT_EQ(decoded.pixels, nullptr);
  ReleaseDecodedBuffer(&decoded);
}

TEST_F(CodecFixturesWin32, TheStoreShowsAWebpWithItsTransparencyBlackAndKeyedOut) {
  for (const CodecFixture& f : CodecFixtures) {
    if (std::string(f.name) != "alpha.webp") continue;
    Add("alpha.webp", FixtureBytes(f));
    ASSERT_EQ(SetCurrentFolder(root.c_str()), 1);
    ASSERT_EQ(App.Loader.LoadPicture("alpha.webp", &App.PictureInfo), 1);
    EXPECT_EQ(App.PictureInfo.type, PictureTypeWebp);
    EXPECT_EQ(App.PictureInfo.width, FixtureWidth);
    // The bottom-left pixel is transparent: black with A 0; the bottom-right one opaque yellow.
    const uint8_t* left = App.Loader.pixels;
    const uint8_t* right = App.Loader.pixels + (FixtureWidth - 1) * 4;
    EXPECT_EQ(left[0] | left[1] | left[2] | left[3], 0);
    EXPECT_EQ(right[0], 230);
    EXPECT_EQ(right[3], 255);
  }
}

}  // namespace
