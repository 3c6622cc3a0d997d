// The size a picture file claims in its header, read before the platform's loader sees the file, and the
// refusal of a claim larger than the picture store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "shell/pictures/picture_header.h"
#include "shell/pictures/picture_kinds.h"
#include "tests/support/picture_bytes.h"

namespace {

// Feeds hand-built header bytes to ReadClaimedSize and ClaimsMoreThanStore and compares the
// answers with tables of expected sizes and refusals. The builder functions put together just
// enough of a format for its size fields to be found, and mostly leave the raster out. MemoryFile
// then serves those bytes through ByteSource, so the reader under test sees short reads, ends of
// file and failures as a real file would give them. Its read counter lets a test bound the work
// done, and each case gets a fresh instance, so no position or count carries over.
class MemoryFile : public ByteSource {
 public:
  explicit MemoryFile(std::vector<uint8_t> bytes, bool unreadable = false)
      : bytes_(std::move(bytes)), unreadable_(unreadable) {}
  // Returns -1 for a failed read, 0 at or past the end, and otherwise the number of bytes copied,
  // which may be less than count. The counter goes up first, so failed and empty reads count too.
  // Offset and count must not be negative, as both are cast to size_t below.
  int ReadAt(int64_t offset, uint8_t* out, int count) override {
    reads++;
    if (unreadable_) return -1;
    if (offset >= static_cast<int64_t>(bytes_.size())) return 0;
    // The end check above keeps this subtraction from wrapping. With 10 bytes, offset 8 and count
    // 16, it gives min(2, 16), so 2 bytes are copied.
    size_t copied = std::min(bytes_.size() - static_cast<size_t>(offset), static_cast<size_t>(count));
    std::memcpy(out, bytes_.data() + offset, copied);
    return static_cast<int>(copied);
  }
  int reads = 0;

 private:
  std::vector<uint8_t> bytes_;
  bool unreadable_;
};

// Takes ints and narrows each to a byte, so callers can mix characters, literals and shifted
// values without a cast for each.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) { return {values.begin(), values.end()}; }

void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& more) { out.insert(out.end(), more.begin(), more.end()); }

// A marker segment: FF, the marker, the big-endian length (which counts itself) and the payload.
std::vector<uint8_t> Segment(uint8_t marker, const std::vector<uint8_t>& payload) {
  // The length field has 16 bits, so a payload may hold at most 65,533 bytes. The 60,000-byte one
  // below gives 60,002, written as EA 62.
  size_t length = payload.size() + 2;
  std::vector<uint8_t> out = {0xFF, marker, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
  Append(out, payload);
  return out;
}

// A start-of-frame payload: precision 8, the height, the width, one component.
std::vector<uint8_t> Frame(int width, int height) {
  // The height comes before the width, the reverse of the parameters. For 1600 x 1200 the size
  // bytes are 04 B0 06 40. Each side must fit in 16 bits.
  return Bytes({8, height >> 8, height & 0xFF, width >> 8, width & 0xFF, 1, 1, 0x11, 0});
}

// Adds just the start-of-image marker. Parts are appended as they stand, so a case can pass raw
// bytes to break the segment structure where Segment would keep it valid.
std::vector<uint8_t> Jpeg(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out = {0xFF, 0xD8};
  for (const auto& part : parts) Append(out, part);
  return out;
}

// A 14-byte file header and a 12-byte core header make the 26 written both as file size and as
// pixel offset. The core header stores its sides as unsigned 16-bit values, so 65535 is the
// largest and no negative height exists.
std::vector<uint8_t> CoreBmp(int width, int height) {
  std::vector<uint8_t> out = {'B', 'M'};
  PutLe(out, 26, 4);
  PutLe(out, 0, 4);
  PutLe(out, 26, 4);
  PutLe(out, 12, 4);
  PutLe(out, static_cast<uint32_t>(width), 2);
  PutLe(out, static_cast<uint32_t>(height), 2);
  PutLe(out, 1, 2);
  PutLe(out, 24, 2);
  return out;
}

// Reads exactly six characters of the signature. The three zero bytes after the size declare no
// colour table, and the trailer 3B follows at once, so there is no image and the screen size is
// all the file claims.
std::vector<uint8_t> Gif(const char* signature, int width, int height) {
  std::vector<uint8_t> out(signature, signature + 6);
  PutLe(out, static_cast<uint32_t>(width), 2);
  PutLe(out, static_cast<uint32_t>(height), 2);
  Append(out, Bytes({0, 0, 0, 0x3B}));
  return out;
}

// A file that cannot be opened gives an empty vector, not an error. The loop over the cases turns
// that into a failed assertion.
std::vector<uint8_t> HostFile(const char* relative) {
  std::string path = std::string(VARNHOLT_SOURCE_DIR) + "/" + relative;
  std::vector<uint8_t> out;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    // Must be an int: in a plain char, a data byte of FF could not be told from EOF.
    int c;
    while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
  }
  return out;
}

