// A HEIC grid's tiles decoded side by side (heif_grid_streams.cpp, heif_hevc_decoder.cpp): the same pixels as the
// library's own decode one tile after the other, turned and mirrored grids included, through the library and
// through the codec; grids whose tiles cannot be refused before a tile is decoded.
#include <gtest/gtest.h>

#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "shell/library/fake/fake_files.h"
#include "shell/pictures/heif_grid_streams.h"
#include "shell/pictures/heif_hevc_decoder.h"
#include "shell/pictures/heif_tile_file.h"
#include "tests/pictures/codec_fixture_checks.h"
#include "tests/support/library_fixture.h"

namespace {

// TilesAheadSomeInYCbCr: every other tile without its properties, so that it cannot be made a file of its own
// and is handed over as decoded, for the library to turn its colours.
// LoneInBands: our decoder on 4 of libde265's workers, the image's colours turned by the library in 4 bands.
enum class Path { Library, OwnDecoder, TilesAhead, TilesAheadSomeInYCbCr, LoneInBands };

// The primary image as the library gives it, RGB interleaved rows without padding (empty when it fails); for
// the tiles ahead, *handed_over says how many tiles the library took from those decoded ahead, and
// *in_grid_colours how many of them were already in the colours the library pastes a grid's tiles in.
std::vector<uint8_t> LibraryPixels(const std::vector<uint8_t>& file, Path path, int* handed_over = nullptr,
                                   size_t* tiles = nullptr, int* in_grid_colours = nullptr, int* bands = nullptr) {
  std::vector<uint8_t> pixels;
  heif_context* context = heif_context_alloc();
  heif_context_set_max_decoding_threads(context, 0);
  if (path != Path::Library) {
    EXPECT_TRUE(UseOwnHevcDecoder(context));
  }
  heif_image_handle* handle = nullptr;
  heif_image* image = nullptr;
  std::vector<HevcStream> streams;
  std::vector<PreparedTile> prepared;
  if (path == Path::TilesAhead || path == Path::TilesAheadSomeInYCbCr) {
    EXPECT_EQ(ReadGridStreams(file.data(), static_cast<int64_t>(file.size()), &streams), GridStreamsRead);
    for (size_t i = 1; path == Path::TilesAheadSomeInYCbCr && i < streams.size(); i += 2) {
      streams[i].properties.clear();
      streams[i].essential.clear();
    }
    DecodeTilesAhead(streams, 4, &prepared);
    if (tiles) *tiles = streams.size();
    for (const PreparedTile& tile : prepared)
      if (in_grid_colours && tile.image && heif_image_get_colorspace(tile.image) == heif_colorspace_RGB &&
          heif_image_get_chroma_format(tile.image) == heif_chroma_444)
        ++*in_grid_colours;
  }
  if (heif_context_read_from_memory_without_copy(context, file.data(), file.size(), nullptr).code == heif_error_Ok &&
      heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok) {
    LoneImageColours colours;
    const bool in_bands = path == Path::LoneInBands && LoneImageColoursOf(handle, &colours);
    EXPECT_EQ(in_bands, path == Path::LoneInBands);
    PreparedTilesScope serve(&prepared, in_bands ? 4 : 0, in_bands ? &colours : nullptr);
    if (heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr).code ==
        heif_error_Ok) {
      int stride = 0;
      const uint8_t* samples = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
      const int width = heif_image_get_width(image, heif_channel_interleaved);
      const int height = heif_image_get_height(image, heif_channel_interleaved);
      for (int y = 0; samples && y < height; y++)
        pixels.insert(pixels.end(), samples + y * stride, samples + y * stride + width * 3);
    }
    if (handed_over) *handed_over = serve.handedOver();
    if (bands) *bands = serve.bandsTurned();
  }
  ReleasePreparedTiles(&prepared);
  if (image) heif_image_release(image);
  if (handle) heif_image_handle_release(handle);
  heif_context_free(context);
  return pixels;
}

// The HEIC fixtures: heif-enc writes even one image as a grid of one tile; grid*.heic have 4 tiles.
std::vector<const CodecFixture*> Grids() {
  std::vector<const CodecFixture*> grids;
  for (const CodecFixture& f : CodecFixtures)
    if (f.type == PictureTypeHeif) grids.push_back(&f);
  return grids;
}

