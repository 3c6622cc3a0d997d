// The HEIF boxes the probe and the HEIF codec read before any library does: the primary item's size, whether it
// is a grid and whether its tiles fit the store together (by count and by pixels), and its thumbnail item's
// size. The files are written here box by box, as a hostile writer could write them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "shell/pictures/byte_window.h"
#include "shell/pictures/isobmff_header.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put32(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
void Put16(Bytes& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
Bytes Box(const char* type, const Bytes& payload) {
  Bytes out;
  Put32(out, static_cast<uint32_t>(payload.size() + 8));
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}
Bytes FullBox(const char* type, uint8_t version, const Bytes& payload) {
  Bytes body = {version, 0, 0, 0};
  body.insert(body.end(), payload.begin(), payload.end());
  return Box(type, body);
}
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
Bytes Extent(uint32_t width, uint32_t height) {
  Bytes p;
  Put32(p, width);
  Put32(p, height);
  return FullBox("ispe", 0, p);
}

struct Layout {
  bool grid = true;
  uint32_t tiles = 4;  // items 2 .. tiles + 1, all referenced by the grid (item 1)
  uint32_t tileSide = 32;
  uint32_t gridWidth = 64, gridHeight = 64;
  uint32_t thumbnailSide = 0;  // an item after the tiles, of thumbnailSide x thumbnailSide / 2, when above 0
};

// ftyp, then meta: pitm 1; iinf (version 1, 32-bit count) of the grid (or one coded image), the tiles and the
// thumbnail; iref (version 1, 32-bit IDs) dimg and thmb; iprp with ispe of the grid, of a tile and of the
// thumbnail, and ipma (version 1, 15-bit indices).
Bytes Heif(const Layout& l) {
  const uint32_t thumbnail = l.thumbnailSide ? l.tiles + 2 : 0;
  const uint32_t items = 1 + l.tiles + (thumbnail ? 1 : 0);
  Bytes entries;
  auto entry = [&](uint32_t id, const char* type) {
    Bytes p;
    Put32(p, id);
    Put16(p, 0);
    p.insert(p.end(), type, type + 4);
    p.push_back(0);
    const Bytes infe = FullBox("infe", 3, p);
    entries.insert(entries.end(), infe.begin(), infe.end());
  };
  entry(1, l.grid ? "grid" : "hvc1");
  for (uint32_t i = 0; i < l.tiles; i++) entry(2 + i, "hvc1");
  if (thumbnail) entry(thumbnail, "hvc1");
  Bytes iinf_body;
  Put32(iinf_body, items);
  iinf_body.insert(iinf_body.end(), entries.begin(), entries.end());
  Bytes dimg;
  Put32(dimg, 1);
  Put16(dimg, l.tiles);
  for (uint32_t i = 0; i < l.tiles; i++) Put32(dimg, 2 + i);
  Bytes refs = Box("dimg", dimg);
  if (thumbnail) {
    Bytes thmb;
    Put32(thmb, thumbnail);
    Put16(thmb, 1);
    Put32(thmb, 1);
    refs = Join({refs, Box("thmb", thmb)});
  }
  const Bytes ipco = Box("ipco", Join({Extent(l.gridWidth, l.gridHeight), Extent(l.tileSide, l.tileSide),
                                        Extent(l.thumbnailSide, l.thumbnailSide / 2)}));
  Bytes associations;
  Put32(associations, items);
  auto associate = [&](uint32_t id, uint32_t property) {
    Put32(associations, id);
    associations.push_back(1);
    Put16(associations, property);
  };
  associate(1, 1);
  for (uint32_t i = 0; i < l.tiles; i++) associate(2 + i, 2);
  if (thumbnail) associate(thumbnail, 3);
  Bytes ipma_body = {1, 0, 0, 1};  // version 1, flags 1: 32-bit IDs, 15-bit indices
  ipma_body.insert(ipma_body.end(), associations.begin(), associations.end());
  const Bytes ipma = Box("ipma", ipma_body);
  Bytes pitm;
  Put16(pitm, 1);
  const Bytes meta = FullBox("meta", 0, Join({FullBox("pitm", 0, pitm), FullBox("iinf", 1, iinf_body),
                                              FullBox("iref", 1, refs), Box("iprp", Join({ipco, ipma}))}));
  Bytes brands = {'h', 'e', 'i', 'c', 0, 0, 0, 0, 'm', 'i', 'f', '1'};
  return Join({Box("ftyp", brands), meta});
}

class MemoryFile : public ByteSource {
 public:
  explicit MemoryFile(Bytes bytes) : bytes_(std::move(bytes)) {}
  int ReadAt(int64_t offset, uint8_t* out, int count) override {
    if (offset < 0 || offset >= static_cast<int64_t>(bytes_.size())) return 0;
    const size_t n = std::min(bytes_.size() - static_cast<size_t>(offset), static_cast<size_t>(count));
    std::memcpy(out, bytes_.data() + offset, n);
    return static_cast<int>(n);
  }

 private:
  Bytes bytes_;
};

IsoBmffPicture Read(const Layout& layout, bool* read) {
  MemoryFile file(Heif(layout));
  WindowedReader head(file);
  IsoBmffPicture picture;
  *read = ReadIsoBmffPicture(head, &picture);
  return picture;
}

TEST(ReadIsoBmffPicture, AGridsTilesFitOnlyWhenTheyAreFewEnoughAndHoldNoMoreThanTheStore) {
  struct Case {
    const char* what;
    Layout layout;
    bool fit;
  } cases[] = {
      {"a phone's 8 x 6 tiles of 512", {true, 48, 512, 4032, 3024}, true},
      {"the most tiles there may be", {true, IsoBmffMaxTiles, 16, 1024, 1024}, true},
      {"one tile more", {true, IsoBmffMaxTiles + 1, 16, 1024, 1024}, false},
      {"a small grid of huge tiles", {true, 4, 8000, 64, 64}, false},
      {"tiles just within the store", {true, 4, 5000, 10000, 10000}, true},
      {"tiles whose sides overflow a product", {true, 2, 0xFFFFFFFFu, 64, 64}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool read = false;
    const IsoBmffPicture picture = Read(c.layout, &read);
    ASSERT_TRUE(read);
    EXPECT_TRUE(picture.grid);
    EXPECT_EQ(picture.tilesFit, c.fit);
    EXPECT_TRUE(picture.sized);
    EXPECT_EQ(picture.width, c.layout.gridWidth);
    EXPECT_EQ(picture.height, c.layout.gridHeight);
  }
}

TEST(ReadIsoBmffPicture, ACodedPrimaryImageIsNoGridAndItsThumbnailItemIsMeasured) {
  bool read = false;
  Layout coded;
  coded.grid = false;
  coded.tiles = 0;
  coded.gridWidth = 4032;
  coded.gridHeight = 3024;
  coded.thumbnailSide = 320;
  const IsoBmffPicture picture = Read(coded, &read);
  ASSERT_TRUE(read);
  EXPECT_FALSE(picture.grid);
  EXPECT_EQ(picture.width, 4032u);
  EXPECT_EQ(picture.thumbnailLonger, 320u);
  Layout plain = coded;
  plain.thumbnailSide = 0;
  EXPECT_EQ(Read(plain, &read).thumbnailLonger, 0u);
}

}  // namespace
