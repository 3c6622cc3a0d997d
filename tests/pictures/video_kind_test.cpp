// The video kind: its names, the test of its containers' first bytes, and one frame of a clip through the
// codec seam (the native double of the platform's reader) into the picture store and a grid cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "shell/pictures/decode_picture_file.h"
#include "shell/pictures/fake/fake_video.h"
#include "shell/pictures/picture_kinds.h"
#include "shell/pictures/texture_loader.h"
#include "shell/pictures/video_container.h"
#include "shell/thumbnails/cell_decode.h"
#include "tests/support/library_fixture.h"

namespace {

class Bytes : public ByteSource {
 public:
  explicit Bytes(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  int ReadAt(int64_t offset, uint8_t* out, int count) override {
    if (offset >= static_cast<int64_t>(bytes_.size())) return 0;
    const size_t copied = std::min(bytes_.size() - static_cast<size_t>(offset), static_cast<size_t>(count));
    std::memcpy(out, bytes_.data() + offset, copied);
    return static_cast<int>(copied);
  }

 private:
  std::vector<uint8_t> bytes_;
};

std::vector<uint8_t> Text(const char* text) { return {text, text + std::strlen(text)}; }

std::vector<uint8_t> Box(const char* type, uint32_t size, const char* brand = "isom") {
  std::vector<uint8_t> box = {static_cast<uint8_t>(size >> 24), static_cast<uint8_t>(size >> 16),
                              static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size)};
  box.insert(box.end(), type, type + 4);
  box.insert(box.end(), brand, brand + 4);
  box.resize(std::max<size_t>(size, 12), 0);
  return box;
}

// packets packets of packet bytes with the sync byte at sync_at in each.
std::vector<uint8_t> Packets(int packets, int packet, int sync_at) {
  std::vector<uint8_t> stream(static_cast<size_t>(packets) * packet, 0xFF);
  for (int k = 0; k < packets; k++) stream[k * packet + sync_at] = 0x47;
  return stream;
}

std::vector<uint8_t> Riff(const char* form) {
  std::vector<uint8_t> riff = Text("RIFF");
  riff.insert(riff.end(), {0x40, 0, 0, 0});
  riff.insert(riff.end(), form, form + 4);
  riff.resize(64, 0);
  return riff;
}

VideoContainer ContainerOf(const std::vector<uint8_t>& bytes) {
  Bytes file(bytes);
  WindowedReader head(file);
  return VideoContainerOf(head);
}

TEST(VideoContainerSignature, EachContainerIsKnownByItsFirstBytes) {
  const std::vector<uint8_t> asf = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                    0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C, 0, 0, 0, 0};
  std::vector<uint8_t> asf_wrong = asf;
  asf_wrong[15] = 0x6D;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    VideoContainer container;
  } cases[] = {
      {"MP4", Box("ftyp", 24, "mp42"), VideoContainerIsoMedia},
      {"QuickTime", Box("ftyp", 20, "qt  "), VideoContainerIsoMedia},
      {"3GP", Box("ftyp", 20, "3gp4"), VideoContainerIsoMedia},
      {"old QuickTime, movie atom first", Box("moov", 200), VideoContainerIsoMedia},
      {"old QuickTime, wide atom first", Box("wide", 8), VideoContainerIsoMedia},
      {"a box running to the end", Box("mdat", 0), VideoContainerIsoMedia},
      {"a box of a 64-bit size", Box("mdat", 1), VideoContainerIsoMedia},
      {"a box too small for its header", Box("ftyp", 7), VideoContainerNone},
      {"an unknown first box", Box("fty ", 24), VideoContainerNone},
      {"Matroska", {0x1A, 0x45, 0xDF, 0xA3, 0x9F, 0x42, 0x86, 0x81}, VideoContainerMatroska},
      {"AVI", Riff("AVI "), VideoContainerAvi},
      {"a WAV is RIFF but no AVI", Riff("WAVE"), VideoContainerNone},
      {"a WebP is RIFF but no AVI", Riff("WEBP"), VideoContainerNone},
      {"ASF", asf, VideoContainerAsf},
      {"ASF's GUID one byte off", asf_wrong, VideoContainerNone},
      {"MPEG program stream", {0, 0, 1, 0xBA, 0x44, 0, 4, 0, 4, 1}, VideoContainerMpegProgram},
      {"MPEG video sequence", {0, 0, 1, 0xB3, 0x14, 0, 0xF0, 0x13}, VideoContainerMpegProgram},
      {"another start code", {0, 0, 1, 0xB5, 0, 0, 0, 0}, VideoContainerNone},
      {"transport stream", Packets(3, 188, 0), VideoContainerMpegTransport},
      {"a transport stream of two packets", Packets(2, 188, 0), VideoContainerNone},
      {"a G at the start of a text", Text("G is for a text file that is long enough to be mistaken for something"),
       VideoContainerNone},
      {"BDAV transport stream", Packets(3, 192, 4), VideoContainerBluRayTransport},
      {"empty", {}, VideoContainerNone},
      {"a JPEG", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16}, VideoContainerNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ContainerOf(c.bytes), c.container);
  }
}

