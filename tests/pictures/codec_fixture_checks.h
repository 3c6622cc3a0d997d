#pragma once
// The checks of the WebP, AVIF and HEIC fixture table (codec_fixtures.h, made by make_codec_fixtures.py), shared by
// the native tests and the Windows-side tests, which decode the same files through the same probe and codecs:
// natively Debian's libraries, on Windows the static ones the programs link. The HEIF family's codec turns a
// picture upright itself (the probe records no orientation for it), so every fixture is checked as it comes
// out of the decode.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "shell/pictures/decode_picture_file.h"
#include "shell/pictures/exif_orientation.h"
#include "shell/pictures/picture_codecs.h"
#include "shell/pictures/picture_orientation.h"
#include "shell/thumbnails/cell_decode.h"
#include "tests/support/picture_bytes.h"
// After the kind table, whose type codes it names.
#include "codec_fixtures.h"

constexpr int32_t FixtureWidth = 64, FixtureHeight = 48;
// Top left, top right, bottom left, bottom right, as the fixture maker draws them.
constexpr uint8_t FixtureColours[4][3] = {{220, 40, 40}, {40, 200, 60}, {40, 60, 210}, {230, 220, 50}};
constexpr uint8_t FixtureGreys[4][3] = {{40, 40, 40}, {120, 120, 120}, {200, 200, 200}, {250, 250, 250}};

inline std::vector<uint8_t> FixtureBytes(const CodecFixture& f) { return {f.bytes, f.bytes + f.size}; }

// The file at path (holding the fixture) probed and decoded at full size: it comes out upright (turned by the
// codec, once), and every quadrant's centre shows its colour where the orientation puts it, a transparent one
// black.
inline void ExpectFixtureDecodes(const CodecFixture& f, const char* path) {
  SCOPED_TRACE(f.name);
  const PictureProbe probe = ProbePictureFile(path);
  EXPECT_EQ(probe.type, f.type);
  ASSERT_TRUE(probe.claim.known);
  EXPECT_EQ(probe.claim.width, FixtureWidth);
  EXPECT_EQ(probe.claim.height, FixtureHeight);
  EXPECT_EQ(probe.orientation, OrientationAsStored) << "nothing is left for the caller to turn";
  DecodedBuffer decoded = {};
  ASSERT_EQ(DecodePictureFile(path, probe, 0, &decoded), 1);
  int32_t width = 0, height = 0;
  UprightSize(f.orientation, FixtureWidth, FixtureHeight, &width, &height);
  ASSERT_EQ(decoded.width, width);
  ASSERT_EQ(decoded.height, height);
  std::vector<uint8_t> upright(decoded.pixels, decoded.pixels + static_cast<size_t>(width) * height * 4);
  ReleaseDecodedBuffer(&decoded);
  for (int q = 0; q < 4; q++) {
    const int c = q % 2 == 0 ? FixtureWidth / 4 : FixtureWidth - 1 - FixtureWidth / 4;
    const int r = q / 2 == 0 ? FixtureHeight / 4 : FixtureHeight - 1 - FixtureHeight / 4;
    int x = 0, y = 0;
    Shown(f.orientation, FixtureWidth, FixtureHeight, c, r, &x, &y);
    const uint8_t* pixel = upright.data() + (static_cast<size_t>(height - 1 - y) * width + x) * 4;  // B, G, R, x
    const bool black = f.transparentLeft && q % 2 == 0;
    const uint8_t* wanted = f.grey ? FixtureGreys[q] : FixtureColours[q];
    for (int k = 0; k < 3; k++)
      EXPECT_NEAR(pixel[2 - k], black ? 0 : wanted[k], f.tolerance) << "quadrant " << q << " channel " << k;
  }
}