TEST(HeifTiles, TilesDecodedSideBySideGiveTheLibrarysOwnPixelsTurnedAndMirroredGridsIncluded) {
  ASSERT_GE(Grids().size(), 5u);
  for (const CodecFixture* f : Grids()) {
    SCOPED_TRACE(f->name);
    const std::vector<uint8_t> file = FixtureBytes(*f);
    const std::vector<uint8_t> library = LibraryPixels(file, Path::Library);
    ASSERT_FALSE(library.empty());
    // Our HEVC decoder, one tile after the other, and then every tile decoded ahead on four threads.
    EXPECT_TRUE(LibraryPixels(file, Path::OwnDecoder) == library);
    int handed_over = 0, in_grid_colours = 0;
    size_t tiles = 0;
    EXPECT_TRUE(LibraryPixels(file, Path::TilesAhead, &handed_over, &tiles, &in_grid_colours) == library);
    // Every tile came from those decoded ahead (the streams read from the boxes are the library's own bytes),
    // its colours already turned by the library on the tile's own thread.
    EXPECT_EQ(tiles, std::string(f->name).rfind("grid", 0) == 0 ? 4u : 1u);
    EXPECT_EQ(handed_over, static_cast<int>(tiles));
    EXPECT_EQ(in_grid_colours, static_cast<int>(tiles));
    // A grid of both kinds of tiles, those the library turns as it pastes them among those turned ahead.
    if (tiles < 2) continue;
    handed_over = in_grid_colours = 0;
    EXPECT_TRUE(LibraryPixels(file, Path::TilesAheadSomeInYCbCr, &handed_over, &tiles, &in_grid_colours) == library);
    EXPECT_EQ(handed_over, static_cast<int>(tiles));
    EXPECT_EQ(in_grid_colours, static_cast<int>(tiles / 2));
  }
}

// The first tile of a grid fixture as a lone image of its own (heif-enc writes even one picture as a grid of one
// tile), as written (heif-enc adds no colr property: the stream's own description holds) or with a colr
// property of its own, a BT.709 matrix of limited range, which the library then follows instead.
std::vector<uint8_t> LoneImage(const std::vector<uint8_t>& grid_file, bool bt709_limited) {
  std::vector<HevcStream> streams;
  EXPECT_EQ(ReadGridStreams(grid_file.data(), static_cast<int64_t>(grid_file.size()), &streams), GridStreamsRead);
  if (streams.empty()) return {};
  HevcStream tile = streams[0];
  if (bt709_limited) {
    const uint8_t colr[19] = {0, 0, 0, 19, 'c', 'o', 'l', 'r', 'n', 'c', 'l', 'x', 0, 1, 0, 13, 0, 1, 0};
    tile.properties.insert(tile.properties.end(), colr, colr + sizeof colr);
    tile.essential.push_back(0);
  }
  std::vector<uint8_t> file;
  EXPECT_TRUE(TileAsFile(tile, &file));
  return file;
}

TEST(HeifTiles, ALoneImagesColoursTurnedInBandsAreTheLibrarysOwn) {
  for (const CodecFixture* f : Grids()) {
    std::vector<uint8_t> as_written;
    for (bool bt709_limited : {false, true}) {
      SCOPED_TRACE(testing::Message() << f->name << (bt709_limited ? ", BT.709 limited" : ""));
      const std::vector<uint8_t> file = LoneImage(FixtureBytes(*f), bt709_limited);
      const std::vector<uint8_t> library = LibraryPixels(file, Path::Library);
      ASSERT_FALSE(library.empty());
      int bands = 0;
      EXPECT_TRUE(LibraryPixels(file, Path::LoneInBands, nullptr, nullptr, nullptr, &bands) == library);
      // Deeper samples are left to the library: their bands would hold more than the decode's estimate.
      EXPECT_EQ(bands, std::string(f->name).rfind("d10", 0) == 0 ? 0 : 4);
      if (!bt709_limited) {
        as_written = library;
      } else {
        EXPECT_FALSE(library == as_written);  // the item's own description is the one both follow
      }
    }
  }
}

