// The orientation tag of JPEG and TIFF files, read with bounded reads: what a camera writes, in both byte
// orders, and every way a block can be cut short or lie about its offsets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "shell/pictures/exif_orientation.h"
#include "shell/pictures/picture_kinds.h"
#include "tests/support/picture_bytes.h"

namespace {

class MemoryFile : public ByteSource {
 public:
  explicit MemoryFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  int ReadAt(int64_t offset, uint8_t* out, int count) override {
    if (offset >= static_cast<int64_t>(bytes_.size())) return 0;
    size_t copied = std::min(bytes_.size() - static_cast<size_t>(offset), static_cast<size_t>(count));
    std::memcpy(out, bytes_.data() + offset, copied);
    return static_cast<int>(copied);
  }

 private:
  std::vector<uint8_t> bytes_;
};

std::vector<uint8_t> Fixture(const char* relative) {
  std::string path = std::string(VARNHOLT_SOURCE_DIR) + "/" + relative;
  std::vector<uint8_t> out;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    int c;
    while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
  }
  return out;
}

int32_t Read(const std::vector<uint8_t>& bytes) {
  MemoryFile file(bytes);
  return ProbePicture(file).orientation;
}

TEST(ProbedOrientation, ReadsEveryValueInBothByteOrdersFromAJpegAndATiff) {
  std::vector<uint8_t> jpeg = Fixture("tests/fixtures/library/baseline_16x8.jpg");
  ASSERT_FALSE(jpeg.empty());
  for (bool little_endian : {false, true}) {
    for (uint32_t value = 1; value <= 8; value++) {
      std::vector<uint8_t> tiff = MakeExifTiff(value, little_endian);
      EXPECT_EQ(Read(InsertAfterSoi(jpeg, MakeExifSegment(tiff))), static_cast<int32_t>(value))
          << "JPEG, value " << value << (little_endian ? ", II" : ", MM");
      EXPECT_EQ(Read(tiff), static_cast<int32_t>(value)) << "TIFF, value " << value << (little_endian ? ", II" : ", MM");
    }
  }
}

TEST(ProbedOrientation, AnythingButAWellFormedTagGivesThePictureAsStored) {
  std::vector<uint8_t> jpeg = Fixture("tests/fixtures/library/baseline_16x8.jpg");
  ASSERT_FALSE(jpeg.empty());
  auto with_tiff = [&](const std::vector<uint8_t>& tiff) { return InsertAfterSoi(jpeg, MakeExifSegment(tiff)); };
  // An EXIF segment whose directory offset points past its own end, into the next APP1 segment, which holds
  // a well-formed directory with orientation 6 at exactly that place: only the segment's own bytes count.
  std::vector<uint8_t> inner = MakeExifTiff(6);
  std::vector<uint8_t> pointing_out = MakeTiffDirectory(false, {});
  pointing_out[7] = static_cast<uint8_t>(pointing_out.size() + 4 + 6 + 8);
  std::vector<uint8_t> two_segments = MakeExifSegment(pointing_out);
  std::vector<uint8_t> second = MakeExifSegment(inner, "XMP");
  two_segments.insert(two_segments.end(), second.begin(), second.end());
  // A directory whose entry count runs past the segment.
  std::vector<uint8_t> long_count = MakeExifTiff(6);
  long_count[9] = 200;
  // The segment's length claims more bytes than the file has.
  std::vector<uint8_t> cut = with_tiff(MakeExifTiff(6));
  cut.resize(4 + 2 + 6 + 8 + 12);  // SOI, the APP1 header and identifier, the TIFF header, one entry
  // A directory at offset 4 would read the header itself as entries.
  std::vector<uint8_t> offset_in_header = MakeExifTiff(6);
  offset_in_header[7] = 4;
  // EXIF after the frame header is not looked at.
  std::vector<uint8_t> after_frame = jpeg;
  size_t frame = 2;
  while (frame + 4 < after_frame.size() && !(after_frame[frame] == 0xFF && after_frame[frame + 1] == 0xC0))
    frame += 2 + (after_frame[frame + 2] << 8) + after_frame[frame + 3];
  ASSERT_LT(frame + 4, after_frame.size());
  std::vector<uint8_t> late = MakeExifSegment(MakeExifTiff(6));
  after_frame.insert(after_frame.begin() + static_cast<long>(frame + 2 + (jpeg[frame + 2] << 8) + jpeg[frame + 3]),
                     late.begin(), late.end());
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int32_t expected;
  } cases[] = {
      {"no EXIF at all", jpeg, 1},
      {"value 0", with_tiff(MakeExifTiff(0)), 1},
      {"value 9", with_tiff(MakeExifTiff(9)), 1},
      {"value 65535", with_tiff(MakeExifTiff(65535)), 1},
      {"no orientation entry", with_tiff(MakeTiffDirectory(true, {{0x010F, 2, 4, 0}})), 1},
      {"two values", with_tiff(MakeTiffDirectory(false, {{0x0112, 3, 2, 6}})), 1},
      {"a RATIONAL", with_tiff(MakeTiffDirectory(false, {{0x0112, 5, 1, 6}})), 1},
      {"a LONG holding 6", with_tiff(MakeTiffDirectory(true, {{0x0112, 4, 1, 6}})), 6},
      {"a LONG beyond 8", with_tiff(MakeTiffDirectory(true, {{0x0112, 4, 1, 0x10006}})), 1},
      {"a directory offset past the segment", InsertAfterSoi(jpeg, two_segments), 1},
      {"an entry count past the segment", with_tiff(long_count), 1},
      {"a segment cut by the end of the file", cut, 1},
      {"a directory inside the header", with_tiff(offset_in_header), 1},
      {"an XMP segment before the EXIF one",
       InsertAfterSoi(InsertAfterSoi(jpeg, MakeExifSegment(MakeExifTiff(3))), MakeExifSegment(MakeExifTiff(8), "XMP")),
       3},
      {"EXIF after the frame header", after_frame, 1},
      {"an identifier without its two zeros", InsertAfterSoi(jpeg, {0xFF, 0xE1, 0, 6, 'E', 'x', 'i', 'f'}), 1},
      {"a TIFF byte order mark that is neither", with_tiff({'I', 'M', 42, 0, 8, 0, 0, 0, 0, 0}), 1},
      {"a BMP", MakeBmp(3, 2, ThreeByTwo()), 1},
      {"a PNG", MakePng(1, 1, {{1, 2, 3}}), 1},
      {"two bytes", {0xFF, 0xD8}, 1},
      {"empty", {}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(c.bytes), c.expected) << c.what;
}

}  // namespace
