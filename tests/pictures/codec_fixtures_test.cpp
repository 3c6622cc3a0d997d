// WebP, AVIF and HEIC through the probe, the kind table and Debian's libwebp and libheif: every form of the
// fixture table at full size and at every cell size, cut and corrupt copies, claims beyond the store (the
// picture's, and a grid's tiles'), and bytes of one kind under another kind's name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/library/fake/fake_files.h"
#include "shell/pictures/fake/fake_decoder.h"
#include "tests/pictures/codec_fixture_checks.h"
#include "tests/support/library_fixture.h"

namespace {

class CodecFixturesTest : public LibraryTest {
 protected:
  std::string Add(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = "D:\\pics\\" + name;
    FakeAddFile(path.c_str(), bytes);
    return path;
  }
};

TEST_F(CodecFixturesTest, EveryFormDecodesUprightWithItsTransparencyOnBlack) {
  for (const CodecFixture& f : CodecFixtures) ExpectFixtureDecodes(f, Add(f.name, FixtureBytes(f)).c_str());
}

TEST_F(CodecFixturesTest, EveryCellSizeDecodesAndAStillWebpIsReducedToWhatTheCellSamples) {
  for (const CodecFixture& f : CodecFixtures) ExpectFixtureCells(f, Add(f.name, FixtureBytes(f)).c_str());
}

TEST_F(CodecFixturesTest, CutAndCorruptCopiesAreRefusedOrDecodedAtTheirSize) {
  for (const CodecFixture& f : CodecFixtures) {
    SCOPED_TRACE(f.name);
    int copy = 0;
    for (const std::vector<uint8_t>& broken : BrokenCopies(f)) {
      const std::string path = Add(std::to_string(copy++) + "_" + f.name, broken);
      ExpectBrokenCopyHandled(path.c_str());
    }
    // A copy cut in half is never a whole picture.
    const std::string half = Add(std::string("half_") + f.name, BrokenCopies(f)[0]);
    DecodedBuffer decoded = {};
    EXPECT_EQ(DecodePictureFile(half.c_str(), ProbePictureFile(half.c_str()), 0, &decoded), 0);
    ReleaseDecodedBuffer(&decoded);
  }
}

TEST_F(CodecFixturesTest, AClaimBeyondTheStoreIsRefusedBeforeTheLibraryAllocates) {
  const std::string webp = Add("huge.webp", WebpBeyondTheStoreBytes());
  const CodecFixture* avif_fixture = nullptr;
  for (const CodecFixture& f : CodecFixtures)
    if (std::string(f.name) == "d8_444.avif") avif_fixture = &f;
  ASSERT_NE(avif_fixture, nullptr);
  const std::string avif = Add("huge.avif", AvifClaimingTooMuch(*avif_fixture));
  for (const std::string& path : {webp, avif}) {
    SCOPED_TRACE(path);
    const PictureProbe probe = ProbePictureFile(path.c_str());
    EXPECT_EQ(ClaimsMoreThanStore(probe), 1);
    EXPECT_EQ(EstimateDecodeBytes(path.c_str(), probe, 140), -1);
    CellPixels cell;
    DecodeCell(path.c_str(), probe, 140, &cell);
    EXPECT_EQ(cell.loaded, 0);
    // The codec itself, asked without the probe's claim, measures and refuses as well.
    PictureProbe unclaimed = probe;
    unclaimed.claim.known = false;
    const CodecRequest request = {path.c_str(), &unclaimed, 0};
    DecodedBuffer decoded = {};
    // Refused, not passed over: only the program's own check refuses; a library that failed passes.
    EXPECT_EQ(path == webp ? DecodeWithWebp(request, &decoded) : DecodeWithHeif(request, &decoded), CodecRefused);
    EXPECT_EQ(decoded.pixels, nullptr);
    ReleaseDecodedBuffer(&decoded);
  }
}

TEST_F(CodecFixturesTest, AGridWhoseTilesHoldMoreThanTheStoreIsRefusedBeforeATileIsDecoded) {
  const CodecFixture* grid = nullptr;
  for (const CodecFixture& f : CodecFixtures)
    if (std::string(f.name) == "grid.heic") grid = &f;
  ASSERT_NE(grid, nullptr);
  // The grid's own extent (the first ispe) stays 64 x 48; its four tiles (the second) claim 8000 x 8000 each.
  const std::string path = Add("huge_tiles.heic", WithExtent(*grid, 1, 8000));
  const PictureProbe probe = ProbePictureFile(path.c_str());
  EXPECT_EQ(ClaimsMoreThanStore(probe), 0) << "the picture itself is small";
  const CodecRequest request = {path.c_str(), &probe, 0};
  DecodedBuffer decoded = {};
  EXPECT_EQ(DecodeWithHeif(request, &decoded), CodecRefused);
  EXPECT_EQ(decoded.pixels, nullptr);
  ReleaseDecodedBuffer(&decoded);
  // Tiles of a real size that together fit are decoded (the unchanged fixture, through the same call).
  const std::string fine = Add("fine_tiles.heic", FixtureBytes(*grid));
  const PictureProbe fine_probe = ProbePictureFile(fine.c_str());
  const CodecRequest fine_request = {fine.c_str(), &fine_probe, 0};
  EXPECT_EQ(DecodeWithHeif(fine_request, &decoded), CodecDecoded);
  ReleaseDecodedBuffer(&decoded);
}

TEST_F(CodecFixturesTest, AHeifThumbnailItemIsInTheProbeAndACellFromItIsEstimatedAtItsSize) {
  for (const CodecFixture& f : CodecFixtures) {
    if (f.type != PictureTypeHeif && f.type != PictureTypeAvif) continue;
    SCOPED_TRACE(f.name);
    const std::string path = Add(f.name, FixtureBytes(f));
    const PictureProbe probe = ProbePictureFile(path.c_str());
    EXPECT_EQ(probe.claim.thumbnailLonger, f.thumbnailLonger);
    // A cell the thumbnail serves costs what the thumbnail costs; a larger one and the store the picture's.
    const int64_t small = EstimateDecodeBytes(path.c_str(), probe, 60);
    const int64_t large = EstimateDecodeBytes(path.c_str(), probe, 400);
    if (f.thumbnailLonger > 0)
      EXPECT_LT(small, large);
    else
      EXPECT_EQ(small, large);
  }
}

TEST_F(CodecFixturesTest, BytesOfAnotherKindThanTheNameReachNoDecoder) {
  const std::vector<uint8_t> webp = FixtureBytes(CodecFixtures[0]);
  const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                    0, 0, 0, 4, 0, 0, 0, 4, 8, 6, 0, 0, 0};
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {{"png_named.jpg", png}, {"webp_named.avif", webp}, {"webp_named.png", webp},
               {"bmp_named.webp", MakeBmp(2, 2, std::vector<Rgb>(4, Rgb{9, 9, 9}))}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Add(c.name, c.bytes);
    FakeFiles.codecsAsked.clear();
    const int reads = FakeFiles.headerReads;
    DecodedBuffer decoded = {};
    EXPECT_EQ(DecodePictureFile(path.c_str(), ProbePictureFile(path.c_str()), 0, &decoded), 0);
    ReleaseDecodedBuffer(&decoded);
    EXPECT_TRUE(FakeFiles.codecsAsked.empty());
    EXPECT_EQ(FakeFiles.headerReads - reads, 1) << "only the probe's look at the head";
  }
}

TEST_F(CodecFixturesTest, ACellReadsItsFileTwiceAndStatsItTwice) {
  // The probe's window of the head, then the whole file for the codec; the file's size for the estimate and
  // for the read. Nothing else opens it.
  for (const CodecFixture& f : {CodecFixtures[0]}) {
    const std::string path = Add(f.name, FixtureBytes(f));
    FakeFiles.headerReads = 0;
    FakeFiles.filesRead.clear();
    const PictureProbe probe = ProbePictureFile(path.c_str());
    EXPECT_GT(EstimateDecodeBytes(path.c_str(), probe, 140), 0);
    CellPixels cell;
    DecodeCell(path.c_str(), probe, 140, &cell);
    EXPECT_EQ(cell.loaded, 1);
    EXPECT_EQ(FakeFiles.headerReads, 2);
    EXPECT_TRUE(FakeFiles.filesRead.empty());
  }
}

}  // namespace