TEST(ReadClaimedSize, ReadsTheSizeFieldsOfEachFormatAndNothingElse) {
  std::vector<uint8_t> cut_bmp = MakeBmp(300, 200, {});
  // The height fills bytes 22 to 25, so 24 bytes keep the width whole and cut the height in half.
  cut_bmp.resize(24);
  std::vector<uint8_t> odd_bmp = MakeBmp(3, 2, {});
  odd_bmp[14] = 8;  // an info header too small to hold a size
  std::vector<uint8_t> long_exif(60000, 0x45);
  const std::vector<Rgb> four = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
  std::vector<uint8_t> big_frame_gif = MakeGif(10, 10, four, {GifFrame{65535, 65535, {}}});
  // The screen header takes 13 bytes and four palette colours take 12, so the image descriptor
  // starts at 25 and its left edge at 26. The image then reaches 3 + 65535 = 65538 columns, wider
  // than its own width field can say.
  big_frame_gif[13 + 12 + 1] = 3;  // the image's left edge at 3
  std::vector<uint8_t> commented_gif = MakeGif(40, 30, four, {GifFrame{40, 30, {0, 1}, 2}});
  // Two data blocks of 3 and 2 bytes and a closing zero: getting past this extension means
  // following the block lengths to the zero, not skipping one block.
  const uint8_t comment[] = {0x21, 0xFE, 3, 'a', 'b', 'c', 2, 'd', 'e', 0};
  commented_gif.insert(commented_gif.begin() + 13 + 12, comment, comment + sizeof comment);
  // Keeps 21 FE 03 'a' 'b', a block that promises three bytes and has two. The screen size read
  // earlier still stands as the claim.
  std::vector<uint8_t> cut_gif(commented_gif.begin(), commented_gif.begin() + 13 + 12 + 5);
  std::vector<uint8_t> png_without_header = MakePng(640, 480, {});
  // The chunk type follows the 8-byte signature and the 4-byte length. One changed letter makes it
  // iHDR, with the size fields still intact behind it.
  png_without_header[12] = 'i';
  std::vector<uint8_t> cut_png = MakePng(640, 480, {});
  // Ends right after the width at bytes 16 to 19, so the height is missing.
  cut_png.resize(20);
  // An entry is tag, type, count, value. Tags 256 and 257 are width and height, type 3 is SHORT
  // and type 4 is LONG.
  std::vector<uint8_t> tiff_far = MakeTiffDirectory(true, {{256, 3, 1, 640}, {257, 3, 1, 480}});
  tiff_far[6] = 0x40;  // IFD0 at 4 MiB, far past the end
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool known;
    // 64 bits, because an unsigned 32-bit side of 4294967295 and the negated lowest height of
    // 2147483648 do not fit in an int32_t.
    int64_t width, height;
  } cases[] = {
      {"BMP, bottom-up", MakeBmp(300, 200, {}), true, 300, 200},
      {"BMP, top-down (negative height)", MakeBmp(300, 200, {}, 24, true), true, 300, 200},
      {"BMP, negative width as stored", MakeBmp(-3, 2, {}), true, -3, 2},
      {"BMP, most negative height", MakeBmp(1, INT32_MIN, {}), true, 1, 2147483648LL},
      {"BMP, 12-byte core header", CoreBmp(65535, 65535), true, 65535, 65535},
      {"BMP, unknown info header", odd_bmp, false, 0, 0},
      {"BMP, cut inside the info header", cut_bmp, false, 0, 0},
      {"GIF87a", Gif("GIF87a", 640, 480), true, 640, 480},
      {"GIF89a", Gif("GIF89a", 65535, 2), true, 65535, 2},
      {"GIF signature of another version", Gif("GIF90a", 640, 480), false, 0, 0},
      {"GIF whose first image reaches past its screen", big_frame_gif, true, 65535 + 3, 65535},
      {"GIF whose first image, after a comment, lies inside its screen", commented_gif, true, 40, 30},
      {"GIF cut inside an extension", cut_gif, true, 40, 30},
      {"JPEG from a camera", HostFile("tests/fixtures/library/baseline_16x8.jpg"), true, 16, 8},
      {"progressive JPEG", HostFile("tests/fixtures/library/progressive_16x8.jpg"), true, 16, 8},
      {"JPEG, tables and fill bytes before the frame",
       Jpeg({Segment(0xE0, Bytes({'J', 'F', 'I', 'F', 0})), Segment(0xC4, Bytes({0, 1, 2, 3})),
             Segment(0xDB, std::vector<uint8_t>(65, 1)), Bytes({0xFF, 0xFF, 0xFF}), Segment(0xC2, Frame(1600, 1200))}),
       true, 1600, 1200},
      {"JPEG, a 60,000-byte segment before the frame", Jpeg({Segment(0xE1, long_exif), Segment(0xC0, Frame(65000, 65000))}),
       true, 65000, 65000},
      {"JPEG, restart and SOI markers carry no length", Jpeg({Bytes({0xFF, 0xD0, 0xFF, 0xD8}), Segment(0xC1, Frame(5, 7))}),
       true, 5, 7},
      {"JPEG, the height left to a later DNL segment", Jpeg({Segment(0xC0, Frame(640, 0))}), false, 0, 0},
      {"JPEG, the scan before any frame", Jpeg({Segment(0xDA, Bytes({1, 1, 0, 0, 63, 0})), Segment(0xC0, Frame(9, 9))}),
       false, 0, 0},
      {"JPEG, a length below 2", Jpeg({Bytes({0xFF, 0xE0, 0, 1}), Segment(0xC0, Frame(9, 9))}), false, 0, 0},
      {"JPEG, a segment that runs past the end", Jpeg({Bytes({0xFF, 0xE0, 0xFF, 0xF0, 1, 2})}), false, 0, 0},
      {"JPEG, cut inside the frame header", Jpeg({Bytes({0xFF, 0xC0, 0, 17, 8, 0x10})}), false, 0, 0},
      {"JPEG, garbage where a marker belongs", Jpeg({Bytes({0x12, 0x34}), Segment(0xC0, Frame(9, 9))}), false, 0, 0},
      {"PNG", MakePng(640, 480, {}), true, 640, 480},
      {"PNG claiming 70000 x 70000", MakePng(70000, 70000, {}), true, 70000, 70000},
      {"PNG claiming 2^32 - 1 columns", MakePng(0xFFFFFFFFu, 1, {}), true, 4294967295LL, 1},
      {"PNG whose first chunk is not IHDR", png_without_header, false, 0, 0},
      {"PNG cut inside IHDR", cut_png, false, 0, 0},
      {"TIFF, little-endian SHORT sizes", MakeTiffDirectory(true, {{256, 3, 1, 640}, {257, 3, 1, 480}}), true, 640, 480},
      {"TIFF, big-endian LONG sizes", MakeTiffDirectory(false, {{257, 4, 1, 70000}, {256, 4, 1, 70000}}), true, 70000,
       70000},
      {"TIFF without a height", MakeTiffDirectory(true, {{256, 3, 1, 640}}), false, 0, 0},
      {"TIFF width as two values", MakeTiffDirectory(true, {{256, 3, 2, 640}, {257, 3, 1, 480}}), false, 0, 0},
      {"TIFF directory past the end", tiff_far, false, 0, 0},
      {"text", Bytes({'t', 'e', 'x', 't', ' ', 'f', 'i', 'l', 'e'}), false, 0, 0},
      {"one byte", Bytes({'B'}), false, 0, 0},
      {"empty", {}, false, 0, 0},
  };
  for (Case& c : cases) {
    // An empty input with an expected size can only mean that a fixture was not read. The case
    // that is meant to be empty expects no claim and passes.
    ASSERT_FALSE(c.bytes.empty() && c.known) << c.what << ": fixture missing";
    MemoryFile file(c.bytes);
    ClaimedSize claim = ReadClaimedSize(file);
    EXPECT_EQ(claim.known, c.known) << c.what;
    // Without a claim the sides are not compared, so the zeros in those rows are fillers and
    // promise nothing about what the reader leaves there.
    if (!c.known) continue;
    EXPECT_EQ(claim.width, c.width) << c.what;
    EXPECT_EQ(claim.height, c.height) << c.what;
  }
}