TEST(VideoKind, EveryVideoNameIsOneKindAndTheBytesDecideWhetherItIsDecoded) {
  for (const char* name : {"a.mp4", "A.M4V", "b.mov", "c.mkv", "d.webm", "e.AVI", "f.wmv", "g.mpg", "h.mpeg",
                           "i.ts", "j.m2ts", "k.3gp"}) {
    SCOPED_TRACE(name);
    const PictureKind* kind = KindOfName(name);
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->type, PictureTypeVideo);
  }
  EXPECT_EQ(KindOfName("clip.mp3"), nullptr);
  EXPECT_EQ(KindOfName("clip.tsx"), nullptr);
  // The bytes decide: an MP4 probes as a video, an AVIF named .mp4 as the AVIF it is (whose row tests its
  // brand first), and neither a text nor an AVIF named .mp4 reaches the video codec.
  Bytes mp4(Box("ftyp", 24, "mp42"));
  const PictureProbe video = ProbePicture(mp4);
  EXPECT_EQ(video.type, PictureTypeVideo);
  EXPECT_FALSE(video.claim.known);
  EXPECT_NE(KindToDecode("clip.mp4", video), nullptr);
  Bytes avif(Box("ftyp", 24, "avif"));
  const PictureProbe picture = ProbePicture(avif);
  EXPECT_EQ(picture.type, PictureTypeAvif);
  EXPECT_EQ(KindToDecode("clip.mp4", picture), nullptr);
  EXPECT_EQ(KindToDecode("photo.avif", video), nullptr);
}

// A 4 x 4 NV12 frame, its top half red and its bottom half blue (BT.601, studio range).
std::vector<uint8_t> RedOverBlue() {
  return {81, 81, 81, 81, 81, 81, 81, 81, 41, 41, 41, 41, 41, 41, 41, 41, 90, 240, 90, 240, 240, 110, 240, 110};
}

class VideoCodecTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    FakeAddFolder("D:\\clips");
    SetCurrentFolder("D:\\clips");
    FakeVideoReads = 0;
  }
};

TEST_F(VideoCodecTest, AClipsFrameFillsTheStoreAndACellUpright) {
  FakeAddFile("D:\\clips\\phone.mp4", FakeClip(Box("ftyp", 24, "mp42"), 4, 4, RedOverBlue()));
  ASSERT_EQ(App.Loader.LoadPicture("phone.mp4", &App.PictureInfo), 1);
  EXPECT_EQ(App.PictureInfo.width, 4);
  EXPECT_EQ(App.PictureInfo.height, 4);
  // The store is R, G, B, A bottom row first: blue below, red on top.
  const uint8_t* bottom = App.Loader.pixels;
  const uint8_t* top = App.Loader.pixels + 3 * 4 * 4;
  EXPECT_GT(bottom[2], 200);
  EXPECT_LT(bottom[0], 40);
  EXPECT_GT(top[0], 200);
  EXPECT_LT(top[2], 40);

  CellPixels cell;
  DecodeCell("D:\\clips\\phone.mp4", 4, &cell);
  ASSERT_EQ(cell.loaded, 1);
  ASSERT_GE(cell.rgb.size(), 6u);
  // Samples run bottom row first, as R, G, B: the first blue, the last red.
  EXPECT_GT(cell.rgb[2], 200);
  EXPECT_LT(cell.rgb[0], 40);
  EXPECT_GT(cell.rgb[cell.rgb.size() - 3], 200);
  EXPECT_LT(cell.rgb[cell.rgb.size() - 1], 40);
}

TEST_F(VideoCodecTest, WhatIsNoClipNeverReachesTheMediaStackAndAFrameTooLargeIsRefused) {
  FakeAddFile("D:\\clips\\notes.mp4", Text("these are no moving pictures, but a text file long enough for all"));
  FakeAddFile("D:\\clips\\cut.avi", Riff("AVI "));
  // A frame of 20000 x 10000 pixels claims twice the store: refused on its size, no pixels read.
  FakeAddFile("D:\\clips\\huge.mkv", FakeClip({0x1A, 0x45, 0xDF, 0xA3}, 20000, 10000, {}));
  EXPECT_EQ(App.Loader.LoadPicture("missing.mp4", &App.PictureInfo), 0);
  EXPECT_EQ(App.Loader.LoadPicture("notes.mp4", &App.PictureInfo), 0);
  EXPECT_EQ(FakeVideoReads.load(), 0);
  // A container the reader cannot read (here one without its frame) is a clean refusal.
  EXPECT_EQ(App.Loader.LoadPicture("cut.avi", &App.PictureInfo), 0);
  EXPECT_EQ(FakeVideoReads.load(), 1);
  DecodedBuffer decoded;
  EXPECT_EQ(DecodePictureFile("D:\\clips\\huge.mkv", ProbePictureFile("D:\\clips\\huge.mkv"), 0, &decoded), 0);
  EXPECT_EQ(decoded.pixels, nullptr);
  EXPECT_EQ(decoded.measured, 1);
  EXPECT_EQ(decoded.width, 20000);
  CellPixels cell;
  DecodeCell("D:\\clips\\huge.mkv", 140, &cell);
  EXPECT_EQ(cell.loaded, 0);
}

}  // namespace
