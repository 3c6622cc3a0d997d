// PNG, GIF and TIFF through the imaging component, and photos turned upright by their orientation tag, with
// real files the tests make: PNG, GIF and TIFF written byte by byte, JPEGs encoded by the imaging component's
// own encoder with an EXIF segment put in, all decoded by the loader into the picture store.
#include <windows.h>
#include <ole2.h>
#include <wincodec.h>

#include <cstring>
#include <string>
#include <vector>

#include "shell/pictures/texture_loader.h"
#include "shell/pictures/win32/released_win32.h"
#include "tests/support/picture_bytes.h"
#include "tests/support/win32/win_library_fixture.h"

namespace {

// A baseline JPEG of the picture (top row first) from the imaging component's encoder; empty on failure.
std::vector<uint8_t> EncodeJpeg(int width, int height, const std::vector<Rgb>& top_first) {
  std::vector<uint8_t> bytes;
  Released<IWICImagingFactory> factory;
  Released<IStream> stream;
  Released<IWICBitmapEncoder> encoder;
  Released<IWICBitmapFrameEncode> frame;
  Released<IPropertyBag2> options;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              reinterpret_cast<void**>(factory.Out()))) ||
      FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.Out())) ||
      FAILED(factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, encoder.Out())) ||
      FAILED(encoder->Initialize(stream.pointer, WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(frame.Out(), options.Out())) || FAILED(frame->Initialize(options.pointer)) ||
      FAILED(frame->SetSize(width, height)))
    return bytes;
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  if (FAILED(frame->SetPixelFormat(&format)) || !IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) return bytes;
  std::vector<BYTE> rows;
  for (const Rgb& p : top_first) rows.insert(rows.end(), {p.b, p.g, p.r});
  if (FAILED(frame->WritePixels(height, width * 3, static_cast<UINT>(rows.size()), rows.data())) ||
      FAILED(frame->Commit()) || FAILED(encoder->Commit()))
    return bytes;
  HGLOBAL memory = nullptr;
  if (FAILED(GetHGlobalFromStream(stream.pointer, &memory))) return bytes;
  STATSTG stat;
  if (FAILED(stream->Stat(&stat, STATFLAG_NONAME))) return bytes;
  const uint8_t* data = static_cast<const uint8_t*>(GlobalLock(memory));
  if (data) bytes.assign(data, data + stat.cbSize.QuadPart);
  GlobalUnlock(memory);
  return bytes;
}

// R, G, B, A bytes of a picture given top row first, in the store's order (bottom row first).
std::vector<uint8_t> BottomUp(int width, int height, const std::vector<std::vector<uint8_t>>& top_first_rgba) {
  std::vector<uint8_t> out;
  for (int row = height - 1; row >= 0; row--)
    for (int x = 0; x < width; x++) {
      const std::vector<uint8_t>& p = top_first_rgba[static_cast<size_t>(row) * width + x];
      out.insert(out.end(), p.begin(), p.end());
    }
  return out;
}

