// The picture loader above the platform seam: classification, the path it builds, the decoded layout and
// colour key (through the BMP/PPM decoder double), and what a failed load leaves behind.
#include <cstring>
#include <string>

#include "shell/pictures/picture_decoder.h"
#include "shell/pictures/texture_loader.h"
#include "tests/support/library_fixture.h"
#include "tests/support/picture_bytes.h"

namespace {

// Loads small pictures through App.Loader against a fake file system and a decoder double, then
// reads back what was left in memory. A test registers bytes under a path, calls Load or a
// lower-level method, and checks the pixel store, App.PictureInfo and the logs in FakeFiles of
// what was opened. Those objects are shared by all steps of a test, so logs are cleared and
// sentinel values written just before the call being checked. The pictures are mostly 3 x 2, which
// makes 24 bytes of four-byte pixels whichever way they are turned.
class TextureLoaderTest : public LibraryTest {
 protected:
  // Runs before each fixture test, so a bare file name resolves to D:\pics unless the test changes
  // the folder.
  void SetUp() override {
    LibraryTest::SetUp();
    FakeAddFolder("D:\\pics");
    SetCurrentFolder("D:\\pics");
  }
  // Returns 1 for a loaded picture and 0 for a refused or failed one. The description always goes
  // to App.PictureInfo, which therefore keeps its values from one call to the next.
  int Load(const char* name) { return App.Loader.LoadPicture(name, &App.PictureInfo); }
  // Copies from the start of the store, so a snapshot stays valid after later loads. The store
  // must exist and hold at least that many bytes.
  std::vector<uint8_t> Stored(size_t bytes) { return {App.Loader.pixels, App.Loader.pixels + bytes}; }
};

TEST(ExtensionOf, TakesTheTextAfterTheLastDotCutTo15Characters) {
  struct Case {
    const char* name;
    const char* extension;
  } cases[] = {
      {"photo.jpg", "jpg"},   {"archive.tar.BMP", "BMP"}, {".bmp", "bmp"}, {"noext", ""},
      {".", ""},              {"..", ""},                 {"trailing.", ""},
      {"a.0123456789abcdefXYZ", "0123456789abcde"},  // 18 characters: the first 15 take part
  };
  for (const Case& c : cases) {
    // Room for 15 characters and the terminator. Filling it with Z exposes a result that was never
    // written, as for "noext", or one left without its terminator.
    char out[16];
    std::memset(out, 'Z', sizeof out);
    ExtensionOf(c.name, out);
    EXPECT_STREQ(out, c.extension) << c.name;
  }
}

TEST_F(TextureLoaderTest, ClassifiesByExtensionAndOpensOnlyTheLoadedTypes) {
  struct Case {
    const char* name;
    int32_t type;
    int32_t accepted;
  } cases[] = {
      {"a.BMP", PictureTypeBmp, 1},  {"b.Jpg", PictureTypeJpeg, 1},   {"c.JPEG", PictureTypeJpeg, 1},
      {".bmp", PictureTypeBmp, 1},   {"d.gif", PictureTypeGif, 1},    {"e.ico", PictureTypeIcon, 0},
      {"f.emf", PictureTypeEmf, 0},  {"g.WMF", PictureTypeWmf, 0},    {"noext", PictureTypeNone, 0},
      {"h.png", 9, 1},               {"h.TIF", 10, 1},                {"h.tiff", 10, 1},
      {"i.jpg.txt", PictureTypeNone, 0}, {".", PictureTypeNone, 0},   {"..", PictureTypeNone, 0},
      {"h.tiff2", PictureTypeNone, 0}, {"h.pn", PictureTypeNone, 0},   {"m.JXL", PictureTypeJpegXl, 1},
      // 16 characters after the dot, beginning with a loadable one: matches nothing.
      {"j.bmpbmpbmpbmpbmpb", PictureTypeNone, 0}, {"k.jpegjpegjpegjpeg", PictureTypeNone, 0},
  };
  // The new codes come after the old ones, which keep theirs.
  EXPECT_EQ(PictureTypePng, 9);
  EXPECT_EQ(PictureTypeTiff, 10);
  for (const Case& c : cases) {
    // Every name holds a picture the decoder double reads and whose bytes no kind claims, so only the extension
    // decides whether it is opened.
    FakeAddFile((std::string("D:\\pics\\") + c.name).c_str(), MakePpm(3, 2, ThreeByTwo()));
    App.PictureInfo.type = 99;
    EXPECT_EQ(App.Loader.ClassifyPicture(c.name, &App.PictureInfo), 1) << c.name;
    EXPECT_EQ(App.PictureInfo.type, c.type) << c.name;
    EXPECT_EQ(App.Loader.accepted, c.accepted) << c.name;
    FakeFiles.filesRead.clear();
    App.Loader.accepted = 1 - c.accepted;
    EXPECT_EQ(Load(c.name), c.accepted) << c.name;
    EXPECT_EQ(App.PictureInfo.type, c.type) << c.name;
    EXPECT_EQ(App.Loader.accepted, c.accepted) << c.name;
    EXPECT_EQ(FakeFiles.filesRead.size(), static_cast<size_t>(c.accepted)) << c.name;
  }
}

TEST_F(TextureLoaderTest, ConstructionEnablesTheBlackColourKey) {
  // A separate object, so the values checked come from the constructor and not from anything done
  // to App.Loader.
  TextureLoader loader;
  EXPECT_EQ(loader.colorKeyEnabled, 1);
  EXPECT_EQ(loader.colorKey[0], 0);
  EXPECT_EQ(loader.colorKey[1], 0);
  EXPECT_EQ(loader.colorKey[2], 0);
  EXPECT_EQ(loader.previewFollow, 0);
  // Disabling leaves the key as it was; enabling sets it.
  loader.SetColorKey(0, 9, 9, 9);
  EXPECT_EQ(loader.colorKeyEnabled, 0);
  EXPECT_EQ(loader.colorKey[0], 0);
  loader.SetColorKey(1, 1, 2, 3);
  EXPECT_EQ(loader.colorKey[2], 3);
}

TEST_F(TextureLoaderTest, DecodesBottomRowFirstWithBlackKeyedOutInEveryStoredLayout) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  } cases[] = {
      {"24-bit BMP, rows bottom-up", MakeBmp(3, 2, ThreeByTwo(), 24, false)},
      {"24-bit BMP, rows top-down", MakeBmp(3, 2, ThreeByTwo(), 24, true)},
      {"32-bit BMP with an alpha byte", MakeBmp(3, 2, ThreeByTwo(), 32, false)},
      {"binary PPM", MakePpm(3, 2, ThreeByTwo())},
  };
  for (const Case& c : cases) {
    FakeAddFile("D:\\pics\\shot.bmp", c.file);
    // Marks more bytes than the 24 a picture fills, so a write past its end shows at index 24.
    std::memset(App.Loader.pixels, 0xEE, 64);
    // Clears the previous round's description, which would otherwise satisfy the checks below even
    // if this load wrote nothing.
    App.PictureInfo = {};
    ASSERT_EQ(Load("shot.bmp"), 1) << c.what;
    // One expected result for all four files: the source's row order, its depth and its alpha byte
    // must leave no trace in the store.
    EXPECT_EQ(Stored(24), ThreeByTwoRgba()) << c.what;
    EXPECT_EQ(App.Loader.pixels[24], 0xEE) << c.what << ": exactly width x height x 4 bytes are stored";
    // Holds for the PPM too, since the type follows the name shot.bmp and not the content.
    EXPECT_EQ(App.PictureInfo.type, PictureTypeBmp);
    EXPECT_EQ(App.PictureInfo.width, 3);
    EXPECT_EQ(App.PictureInfo.height, 2);
    EXPECT_EQ(App.PictureInfo.format, 6408);
    EXPECT_EQ(App.PictureInfo.bitsPerPixel, 32);
    EXPECT_EQ(App.Loader.width, 3);
    EXPECT_EQ(App.Loader.height, 2);
  }
}

