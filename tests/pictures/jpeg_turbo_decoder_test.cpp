// The JPEG decoder over the forms of JPEG people have, made here with libjpeg's compressor: size, colours
// (within the IDCT's and the colour conversion's rounding), the reduced scales, the orientation path its
// pixels take afterwards, and the files it must refuse without harm.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "shell/pictures/exif_orientation.h"
#include "shell/pictures/picture_orientation.h"
#include "shell/pictures/jpeg_turbo_decoder.h"
#include "shell/pictures/picture_kinds.h"
#include "tests/support/picture_bytes.h"
#include "tests/pictures/jpeg_decode_checks.h"
#include "tests/pictures/jpeg_fixtures.h"

namespace {

TEST(JpegTurboDecoder, DecodesEveryFormOfTheTableAtFullSize) {
  for (const JpegFixture& f : FixtureTable) {
    SCOPED_TRACE(f.name);
    Decoded d = Decode(MakeJpeg(f));
    ASSERT_EQ(d.outcome, JpegDecoded);
    EXPECT_EQ(d.picture.storedWidth, f.width);
    EXPECT_EQ(d.picture.storedHeight, f.height);
    EXPECT_EQ(d.picture.width, f.width);
    EXPECT_EQ(d.picture.height, f.height);
    EXPECT_EQ(d.reserves, 1);
    EXPECT_EQ(d.picture.pixels, d.pixels.data());
    ExpectQuadrants(d, f, 8);
  }
}

TEST(JpegTurboDecoder, ReducesInsideTheIdctToAnEighthAQuarterAndAHalf) {
  const JpegFixture picked[] = {FixtureTable[0], FixtureTable[3], FixtureTable[5],  FixtureTable[6],
                               FixtureTable[9], FixtureTable[10], FixtureTable[12]};
  for (const JpegFixture& f : picked) {
    for (int32_t scale : {1, 2, 4}) {
      SCOPED_TRACE(testing::Message() << f.name << " at " << scale << "/8");
      Decoded d = Decode(MakeJpeg(f), scale);
      ASSERT_EQ(d.outcome, JpegDecoded);
      // Rounded up: 61 x 47 gives 8 x 6 at 1/8.
      EXPECT_EQ(d.picture.width, (f.width * scale + 7) / 8);
      EXPECT_EQ(d.picture.height, (f.height * scale + 7) / 8);
      EXPECT_EQ(d.picture.storedWidth, f.width);
      EXPECT_EQ(JpegScaledSide(f.width, scale), d.picture.width);
      ExpectQuadrants(d, f, 12);
    }
  }
}

TEST(JpegTurboDecoder, PicksTheSmallestScaleThatStillGivesTheSamplesACellTakes) {
  struct Case {
    int32_t width, height, needed, scale;
  } cases[] = {
      {4000, 3000, 70, 1},    // 500 across at 1/8
      {4000, 3000, 500, 1},   // exactly
      {4000, 3000, 501, 2},
      {1600, 1200, 200, 1},
      {1600, 1200, 201, 2},
      {1200, 1600, 700, 4},   // the longer side counts, whichever it is
      {1600, 1200, 801, 8},
      {100, 50, 200, 8},      // more than the picture has: full size
      {1001, 10, 126, 1},     // 1001/8 rounds up to 126
  };
  for (const Case& c : cases)
    EXPECT_EQ(JpegScaleForLongerSide(c.width, c.height, c.needed), c.scale)
        << c.width << " x " << c.height << " for " << c.needed;
}

class MemoryBytes : public ByteSource {
 public:
  explicit MemoryBytes(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  int ReadAt(int64_t offset, uint8_t* out, int count) override {
    if (offset < 0 || static_cast<size_t>(offset) >= bytes_.size()) return 0;
    size_t n = bytes_.size() - static_cast<size_t>(offset);
    if (n > static_cast<size_t>(count)) n = static_cast<size_t>(count);
    std::memcpy(out, bytes_.data() + offset, n);
    return static_cast<int>(n);
  }

 private:
  const std::vector<uint8_t>& bytes_;
};

TEST(JpegTurboDecoder, ItsPixelsTurnUprightAsEveryOrientationTagAsks) {
  const JpegFixture f = FixtureTable[0];
  for (int orientation = 1; orientation <= 8; orientation++) {
    SCOPED_TRACE(orientation);
    const std::vector<uint8_t> file = MakeJpeg(f, ExifOrientationPayload(orientation));
    Decoded d = Decode(file);
    ASSERT_EQ(d.outcome, JpegDecoded);
    MemoryBytes bytes(file);
    ASSERT_EQ(ProbePicture(bytes).orientation, orientation);
    std::vector<uint8_t> upright(d.pixels.size());
    const int32_t applied = CopyOriented(d.pixels.data(), f.width, f.height, orientation, upright.data());
    ASSERT_EQ(applied, orientation);
    int32_t uw, uh;
    UprightSize(applied, f.width, f.height, &uw, &uh);
    for (int q = 0; q < 4; q++) {
      int c, r, x, y;
      QuadrantCentre(q, f.width, f.height, &c, &r);
      Shown(orientation, f.width, f.height, c, r, &x, &y);
      ExpectNear(PixelAt(upright, uw, uh, x, y), Quadrants[q], 8, "quadrant after the turn");
    }
  }
}

// The file with the bytes at offset replaced.
std::vector<uint8_t> Patched(std::vector<uint8_t> file, long offset, std::vector<uint8_t> bytes) {
  for (size_t i = 0; i < bytes.size(); i++) file[static_cast<size_t>(offset) + i] = bytes[i];
  return file;
}

TEST(JpegTurboDecoder, RefusesWhatItCannotTakeWithoutAskingForRoom) {
  const std::vector<uint8_t> good = MakeJpeg(FixtureTable[0]);
  const long frame = FindMarker(good, 0xC0);  // baseline SOF: FF C0, length, precision, height, width
  const long huffman = FindMarker(good, 0xC4);
  const long scan = FindMarker(good, 0xDA);
  ASSERT_GT(frame, 0);
  ASSERT_GT(huffman, 0);
  ASSERT_GT(scan, 0);
  const std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  } cases[] = {
      {"text named .jpg", text},
      {"empty", {}},
      {"SOI alone", {0xFF, 0xD8}},
      {"cut before the frame header", std::vector<uint8_t>(good.begin(), good.begin() + frame)},
      {"cut before the first scan", std::vector<uint8_t>(good.begin(), good.begin() + scan)},
      {"12-bit samples", Patched(good, frame + 4, {12})},
      {"lossless", Patched(good, frame + 1, {0xC3})},
      {"a Huffman table of a class that does not exist", Patched(good, huffman + 4, {0x55})},
      {"no components", Patched(good, frame + 9, {0})},
  };
  for (const Case& c : cases) {
    Decoded d = Decode(c.file);
    EXPECT_EQ(d.outcome, JpegRefused) << c.what;
    EXPECT_EQ(d.reserves, 0) << c.what;
    EXPECT_EQ(d.picture.pixels, nullptr) << c.what;
  }
}

TEST(JpegTurboDecoder, AClaimAboveTheLimitIsRefusedOnItsHeader) {
  const JpegFixture f = FixtureTable[0];
  const std::vector<uint8_t> file = MakeJpeg(f);
  const int64_t pixels = static_cast<int64_t>(f.width) * f.height;
  // Exactly the limit decodes; one pixel less refuses, with the size measured and no room asked for.
  EXPECT_EQ(Decode(file, JpegFullScale, {pixels, Roomy.maxLibraryBytes, false}).outcome, JpegDecoded);
  Decoded over = Decode(file, JpegFullScale, {pixels - 1, Roomy.maxLibraryBytes, false});
  EXPECT_EQ(over.outcome, JpegTooLarge);
  EXPECT_EQ(over.reserves, 0);
  EXPECT_EQ(over.picture.measured, 1);
  EXPECT_EQ(over.picture.storedWidth, f.width);
  // A small file claiming 60000 x 60000 pixels.
  const long frame = FindMarker(file, 0xC0);
  Decoded huge = Decode(Patched(file, frame + 5, {0xEA, 0x60, 0xEA, 0x60}));
  EXPECT_EQ(huge.outcome, JpegTooLarge);
  EXPECT_EQ(huge.reserves, 0);
  EXPECT_EQ(huge.picture.storedHeight, 60000);
  // The owner may refuse the room too.
  Decoded no_room = Decode(file, JpegFullScale, Roomy, true);
  EXPECT_EQ(no_room.outcome, JpegTooLarge);
  EXPECT_EQ(no_room.reserves, 1);
}

TEST(JpegTurboDecoder, TheLibrarysOwnMemoryIsLimited) {
  // A progressive file keeps the coefficients of the whole picture: 512 x 512 in 4:4:4 needs 1.5 MB of them.
  const JpegFixture f = {"progressive", 512, 512, FixtureYcc, 1, 1, true, 0, false};
  const std::vector<uint8_t> file = MakeJpeg(f);
  EXPECT_EQ(Decode(file, JpegFullScale, {Roomy.maxPixels, 1 << 20, false}).outcome, JpegRefused);
  EXPECT_EQ(Decode(file, JpegFullScale, {Roomy.maxPixels, 4 << 20, false}).outcome, JpegDecoded);
}

TEST(JpegTurboDecoder, AFileOfEndlessScansIsRefused) {
  // The last scan of a progressive file repeated: each repeat is one more pass over the picture, which the
  // library only warns about.
  const std::vector<uint8_t> file = MakeJpeg(FixtureTable[3]);
  long last_scan = -1;
  for (size_t i = 2; i + 1 < file.size(); i++)
    if (file[i] == 0xFF && file[i + 1] == 0xDA) last_scan = static_cast<long>(i);
  ASSERT_GT(last_scan, 0);
  const std::vector<uint8_t> scan(file.begin() + last_scan, file.end() - 2);  // up to the EOI
  auto repeated = [&](int times) {
    std::vector<uint8_t> out(file.begin(), file.end() - 2);
    for (int i = 0; i < times; i++) out.insert(out.end(), scan.begin(), scan.end());
    out.push_back(0xFF);
    out.push_back(0xD9);
    return out;
  };
  EXPECT_EQ(Decode(repeated(20)).outcome, JpegDecoded);
  EXPECT_EQ(Decode(repeated(600)).outcome, JpegRefused);
}

TEST(JpegTurboDecoder, AFileCutShortShowsWhatDecodesAndGreyForTheRest) {
  const JpegFixture f = {"baseline", 256, 192, FixtureYcc, 2, 2, false, 0, false};
  const std::vector<uint8_t> whole = MakeJpeg(f);
  const long scan = FindMarker(whole, 0xDA);
  // Half of the coded data: the top quadrants arrive, the bottom ones do not.
  const std::vector<uint8_t> cut(whole.begin(), whole.begin() + scan + (whole.size() - scan) / 2);
  Decoded d = Decode(cut);
  ASSERT_EQ(d.outcome, JpegDecoded);
  EXPECT_EQ(d.picture.width, f.width);
  EXPECT_EQ(d.picture.height, f.height);
  int x, y;
  QuadrantCentre(0, f.width, f.height, &x, &y);
  ExpectNear(PixelAt(d.pixels, f.width, f.height, x, y), Quadrants[0], 8, "top left");
  ExpectNear(PixelAt(d.pixels, f.width, f.height, f.width - 1, f.height - 1), {128, 128, 128}, 2, "bottom right");
}

// The fuzz target starts from small files of the table (fuzz/corpus/fuzz_jpeg_decode/fixture-*), so that it
// mutates real structure from the first run on. VARNHOLT_UPDATE_SEEDS=1 writes them anew; either way each must
// be a JPEG the decoder takes, and small enough for the fuzzer's input limit.
TEST(JpegFuzzSeeds, AreFilesOfTheTableThatDecode) {
  const bool update = std::getenv("VARNHOLT_UPDATE_SEEDS") != nullptr;
  int index = 0;
  for (JpegFixture f : FixtureTable) {
    SCOPED_TRACE(f.name);
    f.width = 32 - (f.width % 2);
    f.height = 24 - (f.height % 2);
    char name[32];
    std::snprintf(name, sizeof name, "fixture-%02d", index++);
    const std::string path = std::string(VARNHOLT_SOURCE_DIR) + "/fuzz/corpus/fuzz_jpeg_decode/" + name;
    if (update) {
      const std::vector<uint8_t> made = MakeJpeg(f, {}, 75);
      FILE* out = std::fopen(path.c_str(), "wb");
      ASSERT_NE(out, nullptr) << path;
      std::fwrite(made.data(), 1, made.size(), out);
      std::fclose(out);
    }
    FILE* in = std::fopen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr) << path;
    std::vector<uint8_t> file(16384);
    file.resize(std::fread(file.data(), 1, file.size(), in));
    std::fclose(in);
    EXPECT_LE(file.size(), 8192u);
    Decoded d = Decode(file);
    EXPECT_EQ(d.outcome, JpegDecoded);
    EXPECT_EQ(d.picture.width, f.width);
  }
}

}  // namespace