class HeifTilesCodecTest : public LibraryTest {};

TEST_F(HeifTilesCodecTest, TheCodecGivesTheLibrarysGridPixelsBottomRowFirst) {
  for (const CodecFixture* f : Grids()) {
    if (f->transparentLeft) continue;  // laid onto black by the codec: the fixture checks see to it
    SCOPED_TRACE(f->name);
    const std::vector<uint8_t> file = FixtureBytes(*f);
    const std::vector<uint8_t> library = LibraryPixels(file, Path::Library);
    const std::string path = std::string("D:\\pics\\") + f->name;
    FakeAddFile(path.c_str(), file);
    const PictureProbe probe = ProbePictureFile(path.c_str());
    const CodecRequest request = {path.c_str(), &probe, 0};
    DecodedBuffer decoded = {};
    ASSERT_EQ(DecodeWithHeif(request, &decoded), CodecDecoded);
    ASSERT_EQ(library.size(), static_cast<size_t>(decoded.width) * decoded.height * 3);
    int differing = 0;
    for (int y = 0; y < decoded.height; y++)
      for (int x = 0; x < decoded.width; x++) {
        const uint8_t* rgb = &library[(static_cast<size_t>(y) * decoded.width + x) * 3];
        const uint8_t* bgrx = decoded.pixels + (static_cast<size_t>(decoded.height - 1 - y) * decoded.width + x) * 4;
        differing += bgrx[0] != rgb[2] || bgrx[1] != rgb[1] || bgrx[2] != rgb[0] || bgrx[3] != 255;
      }
    EXPECT_EQ(differing, 0);
    ReleaseDecodedBuffer(&decoded);
  }
}

// The offset of the first occurrence of a box type in bytes.
size_t Where(const std::vector<uint8_t>& bytes, const char* type) {
  for (size_t i = 4; i + 4 <= bytes.size(); i++)
    if (std::memcmp(&bytes[i], type, 4) == 0) return i;
  ADD_FAILURE() << "no " << type;
  return 0;
}

void Put16(std::vector<uint8_t>* bytes, size_t at, uint32_t value) {
  (*bytes)[at] = static_cast<uint8_t>(value >> 8);
  (*bytes)[at + 1] = static_cast<uint8_t>(value);
}

TEST_F(HeifTilesCodecTest, AGridWhoseTilesCannotBeIsRefusedBeforeATileIsDecoded) {
  const CodecFixture* grid = nullptr;
  for (const CodecFixture& f : CodecFixtures)
    if (std::string(f.name) == "grid.heic") grid = &f;
  ASSERT_NE(grid, nullptr);
  const std::vector<uint8_t> file = FixtureBytes(*grid);
  // The fixture's iref is version 0: after 'dimg', the grid's id (2 bytes), the count (2), the tiles' ids.
  const size_t dimg = Where(file, "dimg");
  // Its iloc is version 1 with 4-byte offsets and lengths: after the version, flags, sizes and count, item 1 (the
  // grid, 16 bytes), then item 2's id, method, reference index and extent count, then its offset.
  const size_t iloc = Where(file, "iloc");
  const size_t second_offset = iloc + 4 + 4 + 2 + 2 + 16 + 8;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases = {{"a tile that is no item", file}, {"more tiles than any camera writes", file},
                             {"a tile's data past the file", file}, {"tile references cut off", file}};
  Put16(&cases[0].bytes, dimg + 4 + 2 + 2, 0x7777);
  Put16(&cases[1].bytes, dimg + 4 + 2, 5000);
  cases[2].bytes[second_offset] = 0x7F;
  Put16(&cases[3].bytes, dimg + 4 + 2, 400);
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<HevcStream> streams;
    EXPECT_EQ(ReadGridStreams(c.bytes.data(), static_cast<int64_t>(c.bytes.size()), &streams), GridStreamsHostile);
    const std::string path = std::string("D:\\pics\\hostile_") + std::to_string(&c - cases.data()) + ".heic";
    FakeAddFile(path.c_str(), c.bytes);
    PictureProbe probe = ProbePictureFile(path.c_str());
    probe.claim.known = false;  // the codec's own check, not the probe's
    const CodecRequest request = {path.c_str(), &probe, 0};
    DecodedBuffer decoded = {};
    EXPECT_EQ(DecodeWithHeif(request, &decoded), CodecRefused);
    EXPECT_EQ(decoded.pixels, nullptr);
    ReleaseDecodedBuffer(&decoded);
  }
  // The fixture itself is read whole: one stream per tile, each its parameter sets and then its data.
  std::vector<HevcStream> streams;
  ASSERT_EQ(ReadGridStreams(file.data(), static_cast<int64_t>(file.size()), &streams), GridStreamsRead);
  EXPECT_EQ(streams.size(), 4u);
}