TEST_F(TextureLoaderTest, WithTheKeyDisabledBlackStaysOpaque) {
  FakeAddFile("D:\\pics\\shot.bmp", MakeBmp(3, 2, ThreeByTwo()));
  // Has to come before the load, because alpha is already settled in the stored bytes.
  App.Loader.SetColorKey(0, 0, 0, 0);
  ASSERT_EQ(Load("shot.bmp"), 1);
  // The bottom row comes first and takes 3 x 4 = 12 bytes, 4 more skip the first pixel of the top
  // row, and 3 picks alpha, so the index is 19.
  EXPECT_EQ(App.Loader.pixels[12 + 4 + 3], 255);  // the black pixel of the top row
}

TEST_F(TextureLoaderTest, BuildsThePathFromTheCurrentFolderOrTakesAnAddressAsItStands) {
  // Gives the root case a folder to select. Its name already ends in a backslash, so the built
  // path must not gain a second one.
  FakeAddFolder("D:\\");
  struct Case {
    const char* current;
    const char* name;
    const char* opened;
  } cases[] = {
      {"D:\\pics", "a.jpg", "D:\\pics\\a.jpg"},
      {"D:\\", "a.jpg", "D:\\a.jpg"},
      {"D:\\pics", "http://example.invalid/a.jpg", "http://example.invalid/a.jpg"},
      {"D:\\pics", "cache_http://x.bmp", "cache_http://x.bmp"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(SetCurrentFolder(c.current), 1);
    FakeFiles.filesRead.clear();
    EXPECT_EQ(Load(c.name), 0) << c.name;  // nothing there: a failed load
    // The path is logged even though the file does not exist, which is why failed loads can show
    // what was built. The assertion also guards the index below.
    ASSERT_EQ(FakeFiles.filesRead.size(), 1u) << c.name;
    EXPECT_EQ(FakeFiles.filesRead[0], c.opened);
  }
}

TEST_F(TextureLoaderTest, APathOver259CharactersIsRefusedNotCut) {
  // D:\pics\ is 8 characters; a name of 251 makes the path exactly 259, one more makes it 260.
  std::string fits(247, 'n');
  fits += ".bmp";
  std::string too_long = "o" + fits;
  FakeAddFile(("D:\\pics\\" + fits).c_str(), MakeBmp(3, 2, ThreeByTwo()));
  // Both files exist, so the longer name can fail for its length alone and not because nothing is
  // there.
  FakeAddFile(("D:\\pics\\" + too_long).c_str(), MakeBmp(3, 2, ThreeByTwo()));
  EXPECT_EQ(Load(fits.c_str()), 1);
  FakeFiles.filesRead.clear();
  EXPECT_EQ(Load(too_long.c_str()), 0);
  EXPECT_TRUE(FakeFiles.filesRead.empty());
  // 23 characters of prefix, 240 letters and 4 of extension make 267. The limit thus applies to an
  // address taken as it stands as well as to a built path.
  std::string address = "http://example.invalid/" + std::string(240, 'a') + ".jpg";
  EXPECT_EQ(Load(address.c_str()), 0);
  EXPECT_TRUE(FakeFiles.filesRead.empty());
}

TEST_F(TextureLoaderTest, AFailedLoadLeavesThePreviousPictureAndItsDescription) {
  FakeAddFile("D:\\pics\\good.bmp", MakeBmp(3, 2, ThreeByTwo()));
  std::string text = "not a picture at all";
  FakeAddFile("D:\\pics\\notes.jpg", std::vector<uint8_t>(text.begin(), text.end()));
  // Headers that claim more pixels than the store holds, or no pixels; the raster need not follow.
  FakeAddFile("D:\\pics\\huge.bmp", MakeBmp(20000, 20000, {}));
  FakeAddFile("D:\\pics\\just_over.bmp", MakeBmp(10001, 10000, {}));
  // A negative or zero width is not a claim above the store, so this file and the next pass the
  // header check and must fail at a later step.
  FakeAddFile("D:\\pics\\wide_negative.bmp", MakeBmp(-3, 2, {}));
  FakeAddFile("D:\\pics\\empty.bmp", MakeBmp(0, 2, {}));
  std::vector<uint8_t> truncated = MakeBmp(300, 200, {});  // a header whose raster is missing
  // The claimed 60,000 pixels would fit the store, but 100 bytes cannot supply them, so this load
  // fails on the raster and not on the size.
  truncated.resize(truncated.size() + 100, 0x40);
  FakeAddFile("D:\\pics\\short.bmp", truncated);
  const char* failing[] = {"notes.jpg", "missing.bmp", "huge.bmp", "just_over.bmp", "wide_negative.bmp",
                           "empty.bmp", "short.bmp"};
  for (const char* name : failing) {
    // Reloaded in each round, so that damage is measured from a known picture and one failure
    // cannot hide another.
    ASSERT_EQ(Load("good.bmp"), 1);
    PictureInfo before = App.PictureInfo;
    EXPECT_EQ(Load(name), 0) << name;
    EXPECT_EQ(Stored(24), ThreeByTwoRgba()) << name;
    EXPECT_EQ(App.PictureInfo.width, before.width) << name;
    EXPECT_EQ(App.PictureInfo.height, before.height) << name;
    EXPECT_EQ(App.PictureInfo.format, before.format) << name;
    EXPECT_EQ(App.PictureInfo.bitsPerPixel, before.bitsPerPixel) << name;
  }
  // A header claiming more than the store holds is refused as it stands: the decoder is never asked.
  FakeFiles.filesRead.clear();
  EXPECT_EQ(Load("huge.bmp"), 0);
  EXPECT_EQ(Load("just_over.bmp"), 0);
  // Checked outside the loop because good.bmp adds its own entry to the log there.
  EXPECT_TRUE(FakeFiles.filesRead.empty());
}

TEST_F(TextureLoaderTest, AFileClaimingMoreThanTheStoreNeverReachesTheDecoderWhateverItsName) {
  // A JPEG frame header claiming 65000 x 65000, and a GIF claiming 65535 x 65535 under a picture's name.
  std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, 0xFD, 0xE8, 0xFD, 0xE8, 1, 1, 0x11, 0};
  std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x3B};
  FakeAddFile("D:\\pics\\claims.jpg", jpeg);
  // GIF bytes under a JPEG name: the size check has to go by the content, as the extension would
  // point it at the wrong format.
  FakeAddFile("D:\\pics\\gif inside.jpeg", gif);
  FakeAddFile("D:\\pics\\good.bmp", MakeBmp(3, 2, ThreeByTwo()));
  for (const char* name : {"claims.jpg", "gif inside.jpeg"}) {
    ASSERT_EQ(Load("good.bmp"), 1);
    FakeFiles.filesRead.clear();
    FakeFiles.headerReads = 0;
    EXPECT_EQ(Load(name), 0) << name;
    // Together with the empty log below, this shows that the header was examined and the decoder
    // was not reached. Both counters are reset after good.bmp, which uses them too.
    EXPECT_GT(FakeFiles.headerReads, 0) << name;
    EXPECT_TRUE(FakeFiles.filesRead.empty()) << name;
    EXPECT_EQ(App.PictureInfo.width, 3) << name;
    EXPECT_EQ(Stored(24), ThreeByTwoRgba()) << name;
  }
}

