// The real picture loader under Wine: BMP and JPEG files written to a temporary folder, decoded through
// OleLoadPicturePath into the picture store. (PNG, GIF, TIFF and orientation: decode_formats_win32_test.cpp.)
#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "shell/pictures/picture_decoder.h"
#include "shell/pictures/texture_loader.h"
#include "tests/support/picture_bytes.h"
#include "tests/support/win32/win_library_fixture.h"

namespace {

class DecodePictureTest : public WinLibraryTest {
 protected:
  void SetUp() override {
    WinLibraryTest::SetUp();
    pics = root + "\\pics";
    CreateDirectoryA(pics.c_str(), nullptr);
    ASSERT_EQ(SetCurrentFolder(pics.c_str()), 1);
  }
  int Load(const char* name) { return App.Loader.LoadPicture(name, &App.PictureInfo); }
  std::vector<uint8_t> Stored(size_t bytes) { return {App.Loader.pixels, App.Loader.pixels + bytes}; }
  const uint8_t* PixelAt(int x, int y) { return App.Loader.pixels + (static_cast<size_t>(y) * App.PictureInfo.width + x) * 4; }

  std::string pics;
};

TEST_F(DecodePictureTest, AThreeByTwoBmpGives24BytesBottomRowFirstWithBlackKeyedOut) {
  WriteFile(pics + "\\shot.BMP", MakeBmp(3, 2, ThreeByTwo()));
  ASSERT_EQ(Load("shot.BMP"), 1);
  EXPECT_EQ(Stored(24), ThreeByTwoRgba());
  EXPECT_EQ(App.PictureInfo.type, PictureTypeBmp);
  EXPECT_EQ(App.PictureInfo.width, 3);
  EXPECT_EQ(App.PictureInfo.height, 2);
  EXPECT_EQ(App.PictureInfo.format, 6408);
  EXPECT_EQ(App.PictureInfo.bitsPerPixel, 32);
}

TEST_F(DecodePictureTest, BaselineAndProgressiveJpegsDecodeUprightInTheirColours) {
  struct Case {
    const char* fixture;
    const char* name;
  } cases[] = {
      {"tests/fixtures/library/baseline_16x8.jpg", "left_red.Jpg"},
      {"tests/fixtures/library/progressive_16x8.jpg", "left_red.JPEG"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = ReadHostFile(SourcePath(c.fixture));
    ASSERT_FALSE(bytes.empty()) << SourcePath(c.fixture);
    WriteFile(pics + "\\" + c.name, bytes);
    ASSERT_EQ(Load(c.name), 1) << c.name;
    EXPECT_EQ(App.PictureInfo.type, PictureTypeJpeg);
    ASSERT_EQ(App.PictureInfo.width, 16) << c.name;
    ASSERT_EQ(App.PictureInfo.height, 8) << c.name;
    // Left half red, right half blue, within what JPEG compression moves a colour.
    for (int y : {0, 7}) {
      const uint8_t* left = PixelAt(2, y);
      const uint8_t* right = PixelAt(13, y);
      EXPECT_NEAR(left[0], 255, 40) << c.name;
      EXPECT_NEAR(left[1], 0, 40) << c.name;
      EXPECT_NEAR(left[2], 0, 40) << c.name;
      EXPECT_EQ(left[3], 255) << c.name;
      EXPECT_NEAR(right[0], 0, 40) << c.name;
      EXPECT_NEAR(right[2], 255, 40) << c.name;
    }
  }
}

TEST_F(DecodePictureTest, SizeFollowsTheLogicalDpi) {
  WriteFile(pics + "\\square.bmp", MakeBmp(96, 96, std::vector<Rgb>(96 * 96, Rgb{10, 20, 30})));
  std::wstring wide(pics.begin(), pics.end());
  wide += L"\\square.bmp";
  IPicture* picture = nullptr;
  ASSERT_TRUE(SUCCEEDED(OleLoadPicturePath(const_cast<LPOLESTR>(wide.c_str()), nullptr, 0, 0, IID_IPicture,
                                           reinterpret_cast<void**>(&picture))));
  OLE_XSIZE_HIMETRIC himetric_width = 0;
  OLE_YSIZE_HIMETRIC himetric_height = 0;
  picture->get_Width(&himetric_width);
  picture->get_Height(&himetric_height);
  picture->Release();
  HDC screen = GetDC(nullptr);
  int dpi_x = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  ASSERT_EQ(dpi_x, 96) << "the figures below are for 96 DPI";
  EXPECT_EQ(himetric_width, 2540);
  EXPECT_EQ(himetric_height, 2540);
  ASSERT_EQ(Load("square.bmp"), 1);
  EXPECT_EQ(App.PictureInfo.width, 96);
  EXPECT_EQ(App.PictureInfo.height, 96);
  EXPECT_EQ(PixelAt(95, 95)[2], 30);
}

TEST_F(DecodePictureTest, PictureTypesThatAreNotLoadedAreNotDecodedEvenWhenValid) {
  struct Case {
    const char* name;
    int32_t type;
  } cases[] = {{"a.ico", PictureTypeIcon}, {"a.emf", PictureTypeEmf}, {"a.wmf", PictureTypeWmf},
               {"a.txt", PictureTypeNone}, {"a.pcx", PictureTypeNone}};
  for (const Case& c : cases) {
    // Valid BMP contents: the platform loader would decode them if it were asked.
    WriteFile(pics + "\\" + c.name, MakeBmp(3, 2, ThreeByTwo()));
    App.PictureInfo.width = 0;
    EXPECT_EQ(Load(c.name), 0) << c.name;
    EXPECT_EQ(App.PictureInfo.type, c.type) << c.name;
    EXPECT_EQ(App.PictureInfo.width, 0) << c.name;
  }
}

TEST_F(DecodePictureTest, AFailedLoadLeavesThePreviousPictureAndItsDescription) {
  WriteFile(pics + "\\good.bmp", MakeBmp(3, 2, ThreeByTwo()));
  const char text[] = "this is plain text, not a picture";
  WriteFile(pics + "\\notes.jpg", std::vector<uint8_t>(text, text + sizeof text));
  WriteFile(pics + "\\huge.bmp", MakeBmp(20000, 20000, {}));  // a header and no pixels
  std::string long_name = std::string(260 - pics.size(), 'n') + ".bmp";
  const char* failing[] = {"notes.jpg", "missing.jpg", "huge.bmp", long_name.c_str()};
  for (const char* name : failing) {
    ASSERT_EQ(Load("good.bmp"), 1);
    PictureInfo before = App.PictureInfo;
    EXPECT_EQ(Load(name), 0) << name;
    EXPECT_EQ(Stored(24), ThreeByTwoRgba()) << name;
    EXPECT_EQ(App.PictureInfo.width, before.width) << name;
    EXPECT_EQ(App.PictureInfo.height, before.height) << name;
    EXPECT_EQ(App.PictureInfo.format, before.format) << name;
    EXPECT_EQ(App.PictureInfo.bitsPerPixel, before.bitsPerPixel) << name;
  }
}

TEST_F(DecodePictureTest, AHeaderClaimingMoreThanTheStoreIsRefusedBeforeThePlatformLoaderReadsIt) {
  // A real JPEG whose frame header is changed to claim 65000 x 65000: the platform's loader would
  // allocate for that claim (Wine's dies on it). The file is refused from its header.
  std::vector<uint8_t> jpeg = ReadHostFile(SourcePath("tests/fixtures/library/baseline_16x8.jpg"));
  size_t at = 2;
  while (at + 9 <= jpeg.size() && !(jpeg[at] == 0xFF && jpeg[at + 1] == 0xC0)) at += 2 + (jpeg[at + 2] << 8) + jpeg[at + 3];
  ASSERT_LE(at + 9, jpeg.size()) << "the fixture has no baseline frame header";
  const uint8_t claim[] = {0xFD, 0xE8, 0xFD, 0xE8};  // height, width: 65000 each, big-endian
  std::memcpy(&jpeg[at + 5], claim, sizeof claim);
  WriteFile(pics + "\\claims.jpg", jpeg);
  WriteFile(pics + "\\good.bmp", MakeBmp(3, 2, ThreeByTwo()));
  ASSERT_EQ(Load("good.bmp"), 1);
  EXPECT_EQ(Load("claims.jpg"), 0);
  EXPECT_EQ(App.PictureInfo.width, 3);
  EXPECT_EQ(Stored(24), ThreeByTwoRgba());
}

TEST_F(DecodePictureTest, APictureLargerThanTheStoreIsRefusedOnceMeasured) {
  // An enhanced metafile costs a few bytes however large its frame: 264,600 HIMETRIC is 10,001 pixels
  // at 96 DPI, so 10,001 x 10,001 pixels, more than the store's 100,000,000.
  std::string path = pics + "\\big.emf";
  RECT frame = {0, 0, 264600, 264600};
  HDC metafile = CreateEnhMetaFileA(nullptr, path.c_str(), &frame, nullptr);
  ASSERT_NE(metafile, nullptr);
  Rectangle(metafile, 0, 0, 100, 100);
  DeleteEnhMetaFile(CloseEnhMetaFile(metafile));
  WriteFile(pics + "\\good.bmp", MakeBmp(3, 2, ThreeByTwo()));
  ASSERT_EQ(Load("good.bmp"), 1);
  // The picture loader measures it and refuses it before rendering.
  DecodedBuffer buffer = {};
  EXPECT_EQ(DecodeToBuffer(path.c_str(), CodecPictureLoader, &buffer), 0);
  EXPECT_EQ(buffer.measured, 1);
  EXPECT_GT(static_cast<int64_t>(buffer.width) * buffer.height, PictureStorePixels);
  EXPECT_EQ(buffer.pixels, nullptr);
  ReleaseDecodedBuffer(&buffer);
  // A metafile is no kind the store decodes: the store is left as it was.
  EXPECT_EQ(App.Loader.DecodePicture(path.c_str(), &App.PictureInfo), 0);
  EXPECT_EQ(App.PictureInfo.width, 3);
  EXPECT_EQ(Stored(24), ThreeByTwoRgba());
}

// A thread keeps its render target from one decode to the next: each decode must still give exactly the
// bytes a decode on a fresh thread gives, whatever the target held before, and a decode while the last
// one's pixels are still in use must not write over them.
TEST_F(DecodePictureTest, DecodesOfOneSizeInARowEachGiveTheirOwnPixels) {
  const int width = 5, height = 4;
  std::vector<Rgb> white(width * height, Rgb{255, 255, 255});
  std::vector<Rgb> pattern;
  for (int i = 0; i < width * height; i++) {
    pattern.push_back(Rgb{static_cast<uint8_t>(i * 12), static_cast<uint8_t>(255 - i * 9), static_cast<uint8_t>(i & 1 ? 0 : 200)});
  }
  WriteFile(pics + "\\white.bmp", MakeBmp(width, height, white, 32));
  WriteFile(pics + "\\pattern.bmp", MakeBmp(width, height, pattern, 32));
  // The picture loader also reads GIF (an address it fetches may be one) and renders a transparent colour
  // by leaving those pixels as they were: in a new target, zero.
  GifFrame see_through{width, height, {}, 2};
  for (int i = 0; i < width * height; i++) see_through.indices.push_back(static_cast<uint8_t>(i % 4));
  const std::vector<Rgb> colours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
  WriteFile(pics + "\\holes.gif", MakeGif(width, height, colours, {see_through}));
  const size_t bytes = static_cast<size_t>(width) * height * 4;
  const std::string white_path = pics + "\\white.bmp", pattern_path = pics + "\\pattern.bmp";
  const std::string holes_path = pics + "\\holes.gif";
  auto decode = [&](const std::string& path) {
    DecodedBuffer buffer{};
    std::vector<uint8_t> copy;
    if (DecodeToBuffer(path.c_str(), CodecPictureLoader, &buffer) == 1 && buffer.pixels) {
      copy.assign(buffer.pixels, buffer.pixels + bytes);
    }
    ReleaseDecodedBuffer(&buffer);
    return copy;
  };

  // The reference: the pattern decoded on a thread that never decoded anything before.
  std::vector<uint8_t> fresh, fresh_holes;
  std::thread first([&] {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    fresh = decode(pattern_path);
    CoUninitialize();
  });
  first.join();
  std::thread second_thread([&] {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    fresh_holes = decode(holes_path);
    CoUninitialize();
  });
  second_thread.join();
  ASSERT_EQ(fresh.size(), bytes);
  ASSERT_EQ(fresh_holes.size(), bytes);

  // After a white picture of the same size on this thread, twice over.
  for (int round = 0; round < 2; round++) {
    ASSERT_EQ(decode(white_path).size(), bytes);
    EXPECT_EQ(decode(pattern_path), fresh) << round;
    ASSERT_EQ(decode(white_path).size(), bytes);
    EXPECT_EQ(decode(holes_path), fresh_holes) << round;
  }

  // Two held at once: the second gets a buffer of its own.
  DecodedBuffer held{}, second{};
  ASSERT_EQ(DecodeToBuffer(white_path.c_str(), CodecPictureLoader, &held), 1);
  const std::vector<uint8_t> white_bytes(held.pixels, held.pixels + bytes);
  ASSERT_EQ(DecodeToBuffer(pattern_path.c_str(), CodecPictureLoader, &second), 1);
  EXPECT_NE(held.pixels, second.pixels);
  EXPECT_EQ(std::vector<uint8_t>(held.pixels, held.pixels + bytes), white_bytes);
  EXPECT_EQ(std::vector<uint8_t>(second.pixels, second.pixels + bytes), fresh);
  ReleaseDecodedBuffer(&second);
  ReleaseDecodedBuffer(&held);
}

}  // namespace