class DecodeFormatsTest : public WinLibraryTest {
 protected:
  void SetUp() override {
    WinLibraryTest::SetUp();
    pics = root + "\\pics";
    CreateDirectoryA(pics.c_str(), nullptr);
    ASSERT_EQ(SetCurrentFolder(pics.c_str()), 1);
    WriteFile(pics + "\\good.bmp", MakeBmp(3, 2, ThreeByTwo()));
  }
  int Load(const std::string& name) { return App.Loader.LoadPicture(name.c_str(), &App.PictureInfo); }
  std::vector<uint8_t> Stored(size_t bytes) { return {App.Loader.pixels, App.Loader.pixels + bytes}; }
  // The stored pixel at (x, y) counted from the top-left of the upright picture.
  const uint8_t* ShownAt(int x, int y) {
    return App.Loader.pixels + (static_cast<size_t>(App.PictureInfo.height - 1 - y) * App.PictureInfo.width + x) * 4;
  }
  std::vector<uint8_t> ReadFixture(const char* relative) {
    std::vector<uint8_t> bytes;
    if (FILE* file = std::fopen(SourcePath(relative).c_str(), "rb")) {
      int c;
      while ((c = std::fgetc(file)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
      std::fclose(file);
    }
    return bytes;
  }

  std::string pics;
};

TEST_F(DecodeFormatsTest, AJpegInEachOfTheEightOrientationsIsShownUprightAtItsUprightSize) {
  // 64 x 32 as the camera stored it: four 32 x 16 quarters, red and green on top, blue and white below.
  const Rgb quarters[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  std::vector<Rgb> stored;
  for (int r = 0; r < 32; r++)
    for (int c = 0; c < 64; c++) stored.push_back(quarters[(r / 16) * 2 + c / 32]);
  std::vector<uint8_t> jpeg = EncodeJpeg(64, 32, stored);
  ASSERT_GT(jpeg.size(), 100u) << "the imaging component's JPEG encoder";
  for (bool little_endian : {false, true}) {
    for (int orientation = 1; orientation <= 8; orientation++) {
      std::string name = "photo" + std::to_string(orientation) + ".jpg";
      WriteFile(pics + "\\" + name, InsertAfterSoi(jpeg, MakeExifSegment(MakeExifTiff(orientation, little_endian))));
      ASSERT_EQ(Load(name), 1) << name;
      const bool turned = orientation >= 5;
      EXPECT_EQ(App.PictureInfo.width, turned ? 32 : 64) << name;
      EXPECT_EQ(App.PictureInfo.height, turned ? 64 : 32) << name;
      // The middle of each stored quarter, where the upright picture must show that quarter's colour.
      for (int q = 0; q < 4; q++) {
        int x, y;
        Shown(orientation, 64, 32, (q % 2) * 32 + 16, (q / 2) * 16 + 8, &x, &y);
        const uint8_t* p = ShownAt(x, y);
        EXPECT_NEAR(p[0], quarters[q].r, 40) << name << " quarter " << q;
        EXPECT_NEAR(p[1], quarters[q].g, 40) << name << " quarter " << q;
        EXPECT_NEAR(p[2], quarters[q].b, 40) << name << " quarter " << q;
        EXPECT_EQ(p[3], 255) << name;
      }
    }
  }
  // The camera fixture (left half red, right half blue) with the tag of a phone held upright: 8 x 16, red on top.
  std::vector<uint8_t> fixture = ReadFixture("tests/fixtures/library/baseline_16x8.jpg");
  ASSERT_FALSE(fixture.empty());
  WriteFile(pics + "\\upright.jpg", InsertAfterSoi(fixture, MakeExifSegment(MakeExifTiff(6))));
  ASSERT_EQ(Load("upright.jpg"), 1);
  EXPECT_EQ(App.PictureInfo.width, 8);
  EXPECT_EQ(App.PictureInfo.height, 16);
  EXPECT_NEAR(ShownAt(4, 2)[0], 255, 40);
  EXPECT_NEAR(ShownAt(4, 13)[2], 255, 40);
}

TEST_F(DecodeFormatsTest, PngsOfEveryKindDecodeToExactPixels) {
  const std::vector<uint8_t> K = {0, 0, 0, 0};  // black, keyed out by the colour key
  PngOptions rgba;
  rgba.colourType = 6;
  PngOptions palette;
  palette.colourType = 3;
  palette.palette = {255, 0, 0, 0, 0, 255, 9, 9, 9, 0, 0, 1};
  palette.transparency = {255, 255, 0};  // entry 2 transparent
  PngOptions grey16;
  grey16.colourType = 0;
  grey16.bitDepth = 16;
  PngOptions rgb16;
  rgb16.bitDepth = 16;
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    int width, height;
    std::vector<std::vector<uint8_t>> expected_top_first;
    int tolerance;
  } cases[] = {
      {"8-bit RGB", MakePng(3, 2, {{255, 0, 0, 0, 0, 0, 0, 0, 1}, {0, 255, 0, 0, 0, 255, 255, 255, 255}}), 3, 2,
       {{255, 0, 0, 255}, K, {0, 0, 1, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}}, 0},
      // Opaque, transparent, half transparent: laid onto black, then the colour key decides A.
      {"8-bit RGBA", MakePng(2, 2, {{200, 100, 50, 255, 200, 100, 50, 0}, {200, 100, 50, 128, 0, 0, 1, 255}}, rgba),
       2, 2, {{200, 100, 50, 255}, K, {100, 50, 25, 255}, {0, 0, 1, 255}}, 1},
      {"palette with a transparent entry", MakePng(2, 2, {{0, 1}, {2, 3}}, palette), 2, 2,
       {{255, 0, 0, 255}, {0, 0, 255, 255}, K, {0, 0, 1, 255}}, 0},
      {"16-bit grey", MakePng(2, 2, {{0, 0, 0x80, 0x80}, {0xFF, 0xFF, 0x12, 0x12}}, grey16), 2, 2,
       {K, {0x80, 0x80, 0x80, 255}, {255, 255, 255, 255}, {0x12, 0x12, 0x12, 255}}, 0},
      {"16-bit RGB", MakePng(2, 1, {{0x12, 0x12, 0x34, 0x34, 0x56, 0x56, 0xFF, 0xFF, 0, 0, 0x80, 0x80}}, rgb16), 2, 1,
       {{0x12, 0x34, 0x56, 255}, {255, 0, 0x80, 255}}, 0},
  };
  for (const Case& c : cases) {
    WriteFile(pics + "\\picture.png", c.file);
    ASSERT_EQ(Load("picture.png"), 1) << c.what;
    EXPECT_EQ(App.PictureInfo.type, PictureTypePng);
    ASSERT_EQ(App.PictureInfo.width, c.width) << c.what;
    ASSERT_EQ(App.PictureInfo.height, c.height) << c.what;
    std::vector<uint8_t> expected = BottomUp(c.width, c.height, c.expected_top_first);
    std::vector<uint8_t> stored = Stored(expected.size());
    for (size_t i = 0; i < expected.size(); i++)
      EXPECT_NEAR(stored[i], expected[i], c.tolerance) << c.what << ", byte " << i;
  }
}

TEST_F(DecodeFormatsTest, AGifShowsItsFirstFrameWithItsTransparentColourLaidOnBlack) {
  const std::vector<Rgb> colours = {{255, 0, 0}, {0, 255, 0}, {250, 0, 250}, {0, 0, 1}};
  GifFrame still = {3, 2, {0, 1, 2, 3, 0, 1}, 2};
  GifFrame first = {3, 2, {3, 0, 1, 1, 1, 1}, -1, 10};
  GifFrame second = {3, 2, {2, 2, 2, 0, 0, 0}, -1, 10};
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    std::vector<std::vector<uint8_t>> expected_top_first;
  } cases[] = {
      {"one frame, entry 2 transparent", MakeGif(3, 2, colours, {still}),
       {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 0, 0}, {0, 0, 1, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}}},
      {"an animation of two frames", MakeGif(3, 2, colours, {first, second}),
       {{0, 0, 1, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 255, 0, 255}, {0, 255, 0, 255}, {0, 255, 0, 255}}},
  };
  for (const Case& c : cases) {
    WriteFile(pics + "\\moving.GIF", c.file);
    ASSERT_EQ(Load("moving.GIF"), 1) << c.what;
    EXPECT_EQ(App.PictureInfo.type, PictureTypeGif);
    ASSERT_EQ(App.PictureInfo.width, 3) << c.what;
    ASSERT_EQ(App.PictureInfo.height, 2) << c.what;
    EXPECT_EQ(Stored(24), BottomUp(3, 2, c.expected_top_first)) << c.what;
  }
}