TEST_F(TextureLoaderTest, NoPictureStoreRefusesTheLoad) {
  FakeAddFile("D:\\pics\\good.bmp", MakeBmp(3, 2, ThreeByTwo()));
  uint8_t* store = App.Loader.pixels;
  App.Loader.pixels = nullptr;
  App.PictureInfo = {};
  EXPECT_EQ(Load("good.bmp"), 0);
  EXPECT_EQ(App.PictureInfo.width, 0);
  // The pointer must go back before the fixture is torn down. The checks above are EXPECT and not
  // ASSERT, since a failed ASSERT would return early and skip this line.
  App.Loader.pixels = store;
}

TEST_F(TextureLoaderTest, StorePixelsCopiesNothingForASizeTheStoreCannotHold) {
  // Only 24 bytes exist behind decoded: a copy sized by the claimed size would read far past them.
  std::vector<uint8_t> decoded = ThreeByTwoRgba();
  std::memset(App.Loader.pixels, 0xEE, 64);
  // The fields are type, width, height, format and bits per pixel. The three sizes are 10,000
  // pixels over the limit, negative in width, and zero in height.
  PictureInfo claims[] = {{1, 10001, 10000, 6408, 32}, {1, -3, 2, 6408, 32}, {1, 3, 0, 6408, 32}};
  for (const PictureInfo& info : claims) {
    // Called directly, without the checks a load makes first, so StorePixels has to test the size
    // itself before it copies.
    App.Loader.StorePixels(&info, decoded.data());
    EXPECT_EQ(Stored(24), std::vector<uint8_t>(24, 0xEE)) << info.width << "x" << info.height;
  }
  PictureInfo real = {1, 3, 2, 6408, 32};
  // The same source with its true size is copied, so the refusals above were about the size and
  // not the buffer.
  App.Loader.StorePixels(&real, decoded.data());
  EXPECT_EQ(Stored(24), decoded);
}