TEST(ReadClaimedSize, AnUnreadableFileAndAnEndlessMarkerWalkEndWithoutAClaim) {
  // The bytes are a well-formed BMP, so the missing claim comes from the failing reads alone.
  MemoryFile unreadable(MakeBmp(300, 200, {}), true);
  EXPECT_FALSE(ReadClaimedSize(unreadable).known);
  // Two megabytes of fill bytes: the walk gives up after a bounded number of steps.
  std::vector<uint8_t> fill(2 << 20, 0xFF);
  // Completes the start-of-image marker, so the data counts as a JPEG and everything after it is
  // fill.
  fill[1] = 0xD8;
  MemoryFile endless(fill);
  EXPECT_FALSE(ReadClaimedSize(endless).known);
  // Reads go through a window: far fewer reads than bytes looked at.
  EXPECT_LT(endless.reads, 100);
}

TEST(ProbePicture, KnowsJpegXlByItsCodestreamAndByItsContainerAndLeavesItsSizeToTheDecoder) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int32_t type;
  } cases[] = {
      {"codestream", Bytes({0xFF, 0x0A, 0xFA, 0x3F, 0x00}), PictureTypeJpegXl},
      {"container", Bytes({0, 0, 0, 12, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A, 0, 0, 0, 20}), PictureTypeJpegXl},
      {"container cut", Bytes({0, 0, 0, 12, 'J', 'X', 'L', ' ', 0x0D, 0x0A}), PictureTypeNone},
      {"other marker", Bytes({0xFF, 0x0B, 0, 0}), PictureTypeNone},
  };
  for (const Case& c : cases) {
    MemoryFile file(c.bytes);
    const PictureProbe probe = ProbePicture(file);
    EXPECT_EQ(probe.type, c.type) << c.what;
    EXPECT_FALSE(probe.claim.known) << c.what;
  }
}