TEST_F(DecodeFormatsTest, ATiffDecodesExactlyAndIsTurnedByItsOrientationTag) {
  WriteFile(pics + "\\scan.tif", MakeRgbTiff(3, 2, ThreeByTwo()));
  ASSERT_EQ(Load("scan.tif"), 1);
  EXPECT_EQ(App.PictureInfo.type, PictureTypeTiff);
  EXPECT_EQ(App.PictureInfo.width, 3);
  EXPECT_EQ(App.PictureInfo.height, 2);
  EXPECT_EQ(Stored(24), ThreeByTwoRgba());
  // Turned a quarter clockwise: 2 x 3, the stored top row (red, black, (0,0,1)) down the right side.
  WriteFile(pics + "\\scan.TIFF", MakeRgbTiff(3, 2, ThreeByTwo(), 6));
  ASSERT_EQ(Load("scan.TIFF"), 1);
  ASSERT_EQ(App.PictureInfo.width, 2);
  ASSERT_EQ(App.PictureInfo.height, 3);
  const std::vector<uint8_t> K = {0, 0, 0, 0};
  EXPECT_EQ(Stored(24), BottomUp(2, 3, {{0, 255, 0, 255}, {255, 0, 0, 255}, {0, 0, 255, 255}, K,
                                       {255, 255, 255, 255}, {0, 0, 1, 255}}));
}