// The product is limited, not the side, so one column of 100,000,000 rows fits. Signs need their
// own test: -10000 x -10000 multiplies to exactly the limit. The product also needs more than 32
// bits, as 2147483647 squared would wrap to 1 and seem to fit.
TEST(PictureFitsStore, AcceptsRealSizesUpToTheStoreAndNoMore) {
  struct Case {
    int64_t width, height;
    int fits;
  } cases[] = {
      {1, 1, 1},          {10000, 10000, 1},       {1, 100000000, 1}, {10001, 10000, 0},
      {100000001, 1, 0},  {0, 5, 0},               {5, 0, 0},         {-1, 5, 0},
      {-10000, -10000, 0}, {2147483647, 2147483647, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(PictureFitsStore(c.width, c.height), c.fits) << c.width << "x" << c.height;
}

// A JPEG the decoder double reads: its raster is a PPM in a comment segment, after an optional EXIF segment.
std::vector<uint8_t> CommentJpeg(int width, int height, const std::vector<Rgb>& top_first,
                                 const std::vector<uint8_t>& exif = {}) {
  std::vector<uint8_t> ppm = MakePpm(width, height, top_first);
  std::vector<uint8_t> out = {0xFF, 0xD8};
  // Expects a complete segment with its marker and length. The default empty vector adds nothing.
  out.insert(out.end(), exif.begin(), exif.end());
  // The length counts its own two bytes and must fit in 16 bits, so the PPM may take at most
  // 65,533 bytes.
  size_t length = ppm.size() + 2;
  out.insert(out.end(), {0xFF, 0xFE, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
  out.insert(out.end(), ppm.begin(), ppm.end());
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

TEST_F(TextureLoaderTest, APhotoIsStoredUprightWithItsUprightSizeInEveryOrientation) {
  // Stored as the camera saw it: 3 x 2, top row red, green, blue; bottom row white, grey, yellow.
  const Rgb R = {255, 0, 0}, G = {0, 255, 0}, B = {0, 0, 255}, W = {255, 255, 255}, S = {128, 128, 128},
            Y = {255, 255, 0};
  const std::vector<Rgb> stored = {R, G, B, W, S, Y};
  struct Case {
    uint32_t orientation;
    // The size after turning: orientations 5 to 8 swap the sides, so 3 x 2 becomes 2 x 3. For 6,
    // the stored left column read from the bottom up, W then R, becomes the top row.
    int width, height;
    std::vector<Rgb> upright_top_first;
  } cases[] = {
      {1, 3, 2, {R, G, B, W, S, Y}},
      {2, 3, 2, {B, G, R, Y, S, W}},
      {3, 3, 2, {Y, S, W, B, G, R}},
      {4, 3, 2, {W, S, Y, R, G, B}},
      {5, 2, 3, {R, W, G, S, B, Y}},
      {6, 2, 3, {W, R, S, G, Y, B}},
      {7, 2, 3, {Y, B, S, G, W, R}},
      {8, 2, 3, {B, Y, G, S, R, W}},
      {0, 3, 2, {R, G, B, W, S, Y}},  // outside 1-8: as stored
      {9, 3, 2, {R, G, B, W, S, Y}},
  };
  for (const Case& c : cases) {
    // The tag is written in both byte orders, and the result must not depend on which one the file
    // uses.
    for (bool little_endian : {false, true}) {
      FakeAddFile("D:\\pics\\photo.jpg", CommentJpeg(3, 2, stored, MakeExifSegment(MakeExifTiff(c.orientation, little_endian))));
      ASSERT_EQ(Load("photo.jpg"), 1) << c.orientation;
      EXPECT_EQ(App.PictureInfo.width, c.width) << c.orientation;
      EXPECT_EQ(App.PictureInfo.height, c.height) << c.orientation;
      EXPECT_EQ(App.Loader.width, c.width) << c.orientation;
      EXPECT_EQ(App.Loader.height, c.height) << c.orientation;
      // What the store must hold: the upright picture, bottom row first, R, G, B, 255.
      std::vector<uint8_t> expected;
      // Walks the table's rows backwards, as the store keeps the bottom row first. Orientation 6
      // has three rows, so the first pixels expected are Y and B.
      for (int row = c.height - 1; row >= 0; row--)
        for (int x = 0; x < c.width; x++) {
          const Rgb& p = c.upright_top_first[static_cast<size_t>(row) * c.width + x];
          // Alpha is 255 throughout because none of the six colours is black, so the enabled
          // colour key has nothing to clear.
          expected.insert(expected.end(), {p.r, p.g, p.b, 255});
        }
      EXPECT_EQ(Stored(24), expected) << "orientation " << c.orientation << (little_endian ? " II" : " MM");
    }
  }
}

TEST_F(TextureLoaderTest, EachTypeGoesToItsCodecAndAnAddressToThePictureLoader) {
  struct Case {
    const char* name;
    int codec;
  } cases[] = {
      {"a.bmp", CodecPictureLoader},       {"a.JPG", CodecPictureLoader},       {"a.jpeg", CodecPictureLoader},
      {"a.png", CodecImagingComponent},    {"a.GIF", CodecImagingComponent},    {"a.tif", CodecImagingComponent},
      {"a.Tiff", CodecImagingComponent},   {"a.jxl", CodecImagingComponent},    {"a.wdp", CodecImagingComponent},
      {"http://example.invalid/a.png", CodecPictureLoader},
  };
  for (const Case& c : cases) {
    FakeAddFile((std::string("D:\\pics\\") + c.name).c_str(), MakePpm(3, 2, ThreeByTwo()));
    FakeFiles.codecsAsked.clear();
    Load(c.name);
    ASSERT_EQ(FakeFiles.codecsAsked.size(), 1u) << c.name;
    EXPECT_EQ(FakeFiles.codecsAsked[0], c.codec) << c.name;
  }
}

TEST_F(TextureLoaderTest, DecodeIntoWritesACallersBufferAndNothingOfTheLoader) {
  // A photo turned a quarter clockwise: 3 x 2 stored, 2 x 3 upright.
  FakeAddFile("D:\\pics\\photo.jpg", CommentJpeg(3, 2, ThreeByTwo(), MakeExifSegment(MakeExifTiff(6))));
  FakeAddFile("D:\\pics\\good.bmp", MakeBmp(3, 2, ThreeByTwo()));
  ASSERT_EQ(Load("good.bmp"), 1);
  const PictureInfo before = App.PictureInfo;
  const std::vector<uint8_t> store_before = Stored(24);
  struct Case {
    const char* what;
    const char* path;
    // Counted in pixels, not bytes: 6 is exactly 2 x 3, although the buffer needs 24 bytes for it.
    int64_t capacity;
    int result;
    // After success this is the upright size. When the room is too small it is the stored 3 x 2,
    // so a caller still learns how many pixels are needed. A missing file gives zeros and measured
    // 0.
    DecodedSize size;
  } cases[] = {
      {"room for exactly the picture", "D:\\pics\\photo.jpg", 6, 1, {2, 3, 1}},
      {"room for one pixel less", "D:\\pics\\photo.jpg", 5, 0, {3, 2, 1}},
      {"a missing file", "D:\\pics\\gone.jpg", 6, 0, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    // 24 bytes for the picture and 4 as a guard. It stays this large when the stated capacity is
    // 5, so a write that ignored the capacity would be seen and not run out of bounds.
    std::vector<uint8_t> buffer(28, 0xEE);
    // No row expects -1, so each field has to be written, even when the file is missing.
    DecodedSize size = {-1, -1, -1};
    EXPECT_EQ(App.Loader.DecodeInto(c.path, buffer.data(), c.capacity, &size), c.result) << c.what;
    EXPECT_EQ(size.width, c.size.width) << c.what;
    EXPECT_EQ(size.height, c.size.height) << c.what;
    EXPECT_EQ(size.measured, c.size.measured) << c.what;
    EXPECT_EQ(buffer[24], 0xEE) << c.what << ": nothing past the picture";
    if (c.result == 1) {
      // Upright, bottom row first: white, (0,0,1); blue, black (keyed); green, red.
      EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 24),
                (std::vector<uint8_t>{255, 255, 255, 255, 0, 0, 1, 255, 0, 0, 255, 255, 0, 0, 0, 0, 0, 255, 0, 255,
                                      255, 0, 0, 255}))
          << c.what;
    } else {
      // A failed call must leave the buffer wholly untouched, with no part of a picture in it.
      EXPECT_EQ(buffer, std::vector<uint8_t>(28, 0xEE)) << c.what;
    }
    // The loader's own picture, its description and its measured size are left alone.
    EXPECT_EQ(Stored(24), store_before) << c.what;
    EXPECT_EQ(App.PictureInfo.width, before.width) << c.what;
    // 3 x 2 belongs to good.bmp. The photo is 2 x 3 once upright, so a size leaking from
    // DecodeInto into the loader would show in these two checks.
    EXPECT_EQ(App.Loader.width, 3) << c.what;
    EXPECT_EQ(App.Loader.height, 2) << c.what;
  }
}

}  // namespace