TEST(ClaimsMoreThanStore, RefusesOnlyAKnownClaimAboveOneHundredMillionPixels) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int refused;
  } cases[] = {
      {"10000 x 10000, exactly the store", MakeBmp(10000, 10000, {}), 0},
      {"10001 x 10000", MakeBmp(10001, 10000, {}), 1},
      {"a JPEG claiming 65000 x 65000", Jpeg({Segment(0xC0, Frame(65000, 65000))}), 1},
      {"a GIF claiming 65535 x 65535", Gif("GIF89a", 65535, 65535), 1},
      {"a GIF of 100 x 100 whose first image is 65535 x 65535",
       MakeGif(100, 100, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, {GifFrame{65535, 65535, {}}}), 1},
      {"a core BMP claiming 65535 x 65535", CoreBmp(65535, 65535), 1},
      {"1 x 2^31 rows, top-down", MakeBmp(1, INT32_MIN, {}), 1},
      {"a PNG claiming 70000 x 70000", MakePng(70000, 70000, {}), 1},
      {"a PNG of 10000 x 10000", MakePng(10000, 10000, {}), 0},
      {"a TIFF claiming 70000 x 70000", MakeTiffDirectory(false, {{256, 4, 1, 70000}, {257, 4, 1, 70000}}), 1},
      // Sides whose product overflows 64 bits.
      {"a TIFF claiming 2^32 - 1 square", MakeTiffDirectory(true, {{256, 4, 1, 0xFFFFFFFFu}, {257, 4, 1, 0xFFFFFFFFu}}), 1},
      {"a PNG of one row of 2^32 - 1", MakePng(0xFFFFFFFFu, 1, {}), 1},
      // No real size at all: the platform's loader refuses these itself.
      {"negative width", MakeBmp(-30000, 30000, {}), 0},
      {"zero width", MakeBmp(0, 30000, {}), 0},
      {"unknown content", Bytes({'P', '6', '\n'}), 0},
  };
  for (Case& c : cases) {
    MemoryFile file(c.bytes);
    EXPECT_EQ(ClaimsMoreThanStore(ProbePicture(file)), c.refused) << c.what;
  }
}

}  // namespace