TEST_F(DecodeFormatsTest, CutAndCorruptFilesAreRefusedAndThePreviousPictureKept) {
  std::vector<std::vector<uint8_t>> rows(16, std::vector<uint8_t>(16 * 3, 0x55));
  std::vector<uint8_t> png = MakePng(16, 16, rows);
  std::vector<uint8_t> cut_png(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
  std::vector<uint8_t> bad_zlib = png;
  const uint8_t idat[] = {'I', 'D', 'A', 'T'};
  size_t data = std::search(bad_zlib.begin(), bad_zlib.end(), idat, idat + 4) - bad_zlib.begin() + 4;
  bad_zlib[data] = 0xFF;  // no zlib header
  bad_zlib[data + 1] = 0xFF;
  const std::vector<Rgb> colours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
  std::vector<uint8_t> gif = MakeGif(3, 2, colours, {GifFrame{3, 2, {0, 1, 2, 3, 0, 1}}});
  std::vector<uint8_t> gif_without_frame(gif.begin(), gif.begin() + 13 + 12);  // header, screen, palette
  gif_without_frame.push_back(0x3B);
  std::vector<uint8_t> tiff = MakeRgbTiff(3, 2, ThreeByTwo());
  std::vector<uint8_t> cut_tiff(tiff.begin(), tiff.end() - 10);
  std::vector<uint8_t> unknown_compression = tiff;
  unknown_compression[8 + 2 + 12 * 3 + 8] = 99;  // Compression (the fourth entry) 99
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  } cases[] = {
      {"cut.png", cut_png},
      {"bad_zlib.png", bad_zlib},
      {"signature_only.png", std::vector<uint8_t>(png.begin(), png.begin() + 8)},
      {"no_frame.gif", gif_without_frame},
      {"header_only.gif", std::vector<uint8_t>(gif.begin(), gif.begin() + 10)},
      {"cut.tif", cut_tiff},
      {"compression99.tiff", unknown_compression},
      {"text.png", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'}},
  };
  for (const Case& c : cases) {
    WriteFile(pics + "\\" + c.name, c.file);
    ASSERT_EQ(Load("good.bmp"), 1);
    PictureInfo before = App.PictureInfo;
    EXPECT_EQ(Load(c.name), 0) << c.name;
    EXPECT_EQ(Stored(24), ThreeByTwoRgba()) << c.name;
    EXPECT_EQ(App.PictureInfo.width, before.width) << c.name;
    EXPECT_EQ(App.PictureInfo.height, before.height) << c.name;
  }
}

TEST_F(DecodeFormatsTest, APngClaiming70000SquareIsRefusedBeforeAnyDecode) {
  // The header alone, with a scrap of data: the decoder would have to allocate 19.6 GB for the claim. (Wine's
  // PNG decoder decodes the whole picture as soon as it is opened, before anyone can ask for the size, so
  // only the header check stands between such a file and that allocation.)
  WriteFile(pics + "\\huge.png", MakePng(70000, 70000, {{0, 0, 0}}));
  ASSERT_EQ(Load("good.bmp"), 1);
  EXPECT_EQ(Load("huge.png"), 0);
  // Never measured by a decoder: the loader's own size still describes the previous picture.
  EXPECT_EQ(App.Loader.width, 3);
  EXPECT_EQ(App.Loader.height, 2);
  EXPECT_EQ(Stored(24), ThreeByTwoRgba());
}

}  // namespace