// The library makes the grid's canvas, of the size its ImageGrid data gives, before it decodes a tile: a file
// whose canvas is larger than the size its properties record (a fuzzed one asked for three planes of 673 MB)
// is refused before the library sees it.
TEST_F(HeifTilesCodecTest, AGridWhoseCanvasIsNotItsRecordedSizeIsRefusedBeforeTheCanvasIsMade) {
  const CodecFixture* grid = nullptr;
  for (const CodecFixture& f : CodecFixtures)
    if (std::string(f.name) == "grid.heic") grid = &f;
  ASSERT_NE(grid, nullptr);
  const std::vector<uint8_t> file = FixtureBytes(*grid);
  std::vector<HevcStream> streams;
  GridCanvas canvas;
  ASSERT_EQ(ReadGridStreams(file.data(), static_cast<int64_t>(file.size()), &streams, &canvas), GridStreamsRead);
  ASSERT_TRUE(canvas.known);
  FakeAddFile("D:\\pics\\grid_canvas.heic", file);
  const PictureProbe fixture_probe = ProbePictureFile("D:\\pics\\grid_canvas.heic");
  ASSERT_TRUE(fixture_probe.claim.known);
  EXPECT_EQ(canvas.width, static_cast<uint32_t>(fixture_probe.claim.width));
  EXPECT_EQ(canvas.height, static_cast<uint32_t>(fixture_probe.claim.height));
  // The ImageGrid data, 16-bit sizes: version 0, flags 0, rows and columns less one, width, height.
  const uint8_t description[8] = {0, 0, 1, 1, static_cast<uint8_t>(canvas.width >> 8),
                                  static_cast<uint8_t>(canvas.width), static_cast<uint8_t>(canvas.height >> 8),
                                  static_cast<uint8_t>(canvas.height)};
  const auto found = std::search(file.begin(), file.end(), description, description + 8);
  ASSERT_NE(found, file.end());
  const size_t at = static_cast<size_t>(found - file.begin());
  std::vector<uint8_t> huge = file;
  Put16(&huge, at + 4, 0xFFFF);
  Put16(&huge, at + 6, 0xFFFF);
  ASSERT_EQ(ReadGridStreams(huge.data(), static_cast<int64_t>(huge.size()), &streams, &canvas), GridStreamsRead);
  EXPECT_EQ(canvas.width, 0xFFFFu);
  FakeAddFile("D:\\pics\\huge_canvas.heic", huge);
  const PictureProbe probe = ProbePictureFile("D:\\pics\\huge_canvas.heic");
  const CodecRequest request = {"D:\\pics\\huge_canvas.heic", &probe, 0};
  DecodedBuffer decoded = {};
  EXPECT_EQ(DecodeWithHeif(request, &decoded), CodecRefused);
  EXPECT_EQ(decoded.pixels, nullptr);
  ReleaseDecodedBuffer(&decoded);
}

TEST(HeifTiles, AvifGridsAndImagesAreLeftToTheLibrary) {
  for (const CodecFixture& f : CodecFixtures) {
    if (f.type != PictureTypeAvif) continue;
    SCOPED_TRACE(f.name);
    std::vector<HevcStream> streams;
    EXPECT_EQ(ReadGridStreams(f.bytes, static_cast<int64_t>(f.size), &streams), GridStreamsNone);
  }
}

}  // namespace