// A cell of every size the grid offers decodes, and a codec that reduces gives no more than the cell samples: a
// still WebP is scaled, a HEIF whose thumbnail item is large enough for the cell gives the thumbnail.
inline void ExpectFixtureCells(const CodecFixture& f, const char* path) {
  SCOPED_TRACE(f.name);
  const PictureProbe probe = ProbePictureFile(path);
  for (int32_t cell : {60, 100, 140, 160, 200, 300, 400}) {
    class Measure : public RasterUse {
     public:
      void Use(const uint8_t*, int32_t w, int32_t h) override { width = w, height = h; }
      int32_t width = 0, height = 0;
    } measure;
    ASSERT_EQ(DecodeRaster(path, probe, CellNeededLonger(cell), measure), 1) << cell;
    int32_t reduced_width = FixtureWidth, reduced_height = FixtureHeight;
    const bool still_webp = f.type == PictureTypeWebp && std::string(f.name) != "animated.webp";
    if (still_webp) ReducedSize(FixtureWidth, FixtureHeight, CellNeededLonger(cell), &reduced_width, &reduced_height);
    if (f.thumbnailLonger >= CellNeededLonger(cell)) {
      reduced_width = f.thumbnailLonger;
      reduced_height = f.thumbnailLonger * FixtureHeight / FixtureWidth;
    }
    int32_t upright_width = 0, upright_height = 0;
    UprightSize(f.orientation, reduced_width, reduced_height, &upright_width, &upright_height);
    EXPECT_EQ(measure.width, upright_width) << cell;
    EXPECT_EQ(measure.height, upright_height) << cell;
    CellPixels pixels;
    DecodeCell(path, probe, cell, &pixels);
    EXPECT_EQ(pixels.loaded, 1) << cell;
  }
}

// Cut and corrupt copies of a fixture: every one refused or decoded at its size, never more.
inline std::vector<std::vector<uint8_t>> BrokenCopies(const CodecFixture& f) {
  std::vector<std::vector<uint8_t>> copies;
  for (size_t keep : {f.size / 2, f.size - 1, static_cast<size_t>(40), static_cast<size_t>(12)})
    copies.emplace_back(f.bytes, f.bytes + keep);
  std::vector<uint8_t> corrupt = FixtureBytes(f);
  for (size_t at = corrupt.size() / 3; at < corrupt.size(); at += 7) corrupt[at] ^= 0x5A;
  copies.push_back(corrupt);
  return copies;
}

inline void ExpectBrokenCopyHandled(const char* path) {
  const PictureProbe probe = ProbePictureFile(path);
  DecodedBuffer decoded = {};
  if (DecodePictureFile(path, probe, 0, &decoded) == 1) {
    EXPECT_EQ(decoded.width, FixtureWidth);
    EXPECT_EQ(decoded.height, FixtureHeight);
  }
  ReleaseDecodedBuffer(&decoded);
}

// A whole lossless WebP one row of pixels larger than the store (made by make_codec_fixtures.py): libwebp
// would decode it, so only the program's own check refuses it.
inline std::vector<uint8_t> WebpBeyondTheStoreBytes() {
  return {WebpBeyondTheStore, WebpBeyondTheStore + sizeof WebpBeyondTheStore};
}

// The fixture with its spatial extent of the place-th ispe box (from 0) rewritten to side x side.
inline std::vector<uint8_t> WithExtent(const CodecFixture& f, int place, uint32_t side) {
  std::vector<uint8_t> out = FixtureBytes(f);
  int seen = 0;
  for (size_t at = 0; at + 16 <= out.size(); at++) {
    if (out[at] != 'i' || out[at + 1] != 's' || out[at + 2] != 'p' || out[at + 3] != 'e') continue;
    if (seen++ != place) continue;
    for (size_t field : {at + 8, at + 12})
      for (int i = 0; i < 4; i++) out[field + i] = static_cast<uint8_t>(side >> (24 - 8 * i));
  }
  return out;
}

// The AVIF fixture with its spatial extent (ispe) rewritten to 10001 x 10000, one row beyond the store.
inline std::vector<uint8_t> AvifClaimingTooMuch(const CodecFixture& f) {
  std::vector<uint8_t> out = FixtureBytes(f);
  for (size_t at = 0; at + 16 <= out.size(); at++) {
    if (out[at] == 'i' && out[at + 1] == 's' && out[at + 2] == 'p' && out[at + 3] == 'e') {
      // Each side within the library's own limit: only the program's check refuses the whole.
      const uint32_t sides[2] = {10001, 10000};
      for (int k = 0; k < 2; k++)
        for (int b = 0; b < 4; b++) out[at + 8 + 4 * k + b] = static_cast<uint8_t>(sides[k] >> (24 - 8 * b));
    }
  }
  return out;
}
